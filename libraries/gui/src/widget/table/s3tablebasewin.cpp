/*
 * Runs the native grid control behind a table: it creates the window, sends the grid its messages
 * and turns native input into table actions. The table asks through sendDTMessage, which calls the
 * grid's class procedure directly. Messages from Windows arrive in CtrlWndProcDataTable, which
 * hands grid messages to the same procedure and passes the rest to zGenericWndProc. Input handled
 * by this class goes through defaultProc to dispatch, where key handlers return nonzero to swallow
 * a message and 0 to let default handling follow. The class procedure is shared by all grids and
 * is known once a first window exists.
 */
#include "widget/table/s3tablebasewin.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "gdi/s3brushcache.h"
#include "s3globaloptions.h"
#include "widget/s3servicefunctions.h"
#include "event/s3shortcut.h"
#include "widget/table/s3tablewin.h"
#include "widget/tooltip/s3tooltipwin.h"
#include "zapp/s3zapp.h"

#include <core/s3assert.h>
#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3pixmap.h>
#include <core/s3recentevents.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/datatable.h>
#include <platform/scrollbar.h>

#include <QFocusEvent>

#include <algorithm>
#include <vector>

// Shared by all grids and null until the first one has its window. While it is null, sendDTMessage
// falls back to SendMessageW and CtrlWndProcDataTable takes its general route.
WNDPROC s3TableBaseWin::g_dataTableWndProc = nullptr;

namespace {

const char* const kClassName = "DataTableDLL";
// Room for 6000 UTF-16 units and the closing zero. Both windowText and readAccessCell cut longer
// texts there.
constexpr int kEditBufferUnits = 6001;

// Writes without testing a flag itself. The callers test theirs first, so no text is put together
// while tracing is off.
void trace(const char* name, const s3String& text)
{
    s3TestausProxy::instance()->write(s3String(name) + text);
}

// Both ranges include their ends. CtrlWndProcDataTable takes its short way for the first range
// only, so a message from 1524 to 1550 that Windows delivers goes through zGenericWndProc.
bool inGridRange(unsigned message)
{
    return (message >= 1024 && message <= 1354) || (message >= 1524 && message <= 1550);
}

// The report of a message that cannot go to the grid, kept out of the path
// every cell takes: its texts would make each send set up a larger frame.
[[gnu::noinline, gnu::cold]] void failedSend(const char* why, unsigned message, WPARAM wParam, LPARAM lParam,
                                             int line)
{
    s3AssertFailed(1111, "false",
                   s3String("s3TableBaseWin::sendDTMessage(%1, %2, %3) = %4")
                       .arg(message)
                       .arg(quint64(wParam))
                       .arg(quint64(lParam))
                       .arg(QString::fromLatin1(why)),
                   __FILE__, line, "s3TableBaseWin::sendDTMessage");
}

// The grid's messages go into the recent messages of the error report. They
// come by the thousand (one per cell while a table fills): without a time of
// their own, which would cost a clock reading each.
void record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    s3NativeMessageHead head;
    head.hWnd = reinterpret_cast<quintptr>(hwnd);
    head.message = message;
    head.wParam = quint64(wParam);
    head.lParam = qint64(lParam);
    s3RecordControlMessage(head);
}

// An empty result stands for an empty window as well as for a failed read; callers cannot tell the
// two apart.
s3String windowText(HWND hwnd)
{
    std::vector<wchar_t> buffer(kEditBufferUnits, L'\0');
    const int n = GetWindowTextW(hwnd, buffer.data(), kEditBufferUnits);
    return n > 0 ? s3String(QString::fromWCharArray(buffer.data(), n)) : s3String();
}

// GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the value
// negative. It gives the state as of the message being handled, not that of the moment of the
// call.
bool shiftHeld()
{
    return GetKeyState(VK_SHIFT) < 0;
}

