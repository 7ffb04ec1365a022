// The modeless find and replace dialogs: a dialog window of the system's own
// controls. Every button press fills the caller's record (search text,
// replacement, options and the command bit) and sends it to the owner with
// the registered message "commdlg_FindReplace"; closing sends FR_DIALOGTERM
// and then the dialog destroys itself. The caller's hook sees the messages
// first, as with Windows.
#include "commdlg/dialogclass.h"

#include <platform/commdlg.h>

#include <QString>

#include <algorithm>
#include <string>

namespace {

// The state of one open dialog, allocated by openDialog, reached through GWLP_USERDATA and deleted
// at WM_NCDESTROY. The record stays the caller's and is read on the window's messages up to the
// last one, so it must outlive the window.
struct FindDialog
{
    FINDREPLACEW* record;
    bool replace;
};

// Null for the messages sent during creation, before openDialog stores the pointer, and again once
// WM_NCDESTROY has cleared it.
FindDialog* dialogOf(HWND hwnd)
{
    return reinterpret_cast<FindDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Reads the flag and the hook afresh at each call, so a change the caller makes to the record
// counts from the next message on.
bool isHooked(const FindDialog* d)
{
    return d && d->record && (d->record->Flags & FR_ENABLEHOOK) && d->record->lpfnHook;
}

QString controlText(HWND dialog, int id)
{
    // Holds 1023 characters and the final zero; longer text is cut. The zeroed buffer yields an
    // empty string when nothing is read.
    wchar_t buffer[1024] = {};
    GetWindowTextW(GetDlgItem(dialog, id), buffer, 1024);
    return QString::fromWCharArray(buffer);
}

// The capacity counts the final zero: with 4, "search" is stored as "sea" and a zero. A null
// buffer or a capacity of 0 leaves the caller's memory untouched.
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

// Brings the whole record up to date before the owner is told, because the owner reads texts and
// options from it while handling the message.
void command(HWND hwnd, FindDialog* d, int id)
{
    FINDREPLACEW* fr = d->record;
    copyInto(controlText(hwnd, FR_ID_FINDWHAT), fr->lpstrFindWhat, fr->wFindWhatLen);
    if (d->replace)
        copyInto(controlText(hwnd, FR_ID_REPLACEWITH), fr->lpstrReplaceWith, fr->wReplaceWithLen);
    // Clears the last press's command and options but keeps other bits such as FR_ENABLEHOOK. If
    // FR_FINDNEXT and FR_MATCHCASE were set and the user unticks the case box and presses Replace,
    // FR_REPLACE and FR_DOWN result.
    fr->Flags &= ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM | FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE);
    // The replace dialog has no direction buttons, so its searches are reported as downward.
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
    // The owner may destroy the dialog while it handles this message, which deletes d. After the
    // call only the window handle is used, and IsWindow guards against destroying it twice.
    SendMessageW(owner, RegisterWindowMessageW(FINDMSGSTRINGW), 0, reinterpret_cast<LPARAM>(fr));
    if (id == IDCANCEL && IsWindow(hwnd))
        DestroyWindow(hwnd);
}

LRESULT findProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    FindDialog* d = dialogOf(hwnd);
    // openDialog hands WM_INITDIALOG to the hook itself. WM_NCDESTROY is kept from the hook
    // because a nonzero answer would skip the delete below.
    if (isHooked(d) && message != WM_INITDIALOG && message != WM_NCDESTROY) {
        if (const UINT_PTR answer = d->record->lpfnHook(hwnd, message, wParam, lParam))
            return LRESULT(answer);
    }
    switch (message) {
    case WM_ERASEBKGND:
        // The hook may colour the dialog as WM_CTLCOLORDLG asks it.
        if (isHooked(d)) {
            // Asks with the device context being erased, so text colours the hook sets apply to
            // it. A zero answer falls through to the default, which fills with the class's
            // button-face brush.
            if (const UINT_PTR brush = d->record->lpfnHook(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd))) {
                RECT r;
                GetClientRect(hwnd, &r);
                FillRect(reinterpret_cast<HDC>(wParam), &r, reinterpret_cast<HBRUSH>(brush));
                return 1;
            }
        }
        break;
    case WM_COMMAND:
        // Notifications of the edit lines carry other codes and go to the default procedure.
        if (d && HIWORD(wParam) == BN_CLICKED) {
            const int id = LOWORD(wParam);
            // Clicks on the check boxes and radio buttons also arrive here but send nothing;
            // command reads their state at the next button press.
            if (id == IDOK || id == IDCANCEL || id == FR_ID_REPLACE || id == FR_ID_REPLACEALL)
                command(hwnd, d, id);
            return 0;
        }
        break;
    // Takes the same path as Cancel, so the owner gets FR_DIALOGTERM either way. Returning 0 keeps
    // the default procedure from destroying the window itself.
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

// The width of a control's text in the dialog's font, without its mnemonic
// marks, so that every label and button shows whole in any font.
struct TextMeasure
{
    HWND window;
    // Must stay declared before old: members are initialised in declaration order, and old comes
    // from selecting the font into this context.
    HDC dc;
    HGDIOBJ old;
    int lineHeight;

