// The dialog manager's keyboard handling, and the message filter through which
// an application sees every input message before it is dispatched (as a
// native event filter sees MSG records on Windows).
#include "user/window.h"

#include <platform/winuser.h>

namespace {

void collectTabStops(HWND parent, std::vector<HWND>& out)
{
    w32::WindowRecord* rec = w32::find(parent);
    if (!rec)
        return;
    for (HWND child : rec->children) {
        w32::WindowRecord* c = w32::find(child);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        if ((c->style & WS_TABSTOP) && !(c->style & WS_DISABLED))
            out.push_back(child);
        if (c->exStyle & WS_EX_CONTROLPARENT || !c->control)
            collectTabStops(child, out);
    }
}

HWND defaultButton(HWND dialog, int* id)
{
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
        *id = LOWORD(def);
        return GetDlgItem(dialog, *id);
    }
    std::vector<HWND> all;
    collectTabStops(dialog, all);
    for (HWND h : all)
        if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            *id = GetDlgCtrlID(h);
            return h;
        }
    *id = IDOK;
    return GetDlgItem(dialog, IDOK);
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> stops;
    collectTabStops(dialog, stops);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    const long n = long(stops.size());
    const long i = long(it - stops.begin());
    return stops[size_t(((previous ? i - 1 : i + 1) % n + n) % n)];
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog) || !(msg->hwnd == dialog || IsChild(dialog, msg->hwnd)))
        return FALSE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
    if (key) {
        const int vk = int(msg->wParam);
        const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        const bool all = code & DLGC_WANTALLKEYS;
        if ((vk == VK_TAB || vk == '\t') && !(code & DLGC_WANTTAB) && !all) {
            if (msg->message == WM_KEYDOWN) {
                const bool back = GetKeyState(VK_SHIFT) & 0x8000;
                if (HWND next = GetNextDlgTabItem(dialog, msg->hwnd, back ? TRUE : FALSE)) {
                    SetFocus(next);
                    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                        SendMessageW(next, 0x00B1 /* EM_SETSEL */, 0, -1);
                }
            }
            return TRUE;
        }
        if ((vk == VK_RETURN || vk == '\r') && !all) {
            if (msg->message == WM_KEYDOWN) {
                int id = IDOK;
                HWND button = defaultButton(dialog, &id);
                if (!button || IsWindowEnabled(button))
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            }
            return TRUE;
        }
        if ((vk == VK_ESCAPE || vk == 0x1b) && !all) {
            if (msg->message == WM_KEYDOWN)
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        }
    }
    // Every other message of the dialog is dispatched here.
    SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    return TRUE;
}
