#pragma once

// Visual styles, declared by us: the desktop draws themed controls, and a
// window may be given the look of a named theme class ("Explorer" gives the
// tree view its arrows and full-row selection).
#include <platform/windef.h>

using HRESULT = LONG;

// 0 (S_OK) when the window exists.
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList);
BOOL IsThemeActive();
BOOL IsAppThemed();
