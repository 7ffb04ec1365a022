#pragma once

// The console commands that open widget, icon, font and chart test windows.

#include <core/s3string.h>

class s3EventModel;

// Opens the window of the command; false for a command that is not one of these.
bool s3TestOpenDeveloperWindow(s3EventModel* console, const s3String& command);
