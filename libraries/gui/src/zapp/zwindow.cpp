/*
 * Keeps a native window and its cached state in step: style, geometry, title, font and colours can
 * be set before the handle exists, and createWindow or a later show brings them to the window.
 * Handler nodes are held per window, while one set shared by all windows records which message
 * numbers may have handlers. The geometry cache is filled by reading the window or by its own
 * position reports, and counters tell whether a value outlived a move. Placement of child windows
 * can be gathered in nested scopes that end together with their batch.
 */
#include "zapp/zwindow.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3font.h"
#include "widget/s3iwidget.h"
#include "zapp/s3zapp.h"

#include <core/s3assert.h>
#include <core/s3logfilestream.h>
#include <core/s3pathutil.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <QGuiApplication>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <bitset>
#include <vector>

namespace {

// The routed set is asked for every message a window gets: the common
// message numbers are one bit each, the rest are looked up.
class RoutedMessages
{
public:
    bool isEmpty() const { return m_count == 0; }
    bool contains(UINT message) const { return message < kBits ? m_bits.test(message) : m_others.contains(message); }
    void insert(UINT message)
    {
        // Skipping known numbers keeps m_count the number of distinct messages.
        if (contains(message))
            return;
        ++m_count;
        if (message < kBits)
            m_bits.set(message);
        else
            m_others.insert(message);
    }

private:
    // Message 0x3FF is the last one with a bit of its own; 0x400 goes to the hash set.
    static constexpr UINT kBits = 0x400;
    std::bitset<kBits> m_bits;
    QSet<UINT> m_others;
    int m_count = 0;
};

RoutedMessages& routedMessages()
{
    // Numbers are only ever added, so a message stays routed after its last handler is removed.
    static RoutedMessages set;
    return set;
}

QColor sysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

// Tells whether a control message concerns a window other than m_about, which must be set before
// this is asked. Messages outside the listed kinds give false, so they are not held back. A null
// lParam in WM_DRAWITEM or WM_NOTIFY leaves the handle null, which differs from that of any living
// window.
bool zNotifyNode::isAboutOther(const s3NativeMessage& msg) const
{
    HWND about = nullptr;
    switch (msg.message) {
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam))
            about = item->hwndItem;
        break;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const NMHDR*>(msg.lParam))
            about = header->hwndFrom;
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: about = reinterpret_cast<HWND>(msg.lParam); break;
    default: return false;
    }
    return about != m_about->winHWnd();
}

zWindow::zWindow() : m_palette(QGuiApplication::palette()) {}

zWindow::~zWindow()
{
    // Both paths empty the lists before destroying the window, because DestroyWindow sends
    // messages at once and these must find no handler whose receiver may be gone. With the flag
    // set, handlers still registered are also reported, so their number is taken before the
    // clearing.
    if (glob::testFlags()->contains(201) && !m_msgHandlerList.isEmpty()) {
        const int n = m_msgHandlerList.size();
        m_msgHandlerList.clear();
        m_ctrlNotifyList.clear();
        destroyWindow();
        // A destructor must not throw: the failure is reported and swallowed.
        try {
            s3AssertFailed(1111, "m_msgHandlerList.isEmpty()", s3String("size = %1").arg(n), __FILE__, __LINE__,
                           "zWindow::~zWindow");
        } catch (...) {
            s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "zWindow::~zWindow");
        }
        return;
    }
    m_msgHandlerList.clear();
    m_ctrlNotifyList.clear();
    destroyWindow();
}

bool zWindow::isRoutedMessage(UINT message)
{
    return routedMessages().contains(message);
}

void zWindow::addNode(std::shared_ptr<zNotifyNode> node)
{
    // Read before the move below, which leaves the pointer empty.
    const UINT message = node->m_message;
    // The newest handler stands first in the list.
    m_msgHandlerList.prepend(std::move(node));
    // Whoever answers WM_NCCALCSIZE is asked it again.
    if (message == WM_NCCALCSIZE && m_hWnd)
        SetPlacementProc(m_hWnd, nullptr, nullptr);
    RoutedMessages& set = routedMessages();
    // The first handler added for any window also fills the set with the common messages.
    if (set.isEmpty()) {
        for (UINT m : {WM_DESTROY, WM_SETFOCUS, WM_KILLFOCUS, WM_SHOWWINDOW, WM_SETCURSOR, WM_GETOBJECT, WM_NOTIFY,
                       WM_CONTEXTMENU, WM_NCMOUSEMOVE, WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR, WM_COMMAND,
                       WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                       WM_MBUTTONDOWN, WM_MBUTTONUP})
            set.insert(m);
    }
    if (message != 0)
        set.insert(message);
}

