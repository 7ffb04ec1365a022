#pragma once

// The client's images at start-up: its resource library vozubitmaps is
// registered and its icon folder checked; the clean-up unregisters it.
#include <core/s3string.h>

// False with "Loading bitmaps failed." when the library holds no icons; the
// start-up then shows the text and stops.
bool s3InitClientImages(s3String& errorText);
void s3CleanupClientImages();
