#pragma once

// The thread's last system error and its text, as the Win32 error functions
// give them. On POSIX the last error is the thread's errno, which every
// failing system call sets; the texts are the C library's.
#include <platform/windef.h>

#include <cstdarg>

DWORD GetLastError();
void SetLastError(DWORD errorCode);

#ifndef FORMAT_MESSAGE_ALLOCATE_BUFFER
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#endif

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_PARAMETER 22L   // EINVAL: the POSIX number stands in
#define ERROR_INSUFFICIENT_BUFFER 34L // ERANGE
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

// Writes the system's text for `messageId` (FORMAT_MESSAGE_FROM_SYSTEM) into
// `buffer` of `size` characters, NUL-terminated, and returns its length without
// the NUL. Returns 0 and sets the last error when there is no text for the
// number (ERROR_MR_MID_NOT_FOUND), the buffer is too small, or another source
// than the system is asked for. Inserts are never expanded.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, va_list* arguments);

// Further numbers that process start and shell open leave; the POSIX number
// stands in where there is one.
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L    // ENOENT
#define ERROR_INVALID_HANDLE 9L    // EBADF
#define ERROR_ACCESS_DENIED 13L    // EACCES
#define ERROR_NO_ASSOCIATION 1155L // no POSIX counterpart, so no system text
#endif
