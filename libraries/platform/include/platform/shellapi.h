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

// The command registered for a file type ("ASSOCSTR_COMMAND"): the default
// value of the type's key below HKEY_CLASSES_ROOT names a class whose
// "shell\open\command" holds it. S_OK with the text (and its length with the
// NUL in *size); E_POINTER with the needed size when the buffer is too small;
// E_FAIL when nothing is registered.
constexpr DWORD ASSOCF_NOTRUNCATE = 0x00000020;
constexpr DWORD ASSOCF_INIT_IGNOREUNKNOWN = 0x00000400;
constexpr int ASSOCSTR_COMMAND = 1;
constexpr HRESULT E_POINTER_RESULT = HRESULT(0x80004003u);
HRESULT AssocQueryStringW(DWORD flags, int kind, LPCWSTR assoc, LPCWSTR extra, LPWSTR out, DWORD* size);

// Dropped files (CF_HDROP): a DROPFILES header, then the paths, each ended by
// a NUL, the list ended by a second NUL. HDROP is the block's handle.
struct DROPFILES
{
    DWORD pFiles; // offset of the first path from the start of the block
    POINT pt;
    BOOL fNC;
    BOOL fWide; // UTF-16 paths; else the local 8-bit encoding
};
using HDROP = HGLOBAL;

// file 0xFFFFFFFF: the number of files; a null buffer: the length of the path;
// else copies at most count - 1 characters and a NUL and returns the length
// copied. 0 for a damaged block or an index past the end; never reads past
// the block.
UINT DragQueryFileW(HDROP drop, UINT file, LPWSTR buffer, UINT count);
