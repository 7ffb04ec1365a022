/*
 * Runs a document window on a native Windows frame: answers the frame's messages, shows tool tips,
 * brings the window to the front and repaints it after a stash change. Both constructors end in
 * finishNative, which reports a missing native handle and applies the geometry. After that,
 * messages pass through defaultProc, which asks nativeMessage first, then its own switch, and
 * hands what is left to the base class. Menu commands, menu help and activation branch off from
 * that switch. The tool-tip window is shared by the widgets that register with it, and it exists
 * only once one of them has needed it.
 */
#include "frame/s3docwindowwin.h"

#include "menu/s3menu.h"
#include "menu/s3popupmenu.h"
#include "model/s3eventmodel.h"
#include "zapp/system.h"
#include "widget/tooltip/s3tooltipwin.h"

#include <core/s3logfilestream.h>
#include <core/s3pathutil.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QPointer>
#include <QTextStream>

namespace {

void trace(const s3String& line, bool flush = false)
{
    s3TestausProxy::instance()->write(line, flush);
}

s3String hexHandle(HWND hwnd)
{
    // The cast keeps the low 32 bits of the handle, which is where Windows keeps the significant
    // part of a window handle even in 64-bit programs.
    return s3String::hex(unsigned(reinterpret_cast<quintptr>(hwnd)), 8, true);
}

} // namespace

s3DocWindowWin::s3DocWindowWin(const QRect& geometry, const s3String& title, Qt::WindowFlags flags, const s3AutoValue& kind)
    : s3DocWindow(QRect(), title, flags, kind, true)
{
    // The base class got an empty rectangle; the wanted one is applied here, once the native
    // handle has been checked.
    finishNative(geometry);
}

s3DocWindowWin::s3DocWindowWin(s3EventModel* model, Kind kind, int subWindowNumber)
    : s3DocWindow(model, kind, subWindowNumber, true)
{
    finishNative(QRect());
}

s3DocWindowWin::~s3DocWindowWin()
{
    // The tip window was made for this window, so it goes before the base destructor takes the
    // window down.
    delete m_toolTipWin;
    m_toolTipWin = nullptr;
}

void s3DocWindowWin::relayToolTipMessage(s3IWidget* widget, const s3NativeMessage& msg)
{
    if (!widget)
        return;
    switch (msg.message) {
    case WM_MOUSEMOVE:
        // Registers a widget on its first move only; later moves find it by the same widget pair
        // that addToolTipTool passes on.
        if (!m_toolTipWin || !m_toolTipWin->hasTool(widget, widget))
            addToolTipTool(widget);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: break;
    case WM_NCMOUSEMOVE:
        // Once the tool is gone, the next move over the client area registers the widget afresh.
        // The message itself is not relayed.
        if (m_toolTipWin && !m_toolTipWin->isVisible())
            m_toolTipWin->removeTool(widget, widget);
        return;
    default: return;
    }
    // Tested again because registering fails without a native handle and leaves the pointer null.
    if (m_toolTipWin)
        m_toolTipWin->relayEvent(msg.hWnd, msg.message, msg.wParam, msg.lParam);
}

void s3DocWindowWin::setCursor(const QCursor& cursor)
{
    s3DocWindow::setCursor(cursor);
    QWidget* shown = winId() != 0 ? QWidgetFromWindow(reinterpret_cast<HWND>(winId())) : nullptr;
    if (shown == nullptr)
        return;
    // Unsetting lets the widget inherit its parent's cursor, where an explicit arrow would
    // override it.
    if (cursor.shape() == Qt::ArrowCursor)
        shown->unsetCursor();
    else
        shown->setCursor(cursor);
}

bool s3DocWindowWin::addToolTipTool(s3IWidget* widget)
{
    if (!m_toolTipWin && winId() != 0)
        m_toolTipWin = new s3ToolTipWin(this, true);
    if (!m_toolTipWin)
        return false;
    return m_toolTipWin->addTool(widget, false, s3String(), false, false, widget);
}

