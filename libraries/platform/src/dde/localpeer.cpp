#include <platform/localpeer.h>

#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winvyx {

QString privateRuntimeFolder(const QString& name)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty()
                               ? QStringLiteral("%1/winvyx-%2").arg(QFile::decodeName(runtime), name)
                               : QStringLiteral("/tmp/winvyx-%1-%2").arg(name).arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return folder;
}

bool peerIsSameUser(int socketDescriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (socketDescriptor < 0 || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace winvyx
