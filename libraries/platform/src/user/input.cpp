// Enabled state, focus, activation, capture, key state, cursors, timers and
// system settings.
#include "gdi/gdi.h"
#include "user/shimwidget.h"
#include "user/window.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>

using namespace w32;

namespace {

// The window that has the emulated focus, kept apart from Qt's own focus. The handle may outlive
// its window, so readers pass it through find() before they hand it out.
HWND g_focus = nullptr;
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
QPointer<QWidget> g_cursorWidget;
DWORD g_messageTime = 0;
QPoint g_messagePos;
bool g_messagePosValid = false;
// True while SetFocus moves Qt's focus, so that the focus events this raises do not come back
// through qtFocusIn and qtFocusOut as a second switch.
bool g_settingFocus = false;
// The state of the input message being sent, if one is.
bool g_inputStateSet = false;
// These two count only while g_inputStateSet is true; otherwise GetKeyState asks Qt instead.
Qt::KeyboardModifiers g_inputModifiers;
Qt::MouseButtons g_inputButtons;
// A count rather than a flag, so that QtFocusIgnored guards can nest: Qt's focus events are heeded
// again only when the last guard is gone.
int g_qtFocusIgnored = 0;

// Cursor handles: the system cursors by resource number, never freed.
struct CursorTable
{
    QHash<quintptr, QCursor> shapes;
    // Resource number to handle. Being listed here also marks a cursor as shared, which is what
    // DestroyCursor checks before it removes anything.
    QHash<int, quintptr> byId;
    // Handles run 0x20000, 0x20004, 0x20008 and so on. None is null, and a removed handle is not
    // given out again, so a stale one cannot come to name a newer cursor.
    quintptr next = 0x00020000;