// Ctrl+C, Ctrl+X, Ctrl+V and their older forms (Ctrl+Insert, Shift+Delete,
// Shift+Insert); -1 for any other key.
int clipboardOperation(const s3KeyCombination& key)
{
    // Windows reports AltGr as Ctrl+Alt, so a character typed with AltGr must not count as a
    // clipboard key.
    if (key.hasAlt())
        return -1;
    if (key.hasControl() && !key.hasShift()) {
        switch (key.key()) {
        case Qt::Key_C:
        case Qt::Key_Insert: return s3EditCopy;
        case Qt::Key_X: return s3EditCut;
        case Qt::Key_V: return s3EditPaste;
        default: return -1;
        }
    }
    // With both Ctrl and Shift held neither branch applies and the result is -1. keyDown therefore
    // deals with Ctrl+Shift+V itself.
    if (key.hasShift() && !key.hasControl())
        return key.key() == Qt::Key_Delete ? s3EditCut : key.key() == Qt::Key_Insert ? s3EditPaste
                                                                                     : -1;
    return -1;
}

} // namespace

// The order matters: style, class route and class name must be in place before create(), and the
// class procedure can be read only from an existing window. When no window comes about, the
// constructor ends early and makes no tip.
s3TableBaseWin::s3TableBaseWin(s3TableWin* table) : s3Widget<s3GenericControlKind>(table), m_tableWin(table)
{
    zWindow::setStyle(zWindow::style() | 0x300038);
    // The program enters the class's route when it loads the grid's library; a
    // table made before (or without) that routes it itself.
    if (!s3FindControlClassRoute(s3String(kClassName)))
        s3AddControlClassRoute(s3String(kClassName), &s3TableBaseWin::CtrlWndProcDataTable, nullptr);
    setClassName(s3String(kClassName));
    create();
    if (!winHWnd())
        return;
    // The class's procedure, taken again by every grid: a library loaded anew
    // (as tests do) brings its procedure at another address.
    g_dataTableWndProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(winHWnd(), GCLP_WNDPROC));
    m_toolTip = new s3ToolTipWin(table, false);
}

s3TableBaseWin::~s3TableBaseWin()
{
    // The tip belongs to this object although it was made with the table as its parent. The mouse
    // relay in CtrlWndProcDataTable tests the pointer before using it.
    delete m_toolTip;
    m_toolTip = nullptr;
}

// Calling the class procedure directly skips the window's own procedure, so these messages do not
// come back through dispatch. Without a known procedure the message takes the normal way through
// SendMessageW and is not recorded here.
LRESULT s3TableBaseWin::sendDTMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = winHWnd();
    if (!hwnd)
        failedSend("DTE_NULLPOINTER (winHWnd() == nullptr)", message, wParam, lParam, __LINE__);
    if (!inGridRange(message))
        failedSend("DTE_MESSAGENUM", message, wParam, lParam, __LINE__);
    if (g_dataTableWndProc) {
        record(hwnd, message, wParam, lParam);
        return CallWindowProcW(g_dataTableWndProc, hwnd, message, wParam, lParam);
    }
    return SendMessageW(hwnd, message, wParam, lParam);
}