void s3DocWindowWin::finishNative(const QRect& geometry)
{
    // A failed creation is only logged and construction carries on, so callers have to ask
    // isCreated().
    if (winId() == 0) {
        const s3String line = s3String("s3DocWindowWin::s3DocWindowWin") + s3String("() Fehler bei create(): ") + s3GetLastErrorText();
        trace(line, true);
        s3LogFileStream::stream(s3String("error")) << line << "\n";
    }
    // A default QRect is not valid, so a window built from a model keeps the geometry it already
    // has.
    if (geometry.isValid())
        setFrameGeometry(geometry);
    storeFrameMargins();
}

LRESULT s3DocWindowWin::defaultProc(const s3NativeMessage& msg)
{
    MSG m{msg.hWnd, msg.message, msg.wParam, msg.lParam, msg.time, msg.pt};
    long result = 0;
    // A message that nativeMessage claims ends here with its result; neither the switch nor the
    // base class sees it.
    if (nativeMessage(&m, &result))
        return result;
    switch (msg.message) {
    case WM_MOVE:
    case WM_SIZE:
        // A tip shown for a field stays with the field: the window moved or
        // changed its size, so the tip goes until the mouse rests again.
        if (m_toolTipWin && m_toolTipWin->isVisible())
            m_toolTipWin->pop();
        // Only WM_SIZE carries a size type in wParam, so a move must not reach the tests below.
        if (msg.message == WM_MOVE)
            break;
        if (msg.wParam == SIZE_MINIMIZED)
            onMinimize();
        else if (msg.wParam == SIZE_MAXIMIZED && glob::testFlag(222))
            trace(s3String("s3DocWindowWin::dispatch") + s3String("() WM_SIZE  sysId=%1  %2").arg(hexHandle(msg.hWnd), s3String("SIZE_MAXIMIZED")));
        break;
    case WM_ACTIVATE: activate(msg); return 0;
    case WM_ACTIVATEAPP:
        if (glob::testFlag(222))
            trace(s3String("s3DocWindowWin::dispatch") + s3String("() WM_ACTIVATEAPP sysId=%1, active=%2")
                                                             .arg(hexHandle(msg.hWnd), s3String::fromBool(msg.wParam != 0)));
        break;
    case WM_COMMAND:
        // lParam is zero for menu items and accelerators, while a control's notification carries
        // its handle. The low word is the id: wParam 0x00010064, an accelerator, gives 100. An id
        // without an action goes on to the base class.
        if (msg.lParam == 0 && triggerMenuCommand(LOWORD(msg.wParam)))
            return 1;
        break;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits internally, so they are masked off before comparing:
        // 0xF093 becomes 0xF090, SC_MOUSEMENU.
        const WPARAM command = msg.wParam & 0xFFF0;
        // No system menu while the window waits for the server.
        if ((command == SC_MOUSEMENU || command == SC_KEYMENU) && !eventsOn())
            return 0;
        break;
    }
    // Sent before the menu is shown, so the actions are brought up to date before the user sees
    // them.
    case WM_INITMENU: updateMenuActions(); break;
    case WM_MENUSELECT: showMenuHelp(msg); break;
    default: break;
    }
    return s3DocWindow::defaultProc(msg);
}

