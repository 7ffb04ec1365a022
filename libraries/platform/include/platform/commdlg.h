#pragma once

// The common dialogs the text editing uses: the modeless find and replace
// dialogs, which report every command to their owner with the registered
// message "commdlg_FindReplace", and the font chooser. Modal dialogs run a
// local event loop; a test answers them through SetCommonDialogAnswer.
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <functional>

class QDialog;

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

struct FINDREPLACEW {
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

struct CHOOSEFONTW {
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
// a font was chosen, which is then in *lpLogFont.
BOOL ChooseFontW(CHOOSEFONTW* record);

// Tests answer a modal common dialog here: the function is called once the
// dialog runs, with its window and its Qt content (a QFontDialog for the font
// chooser), and accepts or rejects it. One call per dialog run.
using CommonDialogAnswer = std::function<void(HWND dialog, QDialog* content)>;
void SetCommonDialogAnswer(CommonDialogAnswer answer);
