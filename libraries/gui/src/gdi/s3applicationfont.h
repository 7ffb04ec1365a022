#pragma once

// Loads a font file into the application's font database once per content
// and gives a font of the first family it holds.
#include <core/s3string.h>

#include <QFont>

class s3ApplicationFont
{
public:
    // A file or a resource path. On failure a font with an empty family:
    // callers test family() for emptiness.
    static QFont add(const s3String& fontFileName);
};
