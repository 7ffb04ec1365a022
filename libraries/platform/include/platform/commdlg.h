#pragma once

// Common dialogs, declared by us: the colour chooser and the open and save
// dialogs, shown as Qt's QColorDialog and QFileDialog (Qt's own widgets, never
// a desktop's native dialog); the font chooser, Qt's font dialog inside a
// dialog window; and the modeless find and replace dialogs, which report every
// command to their owner with the registered message "commdlg_FindReplace".
// Each modal one runs through the dialog runner, which a test replaces to
// answer the dialog without a person.
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <functional>

class QDialog;

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours, read and written back
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct OPENFILENAMEW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // pairs of display text and ";"-separated patterns, each NUL-ended, then a NUL
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // from 1
    LPWSTR lpstrFile;   // in: the preset name; out: the chosen path
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError: 0 when the user cancelled.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;

// TRUE with the chosen colour in rgbResult; FALSE when cancelled. With
// CC_ENABLEHOOK the hook gets WM_INITDIALOG (lParam: the record) for the
// dialog's window, whose text becomes the dialog's title.
BOOL ChooseColorW(CHOOSECOLORW* choose);
// TRUE with the chosen path in lpstrFile; FALSE when cancelled or the path
// does not fit into nMaxFile characters (then FNERR_BUFFERTOOSMALL). With
// OFN_ENABLEHOOK the hook gets WM_INITDIALOG (lParam: the record) for the
// dialog, a child of the visible dialog frame; the frame's WM_CTLCOLORDLG and
// WM_CTLCOLORSTATIC answers colour the dialog, and the frame gets WM_DESTROY
// when the dialog ends.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
DWORD CommDlgExtendedError();

// Find and replace.
inline constexpr const wchar_t* FINDMSGSTRINGW = L"commdlg_FindReplace";

constexpr DWORD FR_DOWN = 0x00000001;
constexpr DWORD FR_WHOLEWORD = 0x00000002;
constexpr DWORD FR_MATCHCASE = 0x00000004;
constexpr DWORD FR_FINDNEXT = 0x00000008;
constexpr DWORD FR_REPLACE = 0x00000010;
constexpr DWORD FR_REPLACEALL = 0x00000020;
constexpr DWORD FR_DIALOGTERM = 0x00000040;
constexpr DWORD FR_SHOWHELP = 0x00000080;
constexpr DWORD FR_ENABLEHOOK = 0x00000100;
constexpr DWORD FR_NOUPDOWN = 0x00000400;
constexpr DWORD FR_NOMATCHCASE = 0x00000800;
constexpr DWORD FR_NOWHOLEWORD = 0x00001000;

// The dialog's controls, by the numbers of the system's template.
constexpr int FR_ID_FINDWHAT = 0x0480;    // edt1
constexpr int FR_ID_REPLACEWITH = 0x0481; // edt2
constexpr int FR_ID_WHOLEWORD = 0x0410;   // chx1
constexpr int FR_ID_MATCHCASE = 0x0411;   // chx2
constexpr int FR_ID_UP = 0x0420;          // rad1
constexpr int FR_ID_DOWN = 0x0421;        // rad2
constexpr int FR_ID_REPLACE = 0x0400;     // psh1
constexpr int FR_ID_REPLACEALL = 0x0401;  // psh2
// Find Next is IDOK, closing is IDCANCEL.

using LPFRHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct FINDREPLACEW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    DWORD Flags;
    LPWSTR lpstrFindWhat;
    LPWSTR lpstrReplaceWith;
    WORD wFindWhatLen;
    WORD wReplaceWithLen;
    LPARAM lCustData;
    LPFRHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};

// Open the modeless dialog; its window, or null. The record must live as
// long as the dialog: every command arrives at the owner as the registered
// message with lParam pointing to it.
HWND FindTextW(FINDREPLACEW* record);
HWND ReplaceTextW(FINDREPLACEW* record);

// Font chooser.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_SELECTSCRIPT = 0x00400000;

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONTW* lpLogFont;
    INT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    INT nSizeMin;
    INT nSizeMax;
};

// Runs the font chooser modally (the owner is disabled meanwhile); TRUE when
// a font was chosen, which is then in *lpLogFont. With CF_ENABLEHOOK the hook
// gets WM_INITDIALOG (lParam: the record) for the dialog window.
BOOL ChooseFontW(CHOOSEFONTW* record);

// The modal run of a common dialog: the dialog's result (QDialog::Accepted or
// Rejected). By default QDialog::exec; an empty function brings it back.
using DialogRunFunction = std::function<int(QDialog* dialog)>;
void SetDialogRunner(DialogRunFunction run);
