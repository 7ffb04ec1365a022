#include <platform/localpeer.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// The short folder for a runtime folder too long for socket paths. The link
// "runtime" in its keyed folder names the runtime folder it serves, for
// removeShortRuntimeFolders; without the link the folder works all the same.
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
    // A program that clears the short folders of its runtime folders removes
    // /tmp/vyx-<uid> once it is empty, which may fall between two levels made
    // here: they are made again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!checkLevel(shortRoot(), found))
            return QString();
        if (!checkLevel(keyed, found)) {
            if (found.kind == PrivateFolderProblem::Kind::CannotMake)
                continue;
            return QString();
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
        if (!served.isEmpty() && (served == below || served.startsWith(below + QLatin1Char('/'))))
            QDir(dir.filePath(entry)).removeRecursively();
    }
    ::rmdir(QFile::encodeName(root).constData());
}

QString PrivateFolderProblem::text() const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::CannotMake:
        return QStringLiteral("The folder %1 cannot be made: %2.").arg(folder, systemError);
    case Kind::NotAFolder:
        return QStringLiteral("%1 is no folder (a link or a file was put there in its place).").arg(folder);
    case Kind::OtherOwner:
        return QStringLiteral("The folder %1 belongs to another user (user id %2).").arg(folder).arg(owner);
    case Kind::OpenToOthers:
        return QStringLiteral("The folder %1 is open to other users and cannot be closed: %2.").arg(folder, systemError);
    }
    return QString();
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
