#pragma once

// Device contexts and GDI objects over QPainter. Private to the stand-in.
#include <platform/wingdi.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

class QPainter;

namespace gdi {

// A context over a painter that paints one window's client area (valid for
// the paint event that made it), or one that only keeps attributes.
HDC createPaintDC(QPainter* painter, HWND hwnd, const QSize& clientSize);
HDC createAttributeDC(HWND hwnd);
void destroyDC(HDC dc);

QColor colorOf(COLORREF color);
// The colour of a brush (a COLOR_x + 1 value names a system colour);
// invalid for a null brush or no brush at all.
QColor brushColor(HBRUSH brush);
QFont fontOf(HFONT font);

// A logical font as the font it draws with, and a font as its logical font
// (font.cpp): one is the other's inverse for the values both can hold.
QFont fontFromLogFont(const LOGFONTW& lf);
LOGFONTW logFontFromFont(const QFont& font);

} // namespace gdi
