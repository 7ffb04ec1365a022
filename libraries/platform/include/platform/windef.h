#pragma once

// The basic Win32 types and handle kinds, declared by us. Pointer-sized values
// stay pointer-sized; handles are small numbers issued by the stand-in.
#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;
using ATOM = WORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WINVYX_DECLARE_HANDLE(name) \
    struct name##__                 \
    {                               \
        int unused;                 \
    };                              \
    using name = name##__*
WINVYX_DECLARE_HANDLE(HWND);
WINVYX_DECLARE_HANDLE(HINSTANCE);
WINVYX_DECLARE_HANDLE(HMENU);
WINVYX_DECLARE_HANDLE(HDC);
WINVYX_DECLARE_HANDLE(HFONT);
WINVYX_DECLARE_HANDLE(HBRUSH);
WINVYX_DECLARE_HANDLE(HPEN);
WINVYX_DECLARE_HANDLE(HBITMAP);
WINVYX_DECLARE_HANDLE(HICON);
WINVYX_DECLARE_HANDLE(HKEY);
WINVYX_DECLARE_HANDLE(HRGN);
WINVYX_DECLARE_HANDLE(HDWP);
using HGDIOBJ = void*;
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HRESULT = std::int32_t;
// The two results every interface returns; the others stay with their interfaces.
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using UINT8 = std::uint8_t;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPINT = int*;
using LPLONG = LONG*;
using PVOID = void*;
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
// The handle of a failed open.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

struct POINT
{
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct POINTL
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

inline WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xffff); }
inline WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xffff); }
inline DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
inline COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
inline BYTE GetRValue(COLORREF c) { return BYTE(c & 0xff); }
inline BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xff); }
inline BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xff); }
inline WORD LOBYTE_WORD(WORD v) { return WORD(v & 0xff); }
inline DWORD MAKEWPARAM_DWORD(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
inline WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(MAKELONG(lo, hi)); }
inline LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(MAKELONG(lo, hi)); }
inline LRESULT MAKELRESULT(WORD lo, WORD hi) { return LRESULT(MAKELONG(lo, hi)); }
// Mouse positions are signed: a captured mouse left of or above a window has
// negative client coordinates.
inline int GET_X_LPARAM(LPARAM lp) { return int(SHORT(LOWORD(DWORD_PTR(lp)))); }
inline int GET_Y_LPARAM(LPARAM lp) { return int(SHORT(HIWORD(DWORD_PTR(lp)))); }
inline short GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return SHORT(HIWORD(wp)); }

// Module handles and the tick count (GetLastError and SetLastError are in
// platform/errhandlingapi.h).
// A library other than the system's is "lib<name>.so" in the program's folder
// or in the one folder that SetDllDirectoryW adds; its exported DllMain is
// called with DLL_PROCESS_ATTACH when it is loaded and DLL_PROCESS_DETACH
// when its last reference is freed.
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
// An exported entry of a loaded library; null for the built-in ones.
using FARPROC = void (*)();
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL SetDllDirectoryW(LPCWSTR path);
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
DWORD GetTickCount();

// Window manager errors (the general numbers are in platform/errhandlingapi.h).
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
