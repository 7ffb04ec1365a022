#include "zapp/s3zapp.h"

#include "gdi/s3brushcache.h"
#include "zapp/zcontrol.h"
#include "zapp/zwindow.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <QElapsedTimer>

#include <array>
#include <typeinfo>

s3WindowMap zWindowMap;

namespace {

constexpr int kRingSize = 64;
std::array<s3NativeMessage, kRingSize> g_ring;
int g_ringNext = 0;
int g_ringCount = 0;

// Every message passes here: the fields go straight into their slot.
void recordWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool key = message >= WM_KEYDOWN && message <= 0x0109;
    s3NativeMessage& slot = g_ring[size_t(g_ringNext)];
    slot.hWnd = hwnd;
    slot.message = message;
    slot.wParam = key ? 0 : wParam;
    slot.lParam = key ? 0 : lParam;
    g_ringNext = g_ringNext + 1 == kRingSize ? 0 : g_ringNext + 1;
    if (g_ringCount < kRingSize)
        ++g_ringCount;
}

s3String hex(const void* p)
{
    return s3String::hex(p);
}

s3String hex(quintptr v)
{
    return s3String::hex(unsigned(v));
}

void handlerFailed(const char* what, const s3NativeMessage& msg, zWindow* window)
{
    if (glob::testFlags()->contains(201))
        s3AssertFailed(1111, "false",
                       s3String("%1() fehlgeschlagen win=%2 hWnd=%3 msg=%4 wParam=%5 lParam=%6")
                           .arg(QString::fromLatin1(what), hex(window), hex(reinterpret_cast<quintptr>(msg.hWnd)),
                                QString::number(msg.message), hex(quintptr(msg.wParam)), hex(quintptr(msg.lParam))),
                       __FILE__, __LINE__, what);
    s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, what);
}

// Whether the window still has its handle after a handler ran. Most handlers
// neither make nor end a window: the map is asked again only after a change.
class WindowStillThere
{
public:
    WindowStillThere(HWND hwnd, zWindow* window) : m_hwnd(hwnd), m_window(window) {}
    // For a window just found in the map: it is there until the map changes.
    static WindowStillThere foundNow(HWND hwnd, zWindow* window)
    {
        WindowStillThere there(hwnd, window);
        there.m_seen = zWindowMap.changes();
        there.m_asked = true;
        there.m_there = true;
        return there;
    }
    bool operator()()
    {
        if (zWindowMap.changes() != m_seen || !m_asked) {
            m_seen = zWindowMap.changes();
            m_asked = true;
            m_there = zWindowMapContains(m_hwnd, m_window);
        }
        return m_there;
    }

private:
    HWND m_hwnd;
    zWindow* m_window;
    quint64 m_seen = 0;
    bool m_asked = false;
    bool m_there = false;
};

} // namespace

QList<s3NativeMessage> s3RecentWindowMessages()
{
    QList<s3NativeMessage> out;
    for (int i = 0; i < g_ringCount; ++i)
        out << g_ring[size_t((g_ringNext - g_ringCount + i + kRingSize) % kRingSize)];
    return out;
}

void s3WindowMap::testPerformance(HWND hwnd) const
{
    s3TestausProxy::instance()->write(s3String("s3WindowMap::testPerformance") + s3String("(hWnd=%1) size=%2, w=%3")
                                                                                     .arg(hex(reinterpret_cast<quintptr>(hwnd)), QString::number(size()), hex(get(hwnd))));
    const char* labels[] = {"  zWindowMap.get() n = %1, t = %2 \u00b5s", "  zWindowMapGet()  n = %1, t = %2 \u00b5s",
                            "  ZWINDOWMAPGET()  n = %1, t = %2 \u00b5s"};
    for (int form = 0; form < 3; ++form) {
        for (int n : {1000, 10000, 100000}) {
            QElapsedTimer timer;
            timer.start();
            volatile quintptr sink = 0;
            for (int i = 0; i < n; ++i) {
                zWindow* w = form == 0 ? get(hwnd) : form == 1 ? zWindowMapGet(hwnd)
                                                               : ZWINDOWMAPGET(hwnd);
                sink = sink + reinterpret_cast<quintptr>(w);
            }
            s3TestausProxy::instance()->write(s3String(labels[form]).arg(QString::number(n).rightJustified(6, QLatin1Char(' ')), QString::number(timer.elapsed()).rightJustified(5, QLatin1Char(' '))));
        }
    }
}

