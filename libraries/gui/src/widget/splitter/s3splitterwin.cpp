/*
 * Places two panes beside a bar that it paints and drags itself with native window calls.
 * m_position is the bar's start in the splitter's own coordinates, and layoutPanes turns it into
 * pane geometry. The panes must exist before initPanes, which derives the default position and
 * size hint from their sizes; the stored position is read at the first paint, and until then
 * layoutPanes does nothing. A drag only draws an inverted bar, and the release changes m_position.
 * The destructor converts the position back to the form shared with s3Splitter.
 */
#include "widget/splitter/s3splitterwin.h"

#include "event/s3contenthelpers.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "gdi/s3brushcache.h"
#include "widget/splitter/s3inputhandlersplitterwin.h"
#include "widget/splitter/s3splitter.h"

#include <platform/scrollbar.h>

s3SplitterWin::s3SplitterWin(s3IWidget* parent, const QRect& geometry, bool horizontal, bool topLine)
    : s3Pane(parent),
      m_horizontal(horizontal),
      m_topMargin(topLine ? GetSystemMetrics(SM_CYEDGE) : 0),
      m_cursor(horizontal ? Qt::SplitHCursor : Qt::SplitVCursor)
{
    s3AsIWidget(this)->setGeometry(geometry);
    create();
    new s3InputHandlerSplitterWin(this);
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        connect(window, &s3DocWindow::defaultSizeReset, this, [this] { restoreDefaultPosition(); });
}

s3SplitterWin::~s3SplitterWin()
{
    // The cursor clip belongs to the whole desktop, so a drag still running must be ended here or
    // the mouse would stay confined.
    if (m_dragging)
        endDrag();
    if (m_positionRead)
        s3Splitter::writePosition(*childInfo(), orientation(), storedFromPosition(m_position));
    if (m_dragBrush)
        DeleteObject(m_dragBrush);
}

QRect s3SplitterWin::area() const
{
    return rect().adjusted(0, m_topMargin, 0, 0);
}

int s3SplitterWin::storedFromPosition(int position) const
{
    // The stored value is the first pane's height when the bar lies across: with a top margin of 2
    // and a gap of 3, a bar at 105 is stored as 100. positionFromStored is the inverse.
    return m_horizontal ? position : position - m_gap - m_topMargin;
}

int s3SplitterWin::positionFromStored(int stored) const
{
    return m_horizontal ? stored : stored + m_gap + m_topMargin;
}

void s3SplitterWin::initPanes()
{
    const QVector<s3IWidget*> list = children();
    // A missing pane becomes null, and layoutPanes then places nothing.
    m_first = list.value(0, nullptr);
    m_second = list.value(1, nullptr);
    const QSize s1 = m_first ? m_first->size() : QSize(-1, -1);
    const QSize s2 = m_second ? m_second->size() : QSize(-1, -1);
    const int b = s3Splitter::barWidth();
    QSize preferred;
    if (m_horizontal) {
        m_position = s1.width();
        preferred = QSize(m_position + b + s2.width(), qMax(s1.height(), s2.height()) + m_topMargin);
    } else {
        // Set before the position is computed, which includes it. A first pane 100 high with a top
        // margin of 2 puts the bar at 105; with a second pane 80 high the preferred height is 105
        // + 6 + 3 + 80 = 194.
        m_gap = 3;
        m_position = s1.height() + m_topMargin + m_gap;
        preferred = QSize(qMax(s1.width(), s2.width()), m_position + b + m_gap + s2.height());
    }
    m_defaultPosition = m_position;
    setSizeHint(preferred);
    layoutPanes();
}

QSize s3SplitterWin::layoutSizeHint(int width, int height, bool flag)
{
    // Before the panes are taken the splitter is sized like any widget.
    if (!m_first)
        return s3Pane::layoutSizeHint(width, height, flag);
    QSize size = sizeHint();
    if (width != -1)
        size.setWidth(width);
    if (height != -1)
        size.setHeight(height);
    return size;
}

void s3SplitterWin::setHiddenPane(s3IWidget* pane)
{
    // The hidden pane is out of sight, not only out of the layout.
    if (m_hiddenPane != nullptr && m_hiddenPane != pane)
        m_hiddenPane->show();
    m_hiddenPane = pane;
    if (pane != nullptr)
        pane->hide();
    // The remaining pane takes the whole area; passing null brings both panes and the bar's split
    // back.
    layoutPanes();
}

