/*
 * Offers Windows-style file calls on POSIX descriptors. Opening a file stores its descriptor in a
 * table under a new handle number; reading, writing and seeking look it up there, and closing
 * takes it out. One mutex guards the table and the counter, but the transfers run outside it.
 * Failed system calls leave their reason in errno, which is also what GetLastError returns.
 */
#include "file/file.h"

#include <platform/errhandlingapi.h>
#include <platform/fileapi.h>

#include <QHash>
#include <QString>

#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
QHash<quintptr, int> g_files;       // handle -> descriptor
// Only counts up, so a closed handle's number is not given out again soon, as a descriptor's would
// be.
quintptr g_nextHandle = 0x40000000; // apart from process handles

int descriptorOf(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_files.value(reinterpret_cast<quintptr>(handle), -1);
}

} // namespace

namespace w32 {

bool closeFile(HANDLE handle)
{
    // The entry is taken out under the lock, so of two threads closing one handle only one gets
    // the descriptor. False tells the caller that the handle is no open file.
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto it = g_files.find(reinterpret_cast<quintptr>(handle));
        if (it == g_files.end())
            return false;
        fd = it.value();
        g_files.erase(it);
    }
    ::close(fd);
    return true;
}

} // namespace w32

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD disposition, DWORD, HANDLE)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC;
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    // Without either access right the file is opened for reading.
    flags |= read && write ? O_RDWR : write ? O_WRONLY
                                            : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    case OPEN_EXISTING:
    default: break;
    }
    const QByteArray path = QString::fromWCharArray(fileName).toLocal8Bit();
    const int fd = ::open(path.constData(), flags, 0666);
    if (fd < 0)
        return INVALID_HANDLE_VALUE; // errno is the last error
    // open() accepts a folder for reading, so folders are turned away here. The error is set after
    // close(), which could change errno.
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    const quintptr handle = g_nextHandle++;
    g_files.insert(handle, fd);
    return reinterpret_cast<HANDLE>(handle);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, OVERLAPPED*)
{
    const int fd = descriptorOf(file);
    if (fd < 0 || !buffer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // One successful read is enough, even a short one; the end of the file gives TRUE with 0
    // bytes.
    ssize_t n;
    do
        n = ::read(fd, buffer, toRead);
    while (n < 0 && errno == EINTR);
    if (read)
        *read = n > 0 ? DWORD(n) : 0;
    return n >= 0;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, OVERLAPPED*)
{
    const int fd = descriptorOf(file);
    if (fd < 0 || !buffer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // write() may take less than asked, so the rest is sent in further rounds. After a failure the
    // caller still learns how much was written.
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += DWORD(n);
    }
    if (written)
        *written = done;
    return done == toWrite;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    const int fd = descriptorOf(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // Alone, distance is signed: -1 goes one byte back. With distanceHigh it is the low half of a
    // 64-bit offset: high -1 and low -16 together give -16.
    off_t offset = distance;
    if (distanceHigh)
        offset = off_t((quint64(quint32(*distanceHigh)) << 32) | quint32(distance));
    const int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END
                                                                              : SEEK_SET;
    const off_t at = ::lseek(fd, offset, whence);
    if (at < 0)
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = LONG(quint64(at) >> 32);
    // Position 0x100000005 returns 5, with 1 in distanceHigh.
    return DWORD(quint64(at) & 0xFFFFFFFF);
}
