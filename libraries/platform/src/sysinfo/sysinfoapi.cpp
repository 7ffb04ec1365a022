/*
 * Answers Windows system queries on Linux: version and WOW64 status are fixed replies, while
 * memory figures, process id and system directory are read at each call. The functions share no
 * state and can be called in any order. The structure-filling ones demand that the caller set the
 * size field first, and report a bad argument through SetLastError and FALSE.
 */
#include <platform/errhandlingapi.h>
#include <platform/sysinfoapi.h>

#include <QFile>
#include <QString>

#include <cstring>
#include <unistd.h>

BOOL GetVersionExW(OSVERSIONINFOEXW* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The memset wipes the caller's size field too, so it is saved and put back; fields not set
    // below stay zero.
    const DWORD size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof(*info));
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = 10;
    info->dwPlatformId = 2;
    info->wSuiteMask = VER_SUITE_SINGLEUSERTS;
    info->wProductType = VER_NT_WORKSTATION;
    return TRUE;
}

BOOL IsWow64Process(HANDLE, BOOL* wow64)
{
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = FALSE;
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    // The pseudo handle of the own process, as on Windows.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

DWORD GetCurrentProcessId()
{
    return DWORD(::getpid());
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::uint64_t total = 0, available = 0, commitLimit = 0, committed = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        // The kernel gives these values in kB: "MemTotal: 2048 kB" splits into three words and
        // yields 2097152 bytes.
        const std::uint64_t bytes = words.at(1).toULongLong() * 1024;
        if (words.at(0) == "MemTotal:")
            total = bytes;
        else if (words.at(0) == "MemAvailable:")
            available = bytes;
        else if (words.at(0) == "CommitLimit:")
            commitLimit = bytes;
        else if (words.at(0) == "Committed_AS:")
            committed = bytes;
    }
    const DWORD length = status->dwLength;
    std::memset(status, 0, sizeof(*status));
    status->dwLength = length;
    status->ullTotalPhys = total;
    status->ullAvailPhys = available;
    status->ullTotalPageFile = commitLimit;
    // Overcommit can push the committed amount past the limit, where the unsigned subtraction
    // would wrap.
    status->ullAvailPageFile = commitLimit > committed ? commitLimit - committed : 0;
    // The division truncates, so the load rounds up: 1 of 3 available gives 100 - 33 = 67.
    status->dwMemoryLoad = total ? DWORD(100 - (available * 100) / total) : 0;
    return TRUE;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    QString dir = qEnvironmentVariable("WINVYX_SYSTEM_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("/usr/bin");
    const std::wstring text = dir.toStdWString();
    // The size counts the terminator: "/usr/bin" has 8 characters, so size 8 returns the needed 9,
    // while size 9 copies and returns 8.
    if (!buffer || size <= text.size())
        return UINT(text.size() + 1);
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return UINT(text.size());
}