zWindow* zWindowMapGet(HWND hwnd)
{
    try {
        return zWindowMap.get(hwnd);
    } catch (...) {
        return nullptr;
    }
}

bool zWindowMapContains(HWND hwnd, zWindow* window)
{
    try {
        return window && zWindowMap.get(hwnd) == window;
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "zWindowMapContains");
        return false;
    }
}

LRESULT s3DoHandler(const s3NativeMessage& msg, zWindow* window)
{
    if (!zWindow::isRoutedMessage(msg.message) && !msg.isRegisteredMessage())
        return 0;
    // The list as it is now: handlers may add or remove nodes while they run.
    const zNotifyList nodes = window->handlerList();
    WindowStillThere stillThere(msg.hWnd, window);
    for (const auto& node : nodes) {
        if (!node)
            continue;
        if (node->m_message != 0 && !node->matches(msg))
            continue;
        if (node->m_about && node->isAboutOther(msg))
            continue;
        try {
            const LRESULT result = node->call(msg);
            if (result)
                return result;
        } catch (...) {
            handlerFailed("s3DoHandler", msg, window);
        }
        if (!stillThere())
            return 0;
    }
    return 0;
}

LRESULT doCommandHandler(const s3NativeMessage& msg, zWindow* window)
{
    const zNotifyList nodes = window->ctrlNotifyList();
    WindowStillThere stillThere(msg.hWnd, window);
    for (const auto& node : nodes) {
        if (!node || !node->matches(msg))
            continue;
        try {
            const LRESULT result = node->call(msg);
            if (result)
                return result;
        } catch (...) {
            handlerFailed("doCommandHandler", msg, window);
        }
        if (!stillThere())
            return 0;
    }
    return s3DoHandler(msg, window);
}

LRESULT doCtlColorHandler(const s3NativeMessage& msg, zWindow* window)
{
    if (const LRESULT r = s3DoHandler(msg, window))
        return r;
    zWindow* control = zWindowMapGet(reinterpret_cast<HWND>(msg.lParam));
    if (!control)
        return 0;
    HDC dc = reinterpret_cast<HDC>(msg.wParam);
    const QColor fg = control->foregroundColor();
    SetTextColor(dc, RGB(BYTE(fg.red()), BYTE(fg.green()), BYTE(fg.blue())));
    const QColor bg = control->backgroundColor();
    COLORREF ref = bg.isValid() ? RGB(BYTE(bg.red()), BYTE(bg.green()), BYTE(bg.blue())) : 0xFFFFFFFF;
    if (ref != 0xFFFFFFFF)
        SetBkColor(dc, ref);
    else
        ref = GetBkColor(dc);
    return reinterpret_cast<LRESULT>(s3GetBrush(QColor(GetRValue(ref), GetGValue(ref), GetBValue(ref))));
}

LRESULT zAppDispatch(const s3NativeMessage& msg, zWindow* window)
{
    if (!window)
        return 0;
    // The window came from the map: asked again only once the map changed.
    WindowStillThere stillThere = WindowStillThere::foundNow(msg.hWnd, window);
    LRESULT result = 0;
    if (msg.message == WM_SETFOCUS || msg.message == WM_KILLFOCUS)
        window->focusFlagChanged(msg.message == WM_SETFOCUS);
    switch (msg.message) {
    case WM_MOVE: window->onMove(msg); break;
    case WM_SIZE: window->onSize(msg); break;
    case WM_ERASEBKGND: result = window->paintBackground(msg); break;
    case WM_NCDESTROY:
        zWindowMap.remove(msg.hWnd);
        // Notification nodes of a dying control leave its parent with it; a
        // control that put none there spares the parent's list the search.
        if (zWindow* parent = window->notifyNodesAtParent() > 0 ? zWindowMapGet(GetParent(msg.hWnd)) : nullptr) {
            zNotifyList& nodes = parent->ctrlNotifyList();
            nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                       [&](const std::shared_ptr<zNotifyNode>& n) {
                                           // The node's own type is told apart without a cast per node.
                                           const zNotifyNode* node = n.get();
                                           if (!node || typeid(*node) != typeid(zCtrlNotifyNode))
                                               return false;
                                           return static_cast<zCtrlNotifyNode*>(n.get())->m_ctrlHWnd == msg.hWnd;
                                       }),
                        nodes.end());
        }
        window->countNotifyNodeAtParent(-window->notifyNodesAtParent());
        window->handleDestroyed();
        break;
    case WM_COMMAND: result = doCommandHandler(msg, window); break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: result = doCtlColorHandler(msg, window); break;
    default: result = s3DoHandler(msg, window); break;
    }
    if (result == 0 && msg.message == WM_SETFOCUS && stillThere())
        window->focusChanged(true);
    if (result == 0 && msg.message == WM_KILLFOCUS && stillThere())
        window->focusChanged(false);
    if (result == 0 && (msg.hWnd || msg.message == WM_NCDESTROY)) {
        // A handler may have destroyed the window: then nothing more is asked of it.
        if (msg.message == WM_NCDESTROY || stillThere())
            result = window->defaultProc(msg);
        else if (IsWindow(msg.hWnd))
            result = window->defWndProc() ? CallWindowProcW(window->defWndProc(), msg.hWnd, msg.message, msg.wParam, msg.lParam) : 0;
    }
    return result;
}

