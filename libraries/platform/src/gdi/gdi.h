#pragma once

// Device contexts and GDI objects over QPainter. Private to the stand-in.
#include <platform/commctrl.h>
#include <platform/wingdi.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>

class QPainter;

namespace gdi {

// A context over a painter that paints one window's client area (valid for
// the paint event that made it), or one that only keeps attributes. The area
// being painted (client coordinates; null: all of it) bounds GetClipBox, as
// the update region bounds a Windows paint context.
HDC createPaintDC(QPainter* painter, HWND hwnd, const QSize& clientSize, const QRect& paintArea = QRect());
HDC createAttributeDC(HWND hwnd);
void destroyDC(HDC dc);

QColor colorOf(COLORREF color);
// The colour of a brush (a COLOR_x + 1 value names a system colour);
// invalid for a null brush or no brush at all.
QColor brushColor(HBRUSH brush);
QFont fontOf(HFONT font);
// Draws a text as QPainter::drawText(rect, flags, text) draws it, with the
// painter's font and pen, from a layout kept for the font, text, size and
// flags: controls draw the same captions at every paint, and the layout (the
// text's shaping) is most of a caption's cost.
void drawText(QPainter& painter, const QRect& rect, int flags, const QString& text);

// A logical font as the font it draws with, and a font as its logical font
// (font.cpp): one is the other's inverse for the values both can hold.
QFont fontFromLogFont(const LOGFONTW& lf);
LOGFONTW logFontFromFont(const QFont& font);

// Runs draw on the context's painter with its clip, origin and raster
// operation applied; false when the context cannot draw.
bool paintOn(HDC hdc, const std::function<void(QPainter&)>& draw);
bool canPaint(HDC hdc);
// A copy of a part (in the context's coordinates) of the bitmap selected into
// a memory context; null when it holds none.
QImage selectedBitmapPart(HDC hdc, const QRect& source);
// The pixels of a bitmap object (a DIB section's image works on its bits);
// null for anything else.
QImage* bitmapImage(HGDIOBJ bitmap);
bool bitmapSelected(HGDIOBJ bitmap);
HRGN createRegion(const QRegion& region);
QRegion* regionOf(HGDIOBJ region);

// An image list's image as it draws (premultiplied); null when there is none.
QImage imageListImage(HIMAGELIST list, int index);
// Appends an image to the list as it is, scaled to the list's size when it
// differs; the new index, -1 on failure.
int imageListAppend(HIMAGELIST list, const QImage& image);

} // namespace gdi