void zWindow::removeNode(UINT message, const zHandlerKey& key)
{
    const s3NativeMessage probe(m_hWnd, message, 0, 0);
    for (auto it = m_msgHandlerList.begin(); it != m_msgHandlerList.end(); ++it) {
        // Just the newest match goes, so a handler added twice must be removed twice.
        if ((*it)->m_message == message && (*it)->isHandler(key)) {
            m_msgHandlerList.erase(it);
            return;
        }
    }
    (void)probe;
}

LRESULT zWindow::paintBackground(const s3NativeMessage& msg)
{
    HDC dc = s3EraseBackgroundDC(msg);
    if (!dc)
        return 0;
    const QColor color = backgroundColor();
    if (!color.isValid())
        return 0;
    // Only what the paint paints: a paint context's clip box is the painted
    // area; another context's is empty, and then the whole client area.
    RECT r;
    if (GetClipBox(dc, &r) == 0 || IsRectEmpty(&r))
        GetClientRect(m_hWnd, &r);
    FillRect(dc, &r, s3GetBrush(color));
    return 1;
}

LRESULT zWindow::defaultProc(const s3NativeMessage& msg)
{
    // CallWindowProcW is needed because the procedure taken from a subclassed window may be a
    // special handle and not a callable address.
    if (m_defWndProc)
        return CallWindowProcW(m_defWndProc, msg.hWnd, msg.message, msg.wParam, msg.lParam);
    return DefWindowProcW(msg.hWnd, msg.message, msg.wParam, msg.lParam);
}

bool zWindow::hasFocus() const
{
    return m_hWnd && GetFocus() == m_hWnd;
}

// The widget parent wins over the native one, and the fallback is asked last. The result is null
// when none has a handle.
HWND zWindow::parentHandle(s3IWidget* fallbackParent) const
{
    if (HWND h = reinterpret_cast<HWND>(s3WinIdOf(parentIWidget())))
        return h;
    if (m_nativeParent && m_nativeParent->winHWnd())
        return m_nativeParent->winHWnd();
    return reinterpret_cast<HWND>(s3WinIdOf(fallbackParent));
}

void zWindow::createWindow(const s3String& className, s3IWidget* fallbackParent, const s3String& title, DWORD exStyle)
{
    if (m_hWnd)
        return;
    const HWND parent = parentHandle(fallbackParent);
    const std::wstring cls = className.toStdWString();
    const std::wstring text = title.toStdWString();
    // The window is created with the cached style and geometry; an unset geometry means 0, 0 with
    // no size. m_hWnd is not set yet while the messages of the creation arrive.
    HWND hwnd = CreateWindowExW(exStyle, cls.c_str(), text.c_str(), m_style, m_geometry.x(), m_geometry.y(),
                                m_geometry.width(), m_geometry.height(), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The failure is logged and m_hWnd stays null, which callers can see through winHWnd.
    if (!hwnd) {
        const s3String line = s3String("zWindow::createWindow") + "() Fehler bei CreateWindowEx(): " + s3GetLastErrorText();
        s3TestausProxy::instance()->write(line);
        s3LogFileStream::stream("error") << line << '\n';
        return;
    }
    m_hWnd = hwnd;
    // The creation has used up any pending rectangle, so the next geometry call asks the window
    // itself.
    forgetGeometry();
    zWindowMap.insert(hwnd, this);
    // A handler for WM_NCCALCSIZE must be asked, so the direct way is taken only without one. Such
    // a handler added later is dealt with in addNode.
    if (std::none_of(m_msgHandlerList.begin(), m_msgHandlerList.end(),
                     [](const auto& node) { return node->m_message == WM_NCCALCSIZE; }))
        zTakePlacementDirectly(hwnd);
    // A font set before the window existed is not lost.
    if (m_font)
        sendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
}

void zWindow::destroyWindow()
{
    // The handle may have died already, for instance with its parent. DestroyWindow works only on
    // the thread that created the window.
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void zWindow::handleDestroyed()
{
    // The handle is dead: this object must never reach a window by it again.
    m_hWnd = nullptr;
}

// A window is resizable unless the fixed-size hint is given: title and system menu hints alone
// yield WS_POPUP, WS_THICKFRAME, WS_CAPTION and WS_SYSMENU. No flags at all mean a full overlapped
// frame.
DWORD zWindow::styleFromWindowFlags(Qt::WindowFlags flags)
{
    DWORD style = WS_POPUP;
    if (flags == Qt::WindowFlags())
        return style | WS_OVERLAPPEDWINDOW;
    if (!(flags & Qt::MSWindowsFixedSizeDialogHint))
        style |= WS_THICKFRAME;
    if (flags & Qt::WindowTitleHint)
        style |= WS_CAPTION;
    if (flags & Qt::WindowSystemMenuHint)
        style |= WS_SYSMENU;
    if (flags & Qt::WindowMinimizeButtonHint)
        style |= WS_MINIMIZEBOX;
    if (flags & Qt::WindowMaximizeButtonHint)
        style |= WS_MAXIMIZEBOX;
    return style;
}

void zWindow::setWindowFlags(Qt::WindowFlags flags)
{
    // The frame bits follow the flags; the state bits stay what they are.
    const DWORD keep = m_style & (WS_VISIBLE | WS_DISABLED | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    DWORD style = styleFromWindowFlags(flags) | keep;
    // WS_CHILD and WS_POPUP exclude each other, and styleFromWindowFlags always sets the latter.
    if (style & WS_CHILD)
        style &= ~WS_POPUP;
    m_style = style;
    applyStyle();
    // The new frame shows only once the window hears of it.
    frameChanged();
}

zWindow* zWindow::parentWindow() const
{
    // A widget parent that has no zWindow gives null here; the native parent is not tried then.
    if (s3IWidget* p = parentIWidget())
        return fromWidget(p);
    return m_nativeParent;
}

void zWindow::setEnabled(bool enabled)
{
    if (!m_hWnd)
        return;
    EnableWindow(m_hWnd, enabled);
    // The cached bit follows the window's, since applyStyle writes m_style as a whole and would
    // otherwise undo the change.
    if (enabled)
        m_style &= ~WS_DISABLED;
    else
        m_style |= WS_DISABLED;
}

bool zWindow::isVisible() const
{
    try {
        // The system also wants every parent to be visible, whereas isHidden looks at this
        // window's cached bit alone.
        return m_hWnd && IsWindowVisible(m_hWnd);
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "zWindow::isVisible");
        return false;
    }
}

bool zWindow::isMinimized() const
{
    try {
        return m_hWnd && IsIconic(m_hWnd);
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "zWindow::isMinimized");
        return false;
    }
}

bool zWindow::isMaximized() const
{
    try {
        return m_hWnd && IsZoomed(m_hWnd);
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "zWindow::isMaximized");
        return false;
    }
}

