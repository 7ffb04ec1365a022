/*
 * Hooks the native windows in which the HTML control draws its page and passes their focus and key
 * messages to a host. SubClassIExplorer walks from the host window down to the top page window and
 * its frames, and one shared map keeps each window's old procedure and host under its handle.
 * CtrlWndProcIExplorer and TranslateBrowserAccelerator later find the host again by looking up a
 * message's window there. An entry leaves when its window is destroyed, and the map itself goes
 * when the application ends.
 */
#include "widget/browser/s3subclassiexplorer.h"

#include "widget/browser/s3browsercontainer.h"

#include <core/s3qtsetup.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3windowmessagename.h>

#include <platform/qtwindow.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cwchar>

namespace {

void write(const s3String& where, const s3String& text)
{
    s3TestausProxy::instance()->write(where + text);
}

s3String hex(const void* pointer)
{
    return s3String::hex(pointer);
}

// The first child of that class after `after` (from the first when null).
HWND findChild(HWND parent, HWND after, const wchar_t* className)
{
    // A null parent answers null, so lookups can be chained: a missing level simply makes the next
    // one find nothing. The search covers direct children and does not descend.
    if (!parent)
        return nullptr;
    HWND child = after ? GetWindow(after, GW_HWNDNEXT) : GetWindow(parent, GW_CHILD);
    for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        // A class name longer than 63 characters is cut off here, which cannot produce a false
        // match because the names searched for are much shorter.
        GetClassNameW(child, name, 64);
        if (std::wcscmp(name, className) == 0)
            return child;
    }
    return nullptr;
}

s3SubClassWndProcMap* g_map = nullptr;

// The last key and the last mouse message numbers.
constexpr UINT kKeyLast = 0x0109;
constexpr UINT kMouseLast = 0x020E;

// Window procedure of the registered "Internet Explorer_Server" class. Key and mouse messages
// count as handled once they are passed on, hence the 0; everything else gets the system's default
// treatment.
LRESULT pageWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message >= WM_KEYDOWN && message <= kKeyLast) || (message >= WM_MOUSEMOVE && message <= kMouseLast)) {
        PassMessageToQWidget(hwnd, message, wParam);
        // Alt with a letter, and Alt alone or F10 released, go on to the
        // window's menu bar, as they do from any control.
        if (message == WM_SYSCHAR || message == WM_SYSKEYUP)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

s3SubClassWndProcMap::s3SubClassWndProcMap(WNDPROC newProc, const s3String& name, int traceFlag)
    : m_newProc(newProc), m_name(name), m_traceFlag(traceFlag)
{
}

// Puts an old procedure back only where m_newProc is still the installed one. If other code has
// subclassed the window since, writing over its procedure would cut it out of the chain.
s3SubClassWndProcMap::~s3SubClassWndProcMap()
{
    trace(s3Literal("s3SubClassWndProcMap::~s3SubClassWndProcMap"),
          s3Literal("(this=%1, '%2') size = %3").arg(hex(this), m_name).arg(m_windows.size()));
    // A window that outlives the map must not call into it any more.
    for (const auto& [hwnd, record] : m_windows)
        if (IsWindow(hwnd) && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == m_newProc)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record.oldProc));
}

void s3SubClassWndProcMap::trace(const s3String& where, const s3String& text) const
{
    if (glob::testFlag(m_traceFlag))
        write(where, text);
}

// The check for a held window matters: a second swap would return m_newProc itself as the old
// procedure, and CtrlWndProcIExplorer would then call itself without end. A window already held
// also keeps its first user data.
void s3SubClassWndProcMap::subClassAndInsert(HWND hwnd, void* userData)
{
    if (!hwnd || contains(hwnd))
        return;
    auto oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_newProc)));
    // The system answers null when the swap fails, so such a window gets no entry and a later call
    // may try it again.
    const bool stored = oldProc != nullptr;
    if (stored)
        m_windows[hwnd] = Record{oldProc, userData};
    trace(s3Literal("s3SubClassWndProcMap::subClassAndInsert"),
          s3Literal("(this=%1, '%2', hWnd=%3, oldWndProc=%4, userData=%5) = %6")
              .arg(hex(this), m_name, hex(hwnd), hex(reinterpret_cast<void*>(oldProc)), hex(userData),
                   s3String(stored ? "true" : "false")));
}

bool s3SubClassWndProcMap::remove(HWND hwnd)
{
    const bool removed = m_windows.erase(hwnd) != 0;
    trace(s3Literal("s3SubClassWndProcMap::remove"),
          s3Literal("(this=%1, '%2', hWnd = %3) = %4")
              .arg(hex(this), m_name, hex(hwnd), s3String(removed ? "true" : "false")));
    return removed;
}

// Either output pointer may be null when the caller does not need that value, as in
// TranslateBrowserAccelerator, which asks for the user data alone.
bool s3SubClassWndProcMap::lookup(HWND hwnd, WNDPROC* oldProc, void** userData) const
{
    const auto it = m_windows.find(hwnd);
    const bool found = it != m_windows.end();
    if (oldProc)
        *oldProc = found ? it->second.oldProc : nullptr;
    if (userData)
        *userData = found ? it->second.userData : nullptr;
    return found;
}

