// Gradient fills, rectangular regions and text with tab stops.
#include "gdi/gdi.h"

#include <platform/errhandlingapi.h>

#include <QLinearGradient>
#include <QPainter>

#include <vector>

namespace {

// The vertex channels have 16 bits and QColor takes 8, so the high byte counts: 0xFF00 gives 255
// and 0x8000 gives 128. The vertex's alpha is not used.
QColor vertexColor(const TRIVERTEX& v)
{
    return QColor(v.Red >> 8, v.Green >> 8, v.Blue >> 8);
}

} // namespace

BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                  ULONG mode)
{
    if (!vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    // Every index is checked before the first rectangle is painted, so a bad mesh leaves the
    // target untouched.
    for (ULONG i = 0; i < meshCount; ++i)
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    gdi::paintOn(hdc, [&](QPainter& p) {
        for (ULONG i = 0; i < meshCount; ++i) {
            const TRIVERTEX& a = vertices[rects[i].UpperLeft];
            const TRIVERTEX& b = vertices[rects[i].LowerRight];
            // The corners may come in any order. QRect includes its right and bottom edge, hence
            // the minus one: x from 0 to 100 covers pixels 0 to 99.
            const QRect r(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
            if (r.isEmpty())
                continue;
            // The colours belong to the vertices, wherever they sit.
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            // The gradient runs from a to b even when a lies to the right or below. With a.x 100
            // and b.x 0 the first colour sits at the right edge.
            QLinearGradient g(horizontal ? QPointF(a.x, 0) : QPointF(0, a.y), horizontal ? QPointF(b.x, 0) : QPointF(0, b.y));
            g.setColorAt(0, vertexColor(a));
            g.setColorAt(1, vertexColor(b));
            p.fillRect(r, g);
        }
    });
    return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Swapped edges are put in order. Two equal edges give an empty region, which still gets a
    // handle of its own.
    const QRect r(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    return gdi::createRegion(r.isEmpty() ? QRegion() : QRegion(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    const QRegion* rgn = gdi::regionOf(region);
    if (!rgn || !rect)
        return ERROR;
    // The box goes back with exclusive right and bottom edges, so they are computed from the width
    // and height and not from QRect's inclusive edges.
    const QRect r = rgn->boundingRect();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return rgn->isEmpty() ? NULLREGION : rgn->rectCount() > 1 ? COMPLEXREGION
                                                              : SIMPLEREGION;
}

// Draws the text piece by piece between its tabs, moving a pen along with the measured width of
// each piece, and returns the size covered.
LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR text, int length, int tabCount, const INT* tabs, int tabOrigin)
{
    if (!text || length < 0)
        return 0;
    const QString s = QString::fromWCharArray(text, length);
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    // Without positions the stops are every eight average character widths;
    // one position repeats at that distance.
    std::vector<int> stops;
    int repeat = 0;
    if (tabCount <= 0 || !tabs)
        repeat = 8 * std::max<LONG>(1, tm.tmAveCharWidth);
    else if (tabCount == 1)
        repeat = std::max(1, tabs[0]);
    else
        stops.assign(tabs, tabs + tabCount);
    int pen = x;
    const QStringList pieces = s.split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        const std::wstring piece = pieces[i].toStdWString();
        SIZE extent{0, 0};
        GetTextExtentPoint32W(hdc, piece.c_str(), int(piece.size()), &extent);
        if (!piece.empty())
            TextOutW(hdc, pen, y, piece.c_str(), int(piece.size()));
        pen += extent.cx;
        // No tab follows the last piece, so the pen stays at its end and the returned width holds
        // no extra gap.
        if (i + 1 == pieces.size())
            break;
        // Stops count from tabOrigin, not from x, so that several calls can share one set of
        // columns.
        const int from = pen - tabOrigin;
        int next = -1;
        if (repeat > 0) {
            // Moves to the next multiple strictly beyond the pen: with a repeat of 64, both 64 and
            // 70 go to 128.
            next = (from / repeat + 1) * repeat;
        } else {
            // Takes the first stop in the caller's order that lies beyond the pen.
            for (int stop : stops)
                if (stop > from) {
                    next = stop;
                    break;
                }
        }
        // Past the last stop a tab is one blank wide.
        pen = next >= 0 ? tabOrigin + next : pen + std::max<LONG>(1, tm.tmAveCharWidth);
    }
    // The width goes in the low word and the height in the high word: 200 wide and 16 high gives
    // 0x1000C8.
    return LONG((pen - x) & 0xFFFF) | LONG(tm.tmHeight << 16);
}