void zWindow::setFocus()
{
    if (m_hWnd && IsWindow(m_hWnd))
        SetFocus(m_hWnd);
}

QRect zWindow::geometry() const
{
    // QRect counts a rectangle with neither width nor height as null, so a window of size 0 by 0
    // is read again on each call.
    if (m_geometry.isNull() && m_hWnd) {
        auto* self = const_cast<zWindow*>(this);
        HWND parent = GetParent(m_hWnd);
        RECT r;
        // MapWindowPoints may return 0 on success, so the error code is cleared first and decides
        // below whether the result is cached.
        SetLastError(0);
        // With a parent this is the outer rectangle in the parent's client coordinates; without
        // one it is the client area in screen coordinates.
        if (parent) {
            GetWindowRect(m_hWnd, &r);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        } else {
            GetClientRect(m_hWnd, &r);
            MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        if (GetLastError() == 0) {
            // A RECT ends one past the last pixel and a QRect on it: left 10 and right 110 become
            // 10 to 109, a width of 100.
            self->m_geometry = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
            // Marks the cache as read after the latest forget, which placeWindow checks.
            self->m_geometryReadAt = m_geometryForgets;
        }
    }
    return m_geometry;
}

QRect zWindow::frameGeometry() const
{
    RECT r;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &r))
        return QRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void zWindow::setGeometry(const QRect& rect)
{
    // A window not shown yet only remembers the rectangle; showWindow or createWindow applies it.
    if (m_hWnd && (m_style & WS_VISIBLE)) {
        setGeometryNow(rect);
        return;
    }
    m_geometry = rect;
    m_geometryPending = true;
}

void zWindow::placeWindow(int x, int y, int width, int height, UINT flags)
{
    if (zDeferredPlacement* batch = zDeferredPlacement::current(); batch && (m_style & WS_CHILD) && batch->defer(m_hWnd, x, y, width, height, flags))
        return;
    // SetWindowPos delivers its messages before it returns, so the counters are taken first to see
    // what happened during the call.
    const quint64 forgetsBefore = m_geometryForgets;
    const quint64 reportsBefore = m_positionReports;
    // A null second argument would raise the window to the top, so callers pass SWP_NOZORDER.
    SetWindowPos(m_hWnd, nullptr, x, y, width, height, flags);
    // The window reported its new place during this call and nothing has outdated it since, so the
    // cache is right.
    if (m_positionReports != reportsBefore && geometryReported())
        return;
    // If the count was 4 before, onSize made it 5 and geometry was read then, both values are 5
    // and the cache stays. A further forget makes it 6, and the older read no longer counts.
    const bool readAfterMove = m_geometryForgets != forgetsBefore && m_geometryReadAt == m_geometryForgets;
    if (!readAfterMove || m_geometryPending || m_geometry.isNull())
        forgetGeometry();
}