namespace {

LRESULT dispatchToWindow(zWindow* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC defWndProc)
{
    if (!window) {
        if (!defWndProc) {
            s3AssertFailed(1111, "wp != nullptr", s3String("hWnd=%1 message=%2").arg(hex(reinterpret_cast<quintptr>(hwnd)), QString::number(message)),
                           __FILE__, __LINE__, "zAppWndProcBase");
            s3AssertFailed(1111, "defWndProc != nullptr", s3String(), __FILE__, __LINE__, "zAppWndProcBase");
            return 0;
        }
        return CallWindowProcW(defWndProc, hwnd, message, wParam, lParam);
    }
    if (window->winHWnd() != hwnd)
        s3AssertFailed(1111, "wp -> winHWnd() == hWnd",
                       s3String("wp->winHWnd()=%1, hWnd=%2 message=%3")
                           .arg(hex(reinterpret_cast<quintptr>(window->winHWnd())), hex(reinterpret_cast<quintptr>(hwnd)), QString::number(message)),
                       __FILE__, __LINE__, "zAppWndProcBase");
    // Not const: a handler may change the character of a WM_CHAR before the
    // window's own processing gets it.
    recordWindowMessage(hwnd, message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGED && lParam)
        window->positionChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
    s3NativeMessage msg(hwnd, message, wParam, lParam);
    return zAppDispatch(msg, window);
}

} // namespace

LRESULT zAppWndProcBase(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC defWndProc)
{
    return dispatchToWindow(zWindowMapGet(hwnd), hwnd, message, wParam, lParam, defWndProc);
}

namespace {

// A control hears its new place and size (onMove, onSize) and passes them on;
// no handler is ever asked for them, so they skip the general dispatch (a
// grid pass sends one or both for every field it moves).
LRESULT controlMovedOrSized(zWindow* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    recordWindowMessage(hwnd, message, wParam, lParam);
    const s3NativeMessage msg(hwnd, message, wParam, lParam);
    WindowStillThere stillThere = WindowStillThere::foundNow(hwnd, window);
    if (message == WM_MOVE)
        window->onMove(msg);
    else
        window->onSize(msg);
    if (stillThere())
        return window->defaultProc(msg);
    return IsWindow(hwnd) && window->defWndProc() ? CallWindowProcW(window->defWndProc(), hwnd, message, wParam, lParam)
                                                  : 0;
}

// The placement of a stock edit field, label or button (SetPlacementProc):
// what CtrlWndProcBase and the class and default procedures under it do with
// the report, in one call: the class procedure passes it on untouched, and
// the default procedure sends WM_MOVE and WM_SIZE. The questions before a
// move (WM_WINDOWPOSCHANGING, WM_NCCALCSIZE) are not asked, so they leave no
// line among the recent messages.
LRESULT controlPlacementProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* placed = message == WM_WINDOWPOSCHANGED ? reinterpret_cast<const PLACEMENTREPORT*>(lParam) : nullptr;
    // The report brings the window's object: the map holds it while it lives.
    auto* window = placed ? static_cast<zWindow*>(placed->object) : nullptr;
    if (!window || window->winHWnd() != hwnd) {
        // No window of ours: its own procedure hears it as the system's report.
        const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        return proc ? CallWindowProcW(proc, hwnd, message, wParam, lParam) : 0;
    }
    const PLACEMENTREPORT& report = *placed;
    recordWindowMessage(hwnd, message, wParam, lParam);
    window->positionChanged(report.pos);
    WindowStillThere stillThere = WindowStillThere::foundNow(hwnd, window);
    const quint64 reports = window->positionReports();
    const auto tell = [&](UINT heard, WPARAM w, LPARAM l) {
        if (!window->placementEndsHere()) {
            controlMovedOrSized(window, hwnd, heard, w, l);
            return;
        }
        recordWindowMessage(hwnd, heard, w, l);
        const s3NativeMessage msg(hwnd, heard, w, l);
        if (heard == WM_MOVE)
            window->onMove(msg);
        else
            window->onSize(msg);
    };
    if (!(report.pos.flags & SWP_NOMOVE))
        tell(WM_MOVE, 0, MAKELPARAM(WORD(report.clientOrigin.x), WORD(report.clientOrigin.y)));
    if (!(report.pos.flags & SWP_NOSIZE) && stillThere()) {
        // Placed again while it heard WM_MOVE: it has the size it has now.
        SIZE size = report.clientSize;
        RECT client;
        if (window->positionReports() != reports && GetClientRect(hwnd, &client))
            size = SIZE{client.right, client.bottom};
        tell(WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(size.cx), WORD(size.cy)));
    }
    return 0;
}

} // namespace

