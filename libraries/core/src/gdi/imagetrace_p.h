#pragma once

// Trace lines of the image code, written under test flag 172 ("Bilder
// anzeigen/verwalten"): the function's name followed by the text.
#include <core/s3string.h>

void s3ImageTrace(const char* function, const s3String& text);