void zWindow::positionChanged(const WINDOWPOS& pos)
{
    ++m_positionReports;
    // For a top-level window the report describes the outer frame, while geometry gives the client
    // area, so the report cannot fill the cache.
    if (!(m_style & WS_CHILD)) {
        forgetGeometry();
        return;
    }
    // A child's report carries its whole rectangle in the parent's client area.
    const QRect after(pos.x, pos.y, pos.cx, pos.cy);
    // Must be taken before m_geometry is replaced. With no valid old size the new one stands in,
    // so no size change shows.
    m_sizeBeforeReport = !m_geometry.isNull() && !m_geometryPending ? m_geometry.size() : after.size();
    m_geometry = after;
    m_geometryPending = false;
    m_geometryReported = true;
}

namespace {
// The innermost open scope; the outer ones hang on it through m_outer. Scopes must therefore end
// in reverse order of their creation.
zDeferredPlacement* g_currentPlacement = nullptr;
}

zDeferredPlacement::zDeferredPlacement(UINT addedFlags) : m_addedFlags(addedFlags), m_outer(g_currentPlacement)
{
    g_currentPlacement = this;
}

zDeferredPlacement::~zDeferredPlacement()
{
    // The windows' messages may lay out their own children: in scopes of their own.
    g_currentPlacement = m_outer;
    // A scope in which nothing was deferred has no batch to end.
    if (m_batch)
        EndDeferWindowPos(m_batch);
}

zDeferredPlacement* zDeferredPlacement::current()
{
    return g_currentPlacement;
}

bool zDeferredPlacement::defer(HWND hwnd, int x, int y, int width, int height, UINT flags)
{
    if (!m_batch)
        m_batch = BeginDeferWindowPos(16);
    // A window the batch cannot take is placed at once, which fails as it would.
    return m_batch && DeferWindowPos(m_batch, hwnd, nullptr, x, y, width, height, flags | m_addedFlags);
}

