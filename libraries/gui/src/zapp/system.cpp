/*
 * Decodes window messages and delivers them to the native window of a widget. The queries of
 * s3NativeMessage work on its own copied parameters, except the Shift and Control tests, which ask
 * the system for the key state. A winMsg traces first, then fetches the handle of its widget and
 * goes through SendMessageW, for a post as well, so the receiving procedure has finished when
 * either call returns.
 */
#include "system.h"

#include "widget/s3iwidget.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

// Numbers the traced sends and posts together.
quint32 g_traceCounter = 0;

// The flag is tested before any formatting, so a trace that is off costs little and leaves the
// counter alone: the numbers in the log have no gaps.
void trace(int flag, const char* kind, const s3IWidget* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!glob::testFlags()->contains(flag))
        return;
    s3TestausProxy::instance()->write(s3String("%1 winMsg(%2, %3, %4, %5).%6()")
                                          .arg(QString::number(g_traceCounter).rightJustified(5, QLatin1Char(' ')),
                                               s3String::hex(static_cast<const void*>(w)), QString::number(message),
                                               QString::number(qulonglong(wParam)), QString::number(qlonglong(lParam)),
                                               QString::fromLatin1(kind)));
    ++g_traceCounter;
}

} // namespace

// A null record leaves the defaults of the class: no window, message 0.
s3NativeMessage::s3NativeMessage(const MSG* msg)
{
    if (!msg)
        return;
    hWnd = msg->hwnd;
    message = msg->message;
    wParam = msg->wParam;
    lParam = msg->lParam;
    time = msg->time;
    pt = msg->pt;
}

// The casts to unsigned keep the low 32 bits of handle and parameters, so a 64-bit pointer appears
// shortened in the text.
s3String s3NativeMessage::toString() const
{
    return s3String("(%1, %2, %3, %4)")
        .arg(s3String::hex(unsigned(reinterpret_cast<quintptr>(hWnd))), s3String::hex(unsigned(message)),
             s3String::hex(unsigned(wParam)), s3String::hex(unsigned(lParam)));
}

// Relies on down, up and double click having consecutive numbers for a button: for the left one
// 0x201, 0x202 and 0x203.
bool s3NativeMessage::isButtonMessage(int button) const
{
    switch (button) {
    case 1: return message >= WM_LBUTTONDOWN && message <= WM_LBUTTONDBLCLK;
    case 2: return message >= WM_RBUTTONDOWN && message <= WM_RBUTTONDBLCLK;
    case 3: return message >= WM_MBUTTONDOWN && message <= WM_MBUTTONDBLCLK;
    default: return false;
    }
}

bool s3NativeMessage::isDoubleClick() const
{
    return message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

// Reads the MK_ bits in wParam, which mouse messages of the client area carry; in other messages
// wParam means something else.
bool s3NativeMessage::isButtonPressed(int button) const
{
    switch (button) {
    case 1: return wParam & MK_LBUTTON;
    case 2: return wParam & MK_RBUTTON;
    case 3: return wParam & MK_MBUTTON;
    default: return false;
    }
}

// The high bit of GetKeyState says that the key is down, the low bit is its toggle state; the mask
// drops the latter.
bool s3NativeMessage::isShiftPressed() const
{
    return GetKeyState(VK_SHIFT) & 0x8000;
}

bool s3NativeMessage::isControlPressed() const
{
    return GetKeyState(VK_CONTROL) & 0x8000;
}

// A result of 0 is ambiguous: there was no widget, no handle, or the procedure itself answered 0.
LRESULT winMsg::send() const
{
    trace(113, "send", m_w, m_message, m_wParam, m_lParam);
    if (!m_w)
        return 0;
    if (!m_w->isNativeWindows())
        s3AssertFailed(1111, "m_w -> isNativeWindows()", s3String(), __FILE__, __LINE__, "winMsg::send");
    HWND hwnd = reinterpret_cast<HWND>(m_w->winId());
    return hwnd ? SendMessageW(hwnd, m_message, m_wParam, m_lParam) : 0;
}

bool winMsg::post() const
{
    trace(114, "post", m_w, m_message, m_wParam, m_lParam);
    if (!m_w)
        return false;
    if (!m_w->isNativeWindows())
        s3AssertFailed(1111, "m_w -> isNativeWindows()", s3String(), __FILE__, __LINE__, "winMsg::post");
    HWND hwnd = reinterpret_cast<HWND>(m_w->winId());
    // Delivered at once like send: callers rely on the message having been
    // handled when post returns. True means delivered to a live window,
    // whatever the procedure answered.
    if (!hwnd || !IsWindow(hwnd))
        return false;
    SendMessageW(hwnd, m_message, m_wParam, m_lParam);
    return true;
}
