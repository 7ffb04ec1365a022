#pragma once

// The colours of a native window. Windows with the same pair of background and
// foreground colour share one palette through a process-wide map.
#include <QPalette>

class s3Palette : public QPalette
{
public:
    s3Palette() = default;
    s3Palette(const QPalette& palette) : QPalette(palette) {}

    // Only the roles Window (background) and WindowText (foreground) are kept
    // by pair; any other role is a programming error.
    void setColor(QPalette::ColorRole role, const QColor& color);
    using QPalette::setColor;
};