void zWindow::setGeometryNow(const QRect& rect)
{
    if (!m_hWnd)
        return;
    placeWindow(rect.x(), rect.y(), rect.width(), rect.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void zWindow::resize(const QSize& size)
{
    if (!m_hWnd) {
        // Kept for the creation, so a later setGeometry-less show keeps the size.
        m_geometry.setSize(size);
        m_geometryPending = true;
        return;
    }
    // While a rectangle waits for the show, only its size changes; the window itself stays
    // untouched.
    if (m_geometryPending && !m_geometry.isNull()) {
        m_geometry.setSize(size);
        return;
    }
    placeWindow(0, 0, size.width(), size.height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void zWindow::move(const QPoint& pos)
{
    if (!m_hWnd) {
        m_geometry.moveTopLeft(pos);
        m_geometryPending = true;
        return;
    }
    // As in resize, a waiting rectangle is shifted and the window is left alone until the show.
    if (m_geometryPending && !m_geometry.isNull()) {
        m_geometry.moveTopLeft(pos);
        return;
    }
    placeWindow(pos.x(), pos.y(), 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void zWindow::showWindow(int command)
{
    if (!m_hWnd || !IsWindow(m_hWnd))
        return;
    // Placing the window before ShowWindow keeps it from appearing at its old place first.
    if (m_geometryPending && !m_geometry.isNull())
        setGeometryNow(m_geometry);
    m_geometryPending = false;
    ShowWindow(m_hWnd, command);
    // Paints at once if something is invalid, without waiting for the message loop.
    UpdateWindow(m_hWnd);
    // setGeometry and isHidden rely on this bit. Every command except SW_HIDE sets it, minimizing
    // included.
    if (command == SW_HIDE)
        m_style &= ~WS_VISIBLE;
    else
        m_style |= WS_VISIBLE;
}

void zWindow::setWindowTitle(const s3String& title)
{
    m_title = title;
    if (m_hWnd) {
        const std::wstring text = title.toStdWString();
        SetWindowTextW(m_hWnd, text.c_str());
    }
}

s3String zWindow::text() const
{
    // An existing window is asked, so text changed by the user or the control is seen; windowTitle
    // gives the last title set.
    return m_hWnd ? s3GetWindowText(m_hWnd) : m_title;
}

void zWindow::setFont(const s3Font& font)
{
    HFONT h = font.hfont();
    if (!h)
        return;
    // Only the handle is kept and nothing here frees it, so the font must outlive its use by the
    // window. Without a window yet, createWindow sends it later.
    m_font = h;
    if (m_hWnd)
        sendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(h), 0);
}

QColor zWindow::backgroundColor() const
{
    const QColor c = m_palette.color(QPalette::Window);
    return c.isValid() ? c : sysColor(COLOR_WINDOW);
}

QColor zWindow::foregroundColor() const
{
    const QColor c = m_palette.color(QPalette::WindowText);
    return c.isValid() ? c : sysColor(COLOR_WINDOWTEXT);
}

void zWindow::setBackgroundColor(const QColor& color)
{
    // An equal colour needs neither a new palette nor a repaint.
    if (m_palette.color(QPalette::Window) == color)
        return;
    m_palette.setColor(QPalette::Window, color);
    update();
}

void zWindow::setForegroundColor(const QColor& color)
{
    if (m_palette.color(QPalette::WindowText) == color)
        return;
    m_palette.setColor(QPalette::WindowText, color);
    update();
}

void zWindow::update()
{
    if (m_hWnd)
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void zWindow::update(const QRect& rect)
{
    if (!m_hWnd)
        return;
    // QRect's right and bottom are the last pixels, RECT's lie one beyond: a right of 9 becomes
    // 10.
    const RECT r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    RedrawWindow(m_hWnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void zWindow::updateWindow()
{
    if (m_hWnd)
        UpdateWindow(m_hWnd);
}

void zWindow::applyStyle()
{
    if (m_hWnd && IsWindow(m_hWnd))
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(m_style));
}

void zWindow::changeStyle(DWORD bits, bool on)
{
    // Starts from the window's real style and leaves m_style alone, so a later applyStyle replaces
    // the change with the cached bits.
    const DWORD style = windowStyle();
    setWindowStyle(on ? (style | bits) : (style & ~bits));
}

void zWindow::changeExStyle(DWORD bits, bool on)
{
    const DWORD style = windowExStyle();
    setWindowExStyle(on ? (style | bits) : (style & ~bits));
}

LONG_PTR zWindow::windowLong(int index) const
{
    // Without a window the result is 0, which can also be a genuine value.
    return m_hWnd ? GetWindowLongPtrW(m_hWnd, index) : 0;
}

LONG_PTR zWindow::setWindowLong(int index, LONG_PTR value)
{
    return m_hWnd ? SetWindowLongPtrW(m_hWnd, index, value) : 0;
}

void zWindow::frameChanged()
{
    // SWP_FRAMECHANGED makes the window recalculate its frame although neither place nor size
    // changes. Nothing is redrawn here, so a repaint is up to the caller.
    if (m_hWnd)
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
}

LRESULT zWindow::sendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return m_hWnd ? SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

s3IWidget* zWindow::asWidget()
{
    // Gives null when the object is not a widget as well.
    return dynamic_cast<s3IWidget*>(this);
}

QWidget* zWindow::asQWidget()
{
    return dynamic_cast<QWidget*>(this);
}

zWindow* zWindow::fromWidget(s3IWidget* widget)
{
    if (!widget)
        return nullptr;
    // The widget may itself be the window; otherwise the QWidget behind it is tried.
    if (auto* z = dynamic_cast<zWindow*>(widget))
        return z;
    return dynamic_cast<zWindow*>(widget->qWidget());
}

s3String s3GetWindowText(HWND hwnd)
{
    if (!hwnd)
        return s3String();
    std::vector<wchar_t> buffer(1000, 0);
    // The size includes the terminator, so at most 999 characters come back.
    const LRESULT n = SendMessageW(hwnd, WM_GETTEXT, 1000, reinterpret_cast<LPARAM>(buffer.data()));
    if (n <= 0)
        return s3String();
    // A nearly full buffer may hold a cut text. For 1500 characters n is 999 and length 1501, so
    // the text is read again in full; for 998 characters length is 999 and the first read stands.
    if (n >= 998) {
        const int length = GetWindowTextLengthW(hwnd) + 1;
        if (length > 1000) {
            std::vector<wchar_t> big(size_t(length), 0);
            const LRESULT m = SendMessageW(hwnd, WM_GETTEXT, WPARAM(length), reinterpret_cast<LPARAM>(big.data()));
            return m > 0 ? s3String(QString::fromWCharArray(big.data(), int(m))) : s3String();
        }
    }
    return s3String(QString::fromWCharArray(buffer.data(), int(n)));
}
