#pragma once

// The read-string dialog over an event model.

#include <core/s3string.h>

class s3DocWindow;

// The text of the field "Edit1" of a read-string dialog that ended with OK;
// false for any other window or end.
bool s3ReadStringDialogText(s3DocWindow* window, s3String& text);
