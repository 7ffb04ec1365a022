/*
 * Scrolls a native pane by moving its child windows in whole steps and keeps the window's scroll
 * bars in line with that. Scroll messages and keys go from the pane to its manager, which picks
 * the bar of the axis and works out a target position; the bar clamps it, moves the children and
 * informs Windows. A resize or a changed size hint makes the bars work out their ranges again. The
 * pane owns the manager and the manager its bars, while both point back to the pane without owning
 * it, so they must go first.
 */
#include "widget/pane/s3scrollpanewin.h"

#include "event/s3contenthelpers.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <platform/scrollbar.h>

#include <QResizeEvent>

namespace {

s3RefFont* screenFont()
{
    s3RefFontDescriptor* descriptor = s3RefFontDescriptor::find(s3String("font.screen.general"));
    return descriptor ? descriptor->refFont() : nullptr;
}

// A bar reads its step once, when it is made; without the screen font it scrolls by single pixels.
int stepSizeFor(bool horizontal)
{
    s3RefFont* font = screenFont();
    int step = 0;
    if (font)
        step = horizontal ? font->widthOfM() : font->linesToPixels(3) / 2;
    // A step is never below one pixel, so no size is divided by zero.
    return qMax(1, step);
}

} // namespace

// --- Scroll bar ------------------------------------------------------------------------

s3ScrollBar::s3ScrollBar(s3IWidget* pane, bool horizontal)
    : m_pane(pane), m_horizontal(horizontal), m_stepSize(stepSizeFor(horizontal))
{
}

s3ScrollBar::~s3ScrollBar()
{
    // The maximum is cleared first because applyScrollInfo builds the range from it: an empty
    // range hides the bar, and position 0 moves the children back to where they were laid out.
    if (m_maxPos > 0) {
        m_maxPos = 0;
        applyScrollInfo(true, 0);
    }
}

void s3ScrollBar::respondToSize()
{
    auto* pane = dynamic_cast<s3ScrollPaneWin*>(m_pane);
    if (!pane)
        return;
    const QSize pref = pane->sizeHint();
    const QSize size = m_pane->size();
    int visible;
    int total;
    if (!m_horizontal) {
        visible = size.height();
        total = pref.height();
        // The other bar, if it will show, takes room from this axis, and this bar may be what
        // makes it necessary. With bars 17 pixels thick, a pane of 300 x 200 that wants 290 x 250
        // needs the vertical bar; that leaves 283 of 290 pixels across, so the horizontal bar
        // shows too and only 183 pixels of height stay visible.
        if (pane->hasScrollBar(true)) {
            int w = size.width();
            if (size.height() < pref.height())
                w -= GetSystemMetrics(SM_CXVSCROLL);
            if (w < pref.width())
                visible -= GetSystemMetrics(SM_CYHSCROLL);
        }
    } else {
        visible = size.width();
        total = pref.width();
        if (pane->hasScrollBar(false)) {
            int h = size.height();
            if (size.width() < pref.width())
                h -= GetSystemMetrics(SM_CYHSCROLL);
            if (h < pref.height())
                visible -= GetSystemMetrics(SM_CXVSCROLL);
        }
    }
    const int newPage = visible / m_stepSize;
    const DWORD bit = m_horizontal ? WS_HSCROLL : WS_VSCROLL;
    int newMax = 0;
    if (visible < 1 || total <= visible) {
        pane->zWindow::setStyle(pane->zWindow::style() & ~bit);
    } else {
        // Rounded up so that the last position reaches the end of the content: 500 pixels in a
        // room of 300 with steps of 20 give 10 positions, 505 pixels give 11.
        newMax = (total - visible - 1) / m_stepSize + 1;
        pane->zWindow::setStyle(pane->zWindow::style() | bit);
    }
    if (newPage == m_pageSize && newMax == m_maxPos)
        return;
    // The position keeps its share of the range: 5 of 10 becomes 2 when the new maximum is 4. The
    // product is taken in 64 bits so that it can't overflow.
    int newPos = 0;
    if (m_maxPos > 0 && m_pos > 0)
        newPos = int(qint64(m_pos) * newMax / m_maxPos);
    // Maximum and page are stored before the call, which reads them; m_pos must still hold the old
    // position, as the distance to scroll is worked out from it.
    m_maxPos = newMax;
    m_pageSize = newPage;
    applyScrollInfo(true, newPos);
}

