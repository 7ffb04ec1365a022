// Window scroll bars, scrolling a window's content, the cursor clip and the
// classic 3D edges.
#include "user/shimwidget.h"
#include "user/window.h"

#include "gdi/gdi.h"

#include <platform/scrollbar.h>

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <map>

namespace {

// The scroll state of one window, indexed by SB_HORZ (0) and SB_VERT (1), so a bar number has to
// be checked before it is used here. A fresh entry is all zero: an empty range, which keeps the
// bar hidden.
struct Bars
{
    SCROLLINFO bar[2]{};
};

// Handles are never issued twice, so a dead window's entry can never be
// found by a newer window.
std::map<HWND, Bars>& scrollBars()
{
    // A std::map keeps references to its entries valid while others are added, so SetScrollInfo
    // can hold one across showBar.
    static std::map<HWND, Bars> map;
    return map;
}

RECT g_clip{0, 0, 0, 0};
// A flag of its own, because an all-zero rectangle is also a clip that a caller can set.
bool g_clipped = false;

// The object name is the only link from a window to its bars: showBar sets it and barWidget
// searches by it.
const char* barName(int bar)
{
    return bar == SB_VERT ? "winvyx_vscroll" : "winvyx_hscroll";
}

QScrollBar* barWidget(QWidget* window, int bar)
{
    return window ? window->findChild<QScrollBar*>(QLatin1String(barName(bar)), Qt::FindDirectChildrenOnly) : nullptr;
}

// The bars lie along the right and bottom edges of the window's widget, the
// vertical one above the horizontal one's row.
void placeBars(QWidget* window)
{
    QScrollBar* v = barWidget(window, SB_VERT);
    QScrollBar* h = barWidget(window, SB_HORZ);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    // Tests isHidden, not isVisible, because a bar in a window that is not on screen yet is
    // invisible but still needs its place. With both shown, each stops short of the other: in a
    // 200 by 100 window with bars 16 thick, the vertical one is 84 high and the horizontal one 184
    // wide.
    const bool both = v && h && !v->isHidden() && !h->isHidden();
    if (v)
        v->setGeometry(window->width() - cx, 0, cx, window->height() - (both ? cy : 0));
    if (h)
        h->setGeometry(0, window->height() - cy, window->width() - (both ? cx : 0), cy);
}

// Lays the bars along the window's edges again after every resize. Its own
// meta-object lets a window tell it from the bars, its other children.
class BarPlacer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            placeBars(static_cast<QWidget*>(watched));
        // The event must go on to the widget, which has its own resize handling. Its size is
        // already the new one when Qt delivers the event, so placeBars can measure it here.
        return false;
    }
};

// A person's use of a bar reaches the window as WM_VSCROLL / WM_HSCROLL; the
// bar then shows what the window made of it.
void barAction(HWND hwnd, int bar, QScrollBar* widget, int action)
{
    WORD code = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    // Qt emits actionTriggered once the slider position has moved but before the value follows, so
    // this is the position being asked for. The message carries its low 16 bits.
    const WORD thumb = WORD(widget->sliderPosition());
    SendMessageW(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, thumb), 0);
    // Looked up after the send, since the procedure may have called SetScrollInfo or destroyed the
    // window, and the bar with it. If the window ignored the message, the slider goes back to the
    // stored nPos.
    auto it = scrollBars().find(hwnd);
    if (it != scrollBars().end() && w32::find(hwnd))
        widget->setSliderPosition(it->second.bar[bar].nPos);
}