    quintptr add(const QCursor& cursor)
    {
        const quintptr handle = next;
        next += 4;
        shapes.insert(handle, cursor);
        return handle;
    }
};

CursorTable& cursors()
{
    static CursorTable table;
    return table;
}

Qt::CursorShape shapeForId(int id)
{
    switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

// A native control's own widget takes the keyboard in preference to the window's widget. The
// result may be null, which SetFocus checks.
QWidget* focusTarget(WindowRecord* rec)
{
    if (rec->control && rec->control->widget())
        return rec->control->widget();
    return rec->widget;
}

// Moves the emulated focus and sends the two messages; Qt's focus is left to the caller. Either
// handler can destroy windows or move the focus again, so each step checks the state anew.
void switchFocus(HWND to)
{
    const HWND old = g_focus;
    if (old == to)
        return;
    // Set before WM_KILLFOCUS goes out, so a handler that calls GetFocus already sees the new
    // window, and a nested switch starts from the right place.
    g_focus = to;
    if (old && find(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
    // If the WM_KILLFOCUS handler sent the focus elsewhere, g_focus no longer equals the target
    // and its WM_SETFOCUS is left out, since the nested switch has sent its own.
    if (to && g_focus == to && find(to))
        SendMessageW(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

} // namespace

namespace w32 {

// Puts the given modifiers and buttons in force for the object's lifetime. The outer values are
// saved first, so a message sent while another is being handled gets its own state and the outer
// one returns afterwards. Nested objects must end in reverse order.
InputState::InputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
    : m_outerModifiers(g_inputModifiers), m_outerButtons(g_inputButtons), m_outerSet(g_inputStateSet)
{
    g_inputModifiers = modifiers;
    g_inputButtons = buttons;
    g_inputStateSet = true;
}

InputState::~InputState()
{
    g_inputModifiers = m_outerModifiers;
    g_inputButtons = m_outerButtons;
    g_inputStateSet = m_outerSet;
}

QtFocusIgnored::QtFocusIgnored()
{
    ++g_qtFocusIgnored;
}

QtFocusIgnored::~QtFocusIgnored()
{
    --g_qtFocusIgnored;
}

// Follows a focus change that Qt made itself, such as a click or Tab. Changes begun by SetFocus
// are skipped because it has already sent the messages.
void qtFocusIn(HWND hwnd)
{
    if (!g_settingFocus && !g_qtFocusIgnored && find(hwnd))
        switchFocus(hwnd);
}

void qtFocusOut(HWND hwnd)
{
    if (g_settingFocus || g_qtFocusIgnored || g_focus != hwnd)
        return;
    // Qt names the new focus widget before it sends the focus-out event: when it
    // belongs to another window, its focus-in does the switch.
    if (WindowFromQWidget(QApplication::focusWidget()))
        return;
    switchFocus(nullptr);
}

// Records time and place of an input message for GetMessageTime, GetMessagePos and GetCursorPos.
// The values stay until the next call, also after the message is done.
void noteMessageTime(unsigned long timestamp, const QPoint& globalPos)
{
    g_messageTime = DWORD(timestamp);
    g_messagePos = globalPos;
    g_messagePosValid = true;
}

// Names the widget whose cursor SetCursor changes. It is held by a QPointer, so it reads as null
// once the widget is deleted.
void noteCursorWidget(QWidget* widget)
{
    g_cursorWidget = widget;
}

} // namespace w32

// Returns whether the window was disabled before, not whether the call succeeded. FALSE therefore
// means either that it was enabled or that the handle is unknown, and only the latter sets the
// last error.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const BOOL wasDisabled = (rec->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing to change, so no WM_ENABLE: enabling an enabled window compares true with !FALSE and
    // returns FALSE here.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (enable)
        rec->style &= ~WS_DISABLED;
    else
        rec->style |= WS_DISABLED;
    // A disabled window may not keep the focus, neither itself nor through a child. The style bit
    // is already set, so a WM_KILLFOCUS handler sees the window as disabled.
    if (!enable && g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus)))
        SetFocus(nullptr);
    // The focus change above runs handlers that may destroy the window, so it is looked up again
    // and rec is not used past this point.
    if (find(hwnd))
        SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && !(rec->style & WS_DISABLED) ? TRUE : FALSE;
}

// Switches the emulated focus first, then brings Qt's focus into line with it. Null only clears
// the emulated focus, and a disabled window is refused without a last error.
HWND SetFocus(HWND hwnd)
{
    const HWND old = find(g_focus) ? g_focus : nullptr;
    if (!hwnd) {
        switchFocus(nullptr);
        return old;
    }
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (rec->style & WS_DISABLED)
        return nullptr;
    if (hwnd != g_focus)
        switchFocus(hwnd);
    // The messages just sent may have destroyed the window or moved the focus on. Qt's focus is
    // touched only if this window still holds it. A window that already had the focus also gets
    // here, which restores Qt's focus if it had strayed.
    if ((rec = find(hwnd)) != nullptr && g_focus == hwnd) {
        if (QWidget* target = focusTarget(rec)) {
            g_settingFocus = true;
            QWidget* top = target->window();
            // Within Qt a widget gets the keyboard only in the active window, so a visible
            // top-level window is activated before setFocus.
            if (top->isVisible() && QApplication::activeWindow() != top)
                QApplication::setActiveWindow(top);
            target->setFocus(Qt::OtherFocusReason);
            g_settingFocus = false;
        }
    }
    return old;
}

HWND GetFocus()
{
    return find(g_focus) ? g_focus : nullptr;
}

// Acts on the root of the given window, so a child's handle activates its top-level window. A
// hidden or unknown window changes nothing; the previously active window is returned either way.
HWND SetActiveWindow(HWND hwnd)
{
    const HWND old = GetActiveWindow();
    WindowRecord* rec = find(GetAncestor(hwnd, GA_ROOT));
    if (rec && rec->widget && rec->widget->isVisible()) {
        QApplication::setActiveWindow(rec->widget);
        rec->widget->activateWindow();
    }
    return old;
}

HWND GetActiveWindow()
{
    return WindowFromQWidget(QApplication::activeWindow());
}

// TRUE means only that the handle is known; a hidden window gives TRUE without being activated.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!find(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

// Returns the previous holder. An unknown window, or the one that already has the capture, changes
// nothing and sends nothing.
HWND SetCapture(HWND hwnd)
{
    const HWND old = find(g_capture) ? g_capture : nullptr;
    if (!find(hwnd) || old == hwnd)
        return old;
    // Changed before WM_CAPTURECHANGED is sent, so the loser's handler finds the new holder
    // through GetCapture.
    g_capture = hwnd;
    if (old)
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    const HWND old = find(g_capture) ? g_capture : nullptr;
    // Cleared first, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again finds no
    // holder and the message is not sent twice.
    g_capture = nullptr;
    if (old)
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return find(g_capture) ? g_capture : nullptr;
}

namespace {

// The caps-lock key as Windows keeps it: toggled by each press, held between
// press and release. Every key event of the application passes here, so the
// Qt look's input counts as well as the native look's.
struct CapsLockTracker : QObject
{
    bool toggled = false;
    bool down = false;
    // Kept only to recognise the same event again by address and type; it is not dereferenced, as
    // the event may be gone by then.
    const QEvent* last = nullptr;
    QEvent::Type lastType = QEvent::None;
    // Watches without consuming: every path returns false. Holding the key gives one real press,
    // then auto-repeated ones; toggled flips once, and down stays true until a release that is not
    // auto-repeated.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // A key event that travels up the parents is seen once.
        if (ke->key() != Qt::Key_CapsLock || (ke == last && event->type() == lastType))
            return false;
        last = ke;
        lastType = event->type();
        if (event->type() == QEvent::KeyPress) {
            if (!ke->isAutoRepeat())
                toggled = !toggled;
            down = true;
        } else if (!ke->isAutoRepeat()) {
            down = false;
        }
        return false;
    }
};

// Makes the tracker on the first call that finds an application object and returns null before
// that. The application is its parent and so deletes it.
CapsLockTracker* capsLock()
{
    static CapsLockTracker* tracker = nullptr;
    if (!tracker && QCoreApplication::instance()) {
        tracker = new CapsLockTracker;
        tracker->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(tracker);
    }
    return tracker;
}

void installCapsLockTracker()
{
    capsLock();
}
// Qt runs this while the application object is being constructed, so the filter is in place before
// the first key event and no toggle is missed.
Q_COREAPP_STARTUP_FUNCTION(installCapsLockTracker)

SHORT keyState(int vk, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    bool down = false;
    if (vk == VK_CAPITAL) {
        const CapsLockTracker* caps = capsLock();
        // The high bit says held, the low bit toggled: held and switched on gives 0x8001, released
        // but still on gives 1.
        return SHORT((caps && caps->down ? 0x8000 : 0) | (caps && caps->toggled ? 1 : 0));
    }
    // Qt's modifiers do not tell left from right, so both sided codes answer like the plain one.
    // Keys not listed here report as up.
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
    }
    return down ? SHORT(0x8000) : SHORT(0);
}

} // namespace

