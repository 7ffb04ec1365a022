#pragma once

#include <platform/windef.h>

// System facts: version record, memory, system folder, process identity.

struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;
constexpr WORD VER_SUITE_TERMINAL = 0x0010;
constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;

// Fills the record of a single-user workstation; the size field must be set.
BOOL GetVersionExW(OSVERSIONINFOEXW* info);
// A 64-bit build is never a 32-bit process on a 64-bit system.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);

HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

struct MEMORYSTATUSEX
{
    DWORD dwLength;
    DWORD dwMemoryLoad;
    std::uint64_t ullTotalPhys;
    std::uint64_t ullAvailPhys;
    std::uint64_t ullTotalPageFile;
    std::uint64_t ullAvailPageFile;
    std::uint64_t ullTotalVirtual;
    std::uint64_t ullAvailVirtual;
    std::uint64_t ullAvailExtendedVirtual;
};

// From /proc/meminfo: the page file is the commit limit, its free part the
// limit minus what is committed.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

// The folder that holds the system's own programs: WINVYX_SYSTEM_DIR when set,
// else /usr/bin. Returns the length, or the size needed when the buffer is
// too small, or 0 on failure.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
