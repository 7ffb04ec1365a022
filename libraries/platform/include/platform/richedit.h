#pragma once

// The rich-edit control "RichEdit20W" as the text editor uses it: plain text
// whose paragraph ends are one CR each, selections as character ranges,
// streaming in and out through a callback, search, undo and redo, and the
// change and selection notifications that its event mask asks for.
#include <platform/commdlg.h>
#include <platform/winuser.h>

inline constexpr const wchar_t* RICHEDIT_CLASSW = L"RichEdit20W";

constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;
constexpr UINT EM_FINDTEXTEXW = WM_USER + 124;

// Event mask and notifications.
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;

// Stream formats.
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_UNICODE = 0x0010;
// With SF_TEXT: the bytes are in the code page of the high word (CP_UTF8, 1252).
constexpr WPARAM SF_USECODEPAGE = 0x0020;
constexpr UINT CP_UTF8 = 65001;
constexpr WPARAM SFF_SELECTION = 0x8000;

// Character formats.
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

// EM_FINDTEXTEXW takes the find dialog's FR_DOWN, FR_WHOLEWORD and
// FR_MATCHCASE (commdlg.h).

struct CHARRANGE
{
    LONG cpMin;
    LONG cpMax;
};

struct TEXTRANGEW
{
    CHARRANGE chrg;
    LPWSTR lpstrText;
};

struct FINDTEXTEXW
{
    CHARRANGE chrg;
    LPCWSTR lpstrText;
    CHARRANGE chrgText;
};

// Reads (stream in) or takes (stream out) up to cb bytes; *pcb: how many.
// A non-zero answer stops the stream and becomes dwError.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);

struct EDITSTREAM
{
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};

constexpr int LF_FACESIZE_RICHEDIT = 32;

struct CHARFORMATW
{
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[LF_FACESIZE_RICHEDIT];
};

struct SELCHANGE
{
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp;
};
