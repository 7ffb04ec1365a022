#pragma once

#include <platform/windef.h>

// The calling thread's last error number, as the Windows functions of the
// stand-in leave it.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// The Windows error number for a POSIX errno value.
DWORD winvyxErrorFromErrno(int err);