void s3DocWindowWin::activate(const s3NativeMessage& msg)
{
    // The high word tells whether the window is minimized and must be left out; activation by
    // click and by other means both count as active.
    const bool active = LOWORD(msg.wParam) != WA_INACTIVE;
    if (active) {
        if (glob::testFlag(228)) {
            trace(s3String("s3DocWindowWin::activate") +
                  s3String("() this=%1, hWnd=%2").arg(s3String::hex(static_cast<const void*>(this)), hexHandle(msg.hWnd)));
            // For the trace only: lists the visible, enabled top-level windows in Z order,
            // starting with the topmost.
            for (HWND h = GetWindow(msg.hWnd, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
                const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
                const bool child = (style & WS_CHILD) && !(style & WS_POPUP);
                if ((style & WS_VISIBLE) && !child && !(style & WS_DISABLED))
                    trace(s3String("   HWNDNEXT=%1").arg(hexHandle(h)));
            }
        }
        // The native window takes the activation from the Qt side. The window
        // layer shows the frame in a Qt window of its own, which Qt made
        // active for this very message: only another one is cleared.
        QWidget* own = QWidgetFromWindow(msg.hWnd);
        if (QApplication::activeWindow() && QApplication::activeWindow() != (own ? own->window() : nullptr))
            QApplication::setActiveWindow(nullptr);
        // A popup may refuse to close and stay the active one; the limit keeps that from looping
        // forever.
        for (int i = 0; i < 1024 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
    }
    s3DocWindow::activate(active);
}

bool s3DocWindowWin::triggerMenuCommand(int id)
{
    s3Action* action = windowMenu() ? windowMenu()->findAction(id) : nullptr;
    if (!action)
        return false;
    action->trigger();
    // True means the id belonged to an action, not that the action achieved anything.
    return true;
}

void s3DocWindowWin::showMenuHelp(const s3NativeMessage& msg)
{
    s3PopupMenu* popup = s3PopupMenu::activePopup();
    // Past this test, a null popup means there is a window menu, which the help lookup below
    // relies on.
    if (msg.isSystemMenu() || (!popup && !windowMenu()))
        return;
    // Only an entry's own help text covers the status line; a separator, a
    // submenu or an entry without help leaves user, client and session showing,
    // as the Qt look's status tips do.
    s3String text;
    if (!msg.isMenuClosed()) {
        const WORD flags = HIWORD(msg.wParam);
        // For a submenu the low word holds its position, not a command id, so it must not be
        // looked up.
        if (!(flags & (MF_SEPARATOR | MF_POPUP))) {
            const int id = LOWORD(msg.wParam);
            text = popup ? popup->helpText(id) : windowMenu()->helpText(id);
        }
        if (text.isBlank())
            text = s3String();
    }
    // Also called with an empty text, so that the previous entry's help does not stay behind when
    // the menu closes.
    showStatusMessage(text);
}

bool s3DocWindowWin::setForegroundWindow(bool force)
{
    if (m_closing)
        return false;
    bool result = false;
    const HWND hwnd = reinterpret_cast<HWND>(winId());
    try {
        if (!isVisible())
            return false;
        const HWND top = GetForegroundWindow();
        const bool minimized = isMinimized();
        if (glob::testFlag(222))
            trace(s3String("s3DocWindowWin::setForegroundWindow") +
                  s3String("(%1, force=%2) restore=%3 hWndTop=%4")
                      .arg(hexHandle(hwnd), s3String::fromBool(force), s3String::fromBool(minimized), hexHandle(top)));
        if (minimized)
            showNormal();
        // With a modal child the window is raised even if it is already in the foreground.
        if (modalChild())
            force = true;
        if (force || top != hwnd) {
            // The zeros are ignored because of the two flags; only the Z order and the activation
            // change.
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
            if (GetForegroundWindow() != hwnd)
                SetForegroundWindow(hwnd);
            // Says that the window was asked to come forward; Windows may still refuse the
            // foreground. Without force, a window already in front gives false.
            result = true;
        }
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "s3DocWindowWin::setForegroundWindow");
    }
    if (glob::testFlag(222))
        trace(s3String("s3DocWindowWin::setForegroundWindow") +
              s3String("(%1, bForce=%2) result=%3").arg(hexHandle(hwnd), s3String::fromBool(force), s3String::fromBool(result)));
    return result;
}

bool s3DocWindowWin::executeStashAndUnstash()
{
    const bool changed = s3DocWindow::executeStashAndUnstash();
    if (changed && isVisible()) {
        QPointer<s3DocWindowWin> self(this);
        // Queued on the application object, so the repaint runs after the current event. The
        // window may be deleted by then, which is why the lambda holds a QPointer and checks it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (!self.isNull())
                    self->update();
            },
            Qt::QueuedConnection);
    }
    return changed;
}
