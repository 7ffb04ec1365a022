#pragma once

// The system clipboard's text.
#include <core/s3string.h>

// Puts a non-empty text on the clipboard with its line ends as line feeds;
// false for an empty text.
bool s3SetClipboardText(const s3String& text);
