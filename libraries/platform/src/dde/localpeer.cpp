#include <platform/localpeer.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <utility>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winvyx {

namespace {

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// One level of a private folder, made when missing; false with the reason when
// it is no folder of this user closed to others.
bool checkLevel(const QString& folder, PrivateFolderProblem& found)
{
    found = PrivateFolderProblem();
    found.folder = folder;
    const QByteArray path = QFile::encodeName(folder);
    const int madeError = ::mkdir(path.constData(), 0700) == 0 ? 0 : errno;
    struct stat info
    {};
    if (::lstat(path.constData(), &info) != 0) {
        found.kind = PrivateFolderProblem::Kind::CannotMake;
        found.systemError = systemErrorText(madeError != 0 ? madeError : errno);
    } else if (!S_ISDIR(info.st_mode)) {
        found.kind = PrivateFolderProblem::Kind::NotAFolder;
    } else if (info.st_uid != ::getuid()) {
        found.kind = PrivateFolderProblem::Kind::OtherOwner;
        found.owner = info.st_uid;
    } else if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        found.kind = PrivateFolderProblem::Kind::OpenToOthers;
        found.systemError = systemErrorText(errno);
    }
    return found.isNone();
}

QString shortRoot() { return QStringLiteral("/tmp/vyx-%1").arg(::getuid()); }

// The real path of a folder (links and dots resolved); empty when it has none.
QString realFolder(const QString& folder)
{
    char resolved[PATH_MAX];
    return ::realpath(QFile::encodeName(folder).constData(), resolved) != nullptr ? QFile::decodeName(resolved)
                                                                                  : QString();
}

// Who uses a keyed folder holds a shared lock on it; who removes one takes it
// alone first. The keyed folders this process used, with the descriptors that
// carry its locks (-1 once given up: its sockets may still lie there); threads
// of the process share them.
std::mutex g_holdLock;
QHash<QString, int> g_used;
bool g_swept = false;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The keyed folder opened without following a link; -1 when it is gone.
int openKeyed(const QString& keyed)
{
    return ::open(QFile::encodeName(keyed).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the descriptor still names the folder at the path, not one removed
// (and maybe made again) meanwhile.
bool stillThere(int fd, const QString& keyed)
{
    struct stat opened
    {};
    struct stat now
    {};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(keyed).constData(), &now) == 0 && sameFile(opened, now);
}

// Holds the keyed folder for this process; false with errno when it went away
// before the hold (the caller makes it again).
bool holdKeyed(const QString& keyed)
{
    const int heldBefore = g_used.value(keyed, -1);
    if (heldBefore >= 0) {
        if (stillThere(heldBefore, keyed))
            return true;
        ::close(heldBefore);
        g_used.insert(keyed, -1);
    }
    const int fd = openKeyed(keyed);
    if (fd < 0)
        return false;
    // Waits only while another program removes the folder.
    while (::flock(fd, LOCK_SH) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
    }
    if (!stillThere(fd, keyed)) {
        ::close(fd);
        errno = ENOENT;
        return false;
    }
    g_used.insert(keyed, fd);
    return true;
}

// The keyed folder alone for the caller (an open descriptor with the
// exclusive lock), or -1 while any program holds it or when it is gone.
int takeKeyedAlone(const QString& keyed, int fd)
{
    if (fd < 0)
        fd = openKeyed(keyed);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillThere(fd, keyed)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Clears away the keyed folders whose runtime folder is gone and that no
// program holds: the programs that used them ended without tidying up.
void sweepStaleKeyed(const QString& keep)
{
    const QDir root(shortRoot());
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString keyed = root.filePath(entry);
        if (keyed == keep)
            continue;
        const QByteArray link = QFile::encodeName(keyed + QStringLiteral("/runtime"));
        struct stat info
        {};
        if (::lstat(link.constData(), &info) != 0 || !S_ISLNK(info.st_mode) || ::stat(link.constData(), &info) == 0 ||
            errno != ENOENT)
            continue;
        const int fd = takeKeyedAlone(keyed, -1);
        if (fd < 0)
            continue;
        QDir(keyed).removeRecursively();
        ::close(fd);
    }
}

// Removes the keyed folder's empty channel folders, and the keyed folder
// when no more than its link is left; the caller has it alone.
void tidyKeyed(const QString& keyed)
{
    const QDir dir(keyed);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        struct stat info
        {};
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            ::rmdir(path.constData());
    }
    const QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (left.isEmpty() || left == QStringList{QStringLiteral("runtime")}) {
        ::unlink(QFile::encodeName(dir.filePath(QStringLiteral("runtime"))).constData());
        ::rmdir(QFile::encodeName(keyed).constData());
    }
}