// Reads the cell at the grid's access position, so the caller must have set that position first.
// The column must match it, because its type decides what the grid writes into the buffer: a
// 32-bit integer for a check box, UTF-16 text otherwise.
s3String s3TableBaseWin::readAccessCell(const s3TableColumn& column)
{
    if (column.isCheckBox()) {
        std::int32_t value = 0;
        if (sendDTMessage(DTM_READCELL, 0, reinterpret_cast<LPARAM>(&value)) != DTE_OKAY)
            return s3String();
        return s3BoolText(value != 0);
    }
    // A column without a length gives an empty text, and the grid is not asked.
    const int n = column.maxChar();
    if (n <= 0)
        return s3String();
    // One buffer for every read: a column's automatic width reads each of its
    // cells, and a fresh buffer a cell cost more than the reading. The units
    // up to the column's length are cleared; the text ends there at the latest.
    thread_local std::vector<char16_t> buffer(kEditBufferUnits, u'\0');
    // For a length of 20 this clears units 0 to 20, and the closing zero goes to unit 20. For a
    // length of 10000 the limit is 6000, so the whole buffer of 6001 units is cleared and the text
    // ends at unit 6000 at the latest.
    std::fill_n(buffer.begin(), qMin(n, kEditBufferUnits - 1) + 1, u'\0');
    const LRESULT result = sendDTMessage(DTM_READCELL, 0, reinterpret_cast<LPARAM>(buffer.data()));
    if (result == DTE_OKAY)
        buffer[size_t(qMin(n, kEditBufferUnits - 1))] = u'\0';
    else
        buffer[0] = u'\0';
    // The text must be copied out here, since the next read on this thread overwrites the buffer.
    // After a failed read the buffer starts with a zero, so the trace shows an empty text.
    const s3String text = QString::fromUtf16(buffer.data());
    if (glob::testFlag(162))
        s3TestausProxy::instance()->write(
            s3String("s3TableBaseWin::sendDTMessage() DTM_READCELL DTA_ACCESS ret=%1 tmp=\"%2\"").arg(qint64(result)).arg(text));
    return result == DTE_OKAY ? text : s3String();
}

