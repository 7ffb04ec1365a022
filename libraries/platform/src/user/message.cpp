// Sending and posting messages, and the default window procedure.
#include "menus/menu.h"
#include "user/shimwidget.h"
#include "user/window.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

using namespace w32;

namespace {

// A posted message travels as a Qt event through the event loop of the
// thread that owns the windows.
class PostedMessage : public QEvent
{
public:
    static QEvent::Type kind()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(kind()), hwnd(h), message(m), wParam(w), lParam(l) {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class PostTarget : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessage::kind())
            return QObject::event(e);
        auto* m = static_cast<PostedMessage*>(e);
        // The window may have died while the message waited: then it is
        // dropped. A message without window is the loop's alone.
        if (m->hwnd && !find(m->hwnd))
            return true;
        if (!filteredByLoop(m->hwnd, m->message, m->wParam, m->lParam) && m->hwnd)
            if (WindowRecord* rec = find(m->hwnd))
                CallWindowProcW(rec->proc, m->hwnd, m->message, m->wParam, m->lParam);
        return true;
    }
};

PostTarget* postTarget()
{
    static PostTarget* target = [] {
        auto* t = new PostTarget;
        if (QCoreApplication::instance())
            t->moveToThread(QCoreApplication::instance()->thread());
        return t;
    }();
    return target;
}

// Every message asks: each thread keeps its answer for the application it
// asked about (the application's thread never changes).
thread_local const QCoreApplication* t_askedAbout = nullptr;
thread_local bool t_onWindowThread = false;

// Asked once per thread and application, apart from the messages' own path.
Q_NEVER_INLINE bool askWindowThread(const QCoreApplication* app)
{
    t_onWindowThread = QThread::currentThread() == app->thread();
    t_askedAbout = app;
    return t_onWindowThread;
}

inline bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return true;
    if (Q_LIKELY(app == t_askedAbout))
        return t_onWindowThread;
    return askWindowThread(app);
}

QHash<QString, UINT>& registeredNames()
{
    static QHash<QString, UINT> names;
    return names;
}

HBRUSH systemBrushFor(UINT message)
{
    return GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE);
}

} // namespace

namespace {

int g_messagesUnderWay = 0;

// Counts a window procedure call; the outermost one frees the widgets of
// windows that died under it.
struct MessageUnderWay
{
    MessageUnderWay() { ++g_messagesUnderWay; }
    ~MessageUnderWay()
    {
        if (--g_messagesUnderWay == 0)
            outermostMessageDone();
    }
    MessageUnderWay(const MessageUnderWay&) = delete;
    MessageUnderWay& operator=(const MessageUnderWay&) = delete;
};

} // namespace