void showBar(HWND hwnd, int bar, const SCROLLINFO& s, bool shown)
{
    w32::WindowRecord* rec = w32::find(hwnd);
    QWidget* window = rec ? rec->widget : nullptr;
    if (!window)
        return;
    QScrollBar* widget = barWidget(window, bar);
    if (!shown) {
        if (widget)
            widget->hide();
        // The remaining bar may now extend into the corner.
        placeBars(window);
        return;
    }
    if (!widget) {
        widget = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, window);
        widget->setObjectName(QLatin1String(barName(bar)));
        widget->setFocusPolicy(Qt::NoFocus);
        // The bar is also the context object, so the connection ends with it.
        QObject::connect(widget, &QAbstractSlider::actionTriggered, widget,
                         [hwnd, bar, widget](int action) { barAction(hwnd, bar, widget, action); });
        QObject::connect(widget, &QAbstractSlider::sliderReleased, widget, [hwnd, bar, widget] {
            const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
            // The position is read before the first send; the second needs only the handle, so the
            // window may die in between.
            SendMessageW(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, WORD(widget->sliderPosition())), 0);
            SendMessageW(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        });
        // One placer serves both bars, so it is installed with whichever comes first.
        if (!window->findChild<BarPlacer*>(QString(), Qt::FindDirectChildrenOnly))
            window->installEventFilter(new BarPlacer(window));
    }
    // This change comes from the program, so nothing connected to the bar should hear of it.
    const QSignalBlocker block(widget);
    // The range goes first because setValue clamps to the current one. Qt's maximum is the last
    // position, not the end of the content: 0 to 99 with a page of 10 gives 90.
    widget->setRange(s.nMin, qMax(s.nMin, s.nMax - qMax(0, int(s.nPage) - 1)));
    widget->setPageStep(qMax(1, int(s.nPage)));
    widget->setValue(s.nPos);
    widget->show();
    widget->raise();
    placeBars(window);
}

} // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL)
{
    w32::WindowRecord* rec = w32::find(hwnd);
    if (!rec || !info || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    SCROLLINFO& s = scrollBars()[hwnd].bar[bar];
    // Fields not named in the mask keep their earlier values.
    if (info->fMask & SIF_RANGE) {
        s.nMin = info->nMin;
        s.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        s.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        s.nPos = info->nPos;
    // The position stays inside the range less one page.
    const int top = qMax(s.nMin, s.nMax - qMax(0, int(s.nPage) - 1));
    // Done even when no position was given: cutting the range from 0..99 to 0..19 with a page of
    // 10 pulls position 50 back to 10.
    s.nPos = qBound(s.nMin, s.nPos, top);
    // A bar shows while its range is larger than its page.
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // For 0 to 99, a page of 99 still shows the bar and a page of 100 hides it. A page of 0 means
    // none was set, so any non-empty range shows.
    const bool shown = s.nMax > s.nMin && (s.nPage == 0 || int(s.nPage) <= s.nMax - s.nMin);
    rec->style = shown ? (rec->style | bit) : (rec->style & ~bit);
    showBar(hwnd, bar, s, shown);
    return s.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (!w32::find(hwnd) || !info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    // A window that never set its scroll info gets a zero entry here and still succeeds.
    const SCROLLINFO& s = scrollBars()[hwnd].bar[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.nMin;
        info->nMax = s.nMax;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.nPage;
    if (info->fMask & SIF_POS)
        info->nPos = s.nPos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.nPos;
    return TRUE;
}

// Copies no pixels: it moves the children if asked and leaves the content to a repaint of the
// whole client area. The two unnamed rectangles and the region have no effect.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT*, const RECT*, HRGN, LPRECT updateRect, UINT flags)
{
    w32::WindowRecord* rec = w32::find(hwnd);
    if (!rec)
        return ERROR;
    if (flags & SW_SCROLLCHILDREN) {
        // A copy, because SetWindowPos runs window procedures that may change the list; each child
        // is looked up again for the same reason.
        const std::vector<HWND> children = rec->children;
        for (HWND child : children) {
            RECT r;
            if (!w32::find(child) || !GetWindowRect(child, &r))
                continue;
            // From screen to client coordinates, the RECT being taken as two points. A child at
            // client y 40 scrolled by -16 lands at 24.
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
            SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (updateRect)
        GetClientRect(hwnd, updateRect);
    if (flags & SW_INVALIDATE)
        InvalidateRect(hwnd, nullptr, (flags & SW_ERASE) ? TRUE : FALSE);
    return SIMPLEREGION;
}

BOOL ClipCursor(const RECT* rect)
{
    g_clipped = rect != nullptr;
    g_clip = rect ? *rect : RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect)
{
    if (!rect)
        return FALSE;
    if (g_clipped) {
        *rect = g_clip;
    } else {
        // Without a clip the answer is the whole virtual screen.
        const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        *rect = RECT{0, 0, w, h};
    }
    return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    const QColor shadow = gdi::colorOf(GetSysColor(COLOR_BTNSHADOW));
    const QColor light = gdi::colorOf(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return gdi::paintOn(hdc, [&](QPainter& p) {
        // Outer then inner line; a sunken line is dark at the top and left.
        const QColor outerTopLeft = (edge & BDR_SUNKENOUTER) ? shadow : light;
        // An etched edge, sunken outside and raised inside, gets a dark outer and a light inner
        // line at the top and left, and the reverse opposite.
        const QColor innerTopLeft = (edge & BDR_SUNKENINNER) ? shadow : light;
        const QColor outerBottomRight = (edge & BDR_SUNKENOUTER) ? light : shadow;
        const QColor innerBottomRight = (edge & BDR_SUNKENINNER) ? light : shadow;
        for (int i = 0; i < 2; ++i) {
            // RECT's right and bottom are exclusive, QRect's inclusive: for 0 to 100 the outer
            // right line is column 99 and the inner one 98. Bottom and right are filled last, so
            // they own the corners they share with top and left.
            const QRect e = r.adjusted(i, i, -i, -i);
            const QColor tl = i == 0 ? outerTopLeft : innerTopLeft;
            const QColor br = i == 0 ? outerBottomRight : innerBottomRight;
            if (flags & BF_TOP)
                p.fillRect(QRect(e.left(), e.top(), e.width(), 1), tl);
            if (flags & BF_LEFT)
                p.fillRect(QRect(e.left(), e.top(), 1, e.height()), tl);
            if (flags & BF_BOTTOM)
                p.fillRect(QRect(e.left(), e.bottom(), e.width(), 1), br);
            if (flags & BF_RIGHT)
                p.fillRect(QRect(e.right(), e.top(), 1, e.height()), br);
        }
    })
               ? TRUE
               : FALSE;
}

#include "scroll.moc"
