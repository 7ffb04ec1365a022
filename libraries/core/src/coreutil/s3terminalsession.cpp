/*
 * Asks Windows about the terminal session the process runs in: its number, its name, and the
 * client's name and address. The text functions return an empty string when there is nothing to
 * report. Both client queries take the same course: query, copy the text out, then free the buffer
 * that the system allocated.
 */
#include <core/s3terminalsession.h>

#include <platform/sysinfoapi.h>
#include <platform/wtsapi32.h>

s3String s3GetSessionId()
{
    DWORD id = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &id))
        return s3String();
    return s3String::number(uint(id));
}

// A failed lookup gives 0, which is also a valid session number; s3GetSessionId tells the two
// apart by its empty string.
quint32 s3GetSessionIdNumber()
{
    DWORD id = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &id) ? id : 0;
}

s3String s3GetSessionName()
{
    return qEnvironmentVariable("SESSIONNAME");
}

s3String s3GetClientName()
{
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    s3String name;
    if (WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSClientName,
                                    &buffer, &bytes) &&
        buffer) {
        // The size comes in bytes and is divided to get characters; wcsnlen stops at the
        // terminator or at the end of the buffer.
        name = QString::fromWCharArray(buffer, int(wcsnlen(buffer, bytes / sizeof(wchar_t))));
    }
    if (buffer)
        WTSFreeMemory(buffer);
    return name;
}

s3String s3ClientAddressText(const void* record, quint32 bytes)
{
    if (!record || bytes < 24)
        return s3String();
    const auto* address = static_cast<const WTS_CLIENT_ADDRESS*>(record);
    if (address->AddressFamily != WINVYX_AF_INET)
        return s3String();
    // An IPv4 address starts at the third byte of Address, so indexes 2 to 5 hold its four parts.
    return s3Literal("%1.%2.%3.%4")
        .arg(QString::number(address->Address[2]), QString::number(address->Address[3]),
             QString::number(address->Address[4]), QString::number(address->Address[5]));
}

s3String s3GetClientAddress()
{
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    s3String text;
    if (WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION,
                                    WTSClientAddress, &buffer, &bytes) &&
        buffer) {
        text = s3ClientAddressText(buffer, bytes);
    }
    if (buffer)
        WTSFreeMemory(buffer);
    return text;
}
