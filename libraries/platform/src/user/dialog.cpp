// The dialog manager's keyboard handling: Tab and the arrow keys move the
// focus, Return and Escape press buttons, mnemonics reach their controls.
#include "user/window.h"

#include <platform/winuser.h>

#include <QChar>

#include <algorithm>
#include <vector>

namespace {

bool isShown(const w32::WindowRecord* rec)
{
    return rec && (rec->style & WS_VISIBLE);
}

bool takesFocus(HWND hwnd)
{
    const w32::WindowRecord* rec = w32::find(hwnd);
    return isShown(rec) && !(rec->style & WS_DISABLED);
}

// The dialog's controls in the order Tab visits them: visible children, and
// the children of panes that are no controls themselves.
void collectControls(HWND parent, std::vector<HWND>& out)
{
    const w32::WindowRecord* rec = w32::find(parent);
    if (!rec)
        return;
    for (HWND child : rec->children) {
        const w32::WindowRecord* c = w32::find(child);
        if (!isShown(c))
            continue;
        out.push_back(child);
        if ((c->exStyle & WS_EX_CONTROLPARENT) || !c->control)
            collectControls(child, out);
    }
}

std::vector<HWND> controlsOf(HWND dialog)
{
    std::vector<HWND> out;
    collectControls(dialog, out);
    return out;
}

bool isTabStop(HWND hwnd)
{
    return takesFocus(hwnd) && (w32::find(hwnd)->style & WS_TABSTOP);
}

// The next control after `from` (or before it) in the list, wrapping, that
// meets the test; null when none does.
template <class Test>
HWND nextIn(const std::vector<HWND>& list, HWND from, bool previous, Test test)
{
    const long n = long(list.size());
    if (n == 0)
        return nullptr;
    const long at = long(std::find(list.begin(), list.end(), from) - list.begin());
    const long start = at < n ? at : (previous ? 0 : n - 1);
    for (long k = 1; k <= n; ++k) {
        const long i = ((previous ? start - k : start + k) % n + n) % n;
        if (test(list[size_t(i)]))
            return list[size_t(i)];
    }
    return nullptr;
}

LRESULT dialogCode(const MSG* msg)
{
    return SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
}

// Focus to a control by the keyboard: an edit field has its text selected.
void focusControl(HWND control)
{
    if (!control)
        return;
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

void pressButton(HWND dialog, int id, HWND button)
{
    if (!button || IsWindowEnabled(button))
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Return: the focused push button, else the dialog's default button, else IDOK.
void pressDefault(HWND dialog, HWND focus)
{
    const LRESULT focusCode = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    if (focus != dialog && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        pressButton(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
        pressButton(dialog, LOWORD(def), GetDlgItem(dialog, LOWORD(def)));
        return;
    }
    for (HWND h : controlsOf(dialog)) {
        if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            pressButton(dialog, GetDlgCtrlID(h), h);
            return;
        }
    }
    pressButton(dialog, IDOK, GetDlgItem(dialog, IDOK));
}

// The character a control's text marks with "&" ("&&" is a plain "&").
QChar mnemonicOf(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0)
        return QChar();
    std::vector<wchar_t> buffer(size_t(length) + 1);
    GetWindowTextW(hwnd, buffer.data(), length + 1);
    const QString text = QString::fromWCharArray(buffer.data());
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// A mnemonic presses its button, or moves the focus to the control after its
// label or group box. True when a control had it.
bool handleMnemonic(HWND dialog, HWND from, WPARAM character)
{
    const QChar wanted = QChar(ushort(character)).toUpper();
    const std::vector<HWND> controls = controlsOf(dialog);
    HWND hit = nextIn(controls, from, false, [&](HWND h) {
        if (!takesFocus(h))
            return false;
        const LRESULT code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
        if (!(code & (DLGC_BUTTON | DLGC_STATIC)))
            return false;
        const w32::WindowRecord* rec = w32::find(h);
        if ((code & DLGC_STATIC) && rec && (rec->style & SS_NOPREFIX) && !(code & DLGC_BUTTON))
            return false;
        return mnemonicOf(h) == wanted;
    });
    if (!hit)
        return false;
    const LRESULT code = SendMessageW(hit, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
        focusControl(nextIn(controls, hit, false, isTabStop));
    } else {
        SetFocus(hit);
        SendMessageW(hit, BM_CLICK, 0, 0);
    }
    return true;
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    return nextIn(controlsOf(dialog), control, previous, isTabStop);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> controls = controlsOf(dialog);
    auto at = std::find(controls.begin(), controls.end(), control);
    if (at == controls.end())
        return controls.empty() ? nullptr : controls.front();
    // The group runs from the control with WS_GROUP at or before this one to
    // the control before the next WS_GROUP.
    auto first = at;
    while (first != controls.begin() && !(w32::find(*first)->style & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != controls.end() && !(w32::find(*last)->style & WS_GROUP))
        ++last;
    const std::vector<HWND> group(first, last);
    HWND next = nextIn(group, control, previous, takesFocus);
    return next ? next : control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog) || !(msg->hwnd == dialog || IsChild(dialog, msg->hwnd)))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN: {
        const LRESULT code = dialogCode(msg);
        if (code & DLGC_WANTMESSAGE)
            break;
        switch (int(msg->wParam)) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            focusControl(GetNextDlgTabItem(dialog, msg->hwnd, (GetKeyState(VK_SHIFT) & 0x8000) ? TRUE : FALSE));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            const bool back = msg->wParam == WPARAM(VK_LEFT) || msg->wParam == WPARAM(VK_UP);
            HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, back ? TRUE : FALSE);
            if (next && next != msg->hwnd) {
                focusControl(next);
                // Moving onto an automatic radio button chooses it.
                const w32::WindowRecord* rec = w32::find(next);
                if (rec && (rec->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) && SendMessageW(next, BM_GETCHECK, 0, 0) != LRESULT(BST_CHECKED))
                    SendMessageW(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_ESCAPE:
        case VK_CANCEL:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        case VK_RETURN:
            pressDefault(dialog, msg->hwnd);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        const LRESULT code = dialogCode(msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        if (msg->wParam == '\t' && (code & DLGC_WANTTAB))
            break;
        // Where the control takes no characters, a plain letter is a mnemonic.
        if (handleMnemonic(dialog, msg->hwnd, msg->wParam))
            return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (handleMnemonic(dialog, msg->hwnd, msg->wParam))
            return TRUE;
        break;
    default:
        break;
    }
    // Every other message of the dialog goes its usual way from here.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
