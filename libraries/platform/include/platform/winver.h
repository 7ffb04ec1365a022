#pragma once

#include <platform/windef.h>

// Version resources of program files. Shared libraries carry their version in
// their file name (libQt5Gui.so.5.15.8); the stand-in reads it from there and
// answers for Windows library names ("Qt5Gui.dll") with the library of that
// name in Qt's library folder. Files without a version have no resource.

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\VarFileInfo\Translation" gives one language/code-page pair (0409, 04b0);
// "\StringFileInfo\040904b0\<key>" a NUL-terminated text, length with the NUL.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
