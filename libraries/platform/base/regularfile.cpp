#include <platform/regularfile.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileRefusal openError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileRefusal::Missing;
    case EACCES:
    case EPERM: return FileRefusal::NoAccess;
    default: return FileRefusal::Unreadable;
    }
}

FileRefusal kindOf(const struct stat& info, qint64 maxBytes)
{
    if (S_ISDIR(info.st_mode))
        return FileRefusal::Folder;
    if (!S_ISREG(info.st_mode))
        return FileRefusal::NotRegular;
    return qint64(info.st_size) > maxBytes ? FileRefusal::TooLarge : FileRefusal::None;
}

// The file a path names, looked at without opening it.
FileRefusal lookAt(const QByteArray& name, qint64 maxBytes, struct stat* info)
{
    if (::stat(name.constData(), info) != 0)
        return openError(errno);
    return kindOf(*info, maxBytes);
}

// Reads until the end of the file or `limit` bytes; `expected`: the size the
// file says it has (a byte more is room to meet its end in).
bool readUpTo(int fd, qint64 expected, qint64 limit, QByteArray* data)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return false;
    QByteArray read(int(std::min(std::max<qint64>(std::min(expected, limit) + 1, 256), limit)), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < limit) {
        if (filled == read.size())
            read.resize(int(std::min(limit, 2 * qint64(read.size()))));
        const qint64 got = file.read(read.data() + filled, read.size() - filled);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += got;
    }
    read.truncate(int(filled));
    *data = read;
    return true;
}

// Opens a regular file of at most maxBytes as openRegularFile does; `info`:
// the file as the descriptor found it.
int openChecked(const QString& path, qint64 maxBytes, FileRefusal* refusal, struct stat* info)
{
    const QByteArray name = QFile::encodeName(path);
    *refusal = lookAt(name, maxBytes, info);
    if (*refusal != FileRefusal::None)
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *refusal = openError(errno);
        return -1;
    }
    *refusal = ::fstat(fd, info) == 0 ? kindOf(*info, maxBytes) : FileRefusal::Unreadable;
    if (*refusal != FileRefusal::None) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FileRefusal regularFileProblem(const QString& path, qint64 maxBytes)
{
    struct stat info = {};
    return lookAt(QFile::encodeName(path), maxBytes, &info);
}

int openRegularFile(const QString& path, qint64 maxBytes, FileRefusal* refusal)
{
    struct stat info = {};
    return openChecked(path, maxBytes, refusal, &info);
}

FileRefusal readRegularFile(const QString& path, FileBound mode, qint64 bound, QByteArray* data)
{
    // Far more than any caller's bound, and less than a byte array holds.
    bound = std::clamp<qint64>(bound, 0, qint64(1) << 30);
    FileRefusal refusal = FileRefusal::None;
    struct stat info = {};
    const int fd = openChecked(path, mode == FileBound::Whole ? bound : std::numeric_limits<qint64>::max(), &refusal, &info);
    if (fd < 0)
        return refusal;
    // A file that grows while it is read still ends at the bound: a whole
    // file is read to one byte past it, to know whether it holds more.
    const qint64 limit = mode == FileBound::Whole ? bound + 1 : bound;
    QByteArray read;
    const bool ok = readUpTo(fd, qint64(info.st_size), limit, &read);
    ::close(fd);
    if (!ok)
        return FileRefusal::Unreadable;
    if (mode == FileBound::Whole && read.size() > bound)
        return FileRefusal::TooLarge;
    *data = read;
    return FileRefusal::None;
}

QString fileRefusalText(FileRefusal refusal, qint64 maxBytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    switch (refusal) {
    case FileRefusal::None: break;
    case FileRefusal::Missing: return QStringLiteral("File does not exist");
    case FileRefusal::NoAccess:
    case FileRefusal::Unreadable: return QStringLiteral("Can't read file");
    case FileRefusal::Folder: return QStringLiteral("Is a folder");
    case FileRefusal::NotRegular: return QStringLiteral("Not a regular file");
    case FileRefusal::TooLarge:
        return maxBytes >= kMiB && maxBytes % kMiB == 0 ? QStringLiteral("File is larger than %1 MiB").arg(maxBytes / kMiB)
                                                        : QStringLiteral("File is larger than %1 bytes").arg(maxBytes);
    }
    return QString();
}
