// Show state, position and size, coordinate mapping and painting of windows.
#include "user/shimwidget.h"
#include "user/window.h"

#include <platform/wingdi.h>

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

using namespace w32;

namespace {

// The window rectangle: in the parent's client coordinates for a child, on
// the screen for a top-level window.
QRect windowRectOf(const WindowRecord* rec)
{
    if (!rec->widget)
        return {};
    if (rec->parent)
        return rec->widget->geometry().translated(-clientOffset(find(rec->parent)));
    return rec->widget->frameGeometry();
}

QSize clientSizeOf(const WindowRecord* rec)
{
    return clientSize(rec);
}

// The widget up a window's chain that Qt places by itself (a window, or a
// child with a native window of its own), and the point in its coordinates.
// The windows below it are plain child widgets: their offsets add up.
const QWidget* placedAncestor(const QWidget* w, QPoint& p)
{
    while (!w->isWindow() && !w->internalWinId() && w->parentWidget()) {
        p += w->pos();
        w = w->parentWidget();
    }
    return w;
}

// A point of such a widget on the screen. A top-level widget's area lies at
// its geometry; Qt's own mapping (a transform per level, a look at the
// platform window) is left to the widgets that need it.
QPoint placedOnScreen(const QWidget* w, QPoint p)
{
    if (w->isWindow() && !w->graphicsProxyWidget()) {
        const QWindow* window = w->windowHandle();
        if (!window || !window->parent())
            return p + w->geometry().topLeft();
    }
    return w->mapToGlobal(p);
}

// Where a point of a widget lies on the screen.
QPoint toScreen(const QWidget* w, QPoint p)
{
    return placedOnScreen(placedAncestor(w, p), p);
}

RECT toRECT(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

QSize w32::clientSize(const WindowRecord* rec)
{
    if (!rec->widget)
        return {};
    const QMargins m = clientMargins(rec);
    return {std::max(0, rec->widget->width() - m.left() - m.right()),
            std::max(0, rec->widget->height() - m.top() - m.bottom())};
}

const WindowRecord* w32::placedInParent(const WindowRecord* rec)
{
    if (!rec || !rec->parent || !rec->widget)
        return nullptr;
    const WindowRecord* parent = find(rec->parent);
    const QWidget* w = rec->widget;
    if (!parent || !parent->widget || w->parentWidget() != parent->widget || w->isWindow() || w->internalWinId())
        return nullptr;
    return parent;
}

// The window asks its procedure for its client area whenever its size or its
// frame changes (WM_NCCALCSIZE, before WM_WINDOWPOSCHANGED).
void w32::sendCalcSize(HWND hwnd, WINDOWPOS* pos, const QRect& before, const QRect& after)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return;
    NCCALCSIZE_PARAMS calc{};
    calc.rgrc[0] = toRECT(after);
    calc.rgrc[1] = toRECT(before);
    calc.rgrc[2] = toRECT(before.marginsRemoved(clientMargins(rec)));
    calc.lppos = pos;
    sendOwn(rec, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&calc));
}

namespace {

// Reports a change that has happened: WM_NCCALCSIZE when the size changed
// and the client area was not asked for yet, then WM_WINDOWPOSCHANGED.
void sendPosChanged(HWND hwnd, UINT flags, const QRect& before, bool askClientArea = true, const QRect* known = nullptr,
                    bool plainChild = false)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return;
    const QRect after = known ? *known : windowRectOf(rec);
    WINDOWPOS pos = reportOf(hwnd, before, after, flags);
    if (!(pos.flags & SWP_NOSIZE) && askClientArea) {
        sendCalcSize(hwnd, &pos, before, after);
        if ((rec = find(hwnd)) == nullptr)
            return;
    }
    if (plainChild && known)
        rec->ownReport = &pos;
    sendOwn(rec, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (plainChild && known && (rec = find(hwnd)) != nullptr)
        rec->ownReport = nullptr;
}

void updateVisibleTree(WindowRecord* rec, const QRect& area, bool children)
{
    if (!rec || !rec->widget)
        return;
    // A control's colour question goes to its parent, whose answer may
    // destroy the control, its siblings or the parent: after it only the
    // handles are trusted.
    const HWND hwnd = rec->hwnd;
    rec->updatePending = true;
    if (rec->control) {
        rec->control->redrawRequested(hwnd);
        if ((rec = find(hwnd)) == nullptr || !rec->widget)
            return;
    }
    if (area.isNull())
        rec->widget->update();
    else
        rec->widget->update(area);
    if (rec->control && rec->control->widget())
        rec->control->widget()->update();
    if (!children || rec->children.empty())
        return;
    const std::vector<HWND> kids = rec->children;
    for (HWND child : kids)
        if (WindowRecord* c = find(child); c && (c->style & WS_VISIBLE))
            updateVisibleTree(c, QRect(), true);
}

// As with Windows, a window that cannot be seen has nothing to paint: it is
// painted whole once it is shown (ShowWindow, SWP_SHOWWINDOW).
void updateTree(WindowRecord* rec, const QRect& area, bool children)
{
    if (rec && IsWindowVisible(rec->hwnd))
        updateVisibleTree(rec, area, children);
}

bool updatePendingIn(const WindowRecord* rec)
{
    if (!rec)
        return false;
    if (rec->updatePending)
        return true;
    for (HWND child : rec->children) {
        const WindowRecord* c = find(child);
        if (c && (c->style & WS_VISIBLE) && updatePendingIn(c))
            return true;
    }
    return false;
}

} // namespace

