/*
 * Builds the windows and controls of the common dialogs. A caller creates the dialog hidden, adds
 * its children and shows it itself; each child gets the default GUI font.
 */
#include "commdlg/dialogclass.h"

#include <QSet>

namespace w32 {

HWND createCommonDialog(const wchar_t* className, WNDPROC proc, HWND owner, const wchar_t* title, int width, int height)
{
    static QSet<QString> registered;
    const QString name = QString::fromWCharArray(className);
    // Registers a class once per name, so the first call's procedure serves later dialogs of that
    // name. A failed registration isn't recorded, and the next call tries again.
    if (!registered.contains(name)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className;
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        if (RegisterClassW(&wc))
            registered.insert(name);
    }
    // Beside the owner's top-left corner, as the system places them.
    RECT r{100, 100, 0, 0};
    // Without an owner the corner stays at 100,100, which puts the dialog at 140,160.
    if (owner)
        GetWindowRect(owner, &r);
    return CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, className, title, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           r.left + 40, r.top + 60, width, height, owner, nullptr, nullptr, nullptr);
}

HWND addDialogControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id, int x, int y,
                      int width, int height)
{
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

} // namespace w32