int w32::messagesUnderWay()
{
    return g_messagesUnderWay;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!onWindowThread()) {
        // Windows runs a message sent from another thread on the window's own.
        LRESULT result = 0;
        QMetaObject::invokeMethod(
            postTarget(), [&] { result = SendMessageW(hwnd, message, wParam, lParam); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WNDPROC proc = rec->proc;
    if (!proc)
        return 0;
    const MessageUnderWay counted;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT w32::sendOwn(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Q_UNLIKELY(!onWindowThread()))
        return SendMessageW(rec->hwnd, message, wParam, lParam);
    const WNDPROC proc = rec->proc;
    if (!proc)
        return 0;
    const MessageUnderWay counted;
    return proc(rec->hwnd, message, wParam, lParam);
}

void w32::reportPlacement(WindowRecord* rec, const QRect& before, const QRect& after, UINT flags)
{
    const HWND hwnd = rec->hwnd;
    PLACEMENTREPORT report{reportOf(hwnd, before, after, flags), {}, {}, rec->object};
    const QRect client = clientWithin(rec, report.pos);
    report.clientOrigin = POINT{client.x(), client.y()};
    report.clientSize = SIZE{client.width(), client.height()};
    // A procedure that hands the report to the window's own makes it the
    // system's own report there (DefWindowProcW sends WM_MOVE and WM_SIZE from it).
    rec->ownReport = &report.pos;
    const WNDPROC proc = placementProcOf(rec);
    if (proc && Q_LIKELY(onWindowThread())) {
        const MessageUnderWay counted;
        proc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&report));
    } else {
        sendOwn(rec, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&report.pos));
    }
    if ((rec = find(hwnd)) != nullptr && rec->ownReport == &report.pos)
        rec->ownReport = nullptr;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((hwnd && !find(hwnd)) || !QCoreApplication::instance()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QCoreApplication::postEvent(postTarget(), new PostedMessage(hwnd, message, wParam, lParam));
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only the procedure of a live timer is ever called from a message.
        const TIMERPROC proc = timerProcOf(msg->hwnd, msg->wParam);
        if (proc && reinterpret_cast<LPARAM>(proc) == msg->lParam)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return msg->hwnd ? SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    const QString key = textOf(name).toLower();
    if (key.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QHash<QString, UINT>& names = registeredNames();
    auto it = names.find(key);
    if (it != names.end())
        return it.value();
    const UINT number = 0xC000 + UINT(names.size());
    if (number > 0xFFFF)
        return 0;
    names.insert(key, number);
    return number;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs)
            rec->text = textOf(cs->lpszName);
        return TRUE;
    }
    case WM_SETTEXT:
        rec->text = textOf(reinterpret_cast<LPCWSTR>(lParam));
        if (rec->widget && rec->widget->isWindow())
            rec->widget->setWindowTitle(rec->text);
        return TRUE;
    case WM_NCCALCSIZE: {
        // The client area is the window less its border and menu bar.
        const QMargins m = clientMargins(rec);
        RECT* r = wParam ? (lParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : nullptr)
                         : reinterpret_cast<RECT*>(lParam);
        if (r) {
            r->left += m.left();
            r->top += m.top();
            r->right -= m.right();
            r->bottom -= m.bottom();
        }
        return 0;
    }
    case WM_GETTEXT:
        return copyText(rec->text, reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH:
        return rec->text.size();
    case WM_ERASEBKGND: {
        HBRUSH brush = rec->cls->background;
        if (!brush)
            return 0;
        // During a paint only what is to be painted: the paint region's
        // rectangle, which Qt clips to the region itself. One fill under that
        // clip costs less than one per rectangle of a region with many holes.
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT r;
        if (dc == rec->paintDC) {
            const QRect& area = rec->paintRect;
            r = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
        } else {
            GetClientRect(hwnd, &r);
        }
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETREDRAW:
        // Drawing off: the window and its children keep their picture until
        // drawing is switched on again.
        if (rec->widget)
            rec->widget->setUpdatesEnabled(wParam != 0);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (pos == rec->ownReport) {
            // The system's own report of where it just put a plain child: its
            // client area lies inside that rectangle by its border alone.
            if (!(pos->flags & SWP_NOMOVE)) {
                const QPoint origin = clientWithin(rec, *pos).topLeft();
                sendOwn(rec, WM_MOVE, 0, MAKELPARAM(WORD(origin.x()), WORD(origin.y())));
            }
            if (!(pos->flags & SWP_NOSIZE) && (rec = find(hwnd)) != nullptr) {
                // Moved again while it heard WM_MOVE: the widget has its size.
                const QSize client = rec->ownReport == pos ? clientWithin(rec, *pos).size() : clientSize(rec);
                sendOwn(rec, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.width()), WORD(client.height())));
            }
            return 0;
        }
        if (const WindowRecord* parent = placedInParent(rec)) {
            // A child whose widget lies in its parent's: its client origin and
            // size are the widget's, nothing is mapped through the screen.
            if (!(pos->flags & SWP_NOMOVE)) {
                const QPoint origin = rec->widget->pos() - clientOffset(parent) + clientOffset(rec);
                SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x()), WORD(origin.y())));
            }
            if (!(pos->flags & SWP_NOSIZE) && (rec = find(hwnd)) != nullptr) {
                const QSize client = clientSize(rec);
                SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.width()), WORD(client.height())));
            }
            return 0;
        }
        if (!(pos->flags & SWP_NOMOVE)) {
            POINT origin{0, 0};
            if (rec->parent)
                MapWindowPoints(hwnd, rec->parent, &origin, 1);
            else
                ClientToScreen(hwnd, &origin);
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
        }
        if (!(pos->flags & SWP_NOSIZE) && find(hwnd)) {
            RECT client;
            GetClientRect(hwnd, &client);
            const WPARAM kind = IsZoomed(hwnd) ? SIZE_MAXIMIZED : IsIconic(hwnd) ? SIZE_MINIMIZED
                                                                                 : SIZE_RESTORED;
            SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!pos || rec->parent || (pos->flags & SWP_NOSIZE) || !(rec->style & (WS_THICKFRAME | WS_CAPTION)))
            return 0;
        MINMAXINFO info{};
        info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        pos->cx = std::max<int>(pos->cx, info.ptMinTrackSize.x);
        pos->cy = std::max<int>(pos->cy, info.ptMinTrackSize.y);
        if (WindowRecord* r = find(hwnd); r && r->widget)
            r->widget->setMinimumSize(minimumClientSize(r->widget, info));
        return 0;
    }
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (rec->parent)
            return SendMessageW(rec->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (rec->parent)
            return SendMessageW(rec->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        if (rec->parent && SendMessageW(rec->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(lParam) == HTCLIENT) {
            if (WindowRecord* r = find(hwnd))
                SetCursor(r->cls->cursor ? r->cls->cursor : LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    case WM_SYSKEYDOWN:
        if (wParam == WPARAM(VK_F1 + 3) && (lParam & (1 << 29)))
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_CLOSE, 0, 0);
        // Shift+F10 asks for the context menu as the menu key does.
        else if (wParam == WPARAM(VK_F10) && (GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000) &&
                 !(lParam & (1 << 29)))
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), LPARAM(-1));
        return 0;
    case WM_SYSKEYUP:
        // Alt released alone, or F10: the menu bar takes the keyboard.
        if (wParam == WPARAM(VK_MENU) || wParam == WPARAM(VK_F10))
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR:
        // Alt+letter opens the menu-bar menu of that mnemonic.
        if (wParam != VK_RETURN && wParam != VK_ESCAPE && wParam != VK_TAB)
            SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
        case SC_MOUSEMENU: menuBarCommand(hwnd, wParam & 0xFFF0, lParam); break;
        default: break;
        }
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(systemBrushFor(message));
    }
    case WM_GETFONT:
    case WM_SETFONT:
    default:
        return 0;
    }
}
