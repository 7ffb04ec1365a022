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

} // namespace gdi