    explicit TextMeasure(HWND dialog)
        : window(dialog), dc(GetDC(dialog)), old(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)))
    {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        lineHeight = tm.tmHeight > 0 ? int(tm.tmHeight) : 16;
    }
    ~TextMeasure()
    {
        // The former font goes back before the context is released, so the context isn't returned
        // with the stock font still selected.
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    int width(const wchar_t* text) const
    {
        std::wstring shown;
        // "Fi&nd what:" is measured as "Find what:", and "&&" as a single "&". A mark at the very
        // end has nothing to underline and is counted as text.
        for (const wchar_t* c = text; *c; ++c) {
            if (*c == L'&' && c[1] != 0)
                ++c;
            shown.push_back(*c);
        }
        SIZE size{};
        GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &size);
        return int(size.cx);
    }
};

HWND openDialog(FINDREPLACEW* fr, bool replace)
{
    // The owner is required because the dialog reports its results only by messages to it. A
    // replacement buffer is needed only for Replace.
    if (!fr || !fr->hwndOwner || !fr->lpstrFindWhat || fr->wFindWhatLen == 0 || (replace && !fr->lpstrReplaceWith))
        return nullptr;
    // The size given here is provisional; the dialog is resized once its controls have been
    // placed.
    HWND dialog = w32::createCommonDialog(L"winvyxFindReplaceDialog", findProc, fr->hwndOwner, replace ? L"Replace" : L"Find",
                                          380, replace ? 170 : 130);
    if (!dialog)
        return nullptr;
    // From here the window owns the state and the hook begins to see messages, including those
    // caused by adding the controls.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new FindDialog{fr, replace}));

    const wchar_t* const findLabel = L"Fi&nd what:";
    const wchar_t* const replaceLabel = L"Re&place with:";
    const wchar_t* const wholeText = L"Match &whole word only";
    const wchar_t* const caseText = L"Match &case";
    const wchar_t* const directionText = L"Direction";
    const wchar_t* const upText = L"&Up";
    const wchar_t* const downText = L"&Down";
    const wchar_t* const buttonTexts[] = {L"&Find Next", L"&Replace", L"Replace &All", L"Cancel"};

    // Everything is placed from the measured texts: a column of labels, the
    // edit lines, the options below them and a column of equal buttons.
    const TextMeasure m(dialog);
    const int margin = 10;
    const int gap = 8;
    const int editHeight = m.lineHeight + 8;
    const int buttonHeight = m.lineHeight + 12;
    const int checkHeight = m.lineHeight + 4;
    const int box = 26; // the check mark's square and its gap to the text, as the style draws them
    const int labelWidth = std::max(m.width(findLabel), replace ? m.width(replaceLabel) : 0) + 4;
    const int editX = margin + labelWidth + gap;
    int optionsWidth = box + std::max(m.width(wholeText), m.width(caseText)) + 4;
    // The direction's two radio buttons side by side in their group, as Windows shows them.
    const int upWidth = box + m.width(upText) + 4;
    const int downWidth = box + m.width(downText) + 4;
    const int groupPadding = 10;
    const int groupWidth = std::max(groupPadding + upWidth + gap + downWidth + groupPadding, m.width(directionText) + 24);
    if (!replace)
        optionsWidth += gap * 2 + groupWidth;
    // Stretches the edit line to end level with the options: for options 300 wide and labels 70
    // wide it gets 300 - 70 - 8 = 222. It is at least 170.
    const int editWidth = std::max(170, optionsWidth - labelWidth - gap);
    int buttonWidth = 75;
    // Measures all four texts even for Find, so both dialogs get equally wide buttons in the same
    // font.
    for (const wchar_t* text : buttonTexts)
        buttonWidth = std::max(buttonWidth, m.width(text) + 24);
    const int buttonX = std::max(editX + editWidth, margin + optionsWidth) + gap + 4;

    using w32::addDialogControl;
    const int rowStep = editHeight + 6;
    const int labelOffset = (editHeight - m.lineHeight) / 2;
    int y = margin;
    // The order in which controls are added is also their tab order. Labels take the id -1, as
    // nothing looks them up.
    addDialogControl(dialog, L"Static", findLabel, 0, -1, margin, y + labelOffset, labelWidth, m.lineHeight + 2);
    HWND findWhat = addDialogControl(dialog, L"Edit", fr->lpstrFindWhat, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
                                     FR_ID_FINDWHAT, editX, y, editWidth, editHeight);
    y += rowStep;
    if (replace) {
        addDialogControl(dialog, L"Static", replaceLabel, 0, -1, margin, y + labelOffset, labelWidth, m.lineHeight + 2);
        addDialogControl(dialog, L"Edit", fr->lpstrReplaceWith, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP,
                         FR_ID_REPLACEWITH, editX, y, editWidth, editHeight);
        y += rowStep;
    }
    y += 4;
    // Computed again because optionsWidth includes the direction group in the find dialog.
    const int checkWidth = box + std::max(m.width(wholeText), m.width(caseText)) + 4;
    HWND whole = addDialogControl(dialog, L"Button", wholeText, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, FR_ID_WHOLEWORD,
                                  margin, y, checkWidth, checkHeight);
    HWND matchCase = addDialogControl(dialog, L"Button", caseText, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                                      FR_ID_MATCHCASE, margin, y + checkHeight + 4, checkWidth, checkHeight);
    SendMessageW(whole, BM_SETCHECK, (fr->Flags & FR_WHOLEWORD) ? BST_CHECKED : 0, 0);
    SendMessageW(matchCase, BM_SETCHECK, (fr->Flags & FR_MATCHCASE) ? BST_CHECKED : 0, 0);
    int optionsBottom = y + 2 * checkHeight + 4;
    if (!replace) {
        const int groupX = margin + checkWidth + gap * 2;
        const int groupY = y - 4;
        const int radioY = groupY + m.lineHeight + 4;
        const int groupHeight = radioY - groupY + checkHeight + 6;
        addDialogControl(dialog, L"Button", directionText, BS_GROUPBOX, -1, groupX, groupY, groupWidth, groupHeight);
        const int upX = groupX + groupPadding;
        HWND up = addDialogControl(dialog, L"Button", upText, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, FR_ID_UP, upX,
                                   radioY, upWidth, checkHeight);
        // Has no WS_GROUP, so it shares the group that Up opens, and checking one unchecks the
        // other. The next control with WS_GROUP, the Find Next button, ends the group.
        HWND down = addDialogControl(dialog, L"Button", downText, BS_AUTORADIOBUTTON, FR_ID_DOWN, upX + upWidth + gap,
                                     radioY, downWidth, checkHeight);
        SendMessageW((fr->Flags & FR_DOWN) ? down : up, BM_SETCHECK, BST_CHECKED, 0);
        // With a line height of 16 the check boxes end at y + 44 and the group at y + 42; the
        // lower edge counts.
        optionsBottom = std::max(optionsBottom, groupY + groupHeight);
    }

    int by = margin - 1;
    addDialogControl(dialog, L"Button", buttonTexts[0], BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, buttonX, by,
                     buttonWidth, buttonHeight);
    by += buttonHeight + 6;
    if (replace) {
        addDialogControl(dialog, L"Button", buttonTexts[1], WS_TABSTOP | WS_GROUP, FR_ID_REPLACE, buttonX, by, buttonWidth,
                         buttonHeight);
        by += buttonHeight + 6;
        addDialogControl(dialog, L"Button", buttonTexts[2], WS_TABSTOP | WS_GROUP, FR_ID_REPLACEALL, buttonX, by, buttonWidth,
                         buttonHeight);
        by += buttonHeight + 6;
    }
    addDialogControl(dialog, L"Button", buttonTexts[3], WS_TABSTOP | WS_GROUP, IDCANCEL, buttonX, by, buttonWidth,
                     buttonHeight);
    by += buttonHeight;

    // The client area fits the controls; the frame keeps its own size.
    RECT outer{};
    RECT client{};
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &client);
    // SetWindowPos takes the outer size, so the frame's share is added to the wanted client size:
    // a client width of 400 in a frame taking 6 gives 406.
    const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(dialog, nullptr, 0, 0, buttonX + buttonWidth + margin + frameWidth,
                 std::max(optionsBottom, by) + margin + frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Sent when the controls exist with their texts, marks and final size but aren't shown yet, so
    // the hook can still change them unseen. Its answer isn't used.
    if (isHooked(dialogOf(dialog)))
        fr->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(fr));
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    SetFocus(findWhat);
    // Selects the whole search text, so that typing replaces it.
    SendMessageW(findWhat, EM_SETSEL, 0, -1);
    return dialog;
}

} // namespace

// Returns at once with the open window, or null if the record is refused or no window could be
// made.
HWND FindTextW(FINDREPLACEW* record)
{
    return openDialog(record, false);
}

// A wReplaceWithLen of 0 is accepted, but then the typed replacement is never copied back.
HWND ReplaceTextW(FINDREPLACEW* record)
{
    return openDialog(record, true);
}