SHORT GetKeyState(int vk)
{
    // As of the message in hand: the input message being sent, else the last
    // input the application has seen.
    if (g_inputStateSet)
        return keyState(vk, g_inputModifiers, g_inputButtons);
    return keyState(vk, QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
}

// Asks the window system for the modifiers as they are now, regardless of an InputState in force.
// The mouse buttons are still those of the last event Qt has seen.
SHORT GetAsyncKeyState(int vk)
{
    return keyState(vk, QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

namespace {

// Set-1 scan codes of the keys by virtual key (the keypad's navigation keys
// share theirs with the separate navigation block, told apart by the
// extended-key bit).
struct ScanCode
{
    int vk;
    UINT code;
};
// Order matters, since the lookup takes the first match. Code 0x47 gives VK_HOME because that
// entry comes before VK_NUMPAD0 + 7, while both keys map to 0x47. Letters and digits use their
// character as virtual key.
constexpr ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01},
    {'1', 0x02},
    {'2', 0x03},
    {'3', 0x04},
    {'4', 0x05},
    {'5', 0x06},
    {'6', 0x07},
    {'7', 0x08},
    {'8', 0x09},
    {'9', 0x0A},
    {'0', 0x0B},
    {VK_OEM_MINUS, 0x0C},
    {VK_OEM_PLUS, 0x0D},
    {VK_BACK, 0x0E},
    {VK_TAB, 0x0F},
    {'Q', 0x10},
    {'W', 0x11},
    {'E', 0x12},
    {'R', 0x13},
    {'T', 0x14},
    {'Y', 0x15},
    {'U', 0x16},
    {'I', 0x17},
    {'O', 0x18},
    {'P', 0x19},
    {VK_OEM_4, 0x1A},
    {VK_OEM_6, 0x1B},
    {VK_RETURN, 0x1C},
    {VK_CONTROL, 0x1D},
    {'A', 0x1E},
    {'S', 0x1F},
    {'D', 0x20},
    {'F', 0x21},
    {'G', 0x22},
    {'H', 0x23},
    {'J', 0x24},
    {'K', 0x25},
    {'L', 0x26},
    {VK_OEM_1, 0x27},
    {VK_OEM_7, 0x28},
    {VK_OEM_3, 0x29},
    {VK_SHIFT, 0x2A},
    {VK_OEM_5, 0x2B},
    {'Z', 0x2C},
    {'X', 0x2D},
    {'C', 0x2E},
    {'V', 0x2F},
    {'B', 0x30},
    {'N', 0x31},
    {'M', 0x32},
    {VK_OEM_COMMA, 0x33},
    {VK_OEM_PERIOD, 0x34},
    {VK_OEM_2, 0x35},
    {VK_MULTIPLY, 0x37},
    {VK_MENU, 0x38},
    {VK_SPACE, 0x39},
    {VK_CAPITAL, 0x3A},
    {VK_F1, 0x3B},
    {VK_F1 + 1, 0x3C},
    {VK_F1 + 2, 0x3D},
    {VK_F1 + 3, 0x3E},
    {VK_F1 + 4, 0x3F},
    {VK_F1 + 5, 0x40},
    {VK_F1 + 6, 0x41},
    {VK_F1 + 7, 0x42},
    {VK_F1 + 8, 0x43},
    {VK_F10, 0x44},
    {VK_HOME, 0x47},
    {VK_UP, 0x48},
    {VK_PRIOR, 0x49},
    {VK_SUBTRACT, 0x4A},
    {VK_LEFT, 0x4B},
    {VK_RIGHT, 0x4D},
    {VK_ADD, 0x4E},
    {VK_END, 0x4F},
    {VK_DOWN, 0x50},
    {VK_NEXT, 0x51},
    {VK_INSERT, 0x52},
    {VK_DELETE, 0x53},
    {VK_F1 + 10, 0x57},
    {VK_F1 + 11, 0x58},
    // The keypad's own keys, found by scan code only through their partners above.
    {VK_NUMPAD0 + 7, 0x47},
    {VK_NUMPAD0 + 8, 0x48},
    {VK_NUMPAD0 + 9, 0x49},
    {VK_NUMPAD0 + 4, 0x4B},
    {VK_NUMPAD0 + 5, 0x4C},
    {VK_NUMPAD0 + 6, 0x4D},
    {VK_NUMPAD0 + 1, 0x4F},
    {VK_NUMPAD0 + 2, 0x50},
    {VK_NUMPAD0 + 3, 0x51},
    {VK_NUMPAD0, 0x52},
    {VK_DECIMAL, 0x53},
    {VK_DIVIDE, 0x35},
};

} // namespace

// One table serves both directions. A key or code that is not in it, or another map type, gives 0.
UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    for (const ScanCode& s : kScanCodes) {
        if (mapType == MAPVK_VK_TO_VSC && UINT(s.vk) == code)
            return s.code;
        if (mapType == MAPVK_VSC_TO_VK && s.code == code)
            return UINT(s.vk); // the first entry of a shared code is the navigation key
    }
    return 0;
}