BOOL ShowWindow(HWND hwnd, int command)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool was = rec->style & WS_VISIBLE;
    const bool show = command != SW_HIDE;
    if (show != was)
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if ((rec = find(hwnd)) == nullptr || !rec->widget)
        return was;
    QWidget* widget = rec->widget;
    const QRect before = windowRectOf(rec);
    const Qt::WindowStates stateBefore = widget->windowState();
    if (show != was) {
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE;
        WINDOWPOS pos{hwnd, nullptr, before.x(), before.y(), before.width(), before.height(), flags};
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if ((rec = find(hwnd)) == nullptr || !rec->widget)
            return was;
    }
    rec->widget->applyingGeometry = true;
    if (show)
        rec->style |= WS_VISIBLE;
    else
        rec->style &= ~WS_VISIBLE;
    if (!widget->isWindow()) {
        widget->setVisible(show);
    } else {
        switch (command) {
        case SW_HIDE: widget->hide(); break;
        case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE: widget->showMinimized(); break;
        case SW_SHOWMINNOACTIVE:
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->showMinimized();
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->show();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE: widget->showNormal(); break;
        default: widget->show(); break;
        }
    }
    if ((rec = find(hwnd)) == nullptr)
        return was;
    if (rec->widget)
        rec->widget->applyingGeometry = false;
    // A window that appears has everything to paint, it and its children.
    if (show && !was) {
        updateTree(rec, QRect(), true);
        // Drawn anew, it asked its parent for colours: the answer may have destroyed it.
        if ((rec = find(hwnd)) == nullptr || rec->widget != widget)
            return was;
    }
    rec->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    if (widget->windowState() & Qt::WindowMaximized)
        rec->style |= WS_MAXIMIZE;
    if (widget->windowState() & Qt::WindowMinimized)
        rec->style |= WS_MINIMIZE;
    // Minimising, maximising and restoring change the window's size as
    // Windows sees it, whatever the screen's window manager does: the window
    // hears WM_SIZE with its new state.
    const bool stateChanged = (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != (stateBefore & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (show != was || stateChanged || windowRectOf(rec) != before)
        sendPosChanged(hwnd, SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW),
                       stateChanged ? QRect(before.topLeft(), QSize()) : before);
    return was;
}