// Lets the base class handle the change first, then reports it to the table as a Qt focus event.
// The event lives on the stack and is gone when this returns, and its reason is the same for every
// change.
void s3TableBaseWin::focusChanged(bool gained)
{
    s3Widget<s3GenericControlKind>::focusChanged(gained);
    if (!m_tableWin)
        return;
    QFocusEvent event(gained ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    m_tableWin->doFocusEvent(&event);
}

LRESULT s3TableBaseWin::paintBackground(const s3NativeMessage&)
{
    return 0; // the control paints its background itself
}

// Sends messages into dispatch, which calls the base class's defaultProc by its qualified name. An
// unqualified call there would come back here and never end.
LRESULT s3TableBaseWin::defaultProc(const s3NativeMessage& msg)
{
    return dispatch(msg);
}

// The class's window procedure. Grid messages in the first range skip the window lookup and go
// straight to the grid, because they come in great numbers. Mouse messages are shown to the tip
// first and then take the general route like the others.
LRESULT s3TableBaseWin::CtrlWndProcDataTable(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= 1024 && message <= 1354 && g_dataTableWndProc) {
        record(hwnd, message, wParam, lParam);
        return CallWindowProcW(g_dataTableWndProc, hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        // The lookup may find no window object, or one of another type; the cast then gives null
        // and the tip is left out.
        if (auto* grid = dynamic_cast<s3TableBaseWin*>(zWindowMapGet(hwnd)); grid && grid->m_toolTip)
            grid->m_toolTip->relayEvent(hwnd, message, wParam, lParam);
        break;
    default: break;
    }
    return zGenericWndProc(hwnd, message, wParam, lParam);
}

// A case that breaks lets the base class handle the message too, while one that returns keeps it
// from the base class. A new case must choose between the two, or the grid either misses a message
// or acts on it a second time.
LRESULT s3TableBaseWin::dispatch(const s3NativeMessage& msg)
{
    switch (msg.message) {
    case WM_PAINT: return paint(msg);
    // Over the non-client area, such as the frame, Windows sends this instead of WM_MOUSEMOVE.
    // Without it the table would not learn that the mouse has left the cells in that direction.
    case WM_NCMOUSEMOVE:
        if (m_tableWin)
            m_tableWin->trackMouseCell(msg);
        break;
    case WM_KEYDOWN: {
        const LRESULT swallowed = keyDown(msg);
        if (swallowed)
            return swallowed;
        break;
    }
    case WM_KEYUP: {
        const LRESULT swallowed = keyUp(msg);
        if (swallowed)
            return swallowed;
        break;
    }
    case WM_SYSKEYDOWN:
        if (s3InputHandlerBase* handler = m_tableWin ? static_cast<s3IWidget*>(m_tableWin)->inputHandler() : nullptr)
            if (handler->sysKeyDownHandler(msg))
                return 1;
        break;
    case WM_SYSCHAR:
        if (s3InputHandlerBase* handler = m_tableWin ? static_cast<s3IWidget*>(m_tableWin)->inputHandler() : nullptr)
            if (handler->sysCharHandler(s3KeyCombination::fromWinMsg(&msg)))
                return 1;
        break;
    case WM_COMMAND: command(msg); break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The open editor is closed before the grid scrolls, as the message reaches the base class
        // only afterwards.
        if (m_tableWin)
            m_tableWin->endCellEdit(true);
        break;
    case WM_CTLCOLOREDIT: {
        const LRESULT brush = editorColours(msg);
        if (brush)
            return brush;
        break;
    }
    case WM_MOUSEMOVE:
        if (m_tableWin)
            m_tableWin->trackMouseCell(msg);
        break;
    case WM_MOUSEWHEEL: {
        // Without a current cell, or with the flag set, the grid's own wheel handling applies.
        // Otherwise wheel() answers alone, so that the grid does not scroll a second time.
        if (glob::testFlag(168) || !m_tableWin || !m_tableWin->currentCell().isSet())
            break;
        return wheel(msg);
    }
    default: break;
    }
    return s3Widget<s3GenericControlKind>::defaultProc(msg);
}

// The order of the tests decides who gets a key: first the lock while events are off, then
// Ctrl+Home and Ctrl+End for the grid, then shortcuts, then clipboard keys, and last the single
// keys. Returning 1 swallows the key, 0 passes it on to the grid.
LRESULT s3TableBaseWin::keyDown(const s3NativeMessage& msg)
{
    if (!m_tableWin)
        return 0;
    const s3TableCell current = m_tableWin->currentCell();
    if (glob::testFlag(161))
        trace("s3TableBaseWin::dispatch", s3String("(this=%1) WM_KEYDOWN at %2").arg(s3String::hex(this), current.toString()));
    if (!eventsOn())
        return 1;
    const s3KeyCombination key = s3KeyCombination::fromWinMsg(&msg);
    // These two leave before the shortcuts are looked up, so a shortcut on them does not act while
    // the grid has the focus.
    if (key.hasControl() && !key.hasAlt() && (key.key() == Qt::Key_Home || key.key() == Qt::Key_End))
        return 0;
    const int vk = int(LOWORD(msg.wParam));
    // Set on each key that gets this far, so any other key after a Tab clears the mark again.
    if (s3InputHandlerBase* handler = static_cast<s3IWidget*>(m_tableWin)->inputHandler())
        handler->setLeftByTab(vk == VK_TAB);
    if (s3TranslateShortcut(m_tableWin, msg))
        return 1;
    // clipboardOperation answers -1 for this combination, so without this line it would go on to
    // the grid.
    if (key.hasControl() && key.hasShift() && key.key() == Qt::Key_V)
        return 1;
    // The clipboard keys act as the edit menu does, as in the Qt look.
    const int op = clipboardOperation(key);
    // The key is swallowed even without a valid current cell, so the grid does not run a clipboard
    // action of its own. The cell is asked for anew because the shortcut lookup has run since
    // `current` was read.
    if (op >= 0) {
        if (m_tableWin->currentCell().isValid())
            m_tableWin->clipboardKey(op, msg.wasKeyDown());
        return 1;
    }
    switch (vk) {
    // These keys go to the grid at once and so skip the beep for read-only cells in the default
    // case.
    case VK_TAB:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_INSERT: return 0;
    case VK_RETURN: return returnDown(msg);
    case VK_ESCAPE:
        // An open cell editor takes it back; otherwise the screen does, as
        // from any other field (Escape closes a test screen).
        if (sendDTMessage(DTM_GETEDITHWND, 0, 0) != 0)
            return 0;
        s3ProcessEscapeKeyPressed(m_tableWin);
        return 1;
    case VK_DOWN:
        // The new row is asked for before the grid sees the key. As 0 is returned, the grid then
        // handles the arrow itself, with the row already there if the command has added it by
        // then.
        if (current.isValid() && m_tableWin->canAppendRows() && current.row() == m_tableWin->lastRowIndex())
            s3ProcessMenuCommand(m_tableWin, s3Literal("TabelleZeileAnfuegen"));
        return 0;
    default:
        if (!current.isValid())
            return 0;
        if (glob::testFlag(161))
            trace("s3TableBaseWin::dispatch", s3String("(this=%1) at %2").arg(s3String::hex(this), current.toString()));
        // Beeps once per press: a repeated key has wasKeyDown() set, and keys with Alt carry the
        // context code. The menu key is left out because it does not try to type. The key still
        // goes to the grid.
        if (!msg.isContextCode() && !msg.wasKeyDown() && m_tableWin->isCellReadOnly(current) && vk != VK_APPS && vk != VK_ESCAPE)
            s3BeepError(false);
        return 0;
    }
}

// Enter on the number pad, which Windows marks as an extended key, may stand in for Tab. Otherwise
// a default button of the window comes first, and only without one does Return move the current
// cell.
LRESULT s3TableBaseWin::returnDown(const s3NativeMessage& msg)
{
    // Cleared at the press so that keyUp does not send a Tab for a Return left over from earlier.
    m_tableWin->setLastGridKey(0);
    if (glob::globalOptions()->useEnter2Tab && msg.isExtendedKey()) {
        sendKey(VK_TAB);
        return 1;
    }
    const s3TableCell current = m_tableWin->currentCell();
    s3DocWindow* window = s3DocWindowOfWidget(m_tableWin);
    if (window && window->dialogDefaultButton()) {
        s3ProcessReturnKeyPressed(m_tableWin);
    } else if (current.isValid()) {
        // In a table of five rows, Return in row 3 goes to row 4, and in row 4, the last one, it
        // asks for a new row if the table may grow. With Shift it goes up, and in row 0 the cell
        // stays where it is.
        if (shiftHeld()) {
            if (current.row() > 0)
                m_tableWin->setCurrentCell(current.row() - 1, current.column());
        } else if (current.row() < m_tableWin->lastRowIndex()) {
            m_tableWin->setCurrentCell(current.row() + 1, current.column());
        } else if (m_tableWin->canAppendRows()) {
            s3ProcessMenuCommand(m_tableWin, s3Literal("TabelleZeileAnfuegen"));
        }
    }
    return 0;
}

LRESULT s3TableBaseWin::keyUp(const s3NativeMessage& msg)
{
    if (!m_tableWin)
        return 0;
    const s3TableCell current = m_tableWin->currentCell();
    if (glob::testFlag(161))
        trace("s3TableBaseWin::dispatch", s3String("(this=%1) WM_KEYUP at %2").arg(s3String::hex(this), current.toString()));
    switch (int(LOWORD(msg.wParam))) {
    case VK_TAB:
        // When the release of Tab finds the current cell in a select-button column, the cell moves
        // one further in the same direction, so that Tab does not stop on the button.
        if (current.isValid() && m_tableWin->isSelectButtonColumn(current.column()))
            SendMessageW(winHWnd(), shiftHeld() ? DTM_MOVETOPREVCELL : DTM_MOVETONEXTCELL, 0, 0);
        break;
    case VK_RETURN:
        if (!eventsOn())
            return 1;
        // returnDown clears the mark at the press, so it holds VK_RETURN here only if it was set
        // between press and release. The Tab is then sent now.
        if (glob::globalOptions()->useEnter2Tab && m_tableWin->lastGridKey() == VK_RETURN && msg.isExtendedKey())
            sendKey(VK_TAB);
        m_tableWin->setLastGridKey(0);
        break;
    case VK_SPACE: {
        const s3KeyCombination key = s3KeyCombination::fromWinMsg(&msg);
        // Buttons and check boxes act when Space is released, so holding the key down does not
        // press them again and again.
        if (!key.hasControl() && !key.hasAlt() && current.isValid() && (m_tableWin->isButtonColumn(current.column()) || m_tableWin->isCheckBoxColumn(current.column())))
            m_tableWin->pressCurrentCell();
        break;
    }
    default: break;
    }
    return 0;
}

// Both messages are handled before this returns and pass through dispatch, so a Tab sent here also
// sets the left-by-Tab mark and skips select-button columns. The zero lParam makes it a first
// press of a key that is not extended.
void s3TableBaseWin::sendKey(int virtualKey)
{
    SendMessageW(winHWnd(), WM_KEYDOWN, WPARAM(virtualKey), 0);
    SendMessageW(winHWnd(), WM_KEYUP, WPARAM(virtualKey), 0);
}

// Colours the open cell editor. A result of 0 leaves the message to the base class; otherwise
// Windows fills the editor's background with the returned brush.
LRESULT s3TableBaseWin::editorColours(const s3NativeMessage& msg)
{
    if (!m_tableWin)
        return 0;
    const auto editor = reinterpret_cast<HWND>(msg.lParam);
    if (!editor || editor != reinterpret_cast<HWND>(sendDTMessage(DTM_GETEDITHWND, 0, 0)))
        return 0;
    const s3TableCell cell = m_tableWin->currentCell();
    // The colour depends on the text now in the editor, not on the one stored in the cell, so it
    // can change while the user types.
    const QColor text = m_tableWin->editTextColor(cell, windowText(editor));
    if (!text.isValid())
        return 0;
    const QColor background = m_tableWin->cellBackground(cell);
    const auto dc = reinterpret_cast<HDC>(msg.wParam);
    SetTextColor(dc, s3ColorToColorRef(text));
    SetBkColor(dc, s3ColorToColorRef(background));
    return reinterpret_cast<LRESULT>(s3GetBrush(background));
}

// Collects wheel movement until it makes up whole lines, since fine wheels report less than 120
// units at a time. With 3 lines per notch a line takes 40 units: a first movement of 30 scrolls
// nothing, a second makes 60, scrolls one line and leaves 20.
LRESULT s3TableBaseWin::wheel(const s3NativeMessage& msg)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(msg.wParam);
    // Movement in the other direction gives a negative product, and the rest collected so far is
    // dropped. Turning back therefore takes effect without first using up the old rest.
    if (delta * m_accumulatedDelta > 0)
        m_accumulatedDelta += delta;
    else
        m_accumulatedDelta = delta;
    if (glob::testFlag(161))
        trace("s3TableBaseWin::dispatch", s3String("(this=%1) WM_MOUSEWHEEL fwKeys=%2 zDelta=%3 m_accumulatedDelta=%4")
                                              .arg(s3String::hex(this))
                                              .arg(int(LOWORD(msg.wParam)))
                                              .arg(delta)
                                              .arg(m_accumulatedDelta));
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    const int visible = int(sendDTMessage(DTM_GETVISROWS, 0, 0));
    if (lines == 0 || visible <= 0)
        return 0;
    int perDelta = int(lines);
    // A page, or more lines than fit, becomes one row less than is visible, so that one row stays
    // in view for orientation. With 10 visible rows that is 9 lines and a step of 13 units, and a
    // notch of 120 scrolls 9 lines and leaves 3.
    if (lines == WHEEL_PAGESCROLL || int(lines) > visible - 1)
        perDelta = visible > 1 ? visible - 1 : 1;
    // A step of 0 (more lines per notch than a notch has units) scrolls a
    // line per unit.
    const int step = qMax(1, 120 / perDelta);
    const int toScroll = m_accumulatedDelta / step;
    if (toScroll != 0) {
        m_tableWin->scrollLines(toScroll, false);
        // Division and remainder both round toward zero, so the rest keeps the direction's sign:
        // -60 with a step of 40 scrolls -1 line and leaves -20.
        m_accumulatedDelta %= step;
    }
    if (glob::testFlag(161))
        trace("s3TableBaseWin::dispatch",
              s3String("(this=%1) WM_MOUSEWHEEL --> numLinesToScroll=%2 m_accumulatedDelta=%3 linesPerWheelDelta=%4")
                  .arg(s3String::hex(this))
                  .arg(toScroll)
                  .arg(m_accumulatedDelta)
                  .arg(perDelta));
    return 0;
}

