#pragma once

// Libraries that winvyx loads from its own folder when a feature is first
// used (the chart control, the print previews), so that start-up does
// without the Qt libraries they bring. Each registers what it offers as it
// loads, taking the client's functions from the program.
#include <core/s3string.h>

// Loads "lib<baseName>.so" from the program's folder for the program's life;
// false with the loader's reason when it cannot.
bool s3LoadProgramModule(const char* baseName, s3String& reason);
