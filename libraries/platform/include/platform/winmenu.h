#pragma once

// Menus of the Win32 window manager, declared by us: menu bars and popup menus
// as handles with their entries, and the modal menu loop that shows them. A
// window's menu bar is drawn in a strip of its non-client area above the
// client area. The loop is entered by a click on the bar, by Alt, F10 or
// Alt+letter (WM_SYSCOMMAND SC_KEYMENU) and by TrackPopupMenu; it tells the
// owner window what happens in Windows' order: WM_ENTERMENULOOP, WM_INITMENU,
// WM_INITMENUPOPUP for each popup that opens, WM_MENUSELECT for each
// highlight, WM_UNINITMENUPOPUP, WM_MENUSELECT (0xFFFF, null menu) when the
// menu closes, WM_EXITMENULOOP, then the chosen item's WM_COMMAND (posted).
#include <platform/windef.h>

constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;

// AppendMenuW, EnableMenuItem, CheckMenuItem, DeleteMenu and the flags of
// WM_MENUSELECT (MF_POPUP, MF_SEPARATOR and MF_SYSMENU are in winuser.h).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_MOUSESELECT = 0x8000;

// MENUITEMINFOW.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;

// TrackPopupMenu.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct MENUITEMINFOW
{
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;

struct TPMPARAMS
{
    UINT cbSize;
    RECT rcExclude;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every submenu hanging in it.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// MF_STRING (text), MF_SEPARATOR, MF_POPUP (idOrSubMenu is the submenu, which
// from then on belongs to this menu), with MF_GRAYED, MF_CHECKED.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// By command the entry is searched in the submenus too. DeleteMenu destroys a
// submenu at that entry, RemoveMenu only takes it out.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// -1 for a submenu entry or a bad position; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// A text read through MIIM_STRING is cut to the buffer (cch characters with
// the terminating null); cch receives the length copied, or without buffer
// the whole text's length.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// Both return the previous state (MF_GRAYED/MF_CHECKED bits), -1 when there
// is no such entry.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// The window's menu bar: the non-client strip appears or goes, and the
// client area shrinks or grows by it (WM_NCCALCSIZE, WM_SIZE).
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The window menu of the title bar; the stand-in has none.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows the popup at the screen point and runs the menu loop until it closes.
// With TPM_RETURNCMD the chosen command id is returned (0: none) and nothing
// is posted; otherwise the choice is posted to the owner as WM_COMMAND and the
// result is whether one was made. TPM_NONOTIFY keeps WM_INITMENU, the popup
// messages and WM_COMMAND from the owner; it still hears WM_MENUSELECT, so a
// status line can show the highlighted entry's help.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* reserved2);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Closes the menu loop that runs, without choice.
BOOL EndMenu();