LRESULT s3TableBaseWin::paint(const s3NativeMessage& msg)
{
    RECT update{0, 0, 0, 0};
    // Must be read before the default handling, because painting validates the area and leaves
    // nothing to ask for. RECT excludes its right and bottom edges while QRect's corner points are
    // included, hence the minus one: left 0 and right 100 become 0 to 99.
    m_updateRect = GetUpdateRect(winHWnd(), &update, FALSE)
                       ? QRect(QPoint(update.left, update.top), QPoint(update.right - 1, update.bottom - 1))
                       : QRect();
    s3StopWatch watch;
    watch.start();
    const LRESULT result = s3Widget<s3GenericControlKind>::defaultProc(msg);
    if (glob::testFlag(167)) {
        if (HDC dc = GetDC(winHWnd())) {
            trace("s3TableBaseWin::dispatch", s3String("(this=%1) WM_PAINT: updateRect=%2 GCL_STYLE=%3 layout=%4 t=%5")
                                                  .arg(s3String::hex(this), s3RectToString(m_updateRect))
                                                  .arg(s3String::hex(unsigned(GetClassLongPtrW(winHWnd(), GCL_STYLE)), 8, true))
                                                  .arg(s3String::hex(0u, 8, true))
                                                  .arg(watch.elapsed()));
            ReleaseDC(winHWnd(), dc);
        }
    }
    return result;
}