DWORD GetMessageTime()
{
    return g_messageTime;
}

DWORD GetMessagePos()
{
    // Holds x in the low and y in the high 16 bits. An x of -5, on a screen left of the primary
    // one, is stored as 0xFFFB, so callers must read each half as signed.
    return MAKELONG(WORD(g_messagePos.x()), WORD(g_messagePos.y()));
}

namespace {

// Timers without a window, by their number.
std::map<UINT_PTR, TimerRecord>& threadTimers()
{
    static std::map<UINT_PTR, TimerRecord> timers;
    return timers;
}

// Null means an unknown window, whereas a null handle selects the thread's timers. The map belongs
// to the window's record, so the pointer must not be kept across a message that could destroy the
// window.
std::map<UINT_PTR, TimerRecord>* timersOf(HWND hwnd)
{
    if (!hwnd)
        return &threadTimers();
    WindowRecord* rec = find(hwnd);
    return rec ? &rec->timers : nullptr;
}

// A tick is a message of the loop: the loop's filters see it first; then the
// timer's procedure runs, or the window gets WM_TIMER. A thread timer without
// procedure reaches only the filters.
void fireTimer(HWND hwnd, UINT_PTR id)
{
    // Looked up at each tick, because the filters receive the procedure as the message's LPARAM.
    const TIMERPROC proc = timerProcOf(hwnd, id);
    if (hwnd && !find(hwnd))
        return;
    if (filteredByLoop(hwnd, WM_TIMER, id, reinterpret_cast<LPARAM>(proc)))
        return;
    if (proc)
        proc(hwnd, WM_TIMER, id, GetTickCount());
    else if (hwnd)
        SendMessageW(hwnd, WM_TIMER, id, 0);
}

} // namespace

