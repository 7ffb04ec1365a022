#pragma once

#include <platform/windef.h>

// Terminal-services queries. The stand-in knows one session, 1, on the
// console: it has no client name and no client address.

BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId);

enum WTS_INFO_CLASS { WTSClientName = 10,
                      WTSClientAddress = 14 };

struct WTS_CLIENT_ADDRESS
{
    DWORD AddressFamily;
    BYTE Address[20];
};

constexpr HANDLE WTS_CURRENT_SERVER_HANDLE = nullptr;
constexpr DWORD WTS_CURRENT_SESSION = DWORD(-1);
constexpr DWORD WINVYX_AF_INET = 2;

BOOL WTSQuerySessionInformationW(HANDLE server, DWORD sessionId, WTS_INFO_CLASS infoClass,
                                 LPWSTR* buffer, DWORD* bytesReturned);
void WTSFreeMemory(void* memory);
