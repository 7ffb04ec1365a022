#pragma once

#include <platform/windef.h>

// Opening a document, folder or URL with the program the desktop associates
// with it. The stand-in hands the name to the desktop's opener (xdg-open, or
// the program named by WINVYX_SHELL_OPENER) with an argument list.

constexpr INT SE_ERR_FNF = 2;
constexpr INT SE_ERR_ACCESSDENIED = 5;
constexpr INT SE_ERR_ASSOCINCOMPLETE = 27;
constexpr INT SE_ERR_NOASSOC = 31;

// Returns a value above 32 on success, else an error code: 2 when a local file
// is missing, 5 when it cannot be read, 31 when no program is associated,
// 27 when the associated program failed.
// The opener inherits the caller's environment.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand);
// The same, the opener getting `environment` instead (a block of wide
// "NAME=value" strings ending in an empty one, as CreateProcessW takes it with
// CREATE_UNICODE_ENVIRONMENT; null inherits the caller's).
HINSTANCE winvyxShellExecuteWithEnvironment(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                            LPCWSTR directory, INT showCommand, LPVOID environment);