// Replaces each number sign typed or pasted into the cell editor by a space where the column does
// not allow it. Other notifications are only traced, and dispatch passes the message on to the
// base class in any case.
void s3TableBaseWin::command(const s3NativeMessage& msg)
{
    if (HIWORD(msg.wParam) != EN_CHANGE) {
        if (glob::testFlag(161))
            trace("s3TableBaseWin::command",
                  s3String("(this=%1) notiCode=%2").arg(s3String::hex(this), s3String::hex(unsigned(HIWORD(msg.wParam)), 8, true)));
        return;
    }
    if (glob::testFlag(161))
        trace("s3TableBaseWin::command", s3String("(this=%1) EN_CHANGE").arg(s3String::hex(this)));
    if (!m_tableWin || s3NumberCharAllowed(this, false, m_tableWin->currentCell().column()))
        return;
    const auto editor = reinterpret_cast<HWND>(msg.lParam);
    if (!editor || editor != reinterpret_cast<HWND>(sendDTMessage(DTM_GETEDITHWND, 0, 0)))
        return;
    s3String text = windowText(editor);
    // This also ends the recursion: setting the text below can raise another EN_CHANGE, which then
    // finds no number sign and stops here.
    if (!text.contains(QLatin1Char('#')))
        return;
    DWORD start = 0;
    DWORD end = 0;
    // The selection is read first because setting the text moves the caret to the start. One
    // character replaces one, so the old positions still fit: in \"a#b\" with the caret at 2, the
    // text becomes \"a b\" and the caret returns to 2.
    SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    text.replace(QLatin1Char('#'), QLatin1Char(' '));
    SetWindowTextW(editor, text.toStdWString().c_str());
    SendMessageW(editor, EM_SETSEL, WPARAM(start), LPARAM(end));
}