bool s3SplitterWin::isInTopMargin(const QPoint& globalPos) const
{
    QPoint p = globalPos;
    return s3MapFromGlobal(this, p) && p.y() < m_topMargin;
}

QCursor s3SplitterWin::cursorAt(const QPoint& globalPos) const
{
    return isInTopMargin(globalPos) ? QCursor(Qt::ArrowCursor) : m_cursor;
}

void s3SplitterWin::restoreDefaultPosition()
{
    m_position = m_defaultPosition;
    layoutPanes();
}

void s3SplitterWin::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    layoutPanes();
}

bool s3SplitterWin::initPosition()
{
    if (m_positionRead)
        return false;
    // layoutPanes returns at once while this flag is unset, so it has to be set before the call
    // below.
    m_positionRead = true;
    const int stored = s3Splitter::readPosition(*childInfo(), orientation());
    // A negative result means nothing usable is stored, and the position from initPanes stays.
    if (stored >= 0)
        m_position = positionFromStored(stored);
    layoutPanes();
    return true;
}

void s3SplitterWin::clampPosition(const QRect& r)
{
    const int extent = m_horizontal ? r.width() : r.height();
    // In a splitter 300 wide, a bar at 298 moves to 295. The changed value is kept, so a later
    // enlargement does not move the bar back.
    if (m_position + 5 > extent)
        m_position = extent - 5;
    // Comes last so that zero wins when the extent is below 5.
    if (m_position < 0)
        m_position = 0;
}

void s3SplitterWin::layoutPanes()
{
    if (!m_positionRead || !m_first || !m_second)
        return;
    const QRect r = area();
    clampPosition(r);
    const int b = s3Splitter::barWidth();
    const int p = m_position;
    // Neither pane is null here, so a null m_hiddenPane matches neither of them.
    if (m_hiddenPane == m_first || m_hiddenPane == m_second) {
        (m_hiddenPane == m_first ? m_second : m_first)->setGeometry(r);
    } else if (m_horizontal) {
        // With an area 400 wide and the bar at 150, the first pane is 150 wide and the second
        // starts at 156 with a width of 244.
        m_first->setGeometry(QRect(r.left(), r.top(), p - r.left(), r.height()));
        m_second->setGeometry(QRect(p + b, r.top(), r.width() - (p + b - r.left()), r.height()));
    } else {
        // The gap is left free on both sides of the bar. With a top margin of 2, a total height of
        // 300 and the bar at 105, the first pane covers 100 rows from 2, and the second covers 186
        // rows from 114.
        m_first->setGeometry(QRect(r.left(), r.top(), r.width(), p - m_gap - r.top()));
        m_second->setGeometry(QRect(r.left(), p + b + m_gap, r.width(), r.height() - (p + b + m_gap - r.top())));
    }
    static_cast<s3IWidget*>(this)->update();
}

