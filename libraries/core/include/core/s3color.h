#pragma once

// Colours in their four forms: QColor in widgets, COLORREF in native code,
// names in settings and themes, and text in traces. COLORREF carries red in
// bits 0-7, green in 8-15 and blue in 16-23; -1 is no colour, -2 transparent.
#include <core/s3colorgradient.h>
#include <core/s3string.h>

#include <platform/windef.h>

#include <QColor>
#include <QSize>
#include <QVariant>
#include <QVector>

constexpr COLORREF s3NoColorRef = 0xFFFFFFFF;
constexpr COLORREF s3TransparentColorRef = 0xFFFFFFFE;

// One entry of the built-in colour names: German and English name of one opaque colour.
struct s3ColorNameEntry
{
    s3String german;
    s3String english;
    QColor color;
};

// The 33 built-in names in their fixed order; built once, read by any thread.
const QVector<s3ColorNameEntry>& s3ColorNameTable();

// The colour of the first entry whose English or German name equals the name
// (case-sensitive); invalid and false when there is none.
bool s3ColorByName(QColor& color, const s3String& name);
QColor s3ColorFromVariant(const QVariant& value);
// "invalid", "nochange" (transparent), "#rrggbb", or "#aarrggbb" when not opaque.
s3String s3ColorToString(const QColor& color);

// The colour that leaves a colour as it was: red, green, blue and alpha 0.
const QColor& s3TransparentColor();
// Inline: tables ask it for every cell they are sent; an invalid colour
// (the default) is answered without a call into Qt.
inline bool s3IsTransparentColor(const QColor& color)
{
    return color.isValid() && color.rgba() == 0;
}

QColor s3ColorFromColorRef(COLORREF color);
// -1 for an invalid colour, -2 for the transparent one; otherwise red, green
// and blue (alpha is dropped).
COLORREF s3ColorToColorRef(const QColor& color);
QColor s3SysColor(int index);

// The order of colour-keyed maps: invalid colours first, then by ARGB value.
bool s3ColorLess(const QColor& a, const QColor& b);
// Each of red, green and blue lowered by the amount (raised when negative),
// kept within 0 to 255; the result is opaque. An invalid colour stays invalid.
QColor s3ShiftColor(const QColor& color, int amount);
// Red for a text that reads as a negative number in Swiss, German, French or
// C notation; invalid otherwise.
QColor s3NegativeNumberColor(const s3String& text);
s3String s3SizeToString(const QSize& size);