// The short folder for a runtime folder too long for socket paths. The link
// "runtime" in its keyed folder names the runtime folder it serves, for
// removeShortRuntimeFolders and for the programs that clear away the keyed
// folders of runtime folders gone; without the link the folder works all the same.
QString shortFolder(const QString& runtime, const QString& name, PrivateFolderProblem& found)
{
    const QString real = realFolder(runtime);
    if (real.isEmpty()) {
        const int error = errno;
        found.kind = PrivateFolderProblem::Kind::CannotMake;
        found.folder = QStringLiteral("%1/winvyx-%2").arg(runtime, name);
        found.systemError = systemErrorText(error);
        return QString();
    }
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex().left(12);
    const QString keyed = shortRoot() + QLatin1Char('/') + QString::fromLatin1(key);
    const QString folder = keyed + QLatin1Char('/') + name;
    const std::lock_guard<std::mutex> locked(g_holdLock);
    // Another program may remove /tmp/vyx-<uid> or the keyed folder between
    // two levels made here, when it found them empty: they are made again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!checkLevel(shortRoot(), found))
            return QString();
        if (!std::exchange(g_swept, true))
            sweepStaleKeyed(keyed);
        if (!checkLevel(keyed, found)) {
            if (found.kind == PrivateFolderProblem::Kind::CannotMake)
                continue;
            return QString();
        }
        if (!holdKeyed(keyed)) {
            found.kind = PrivateFolderProblem::Kind::CannotMake;
            found.systemError = systemErrorText(errno);
            continue;
        }
        if (::symlink(QFile::encodeName(real).constData(), QFile::encodeName(keyed + QStringLiteral("/runtime")).constData()) != 0 &&
            errno == ENOENT) {
            found.kind = PrivateFolderProblem::Kind::CannotMake;
            found.systemError = systemErrorText(ENOENT);
            continue;
        }
        if (checkLevel(folder, found))
            return folder;
        if (found.kind != PrivateFolderProblem::Kind::CannotMake)
            return QString();
    }
    return QString();
}

// The folder, made when missing; empty with the reason when it is no private folder of this user.
QString checkedFolder(const QString& name, PrivateFolderProblem* problem)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    PrivateFolderProblem found;
    QString folder;
    if (runtime.isEmpty()) {
        folder = QStringLiteral("/tmp/winvyx-%1-%2").arg(name).arg(::getuid());
        checkLevel(folder, found);
    } else {
        folder = QStringLiteral("%1/winvyx-%2").arg(runtime, name);
        // Decided by the runtime folder alone, so that its channels lie side by side.
        if (QFile::encodeName(runtime).size() <= longestRuntimePath)
            checkLevel(folder, found);
        else
            folder = shortFolder(runtime, name, found);
    }
    if (runtime.isEmpty()) {
        found.place = PrivateFolderProblem::Place::NoRuntimeFolder;
    } else if (!found.isNone() && found.folder.startsWith(shortRoot() + QLatin1Char('/'))) {
        found.place = PrivateFolderProblem::Place::ShortFolder;
        found.runtime = runtime;
        found.shortRoot = shortRoot();
    }
    if (problem)
        *problem = found;
    return found.isNone() ? folder : QString();
}

} // namespace

QString privateRuntimeFolder(const QString& name) { return checkedFolder(name, nullptr); }

PrivateFolderProblem privateRuntimeFolderProblem(const QString& name)
{
    PrivateFolderProblem problem;
    checkedFolder(name, &problem);
    return problem;
}

void releasePrivateRuntimeFolders()
{
    const std::lock_guard<std::mutex> locked(g_holdLock);
    if (g_used.isEmpty())
        return;
    for (auto used = g_used.begin(); used != g_used.end();) {
        // Taking the lock alone gives up this program's share of it first.
        const int fd = takeKeyedAlone(used.key(), used.value());
        if (fd >= 0) {
            tidyKeyed(used.key());
            ::close(fd);
        }
        struct stat info
        {};
        if (::lstat(QFile::encodeName(used.key()).constData(), &info) != 0) {
            used = g_used.erase(used);
        } else {
            used.value() = -1;
            ++used;
        }
    }
    ::rmdir(QFile::encodeName(shortRoot()).constData());
}

void removeShortRuntimeFolders(const QString& folder)
{
    const QString root = shortRoot();
    struct stat info
    {};
    if (::lstat(QFile::encodeName(root).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    QString below = realFolder(folder);
    if (below.isEmpty())
        below = QDir::cleanPath(QDir(folder).absolutePath());
    const QDir dir(root);
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString served = QFile::symLinkTarget(dir.filePath(entry) + QStringLiteral("/runtime"));
        if (served.isEmpty() || (served != below && !served.startsWith(below + QLatin1Char('/'))))
            continue;
        QDir(dir.filePath(entry)).removeRecursively();
        const std::lock_guard<std::mutex> locked(g_holdLock);
        const int fd = g_used.value(dir.filePath(entry), -1);
        if (fd >= 0)
            ::close(fd);
        g_used.remove(dir.filePath(entry));
    }
    ::rmdir(QFile::encodeName(root).constData());
}

QString PrivateFolderProblem::text() const
{
    QString reason;
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::CannotMake:
        reason = QStringLiteral("The folder %1 cannot be made: %2.").arg(folder, systemError);
        break;
    case Kind::NotAFolder:
        reason = QStringLiteral("%1 is no folder (a link or a file was put there in its place).").arg(folder);
        break;
    case Kind::OtherOwner:
        reason = QStringLiteral("The folder %1 belongs to another user (user id %2).").arg(folder).arg(owner);
        break;
    case Kind::OpenToOthers:
        reason = QStringLiteral("The folder %1 is open to other users and cannot be closed: %2.").arg(folder, systemError);
        break;
    }
    switch (place) {
    case Place::RuntimeFolder:
        break;
    case Place::NoRuntimeFolder:
        if (kind == Kind::OtherOwner)
            reason += QStringLiteral(" Without XDG_RUNTIME_DIR it lies in the shared temporary folder; please have it removed.");
        break;
    case Place::ShortFolder:
        reason = QStringLiteral("The path of the runtime folder %1 (XDG_RUNTIME_DIR) is too long for a local socket, so "
                                "the short folder %2 is used in its place, and that one is refused: ")
                     .arg(runtime, shortRoot) +
                 reason;
        break;
    }
    return reason;
}

bool peerIsSameUser(int socketDescriptor)
{
    struct ucred peer
    {};
    socklen_t size = sizeof(peer);
    if (socketDescriptor < 0 || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace winvyx