namespace {

HBRUSH sysBrush(int index)
{
    // The colour is read at each call, so a changed system colour shows at the next paint.
    const COLORREF c = GetSysColor(index);
    return s3GetBrush(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
}

} // namespace

LRESULT s3SplitterWin::paint(HDC dc)
{
    // The first paint lays the panes out, which paints again.
    if (initPosition())
        return 1;
    if (!dc)
        return 1;
    const QRect r = rect();
    const int b = s3Splitter::barWidth();
    RECT bar = m_horizontal ? RECT{m_position, r.top(), m_position + b, r.top() + r.height()}
                            : RECT{r.left(), m_position, r.left() + r.width(), m_position + b};
    FillRect(dc, &bar, sysBrush(COLOR_BTNSHADOW));
    // Shrinks only across the bar, so its edges run the full length. For a bar at 150, the shadow
    // fills 150 to 156, the highlight 151 to 155 and the face 152 to 155, which leaves a lit edge
    // one pixel wide.
    if (m_horizontal)
        InflateRect(&bar, -1, 0);
    else
        InflateRect(&bar, 0, -1);
    FillRect(dc, &bar, sysBrush(COLOR_BTNHIGHLIGHT));
    bar.left += 1;
    bar.top += 1;
    FillRect(dc, &bar, sysBrush(COLOR_BTNFACE));
    if (m_topMargin >= 1) {
        RECT whole{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        DrawEdge(dc, &whole, EDGE_ETCHED, BF_TOP);
    }
    return 1;
}

LRESULT s3SplitterWin::defaultProc(const s3NativeMessage& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: mouseMoved(msg); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        // Both button handlers return 1 in every case, so these messages end here, while a mouse
        // move goes on to the base class.
        if (mousePressed(msg))
            return 1;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (mouseReleased(msg))
            return 1;
        break;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // A drag whose capture was taken away ends; the mouse is never left
        // confined to the splitter.
        if (m_dragging && (msg.message == WM_CANCELMODE || reinterpret_cast<HWND>(msg.lParam) != msg.hWnd)) {
            endDrag();
            static_cast<s3IWidget*>(this)->update();
        }
        break;
    default: break;
    }
    if (!winId())
        return 0;
    return s3Pane::defaultProc(msg);
}

int s3SplitterWin::mousePressed(const s3NativeMessage& msg)
{
    if (!msg.isButtonMessage(1) || msg.y() < m_topMargin)
        return 1;
    m_dragStart = m_dragCurrent = m_horizontal ? msg.x() : msg.y();
    // Keeps the move and release messages coming here while the mouse is over a pane.
    SetCapture(reinterpret_cast<HWND>(winId()));
    QRect screen = rect();
    s3MapRectToGlobal(this, screen);
    const RECT clip{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()};
    ClipCursor(&clip);
    // With this style set, drawing in the splitter's window is clipped at the panes, and the drag
    // bar would not show over them.
    zWindow::setStyle(zWindow::style() & ~WS_CLIPCHILDREN);
    applyStyle();
    drawDragBar();
    m_dragging = true;
    return 1;
}

int s3SplitterWin::mouseMoved(const s3NativeMessage& msg)
{
    if (!m_dragging || !(msg.wParam & MK_LBUTTON))
        return 1;
    const int v = m_horizontal ? msg.x() : msg.y();
    if (v != m_dragCurrent) {
        // Drawing inverts, so the first call erases the bar at the old offset; m_dragCurrent may
        // change only between the two calls.
        drawDragBar();
        m_dragCurrent = v;
        drawDragBar();
    }
    return 1;
}

void s3SplitterWin::endDrag()
{
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once, which would otherwise
    // end the drag a second time.
    m_dragging = false;
    // Erases the last bar, and has to happen before WS_CLIPCHILDREN returns or its traces would
    // stay on the panes.
    drawDragBar();
    ClipCursor(nullptr);
    // Another window may hold the capture by now, and it must keep it.
    if (GetCapture() == reinterpret_cast<HWND>(winId()))
        ReleaseCapture();
    zWindow::setStyle(zWindow::style() | WS_CLIPCHILDREN);
    applyStyle();
}

int s3SplitterWin::mouseReleased(const s3NativeMessage& msg)
{
    if (msg.isButtonMessage(1) && m_dragging) {
        endDrag();
        if (m_dragCurrent != m_dragStart) {
            // Adding the distance moved keeps the grab point inside the bar: pressed at 152 and
            // released at 202, a bar at 150 goes to 200. layoutPanes then limits the result.
            m_position += m_dragCurrent - m_dragStart;
            layoutPanes();
            return 1;
        }
    }
    static_cast<s3IWidget*>(this)->update();
    return 1;
}

void s3SplitterWin::drawDragBar()
{
    if (!m_dragBrush) {
        WORD rows[8];
        // Alternating rows of 0x5555 and 0xAAAA form a checkerboard.
        for (int i = 0; i < 8; ++i)
            rows[i] = WORD((0x5555 << (i & 1)) & 0xFFFF);
        if (HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows)) {
            m_dragBrush = CreatePatternBrush(bitmap);
            // The pattern brush keeps its own copy of the bitmap; the brush itself lives until the
            // destructor.
            DeleteObject(bitmap);
        }
    }
    const int w = width();
    const int h = height();
    // The bar is 4 thick, centred on the mouse and held inside the window: at 399 in a width of
    // 400 it starts at 396.
    const QRect r = m_horizontal ? QRect(qMax(0, qMin(m_dragCurrent - 2, w - 4)), 0, qMin(w, 4), h)
                                 : QRect(0, qMax(0, qMin(m_dragCurrent - 2, h - 4)), w, qMin(h, 4));
    const HWND hwnd = reinterpret_cast<HWND>(winId());
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    HGDIOBJ old = m_dragBrush ? SelectObject(dc, m_dragBrush) : nullptr;
    // PATINVERT combines by exclusive or, so drawing the same bar twice restores the pixels
    // beneath.
    PatBlt(dc, r.x(), r.y(), r.width(), r.height(), PATINVERT);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}
