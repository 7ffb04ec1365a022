#include <platform/errhandlingapi.h>

#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

DWORD GetLastError()
{
    return DWORD(errno);
}

void SetLastError(DWORD errorCode)
{
    errno = int(errorCode);
}

namespace {
// The GNU strerror_r returns the text; the XSI one fills the buffer.
[[maybe_unused]] const char* pickText(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* pickText(const char* result, const char*) { return result; }

// Empty when the C library knows no text for the number.
std::string systemText(int code)
{
    if (code <= 0)
        return std::string();
    char buffer[256] = {};
    const char* text = pickText(strerror_r(code, buffer, sizeof buffer), buffer);
    if (!text || !*text || std::strncmp(text, "Unknown error", 13) == 0)
        return std::string();
    return text;
}
} // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string text = systemText(int(messageId));
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The C library's texts come in the locale's encoding.
    const std::wstring wide = QString::fromLocal8Bit(text.data(), int(text.size())).toStdWString();
    if (wide.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < wide.size(); ++i)
        buffer[i] = WCHAR(wide[i]);
    buffer[wide.size()] = 0;
    return DWORD(wide.size());
}