bool s3ScrollBar::pos(int p)
{
    // The lower bound is checked last, so a bar without a range ends at 0 whatever was asked for.
    if (p > m_maxPos)
        p = m_maxPos;
    if (p < 1)
        p = 0;
    if (p == m_pos)
        return false;
    applyScrollInfo(false, p);
    return true;
}

void s3ScrollBar::applyScrollInfo(bool withRange, int p)
{
    if (!withRange && p == m_pos)
        return;
    const HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(m_pane));
    if (!hwnd)
        return;
    if (p != m_pos) {
        // The children move against the position: from 2 to 5 with steps of 20 gives -60, so they
        // go up or left by 60 pixels.
        const int d = (m_pos - p) * m_stepSize;
        ScrollWindowEx(hwnd, m_horizontal ? d : 0, m_horizontal ? 0 : d, nullptr, nullptr, nullptr, nullptr,
                       SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
        m_pos = p;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = m_pos;
    if (withRange) {
        info.fMask |= SIF_RANGE | SIF_PAGE;
        info.nPage = UINT(m_pageSize);
        info.nMin = 0;
        // Windows lets a bar go no further than nMax - nPage + 1, so the page is added to the
        // range: a page of 15 and a maximum position of 10 give nMax 24, and 24 - 15 + 1 is 10
        // again.
        info.nMax = m_maxPos > 0 ? m_pageSize + m_maxPos - 1 : 0;
    }
    SetScrollInfo(hwnd, m_horizontal ? SB_HORZ : SB_VERT, &info, TRUE);
}

// --- Manager ---------------------------------------------------------------------------

s3ScrollManagerPane::s3ScrollManagerPane(s3IWidget* pane, bool horizontal, bool vertical) : m_pane(pane)
{
    if (!pane)
        return;
    if (horizontal)
        m_hBar = new s3ScrollBar(pane, true);
    if (vertical)
        m_vBar = new s3ScrollBar(pane, false);
    respondToSize();
}

s3ScrollManagerPane::~s3ScrollManagerPane()
{
    delete m_hBar;
    delete m_vBar;
}

QPoint s3ScrollManagerPane::scrollOffset() const
{
    return QPoint(m_hBar ? m_hBar->pixelPos() : 0, m_vBar ? m_vBar->pixelPos() : 0);
}

int s3ScrollManagerPane::respondToSize()
{
    // A resize caused by the bars themselves does not size them again.
    if (m_respondDepth > 0)
        return 1;
    ++m_respondDepth;
    if (m_hBar)
        m_hBar->respondToSize();
    if (m_vBar)
        m_vBar->respondToSize();
    if (m_respondDepth >= 1)
        --m_respondDepth;
    return 1;
}

int s3ScrollManagerPane::handleScrollMessage(const s3NativeMessage& msg)
{
    if (msg.message < WM_HSCROLL || msg.message > WM_MOUSEHWHEEL)
        return 0;
    // The wheel's distance is signed, hence the cast to short. Turning the vertical wheel away
    // from the user counts as positive but must lower the position, so only that axis is negated.
    const int delta = int(short(HIWORD(msg.wParam)));
    switch (msg.message) {
    case WM_HSCROLL: return scroll(true, LOWORD(msg.wParam), HIWORD(msg.wParam));
    case WM_VSCROLL: return scroll(false, LOWORD(msg.wParam), HIWORD(msg.wParam));
    case WM_MOUSEWHEEL: return wheel(false, -delta);
    case WM_MOUSEHWHEEL: return wheel(true, delta);
    default: return 0;
    }
}

bool s3ScrollManagerPane::scroll(bool horizontal, int code, int thumb)
{
    s3ScrollBar* bar = scrollBar(horizontal);
    // Codes from 8 on, such as SB_ENDSCROLL, carry no movement; this also leaves SB_BOTTOM as the
    // one code for the default branch.
    if (!bar || code >= 8)
        return false;
    switch (code) {
    case SB_LINEUP: return bar->lineStep(-1);
    case SB_LINEDOWN: return bar->lineStep(1);
    case SB_PAGEUP: return bar->pageBack();
    case SB_PAGEDOWN: return bar->pageForward();
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return bar->pos(thumb);
    case SB_TOP: return bar->toStart();
    default: return bar->toEnd();
    }
}

bool s3ScrollManagerPane::wheel(bool horizontal, int delta)
{
    s3ScrollBar* bar = scrollBar(horizontal);
    if (delta == 0 || !bar)
        return false;
    UINT n = 3;
    if (!SystemParametersInfoW(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &n, 0))
        n = 3;
    // WHEEL_PAGESCROLL is a marker for whole pages and no line count, so it is handled before the
    // multiplication.
    if (!horizontal && n == WHEEL_PAGESCROLL)
        return delta < 1 ? bar->pageBack() : bar->pageForward();
    if (int(n) < 1)
        return false;
    // A notch is 120 units: with 3 lines set, a vertical notch towards the user arrives as 120 and
    // moves 3 steps forward.
    return bar->lineStep(int(n) * delta / 120);
}

bool s3ScrollManagerPane::keyDown(const s3NativeMessage& msg)
{
    const int key = int(msg.wParam);
    const bool ctrl = msg.isControlPressed();
    return keyScroll(true, key, ctrl) || keyScroll(false, key, ctrl);
}

bool s3ScrollManagerPane::keyScroll(bool horizontal, int key, bool control)
{
    s3ScrollBar* bar = scrollBar(horizontal);
    // The four virtual key codes are consecutive (page up, page down, end, home), so the range
    // check leaves home for the default branch.
    if (!bar || key < VK_PRIOR || key > VK_HOME)
        return false;
    switch (key) {
    // Page keys scroll down the pane alone and across it with Ctrl; a key counts as handled only
    // if the position changed.
    case VK_PRIOR: return control == horizontal && bar->pageBack();
    case VK_NEXT: return control == horizontal && bar->pageForward();
    case VK_END: return !horizontal && control && bar->toEnd();
    default: return !horizontal && control && bar->toStart();
    }
}

bool s3ScrollManagerPane::makeWidgetVisible(s3IWidget* widget)
{
    if (!m_pane || !widget)
        return false;
    QRect r = widget->screenFrameGeometry();
    if (!s3MapRectFromGlobal(m_pane, r))
        return false;
    return makeRectVisible(r);
}

bool s3ScrollManagerPane::makeRectVisible(const QRect& r)
{
    if (!m_pane)
        return false;
    // An axis on which the whole content fits is left alone.
    const QSize pref = m_pane->sizeHint();
    bool moved = false;
    if (m_pane->width() < pref.width())
        moved = makeVisible(true, r.left(), r.left() + r.width(), m_pane->width()) || moved;
    if (m_pane->height() < pref.height())
        moved = makeVisible(false, r.top(), r.top() + r.height(), m_pane->height()) || moved;
    return moved;
}

bool s3ScrollManagerPane::makeVisible(bool horizontal, int a, int b, int extent)
{
    s3ScrollBar* bar = scrollBar(horizontal);
    if (!bar)
        return false;
    const int s = bar->stepSize();
    int up = 0;
    int down = 0;
    if (b < a)
        std::swap(a, b);
    if (!(a < 0 || b > extent))
        return false;
    // The margin is what would centre the span. For 500 to 520 in an extent of 300 with steps of
    // 20 it is 140; up becomes 26, start -20 and down 8, so 18 steps forward put the span at 140
    // to 160.
    const int margin = qMax(0, (extent - (b - a)) / 2);
    int start = a;
    if (b > extent && a >= s) {
        up = a / s + 1;
        start = a - up * s;
    }
    if (start < 0)
        down = (margin - start - 1) / s + 1;
    // Vertically the centring is mostly taken back, so the pane moves little more than needed. In
    // the same example k is 7, down grows by 6 to 14, and 12 steps put the span at 260 to 280, one
    // step above the lower edge.
    if (!horizontal) {
        const int d = (down - up) * s;
        if (up > 0) {
            const int k = (extent - b - d) / s;
            if (k > 1)
                down += k - 1;
        } else {
            const int k = (a + d) / s;
            if (k > 1)
                down -= k - 1;
        }
    }
    return bar->lineStep(up - down);
}

// --- Pane ------------------------------------------------------------------------------

s3ScrollPaneWin::s3ScrollPaneWin(s3IWidget* parent) : s3Pane(parent)
{
    create();
}

s3ScrollPaneWin::~s3ScrollPaneWin()
{
    removeScrollBars();
}

void s3ScrollPaneWin::setScrollBars(bool horizontal, bool vertical)
{
    // The old bars go first, which also scrolls the children back to 0, so the new ones start from
    // an unscrolled pane.
    removeScrollBars();
    if (!s3PaneUsesScrollBars() || (!horizontal && !vertical))
        return;
    m_scrollManager = new s3ScrollManagerPane(this, horizontal, vertical);
    addMessageHandler(this, &s3ScrollPaneWin::keyDown, WM_KEYDOWN);
}

void s3ScrollPaneWin::removeScrollBars()
{
    if (!m_scrollManager)
        return;
    removeMessageHandler(this, &s3ScrollPaneWin::keyDown, WM_KEYDOWN);
    delete m_scrollManager;
    m_scrollManager = nullptr;
}

bool s3ScrollPaneWin::hasScrollBar(bool horizontal) const
{
    return m_scrollManager && m_scrollManager->scrollBar(horizontal);
}

void s3ScrollPaneWin::makeVisible(s3IWidget* widget)
{
    if (m_scrollManager)
        m_scrollManager->makeWidgetVisible(widget);
}

void s3ScrollPaneWin::ensureVisible(s3IWidget* widget)
{
    s3IWidget* w = widget;
    // Works from the inside out, so an outer pane measures the widget where the inner one has
    // already moved it. The climb ends at a window or at the first parent that is no native scroll
    // pane.
    for (int depth = 0; w && !w->isWindow() && depth < 1024; ++depth) {
        auto* pane = dynamic_cast<s3ScrollPaneWin*>(w->parentIWidget());
        if (!pane)
            break;
        pane->makeVisible(widget);
        w = pane;
    }
}

QPoint s3ScrollPaneWin::scrollOffset() const
{
    return m_scrollManager ? m_scrollManager->scrollOffset() : QPoint(0, 0);
}

void s3ScrollPaneWin::resizeEvent(QResizeEvent* event)
{
    s3Pane::resizeEvent(event);
    if (m_scrollManager)
        m_scrollManager->respondToSize();
}

void s3ScrollPaneWin::setSizeHint(const QSize& size)
{
    // The hints in effect before and after are compared, not the argument, so the bars are
    // measured again only for a real change.
    const QSize before = sizeHint();
    s3Pane::setSizeHint(size);
    if (sizeHint() != before && m_scrollManager)
        m_scrollManager->respondToSize();
}

LRESULT s3ScrollPaneWin::defaultProc(const s3NativeMessage& msg)
{
    switch (msg.message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (m_scrollManager) {
            m_scrollManager->handleScrollMessage(msg);
            // With a manager the message ends here, even if no bar moved.
            return 1;
        }
        break;
    default: break;
    }
    if (!winId())
        return 0;
    return s3Pane::defaultProc(msg);
}

s3MessageResult s3ScrollPaneWin::keyDown(const s3NativeMessage& msg)
{
    return m_scrollManager && m_scrollManager->keyDown(msg) ? 1 : 0;
}
