/*
 * Answers session queries with fixed values: a process other than 0 is in session 1, and the
 * client's name and address come back blank. Each answered client query allocates a new block,
 * which the caller owns and gives back through WTSFreeMemory.
 */
#include <platform/errhandlingapi.h>
#include <platform/wtsapi32.h>

#include <cstdlib>
#include <cwchar>
#include <unistd.h>

BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId)
{
    if (!sessionId || processId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sessionId = 1;
    return TRUE;
}

BOOL WTSQuerySessionInformationW(HANDLE, DWORD, WTS_INFO_CLASS infoClass, LPWSTR* buffer,
                                 DWORD* bytesReturned)
{
    if (!buffer || !bytesReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (infoClass == WTSClientName) {
        // A console session: the empty name.
        auto* text = static_cast<wchar_t*>(std::calloc(1, sizeof(wchar_t)));
        *buffer = text;
        *bytesReturned = sizeof(wchar_t);
        return TRUE;
    }
    // The caller has to cast the returned LPWSTR back to WTS_CLIENT_ADDRESS to read it.
    if (infoClass == WTSClientAddress) {
        auto* address = static_cast<WTS_CLIENT_ADDRESS*>(std::calloc(1, sizeof(WTS_CLIENT_ADDRESS)));
        *buffer = reinterpret_cast<LPWSTR>(address);
        *bytesReturned = sizeof(WTS_CLIENT_ADDRESS);
        return TRUE; // family 0: no remote client
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

void WTSFreeMemory(void* memory)
{
    // Pairs with the calloc calls above; the two must change together.
    std::free(memory);
}