namespace w32 {

// Stops the ticks at once but leaves the deletion to the event loop, since a timer's procedure may
// kill its own timer while that QTimer is still emitting timeout. A second call does nothing.
void dropTimer(TimerRecord& timer)
{
    if (!timer.timer)
        return;
    timer.timer->stop();
    timer.timer->disconnect();
    timer.timer->deleteLater();
    timer.timer = nullptr;
}

TIMERPROC timerProcOf(HWND hwnd, UINT_PTR id)
{
    auto* timers = timersOf(hwnd);
    if (!timers)
        return nullptr;
    auto it = timers->find(id);
    return it != timers->end() ? it->second.proc : nullptr;
}

} // namespace w32

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    static UINT_PTR nextThreadTimer = 0x7000;
    auto* timers = timersOf(hwnd);
    if (!timers) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A thread timer keeps its number only when it replaces a live one.
    if (!hwnd && !timers->count(id))
        id = nextThreadTimer++;
    // Creates an empty record for a new number or finds the live one, whose QTimer is then reused
    // with a new procedure and interval.
    TimerRecord& record = (*timers)[id];
    if (!record.timer)
        record.timer = new QTimer;
    record.proc = proc;
    // Without this, a replaced timer would keep its earlier connection and fire twice per
    // interval.
    record.timer->disconnect();
    // The lambda holds the handle and number rather than the record, so a tick finds the window
    // and procedure afresh.
    QObject::connect(record.timer, &QTimer::timeout, [hwnd, id] { fireTimer(hwnd, id); });
    // Windows raises timers below 10 ms to 10 ms.
    record.timer->start(int(std::max<UINT>(elapse, 10)));
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto* timers = timersOf(hwnd);
    if (!timers) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto it = timers->find(id);
    if (it == timers->end())
        return FALSE;
    dropTimer(it->second);
    timers->erase(it);
    return TRUE;
}

// Knows system cursors by number only; a name gives null. The same number yields the same handle
// each time, so callers can compare handles. An unlisted number gets an arrow under a handle of
// its own.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const int id = int(reinterpret_cast<ULONG_PTR>(name));
    CursorTable& table = cursors();
    auto it = table.byId.find(id);
    if (it != table.byId.end())
        return reinterpret_cast<HCURSOR>(it.value());
    const quintptr handle = table.add(QCursor(shapeForId(id)));
    table.byId.insert(id, handle);
    return reinterpret_cast<HCURSOR>(handle);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type != IMAGE_CURSOR || !name)
        return nullptr;
    // Without a file only the system cursors can be had, and those are asked for with a null
    // instance.
    if (!(flags & LR_LOADFROMFILE))
        return instance ? nullptr : LoadCursorW(nullptr, name);
    if (IS_INTRESOURCE(name))
        return nullptr;
    QImage image(textOf(name));
    if (image.isNull()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (cx > 0 && cy > 0)
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPixmap pixmap = QPixmap::fromImage(image);
    // The hot spot is the centre of the final, possibly scaled image: (16, 16) for 32 by 32. The
    // cursor is not entered in byId, so DestroyCursor can remove it.
    return reinterpret_cast<HANDLE>(cursors().add(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2)));
}