void zTakePlacementDirectly(HWND hwnd)
{
    const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (proc == CtrlWndProcEdit || proc == CtrlWndProcStatic || proc == CtrlWndProcButton)
        SetPlacementProc(hwnd, proc, controlPlacementProc);
}

LRESULT CtrlWndProcBase(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC defCtrlProc)
{
    if (!defCtrlProc) {
        s3AssertFailed(1111, "defCtrlProc != nullptr", s3String(), __FILE__, __LINE__, "CtrlWndProcBase");
        return 0;
    }
    if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED || message == WM_NCPAINT) {
        recordWindowMessage(hwnd, message, wParam, lParam);
        if (message == WM_WINDOWPOSCHANGED && lParam)
            if (zWindow* window = zWindowMapGet(hwnd))
                window->positionChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        return defCtrlProc(hwnd, message, wParam, lParam);
    }
    if (message == WM_MOVE || message == WM_SIZE) {
        zWindow* window = zWindowMapGet(hwnd);
        if (window && window->winHWnd() == hwnd)
            return controlMovedOrSized(window, hwnd, message, wParam, lParam);
    }
    // The client area of a control is its class's to say: no control window
    // answers it, so unless a handler asks for it, it goes there directly
    // (a grid pass asks it of every field whose size changes).
    if (message == WM_NCCALCSIZE && !zWindow::isRoutedMessage(message)) {
        recordWindowMessage(hwnd, message, wParam, lParam);
        return defCtrlProc(hwnd, message, wParam, lParam);
    }
    return zAppWndProcBase(hwnd, message, wParam, lParam, defCtrlProc);
}

LRESULT zAppWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return zAppWndProcBase(hwnd, message, wParam, lParam, DefWindowProcW);
}

LRESULT zGenericWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    zWindow* window = zWindowMapGet(hwnd);
    // A subclassed window passes what it does not answer to the procedure it had.
    return dispatchToWindow(window, hwnd, message, wParam, lParam, window ? window->defWndProc() : DefWindowProcW);
}

LRESULT CtrlWndProcStatic(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CtrlWndProcBase(hwnd, message, wParam, lParam, s3ControlDefProc(1));
}

LRESULT CtrlWndProcEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CtrlWndProcBase(hwnd, message, wParam, lParam, s3ControlDefProc(2));
}

LRESULT CtrlWndProcButton(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CtrlWndProcBase(hwnd, message, wParam, lParam, s3ControlDefProc(3));
}

LRESULT CtrlWndProcComboBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX)
        return SendMessageW(GetParent(hwnd), message, wParam, reinterpret_cast<LPARAM>(hwnd));
    if (message == WM_MBUTTONDOWN && glob::testFlags()->contains(400))
        zWindowMap.testPerformance(hwnd);
    return CtrlWndProcBase(hwnd, message, wParam, lParam, s3ControlDefProc(4));
}

LRESULT CtrlWndProcListBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CtrlWndProcBase(hwnd, message, wParam, lParam, s3ControlDefProc(5));
}
