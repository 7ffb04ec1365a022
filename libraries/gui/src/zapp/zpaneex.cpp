/*
 * Registers the pane window class on first need, creates panes of it and paints them. WM_PAINT
 * reaches defaultProc, which prepares the device context with the pane's colours and lets the
 * virtual paint draw; a result of 0 sends the message on to zWindow::defaultProc.
 */
#include "zapp/zpaneex.h"

#include "zapp/s3zapp.h"

#include <platform/wingdi.h>

namespace {

// Shared by all panes. It stays true when registration fails, so the next create tries again.
bool g_paneClassPending = true;

COLORREF colorRef(const QColor& c)
{
    return c.isValid() ? RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())) : 0xFFFFFFFF;
}

} // namespace

void zPaneEx::create()
{
    static const s3String className("PaneWindowCL");
    if (g_paneClassPending) {
        const std::wstring name = className.toStdWString();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = zAppWndProc;
        wc.cbWndExtra = 12;
        wc.hInstance = GetModuleHandleW(nullptr);
        // Win32 takes a system colour index plus one in place of a brush handle.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_WINDOW + 1));
        wc.lpszClassName = name.c_str();
        if (RegisterClassExW(&wc))
            g_paneClassPending = false;
    }
    createWindow(className, nullptr, s3String(), 0);
}

LRESULT zPaneEx::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message == WM_PAINT) {
        PAINTSTRUCT ps;
        LRESULT painted = 0;
        if (HDC dc = BeginPaint(msg.hWnd, &ps)) {
            SetBkColor(dc, colorRef(backgroundColor()));
            SetTextColor(dc, colorRef(foregroundColor()));
            SetBkMode(dc, OPAQUE);
            SetROP2(dc, R2_COPYPEN);
            painted = paint(dc);
        }
        EndPaint(msg.hWnd, &ps);
        if (painted)
            return 1;
    }
    return zWindow::defaultProc(msg);
}