// Builds one ARGB image out of the mask and the optional colour bitmap and files it among the
// cursors, so the icon's handle also works with SetCursor.
HICON CreateIconIndirect(ICONINFO* info)
{
    const QImage* mask = info ? gdi::bitmapImage(info->hbmMask) : nullptr;
    if (!mask || mask->isNull()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const QImage* color = gdi::bitmapImage(info->hbmColor);
    const QImage andMask = mask->convertToFormat(QImage::Format_RGB32);
    // Without a colour bitmap the mask holds both masks: AND above, XOR below.
    const QSize size = color ? color->size() : QSize(andMask.width(), andMask.height() / 2);
    QImage out(size, QImage::Format_ARGB32);
    const QImage rgb = color ? color->convertToFormat(QImage::Format_ARGB32) : QImage();
    // The colour bitmap's alpha counts only when it holds transparency: an
    // image all opaque (or all zero) takes its transparency from the mask.
    bool clear = false;
    bool opaque = false;
    bool ownAlpha = false;
    // Stops as soon as the question is settled: one partly transparent pixel is enough, or one
    // fully clear and one fully opaque pixel together.
    for (int y = 0; !rgb.isNull() && y < rgb.height() && !ownAlpha; ++y)
        for (int x = 0; x < rgb.width() && !ownAlpha; ++x) {
            const int a = qAlpha(rgb.pixel(x, y));
            clear |= a == 0;
            opaque |= a == 255;
            ownAlpha = (a > 0 && a < 255) || (clear && opaque);
        }
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // RGB32 pixels carry 0xFF in the top byte, so it is masked off before the test for
            // white. Pixels beyond a smaller mask count as not transparent.
            const bool transparent = andMask.valid(x, y) && (andMask.pixel(x, y) & 0xFFFFFF) != 0;
            QRgb px;
            if (!color) {
                const bool xorBit = andMask.valid(x, y + size.height()) && (andMask.pixel(x, y + size.height()) & 0xFFFFFF) != 0;
                // AND 0 with XOR 0 or 1 gives black or white, and AND 1 with XOR 0 gives
                // transparent. AND 1 with XOR 1 means inverting the screen, which an ARGB image
                // cannot express, so it becomes black.
                px = transparent ? (xorBit ? qRgb(0, 0, 0) : qRgba(0, 0, 0, 0)) : (xorBit ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            } else if (ownAlpha) {
                px = rgb.valid(x, y) ? rgb.pixel(x, y) : 0;
            } else {
                // The alpha is forced to 255 because a bitmap whose alpha is all zero would
                // otherwise be invisible.
                px = transparent || !rgb.valid(x, y) ? qRgba(0, 0, 0, 0) : (rgb.pixel(x, y) | 0xFF000000);
            }
            out.setPixel(x, y, px);
        }
    }
    const QPixmap pixmap = QPixmap::fromImage(out);
    // An icon passes no hot spot, and Qt then uses the centre; a cursor keeps the one from info.
    const QCursor cursor = info->fIcon ? QCursor(pixmap) : QCursor(pixmap, int(info->xHotspot), int(info->yHotspot));
    return reinterpret_cast<HICON>(cursors().add(cursor));
}

// Remembers the handle even when no widget is noted. Null hides the cursor, and a handle missing
// from the table shows as an arrow.
HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR old = g_cursor;
    g_cursor = cursor;
    if (QWidget* w = g_cursorWidget.data()) {
        if (!cursor) {
            w->setCursor(Qt::BlankCursor);
        } else {
            const QCursor shape = cursors().shapes.value(reinterpret_cast<quintptr>(cursor), QCursor(Qt::ArrowCursor));
            // Setting an equal standard shape again is skipped. All image cursors report the same
            // BitmapCursor shape, so that comparison could not tell two of them apart and they are
            // always set.
            if (shape.shape() == Qt::BitmapCursor || w->cursor().shape() != shape.shape())
                w->setCursor(shape);
        }
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    // While a mouse message is being sent the cursor is where it says, also
    // for input that did not move the desktop's cursor (made-up events).
    const QPoint p = g_inputStateSet && g_messagePosValid ? g_messagePos : QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // Shared system cursors stay; made ones go.
    CursorTable& table = cursors();
    const quintptr handle = reinterpret_cast<quintptr>(cursor);
    for (quintptr shared : table.byId)
        if (shared == handle)
            return TRUE;
    return table.shapes.remove(handle) > 0 ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON)
{
    return TRUE;
}

