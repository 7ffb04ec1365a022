#pragma once

// Visual styles, declared by us. With visual styles on (the default), themed
// parts are drawn in the look of the application's Qt style; without them,
// controls keep their classic look. Switching them sends WM_THEMECHANGED to
// every window, as Windows does when the user changes the theme. A window may
// be given the look of a named theme class ("Explorer" gives the tree view its
// arrows and full-row selection).
#include <platform/windef.h>

using HTHEME = void*;

constexpr DWORD STAP_ALLOW_NONCLIENT = 0x0001;
constexpr DWORD STAP_ALLOW_CONTROLS = 0x0002;
constexpr DWORD STAP_ALLOW_WEBCONTENT = 0x0004;

// Parts and states of the class "BUTTON".
constexpr int BP_PUSHBUTTON = 1;
constexpr int BP_RADIOBUTTON = 2;
constexpr int BP_CHECKBOX = 3;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;
constexpr int CBS_UNCHECKEDNORMAL = 1;
constexpr int CBS_UNCHECKEDHOT = 2;
constexpr int CBS_UNCHECKEDPRESSED = 3;
constexpr int CBS_UNCHECKEDDISABLED = 4;
constexpr int CBS_CHECKEDNORMAL = 5;
constexpr int CBS_CHECKEDHOT = 6;
constexpr int CBS_CHECKEDPRESSED = 7;
constexpr int CBS_CHECKEDDISABLED = 8;

// Parts and states of the class "HEADER" (a list's or grid's column heading).
constexpr int HP_HEADERITEM = 1;
constexpr int HIS_NORMAL = 1;
constexpr int HIS_HOT = 2;
constexpr int HIS_PRESSED = 3;

// 0 (S_OK) when the window exists.
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList);
BOOL IsThemeActive();
BOOL IsAppThemed();
DWORD GetThemeAppProperties();
// STAP_ALLOW_CONTROLS on or off switches the controls' visual styles.
void SetThemeAppProperties(DWORD flags);

// A theme of one of the classes in a ";"-separated list ("BUTTON" and
// "HEADER" are the ones there are); null when visual styles are off or no
// class is known.
HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList);
HRESULT CloseThemeData(HTHEME theme);
HRESULT DrawThemeBackground(HTHEME theme, HDC hdc, int part, int state, const RECT* rect, const RECT* clip);
// The text in the part's text colour (the DC's colour is not used), with the
// DrawTextW format flags; flags2 is unused.
HRESULT DrawThemeText(HTHEME theme, HDC hdc, int part, int state, LPCWSTR text, int length, DWORD flags,
                      DWORD flags2, const RECT* rect);
