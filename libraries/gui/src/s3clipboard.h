#pragma once

// The system clipboard as the client's fields and editors use it.
#include <core/s3string.h>

// Puts a non-empty text with line-feed line ends on the clipboard; false for
// an empty text.
bool s3SetClipboardText(const s3String& text);
// The clipboard's text; unless keepNumberSign is set every "#" becomes a blank.
s3String s3GetClipboardText(bool keepNumberSign);