s3SubClassWndProcMap* s3IExplorerSubClassMap()
{
    if (!g_map) {
        g_map = new s3SubClassWndProcMap(CtrlWndProcIExplorer, s3Literal("IExplorer"), 260);
        // The routine runs while the application object is being destroyed. Clearing the pointer
        // as well lets TranslateBrowserAccelerator, which tests g_map directly, see that there is
        // no map.
        qAddPostRoutine([] {
            delete g_map;
            g_map = nullptr;
        });
    }
    return g_map;
}

// Answers the page window even when it was subclassed earlier, so callers count windows found and
// not windows newly hooked. It can therefore be repeated after every navigation.
HWND s3SubClassIEServerOf(s3BrowserContainer* host, HWND embedding)
{
    if (!embedding)
        return nullptr;
    HWND view = findChild(embedding, nullptr, L"Shell DocObject View");
    HWND server = findChild(view, nullptr, L"Internet Explorer_Server");
    if (server)
        s3IExplorerSubClassMap()->subClassAndInsert(server, host);
    return server;
}

// Flag 261 switches the subclassing off altogether. A frame counts only if it has a page window: a
// top page with two such frames gives 3, and without a top page window the result is 0 and no
// frames are looked for.
int SubClassIExplorer(s3BrowserContainer* host)
{
    if (glob::testFlag(261))
        return 0;
    static bool versionTraced = false;
    if (glob::testFlag(260) && !versionTraced) {
        versionTraced = true;
        write(s3Literal("SubClassIExplorer"), s3Literal("() version = %1").arg(s3InternetExplorerVersion().text()));
    }
    if (!host)
        return 0;
    QElapsedTimer watch;
    watch.start();
    int count = 0;
    HWND top = findChild(host->hostWindow(), nullptr, L"Shell Embedding");
    if (HWND server = s3SubClassIEServerOf(host, top)) {
        // Frames are "Shell Embedding" windows directly below the top page's own window, and
        // passing the last one found continues the search with its next sibling.
        for (HWND child = findChild(server, nullptr, L"Shell Embedding"); child;
             child = findChild(server, child, L"Shell Embedding"))
            if (s3SubClassIEServerOf(host, child))
                ++count;
        ++count;
    }
    if (glob::testFlag(262))
        write(s3Literal("SubClassIExplorer"), s3Literal("() nFound = %1, t = %2").arg(count).arg(watch.elapsed()));
    return count;
}

// Observes messages and then hands them to the old procedure, so the page still handles its own
// focus and keys. The old procedure is copied into a local first because the entry may be removed
// before the final call.
LRESULT CtrlWndProcIExplorer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC oldProc = nullptr;
    void* userData = nullptr;
    s3SubClassWndProcMap* map = s3IExplorerSubClassMap();
    if (!map->lookup(hwnd, &oldProc, &userData))
        return 0;
    auto* host = static_cast<s3BrowserContainer*>(userData);
    switch (message) {
    case WM_SETFOCUS:
        if (glob::testFlag(260))
            write(s3Literal("CtrlWndProcIExplorer"),
                  s3Literal("(hWnd = %1, WM_SETFOCUS, container = %2)").arg(hex(hwnd), hex(host)));
        if (host)
            host->controlFocusChanged(true);
        break;
    case WM_NCDESTROY:
        // Windows may give the same handle value to a later window; a stale entry would make
        // subClassAndInsert take that one for already held and leave it without the hook.
        map->remove(hwnd);
        if (glob::testFlag(181))
            write(s3Literal("CtrlWndProcIExplorer"),
                  s3Literal("(hWnd = %1, WM_NCDESTROY, userData = %2)").arg(hex(hwnd), hex(userData)));
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (glob::testFlag(260))
            write(s3Literal("CtrlWndProcIExplorer"),
                  s3Literal("(hWnd = %1, message = %2, container = %3, vkey = %4)")
                      .arg(hex(hwnd))
                      .arg(message)
                      .arg(hex(host))
                      .arg(wParam));
        // Tab moves within the page; the host's frame must not move the focus too.
        if (host && wParam != VK_TAB)
            SendMessageW(host->hostWindow(), message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcW(oldProc, hwnd, message, wParam, lParam);
}

bool TranslateBrowserAccelerator(const MSG* msg)
{
    void* userData = nullptr;
    if (!msg || !g_map || !g_map->lookup(msg->hwnd, nullptr, &userData))
        return false;
    // Open and the address bar have no place in a page of the client.
    if (msg->message == WM_KEYDOWN && (msg->wParam == 'O' || msg->wParam == 'L') && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_MENU) >= 0)
        return true;
    auto* host = static_cast<s3BrowserContainer*>(userData);
    if (!host)
        return false;
    const HRESULT r = host->translateAccelerator(msg);
    if (glob::testFlag(260))
        write(s3Literal("TranslateBrowserAccelerator"),
              s3Literal("(msg = {hWnd = %1, message = %2, wParam = %3}) = %4")
                  .arg(hex(msg->hwnd), s3GetWindowMessageName(msg->message, s3String()))
                  .arg(msg->wParam)
                  .arg(long(r)));
    // The comparison is with S_OK exactly, because S_FALSE is a success code too but means that
    // the control did not use the key.
    return r == S_OK;
}

void s3RegisterIExplorerWindowClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const wchar_t* name : {L"Shell Embedding", L"Shell DocObject View", L"Internet Explorer_Server"}) {
        WNDCLASSW wc{};
        // The two outer classes merely contain the page window, so the default procedure is enough
        // for them.
        wc.lpfnWndProc = std::wcscmp(name, L"Internet Explorer_Server") == 0 ? pageWindowProc : DefWindowProcW;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
}