int GetSystemMetrics(int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the metrics still get a usable size, 1024 by 768, for both the full and the
    // available area.
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect avail = screen ? screen->availableGeometry() : full;
    QStyle* style = QApplication::style();
    auto pm = [style](QStyle::PixelMetric m, int fallback) { return style ? style->pixelMetric(m) : fallback; };
    switch (index) {
    case SM_CXSCREEN: return full.width();
    case SM_CYSCREEN: return full.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return pm(QStyle::PM_ScrollBarExtent, 17);
    case SM_CYCAPTION: return pm(QStyle::PM_TitleBarHeight, 23);
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU:
    case SM_CYSMCAPTION: return 20;
    case SM_CXFULLSCREEN:
    // The available area leaves out space the desktop reserves, such as a taskbar, unlike
    // SM_CXSCREEN above.
    case SM_CXMAXIMIZED: return avail.width();
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return avail.height();
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return QApplication::startDragDistance();
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    // The virtual geometry spans all screens of the joined desktop, so it can be larger than the
    // primary screen.
    case SM_CXVIRTUALSCREEN: return screen ? screen->virtualGeometry().width() : full.width();
    case SM_CYVIRTUALSCREEN: return screen ? screen->virtualGeometry().height() : full.height();
    case SM_CMONITORS: return std::max(1, int(QGuiApplication::screens().size()));
    case SM_REMOTESESSION: return 0;
    default: return 0;
    }
}

// Reads the application's palette at each call, so a theme change shows at once. Several system
// colours share one palette role, and an unknown index gives 0, which is also black.
DWORD GetSysColor(int index)
{
    const QPalette pal = QApplication::palette();
    QColor c;
    switch (index) {
    case COLOR_WINDOW: c = pal.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_CAPTIONTEXT: c = pal.color(QPalette::Text); break;
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_SCROLLBAR:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
    case COLOR_APPWORKSPACE: c = pal.color(QPalette::Button); break;
    case COLOR_BTNTEXT: c = pal.color(QPalette::ButtonText); break;
    case COLOR_BTNSHADOW: c = pal.color(QPalette::Dark); break;
    case COLOR_3DDKSHADOW: c = pal.color(QPalette::Shadow); break;
    case COLOR_BTNHIGHLIGHT: c = pal.color(QPalette::Light); break;
    case COLOR_3DLIGHT: c = pal.color(QPalette::Midlight); break;
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT:
    case COLOR_ACTIVECAPTION:
    case COLOR_GRADIENTACTIVECAPTION: c = pal.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = pal.color(QPalette::HighlightedText); break;
    case COLOR_GRAYTEXT:
    case COLOR_INACTIVECAPTIONTEXT: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_INFOBK: c = pal.color(QPalette::ToolTipBase); break;
    case COLOR_INFOTEXT: c = pal.color(QPalette::ToolTipText); break;
    case COLOR_HOTLIGHT: c = pal.color(QPalette::Link); break;
    case COLOR_BACKGROUND:
    case COLOR_WINDOWFRAME:
    case COLOR_INACTIVECAPTION:
    case COLOR_GRADIENTINACTIVECAPTION: c = pal.color(QPalette::Mid); break;
    default: return 0;
    }
    // A COLORREF has red in its lowest byte, the reverse of QRgb: red 0x12, green 0x34 and blue
    // 0x56 become 0x00563412.
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

HBRUSH GetSysColorBrush(int index)
{
    // One brush per system colour, kept for the life of the process.
    static QHash<int, HBRUSH> brushes;
    const COLORREF colour = GetSysColor(index);
    auto it = brushes.find(index);
    if (it != brushes.end()) {
        // The brush itself is asked for its colour, so no second table is needed. If the palette
        // has changed since, the old brush is deleted and replaced, and handles given out earlier
        // for this index end there.
        LOGBRUSH lb{};
        GetObjectW(it.value(), sizeof lb, &lb);
        if (lb.lbColor == colour)
            return it.value();
        DeleteObject(it.value());
    }
    HBRUSH brush = CreateSolidBrush(colour);
    brushes.insert(index, brush);
    return brush;
}

UINT GetDoubleClickTime()
{
    return UINT(QApplication::doubleClickInterval());
}
