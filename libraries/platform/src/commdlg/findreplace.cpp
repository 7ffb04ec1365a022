// The modeless find and replace dialogs: a dialog window of the system's own
// controls. Every button press fills the caller's record (search text,
// replacement, options and the command bit) and sends it to the owner with
// the registered message "commdlg_FindReplace"; closing sends FR_DIALOGTERM
// and then the dialog destroys itself. The caller's hook sees the messages
// first, as with Windows.
#include "commdlg/dialogclass.h"

#include <platform/commdlg.h>

#include <QString>

namespace {

struct FindDialog {
    FINDREPLACEW* record;
    bool replace;
};

FindDialog* dialogOf(HWND hwnd)
{
    return reinterpret_cast<FindDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool isHooked(const FindDialog* d)
{
    return d && d->record && (d->record->Flags & FR_ENABLEHOOK) && d->record->lpfnHook;
}

QString controlText(HWND dialog, int id)
{
    wchar_t buffer[1024] = {};
    GetWindowTextW(GetDlgItem(dialog, id), buffer, 1024);
    return QString::fromWCharArray(buffer);
}

void copyInto(const QString& text, LPWSTR buffer, WORD capacity)
{
    if (!buffer || capacity == 0)
        return;
    const std::wstring w = text.left(capacity - 1).toStdWString();
    std::copy(w.begin(), w.end(), buffer);
    buffer[w.size()] = 0;
}

bool checked(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control && SendMessageW(control, BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED);
}

void command(HWND hwnd, FindDialog* d, int id)
{
    FINDREPLACEW* fr = d->record;
    copyInto(controlText(hwnd, FR_ID_FINDWHAT), fr->lpstrFindWhat, fr->wFindWhatLen);
    if (d->replace)
        copyInto(controlText(hwnd, FR_ID_REPLACEWITH), fr->lpstrReplaceWith, fr->wReplaceWithLen);
    fr->Flags &= ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM | FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE);
    if (d->replace || checked(hwnd, FR_ID_DOWN))
        fr->Flags |= FR_DOWN;
    if (checked(hwnd, FR_ID_WHOLEWORD))
        fr->Flags |= FR_WHOLEWORD;
    if (checked(hwnd, FR_ID_MATCHCASE))
        fr->Flags |= FR_MATCHCASE;
    switch (id) {
    case IDOK: fr->Flags |= FR_FINDNEXT; break;
    case FR_ID_REPLACE: fr->Flags |= FR_REPLACE; break;
    case FR_ID_REPLACEALL: fr->Flags |= FR_REPLACEALL; break;
    default: fr->Flags |= FR_DIALOGTERM; break;
    }
    const HWND owner = fr->hwndOwner;
    SendMessageW(owner, RegisterWindowMessageW(FINDMSGSTRINGW), 0, reinterpret_cast<LPARAM>(fr));
    if (id == IDCANCEL && IsWindow(hwnd))
        DestroyWindow(hwnd);
}

LRESULT findProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    FindDialog* d = dialogOf(hwnd);
    if (isHooked(d) && message != WM_INITDIALOG && message != WM_NCDESTROY) {
        if (const UINT_PTR answer = d->record->lpfnHook(hwnd, message, wParam, lParam))
            return LRESULT(answer);
    }
    switch (message) {
    case WM_ERASEBKGND:
        // The hook may colour the dialog as WM_CTLCOLORDLG asks it.
        if (isHooked(d)) {
            if (const UINT_PTR brush = d->record->lpfnHook(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd))) {
                RECT r;
                GetClientRect(hwnd, &r);
                FillRect(reinterpret_cast<HDC>(wParam), &r, reinterpret_cast<HBRUSH>(brush));
                return 1;
            }
        }
        break;
    case WM_COMMAND:
        if (d && HIWORD(wParam) == BN_CLICKED) {
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL || id == FR_ID_REPLACE || id == FR_ID_REPLACEALL)
                command(hwnd, d, id);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (d)
            command(hwnd, d, IDCANCEL);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete d;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND openDialog(FINDREPLACEW* fr, bool replace)
{
    if (!fr || !fr->hwndOwner || !fr->lpstrFindWhat || fr->wFindWhatLen == 0 || (replace && !fr->lpstrReplaceWith))
        return nullptr;
    HWND dialog = w32::createCommonDialog(L"winvyxFindReplaceDialog", findProc, fr->hwndOwner, replace ? L"Replace" : L"Find",
                                          380, replace ? 170 : 130);
    if (!dialog)
        return nullptr;
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new FindDialog{fr, replace}));
    using w32::addDialogControl;
    addDialogControl(dialog, L"Static", L"Fi&nd what:", 0, -1, 10, 12, 80, 18);
    HWND findWhat = addDialogControl(dialog, L"Edit", fr->lpstrFindWhat, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
                                     FR_ID_FINDWHAT, 95, 9, 170, 22);
    int y = 42;
    if (replace) {
        addDialogControl(dialog, L"Static", L"Re&place with:", 0, -1, 10, 42, 85, 18);
        addDialogControl(dialog, L"Edit", fr->lpstrReplaceWith, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
                         FR_ID_REPLACEWITH, 95, 39, 170, 22);
        y = 72;
    }
    HWND whole = addDialogControl(dialog, L"Button", L"Match &whole word only", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                                  FR_ID_WHOLEWORD, 10, y, 170, 20);
    HWND matchCase = addDialogControl(dialog, L"Button", L"Match &case", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                                      FR_ID_MATCHCASE, 10, y + 24, 170, 20);
    SendMessageW(whole, BM_SETCHECK, (fr->Flags & FR_WHOLEWORD) ? BST_CHECKED : 0, 0);
    SendMessageW(matchCase, BM_SETCHECK, (fr->Flags & FR_MATCHCASE) ? BST_CHECKED : 0, 0);
    if (!replace) {
        HWND up = addDialogControl(dialog, L"Button", L"&Up", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, FR_ID_UP, 190, y, 60, 20);
        HWND down = addDialogControl(dialog, L"Button", L"&Down", BS_AUTORADIOBUTTON, FR_ID_DOWN, 190, y + 24, 70, 20);
        SendMessageW((fr->Flags & FR_DOWN) ? down : up, BM_SETCHECK, BST_CHECKED, 0);
    }
    addDialogControl(dialog, L"Button", L"&Find Next", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 280, 8, 85, 26);
    int by = 40;
    if (replace) {
        addDialogControl(dialog, L"Button", L"&Replace", WS_TABSTOP | WS_GROUP, FR_ID_REPLACE, 280, by, 85, 26);
        addDialogControl(dialog, L"Button", L"Replace &All", WS_TABSTOP | WS_GROUP, FR_ID_REPLACEALL, 280, by + 32, 85, 26);
        by += 64;
    }
    addDialogControl(dialog, L"Button", L"Cancel", WS_TABSTOP | WS_GROUP, IDCANCEL, 280, by, 85, 26);
    if (isHooked(dialogOf(dialog)))
        fr->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(fr));
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    SetFocus(findWhat);
    SendMessageW(findWhat, EM_SETSEL, 0, -1);
    return dialog;
}

} // namespace

HWND FindTextW(FINDREPLACEW* record)
{
    return openDialog(record, false);
}

HWND ReplaceTextW(FINDREPLACEW* record)
{
    return openDialog(record, true);
}
