/*
 * Wraps the common-controls tip window and registers widgets with it by window handle. The control
 * knows a tool by its owner window together with its tool window, so adding, removing and asking
 * about one tool have to name the same owner. Registration leaves the widget pointer in the tool's
 * lParam; currentTool reads it back, and the position guard uses it to ask the widget where the
 * tip belongs. Tools that are not subclassed depend on relayEvent for the mouse messages that make
 * their tips appear and vanish.
 */
#include "widget/tooltip/s3tooltipwin.h"

#include "widget/s3windowfunctions.h"

#include <core/s3language.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/commctrl.h>

namespace {

HWND windowOf(s3IWidget* widget)
{
    return widget ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
}

// TTF_IDISHWND makes uId a window handle instead of a number. Adding, removing and querying all
// build their key here, since the control finds a tool only when both hwnd and uId match.
TOOLINFOW toolInfo(s3IWidget* tool, s3IWidget* owner)
{
    TOOLINFOW info{};
    info.cbSize = sizeof(TOOLINFOW);
    info.uFlags = TTF_IDISHWND;
    info.hwnd = windowOf(owner);
    info.uId = reinterpret_cast<UINT_PTR>(windowOf(tool));
    return info;
}

} // namespace

bool s3AddToolTip(HWND control, s3IWidget* tool, bool subclass, const s3String& text, bool centreTip, s3IWidget* owner)
{
    const HWND toolWindow = windowOf(tool);
    const HWND ownerWindow = windowOf(owner);
    if (!control || !toolWindow || !ownerWindow)
        return false;
    wchar_t className[81] = {};
    GetClassNameW(toolWindow, className, 80);
    const QString name = QString::fromWCharArray(className);
    // A static control without SS_NOTIFY is transparent to the mouse, so a tip registered for it
    // would get no mouse messages.
    if ((name.compare(QLatin1String("STATIC"), Qt::CaseInsensitive) == 0 || name == QLatin1String("zStatic")) &&
        !(GetWindowLongW(toolWindow, GWL_STYLE) & SS_NOTIFY))
        return false;
    TOOLINFOW info = toolInfo(tool, owner);
    // With TTF_SUBCLASS the control picks up the tool's mouse messages itself; without it they
    // have to come through relayEvent.
    info.uFlags |= (subclass ? TTF_SUBCLASS : 0) | (centreTip ? TTF_CENTERTIP : 0);
    std::wstring buffer = text.toStdWString();
    // For an empty text the control asks the owner window with TTN_GETDISPINFOW when the tip is
    // due. Otherwise the pointer leads into buffer, which must live until the send returns.
    info.lpszText = text.isEmpty() ? LPSTR_TEXTCALLBACKW : buffer.data();
    info.lParam = reinterpret_cast<LPARAM>(tool);
    return SendMessageW(control, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

s3ToolTipWin::s3ToolTipWin(s3IWidget* owner, bool guardPosition) : s3Widget<s3GenericControlKind>(nullptr), m_guard(guardPosition)
{
    setNativeWindows();
    // Style and class name have to be set before create makes the window, and the messages below
    // need that window.
    zWindow::setStyle((zWindow::style() | WS_POPUP | WS_BORDER) & ~WS_CHILD);
    s3EnsureControlClassRoute(s3String("tooltips_class32"));
    setClassName(s3String("tooltips_class32"));
    zGenericControl::create(owner);
    // Setting a maximum width also makes the control honour line breaks in the text; this one is
    // so large that hardly anything else wraps.
    send(TTM_SETMAXTIPWIDTH, 0, 32767);
    RECT margin{2, 0, 2, 0};
    send(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    if (m_guard)
        addMessageHandler(this, &s3ToolTipWin::posChangingHandler, WM_WINDOWPOSCHANGING);
}

s3ToolTipWin::~s3ToolTipWin()
{
    if (m_guard)
        removeMessageHandler(this, &s3ToolTipWin::posChangingHandler, WM_WINDOWPOSCHANGING);
}

bool s3ToolTipWin::addTool(s3IWidget* tool, bool subclass, const s3String& text, bool centreTip, bool showNow, s3IWidget* owner)
{
    if (!s3AddToolTip(winHWnd(), tool, subclass, text, centreTip, owner))
        return false;
    // Registered, shown or not: the caller learns that it is a tool now. The
    // tip starts as if the mouse had just moved where it rests.
    if (showNow) {
        const HWND toolWindow = windowOf(tool);
        POINT at{0, 0};
        GetCursorPos(&at);
        ScreenToClient(toolWindow, &at);
        // The casts keep the low 16 bits, so a cursor left of or above the tool survives: -5
        // travels as 0xFFFB and is read back as a signed -5.
        relayEvent(toolWindow, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(at.x), WORD(at.y)));
    }
    return true;
}

bool s3ToolTipWin::removeTool(s3IWidget* tool, s3IWidget* owner)
{
    TOOLINFOW info = toolInfo(tool, owner);
    send(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

bool s3ToolTipWin::hasTool(s3IWidget* tool, s3IWidget* owner)
{
    TOOLINFOW info = toolInfo(tool, owner);
    return send(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void s3ToolTipWin::relayEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT at{0, 0};
    GetCursorPos(&at);
    // TTM_RELAYEVENT acts on mouse moves and button messages, not on the wheel; passed on as a
    // button press, a wheel turn hides the tip.
    MSG msg{hwnd, message == WM_MOUSEWHEEL ? WM_RBUTTONDOWN : message, wParam, lParam, 0, at};
    send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void s3ToolTipWin::setTitle(const s3String& title)
{
    const std::wstring text = title.toStdWString();
    send(TTM_SETTITLEW, TTI_INFO, reinterpret_cast<LPARAM>(text.c_str()));
}

const wchar_t* s3ToolTipWin::handOutTipText(const s3String& text)
{
    m_tipText = text;
    m_tipBuffer = text.toStdWString();
    return m_tipBuffer.c_str();
}

void s3ToolTipWin::pop()
{
    send(TTM_POP, 0, 0);
}

s3IWidget* s3ToolTipWin::currentTool()
{
    TOOLINFOW info{};
    info.cbSize = sizeof(TOOLINFOW);
    // Only with TTF_IDISHWND is uId a window handle that IsWindow can check below.
    if (!send(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info)) || !(info.uFlags & TTF_IDISHWND))
        return nullptr;
    auto* tool = reinterpret_cast<s3IWidget*>(info.lParam);
    return tool && IsWindow(reinterpret_cast<HWND>(info.uId)) ? tool : nullptr;
}

// The message arrives before the window moves, so writing x and y into the WINDOWPOS redirects the
// move itself. The position stays as proposed when no tool is current or the tool names no
// rectangle.
s3MessageResult s3ToolTipWin::posChangingHandler(const s3NativeMessage& msg)
{
    auto* pos = reinterpret_cast<WINDOWPOS*>(msg.lParam);
    if (!pos)
        return 0;
    if (glob::testFlags()->contains(264))
        s3TestausProxy::instance()->write(
            s3String("s3ToolTipWin::posChangingHandler") +
            s3String("() hWnd=%1, pos=(%2,%3), size=(%4,%5), flags=%6")
                .arg(s3String::hex(unsigned(reinterpret_cast<quintptr>(msg.hWnd)), 8, true))
                .arg(pos->x)
                .arg(pos->y)
                .arg(pos->cx)
                .arg(pos->cy)
                .arg(s3String::hex(unsigned(pos->flags), 8, true)));
    if (pos->flags & SWP_NOMOVE)
        return 0;
    s3IWidget* tool = currentTool();
    QRect near;
    if (!tool || !tool->tipRect(near))
        return 0;
    QSize tip(pos->cx, pos->cy);
    // With SWP_NOSIZE the cx and cy of the message do not count, so the present size is used.
    if (pos->flags & SWP_NOSIZE)
        tip = frameSize();
    const QRect work = s3GetWorkArea().adjusted(2, 2, -2, -2);
    int x;
    // The last clamp wins when a tip is wider than the work area: left to right keeps its left
    // edge visible, right to left its right edge. With work.left() 2, a width of 1916 and a tip of
    // 300, a tool at 1800 gets its tip at 1618.
    if (!s3IsRightToLeft()) {
        x = near.left();
        x = std::min(x, work.left() + work.width() - tip.width());
        x = std::max(x, work.left());
    } else {
        x = near.left() + near.width() - tip.width();
        x = std::max(x, work.left());
        x = std::min(x, work.left() + work.width() - tip.width());
    }
    int y = near.top() + near.height();
    // The tip goes below the tool unless its last row would pass the work area. A tool at top 1050
    // with height 20 ends at 1069; a tip of 24 would reach 1093, beyond a bottom of 1077, so it
    // goes above, at 1026.
    if (near.bottom() + tip.height() > work.bottom())
        y = near.top() - tip.height();
    pos->x = x;
    pos->y = y;
    return 0;
}