BOOL IsWindowVisible(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return FALSE;
    for (; rec; rec = find(rec->parent))
        if (!(rec->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && !rec->parent && (rec->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && !rec->parent && (rec->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

namespace {

// One placement on its way through the questions, the move and the report.
struct Placement
{
    WINDOWPOS pos{};
    UINT flags = 0;
    QRect before;
    // A child's rectangle once it has moved, as its widget took it.
    QRect after;
    bool afterKnown = false;
    // The child's widget is a plain child of its parent's.
    bool plainChild = false;
    bool alive = false;
    // Asked nothing: its placement procedure hears the report alone.
    bool quiet = false;
    unsigned placedAs = 0; // the window's placement count after this one
};

// Before a move the window may change where it goes (WM_WINDOWPOSCHANGING)
// and tells its client area for a new size or frame (WM_NCCALCSIZE). What
// does not change is not asked for.
bool askPlacement(Placement& p)
{
    const HWND hwnd = p.pos.hwnd;
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->widget) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    p.before = windowRectOf(rec);
    WINDOWPOS& pos = p.pos;
    if (p.flags & SWP_NOMOVE) {
        pos.x = p.before.x();
        pos.y = p.before.y();
    }
    if (p.flags & SWP_NOSIZE) {
        pos.cx = p.before.width();
        pos.cy = p.before.height();
    }
    if (pos.cx == p.before.width() && pos.cy == p.before.height())
        pos.flags |= SWP_NOSIZE;
    if (pos.x == p.before.x() && pos.y == p.before.y())
        pos.flags |= SWP_NOMOVE;
    // A control that answers these with nothing is not asked (SetPlacementProc).
    p.quiet = rec->parent && placementProcOf(rec) && !(p.flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
    if (p.quiet)
        return true;
    if (!(p.flags & SWP_NOSENDCHANGING)) {
        sendOwn(rec, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if ((rec = find(hwnd)) == nullptr || !rec->widget)
            return false;
    }
    if (!(pos.flags & SWP_NOSIZE) || (p.flags & SWP_FRAMECHANGED)) {
        if (p.flags & SWP_FRAMECHANGED)
            applyBorder(rec);
        sendCalcSize(hwnd, &pos, p.before, QRect(pos.x, pos.y, std::max(0, pos.cx), std::max(0, pos.cy)));
        if ((rec = find(hwnd)) == nullptr || !rec->widget)
            return false;
    }
    return true;
}

// The move itself: place, order, show or hide the widget.
bool applyPlacement(Placement& p)
{
    const HWND hwnd = p.pos.hwnd;
    const UINT flags = p.flags;
    const WINDOWPOS& pos = p.pos;
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->widget)
        return false;
    ShimWidget* widget = rec->widget;
    widget->applyingGeometry = true;
    rec->ownReport = nullptr;
    p.placedAs = ++rec->placements;
    if (rec->parent) {
        const QPoint offset = clientOffset(find(rec->parent));
        widget->setGeometry(QRect(offset + QPoint(pos.x, pos.y), QSize(std::max(0, pos.cx), std::max(0, pos.cy))));
        p.after = widget->geometry().translated(-offset);
        p.afterKnown = true;
        p.plainChild = placedInParent(rec) != nullptr;
    } else {
        const QSize frameExtra = widget->frameGeometry().size() - widget->size();
        if (!(flags & SWP_NOMOVE))
            widget->move(pos.x, pos.y);
        if (!(flags & SWP_NOSIZE))
            widget->resize(std::max(0, pos.cx - frameExtra.width()), std::max(0, pos.cy - frameExtra.height()));
    }
    if (!(flags & SWP_NOZORDER)) {
        WindowRecord* parent = find(rec->parent);
        const HWND insertAfter = pos.hwndInsertAfter;
        auto place = [&](bool top) {
            if (!parent)
                return;
            auto& list = parent->children;
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
            list.insert(top ? list.begin() : list.end(), hwnd);
        };
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            widget->raise();
            place(true);
        } else if (insertAfter == HWND_BOTTOM) {
            widget->lower();
            place(false);
        } else if (WindowRecord* sibling = find(insertAfter); sibling && sibling->widget && parent) {
            widget->stackUnder(sibling->widget);
            auto& list = parent->children;
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
            list.insert(std::find(list.begin(), list.end(), insertAfter) + 1, hwnd);
        }
    }
    if (flags & SWP_FRAMECHANGED)
        rec->widget->update();
    bool shown = false;
    if (flags & SWP_SHOWWINDOW) {
        shown = !(rec->style & WS_VISIBLE);
        rec->style |= WS_VISIBLE;
        widget->show();
    } else if (flags & SWP_HIDEWINDOW) {
        rec->style &= ~WS_VISIBLE;
        widget->hide();
    }
    widget->applyingGeometry = false;
    if (shown) {
        updateTree(rec, QRect(), true);
        p.afterKnown = false;
    }
    return find(hwnd) != nullptr;
}

// Tells the window where it went. A plain child whose placement procedure
// holds hears it there; any other window hears WM_WINDOWPOSCHANGED. A
// handler that placed the window again since (placedSince) made the batch's
// rectangle stale: the window hears the place it has.
void reportPlacement(const Placement& p, bool placedSince)
{
    const HWND hwnd = p.pos.hwnd;
    const UINT flags = p.flags & ~(SWP_NOMOVE | SWP_NOSIZE);
    if (p.quiet && p.afterKnown && p.plainChild && !placedSince) {
        WindowRecord* rec = find(hwnd);
        if (!rec)
            return;
        if (placementProcOf(rec)) {
            w32::reportPlacement(rec, p.before, p.after, flags);
            return;
        }
    }
    sendPosChanged(hwnd, flags, p.before, false, p.afterKnown && !placedSince ? &p.after : nullptr,
                   p.plainChild && !placedSince);
}

Placement placementOf(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Placement p;
    p.pos = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
    p.flags = flags;
    return p;
}

// The batches begun and not yet ended: a handle is only ever one of these.
struct DeferredBatch
{
    std::vector<Placement> placements;
};
std::vector<DeferredBatch*>& liveBatches()
{
    static std::vector<DeferredBatch*> batches;
    return batches;
}

// A placement joins the batch begun last, nearly always: that one is asked first.
DeferredBatch* batchOf(HDWP handle)
{
    auto* batch = reinterpret_cast<DeferredBatch*>(handle);
    const auto& live = liveBatches();
    if (!live.empty() && live.back() == batch)
        return batch;
    return std::find(live.begin(), live.end(), batch) != live.end() ? batch : nullptr;
}

// The room of the last batch that ended: a grid pass places hundreds of
// windows, and the next pass takes the room over instead of growing its own.
std::vector<Placement>& spareRoom()
{
    static std::vector<Placement> room;
    return room;
}

void dropBatch(DeferredBatch* batch)
{
    auto& live = liveBatches();
    live.erase(std::remove(live.begin(), live.end(), batch), live.end());
    delete batch;
}

} // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Placement p = placementOf(hwnd, insertAfter, x, y, cx, cy, flags);
    if (!askPlacement(p))
        return FALSE;
    if (!applyPlacement(p))
        return TRUE;
    reportPlacement(p, false);
    return TRUE;
}

HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* batch = new DeferredBatch;
    batch->placements.swap(spareRoom());
    batch->placements.reserve(size_t(count));
    liveBatches().push_back(batch);
    return reinterpret_cast<HDWP>(batch);
}

HDWP DeferWindowPos(HDWP handle, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    DeferredBatch* batch = batchOf(handle);
    if (!batch) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the handle is checked now: the window is looked at when the batch ends.
    if (!find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Filled where it lies: a placement built aside and copied in costs more
    // than the rest of the call.
    Placement& p = batch->placements.emplace_back();
    p.pos.hwnd = hwnd;
    p.pos.hwndInsertAfter = insertAfter;
    p.pos.x = x;
    p.pos.y = y;
    p.pos.cx = cx;
    p.pos.cy = cy;
    p.pos.flags = flags;
    p.flags = flags;
    return handle;
}

BOOL EndDeferWindowPos(HDWP handle)
{
    DeferredBatch* batch = batchOf(handle);
    if (!batch) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<Placement> placements = std::move(batch->placements);
    dropBatch(batch);
    // Each window is asked and moved in one visit; none hears that it moved
    // before all have. The windows' records and widgets lie all over the
    // heap: those a few places ahead are fetched while this one is placed.
    const size_t count = placements.size();
    for (size_t i = 0; i < count; ++i) {
        // Each step reads what the step before fetched: the record, then
        // the widget, then the widget's private data.
        if (i + 12 < count)
            __builtin_prefetch(find(placements[i + 12].pos.hwnd));
        if (i + 8 < count)
            if (const WindowRecord* ahead = find(placements[i + 8].pos.hwnd); ahead && ahead->widget)
                __builtin_prefetch(ahead->widget);
        if (i + 4 < count)
            if (const WindowRecord* ahead = find(placements[i + 4].pos.hwnd); ahead && ahead->widget)
                ahead->widget->prefetchPrivate();
        Placement& p = placements[i];
        p.alive = askPlacement(p) && applyPlacement(p);
    }
    for (size_t i = 0; i < count; ++i) {
        if (i + 4 < count)
            if (const WindowRecord* ahead = find(placements[i + 4].pos.hwnd); ahead && ahead->object) {
                __builtin_prefetch(ahead->object);
                __builtin_prefetch(static_cast<const char*>(ahead->object) + 64);
                __builtin_prefetch(static_cast<const char*>(ahead->object) + 128);
            }
        const Placement& p = placements[i];
        const WindowRecord* rec = p.alive ? find(p.pos.hwnd) : nullptr;
        if (!rec)
            continue;
        reportPlacement(p, rec->placements != p.placedAs);
    }
    placements.clear();
    if (placements.capacity() > spareRoom().capacity())
        spareRoom().swap(placements);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rect || !rec->widget) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QRect r = rec->widget->frameGeometry();
    if (!rec->widget->isWindow())
        r = QRect(toScreen(rec->widget, QPoint(0, 0)), rec->widget->size());
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const QSize s = clientSizeOf(rec);
    *rect = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    WindowRecord* source = from && from != GetDesktopWindow() ? find(from) : nullptr;
    WindowRecord* target = to && to != GetDesktopWindow() ? find(to) : nullptr;
    if ((from && from != GetDesktopWindow() && (!source || !source->widget)) || (to && to != GetDesktopWindow() && (!target || !target->widget))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    QPoint fromOrigin = source ? clientOffset(source) : QPoint();
    QPoint toOrigin = target ? clientOffset(target) : QPoint();
    // A window and its own parent, the commonest pair (WM_MOVE after every
    // move): they differ by the child's place in the parent's widget alone.
    const auto childOf = [](const WindowRecord* child, const WindowRecord* parent) {
        return child && parent && child->widget->parentWidget() == parent->widget && !child->widget->isWindow() && !child->widget->internalWinId();
    };
    if (childOf(source, target) || childOf(target, source)) {
        const QPoint delta = childOf(source, target) ? fromOrigin + source->widget->pos() - toOrigin
                                                     : fromOrigin - toOrigin - target->widget->pos();
        for (UINT i = 0; points && i < count; ++i) {
            points[i].x += delta.x();
            points[i].y += delta.y();
        }
        return int(MAKELONG(WORD(delta.x()), WORD(delta.y())));
    }
    const QWidget* fromPlaced = source ? placedAncestor(source->widget, fromOrigin) : nullptr;
    const QWidget* toPlaced = target ? placedAncestor(target->widget, toOrigin) : nullptr;
    // Two windows in one Qt window differ by their offsets in it alone.
    if (fromPlaced != toPlaced) {
        if (fromPlaced)
            fromOrigin = placedOnScreen(fromPlaced, fromOrigin);
        if (toPlaced)
            toOrigin = placedOnScreen(toPlaced, toOrigin);
    }
    const QPoint delta = fromOrigin - toOrigin;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += delta.x();
        points[i].y += delta.y();
    }
    return int(MAKELONG(WORD(delta.x()), WORD(delta.y())));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    if (!find(hwnd) || !point)
        return FALSE;
    MapWindowPoints(hwnd, nullptr, point, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!find(hwnd) || !point)
        return FALSE;
    MapWindowPoints(nullptr, hwnd, point, 1);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return hwnd ? FALSE : TRUE;
    QRect area;
    if (rect)
        area = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)).translated(clientOffset(rec));
    updateTree(rec, area, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    WindowRecord* rec = find(hwnd);
    if (rec)
        rec->updatePending = false;
    return rec ? TRUE : FALSE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    WindowRecord* rec = find(hwnd);
    const bool pending = rec && rec->updatePending;
    if (rect) {
        *rect = RECT{0, 0, 0, 0};
        if (pending && rec->paintDC)
            *rect = RECT{rec->paintRect.left(), rec->paintRect.top(), rec->paintRect.right() + 1, rec->paintRect.bottom() + 1};
        else if (pending)
            GetClientRect(hwnd, rect);
    }
    return pending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return FALSE;
    // Paints now what waits to be painted, in the window and its children.
    if (rec->widget && rec->widget->isVisible() && updatePendingIn(rec))
        rec->widget->repaint();
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return FALSE;
    if (flags & (RDW_INVALIDATE | RDW_FRAME | RDW_INTERNALPAINT)) {
        QRect area;
        if (rect && !(flags & RDW_FRAME))
            area = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)).translated(clientOffset(rec));
        updateTree(rec, area, flags & RDW_ALLCHILDREN);
        if ((rec = find(hwnd)) == nullptr)
            return TRUE;
    }
    if (flags & RDW_VALIDATE)
        rec->updatePending = false;
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && rec->widget && rec->widget->isVisible())
        rec->widget->repaint();
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !paint) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    if (!rec->paintDC) {
        // Outside a paint event nothing can be drawn on the screen: a context that
        // only keeps attributes, and the window is asked to paint again.
        paint->hdc = GetDC(hwnd);
        paint->fRestore = TRUE;
        InvalidateRect(hwnd, nullptr, TRUE);
        return paint->hdc;
    }
    HDC dc = rec->paintDC;
    paint->hdc = dc;
    paint->rcPaint = RECT{rec->paintRect.left(), rec->paintRect.top(), rec->paintRect.right() + 1,
                          rec->paintRect.bottom() + 1};
    if (!rec->erased) {
        rec->erased = true;
        const LRESULT erased = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        paint->fErase = erased ? FALSE : TRUE;
    }
    if ((rec = find(hwnd)) != nullptr)
        rec->updatePending = false;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (paint && paint->fRestore && paint->hdc)
        ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT p)
{
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    if (IsRectEmpty(a)) {
        *dst = *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}
