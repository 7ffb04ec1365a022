#include <platform/localpeer.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winvyx {

namespace {

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The folder, made when missing; empty with the reason when it is no private folder of this user.
QString checkedFolder(const QString& name, PrivateFolderProblem* problem)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty()
                               ? QStringLiteral("%1/winvyx-%2").arg(QFile::decodeName(runtime), name)
                               : QStringLiteral("/tmp/winvyx-%1-%2").arg(name).arg(::getuid());
    PrivateFolderProblem found;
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
