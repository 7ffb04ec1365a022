#pragma once

// A test client of the stand-in server, built from the socket library: its own
// daemon and handshake bytes (written from the protocol, apart from the
// server's), then the library's framing and service codec.

#include "buildpaths.h"
#include <shared/s3servicemessages.h>
#include <socket/so_pak.h>
#include <socket/socket.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

inline QByteArray be32(qint32 v)
{
    uchar b[4];
    qToBigEndian(v, b);
    return QByteArray(reinterpret_cast<const char*>(b), 4);
}

// A daemon request: head of five big-endian int32 (version 4, total length,
// request id, 0, 0), then the client directory, the environment and the arguments.
inline QByteArray daemonRequest(int id, const QByteArray& dir, const QList<QByteArray>& env,
                                const QList<QByteArray>& args)
{
    auto str = [](const QByteArray& s) { return be32(s.size() + 1) + s + '\0'; };
    auto list = [&](const QList<QByteArray>& l) {
        QByteArray out = be32(l.size());
        for (const QByteArray& s : l)
            out += str(s);
        return out;
    };
    const QByteArray body = str(dir) + list(env) + list(args);
    return be32(4) + be32(20 + body.size()) + be32(id) + be32(0) + be32(0) + body;
}

struct DaemonAnswer
{
    bool complete = false;
    qint32 version = 0, size = 0, errorCode = -1;
    QByteArray text;
};

class ErpTestClient
{
public:
    enum { WaitMs = 10000 };

    ErpTestClient() : ep(s3CallNesting::ClientSide) {}
    ~ErpTestClient() { s3SocketDelete(socket); }

    bool connect(quint16 port, bool tls = false)
    {
        s3String error;
        socket = s3SocketCreate(tls ? s3String("localhost") : s3String("127.0.0.1"), port, tls, error);
        lastError = error;
        if (!socket)
            return false;
        channel.socket = socket;
        channel.stallTimeoutMs = WaitMs;
        ep.setConnected(true);
        return true;
    }

    QByteArray read(int n)
    {
        QByteArray data(n, '\0');
        const int r = so_receive(socket, data.data(), n, n, WaitMs);
        data.resize(qMax(r, 0));
        return data;
    }

    DaemonAnswer daemon(const QByteArray& request)
    {
        so_send_bytearray(socket, request);
        DaemonAnswer a;
        const QByteArray head = read(16);
        if (head.size() != 16)
            return a;
        const uchar* p = reinterpret_cast<const uchar*>(head.constData());
        a.version = qFromBigEndian<qint32>(p);
        a.size = qFromBigEndian<qint32>(p + 4);
        a.errorCode = qFromBigEndian<qint32>(p + 8);
        a.text = a.size > 0 ? read(a.size) : QByteArray();
        a.complete = a.text.size() == qMax(a.size, 0);
        return a;
    }

    QByteArray line(const QByteArray& send)
    {
        so_send_bytearray(socket, send + '\n');
        QByteArray got;
        while (true) {
            const QByteArray c = read(1);
            if (c.isEmpty() || c == "\n")
                return got;
            got += c;
        }
    }

    // Daemon login and program start, both handshakes with the demo's ids;
    // empty on success, else what went wrong.
    QString setUp(const QByteArray& user, const QByteArray& password, const QByteArray& appId = "VYXAPP01")
    {
        const DaemonAnswer login = daemon(daemonRequest(13, "", {}, {user, password}));
        if (!login.complete || login.version != 4 || login.errorCode != 0)
            return QStringLiteral("login refused: %1").arg(QString::fromLatin1(login.text));
        const DaemonAnswer start = daemon(daemonRequest(
            8, "/srv/demo", {"HOST_MANDANTDIR=localhost", "DIR_MANDANTDIR=/srv/demo"}, {"duvide", "-x"}));
        if (!start.complete || start.errorCode != 0)
            return QStringLiteral("program start refused");
        if (line(appId) != appId)
            return QStringLiteral("application id");
        if (line("/srv/demo") != "/srv/demo")
            return QStringLiteral("client directory");
        if (line("XXX") != "")
            return QStringLiteral("XXX");
        so_send_char(socket, 'C');
        if (read(1) != "S")
            return QStringLiteral("id character");
        so_send_bytearray(socket, "VYX-ERP-CLIENT1");
        if (read(15) != "VYX-ERP-CLIENT1")
            return QStringLiteral("ERP id");
        so_send_bytearray(socket, "2.99.1------=----------------2");
        if (read(30) != "2.36.0------=----------------2")
            return QStringLiteral("version");
        return QString();
    }

    template <class Svc>
    bool send(const typename Svc::Request& request)
    {
        s3ServiceCodec<Svc>::sendRequest(&ep, request);
        return ep.noteSent(Svc::serviceName()) && pak_send(&channel, Svc::serviceName(), &ep.packet());
    }
    template <class Svc>
    bool answer(const typename Svc::Answer& answer)
    {
        s3ServiceCodec<Svc>::sendAnswer(&ep, answer);
        return ep.noteSent(Svc::serviceName()) && pak_send(&channel, Svc::serviceName(), &ep.packet());
    }
    // The next message, read as a request of `Svc`; false when another came.
    template <class Svc>
    bool receiveRequest(typename Svc::Request* request)
    {
        return receive() == Svc::serviceName() && s3ServiceCodec<Svc>::recvRequest(&ep, *request);
    }
    // The next message, read as the answer of `Svc`; false when another came.
    template <class Svc>
    bool receiveAnswer(typename Svc::Answer* answer)
    {
        return receive() == Svc::serviceName() && s3ServiceCodec<Svc>::recvAnswer(&ep, *answer);
    }
    // A call whose answer comes straight back, with nothing nested in it.
    template <class Svc>
    bool call(const typename Svc::Request& request, typename Svc::Answer* answer)
    {
        return send<Svc>(request) && receiveAnswer<Svc>(answer);
    }
    // The next message's name; empty when none came in time, the connection
    // ended, or the name breaks the nesting of calls.
    QString receive()
    {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(WaitMs))
            return QString();
        if (!pak_init_recv(&channel, &ep.packet()).done() || !pak_recv(&channel, &ep.packet()).done())
            return QString();
        const s3String name = pak_getServiceName(&channel);
        ep.setServiceName(name);
        return ep.noteReceived(name) ? QString(name) : QString();
    }

    // communicationInit with a block size that this connection keeps; the offered services.
    QVector<s3String> communicationInit(int blockSize = 8192)
    {
        channel.maxPaketSize = blockSize;
        s3Request_communicationInit r;
        r.maxPaketSize = blockSize;
        r.requestAvailableServicesUX = true;
        s3Answer_communicationInit a;
        if (!send<s3Service_communicationInit>(r) || receive() != QLatin1String("communicationInit") || !s3ServiceCodec<s3Service_communicationInit>::recvAnswer(&ep, a))
            return {};
        return a.serviceNamesUX;
    }

    QTcpSocket* socket = nullptr;
    pakChannel channel;
    s3ServiceEndpoint ep;
    QString lastError;
};

// The real erpserver program on a free port, with a copy of the demo folder
// that holds one user, "clerk" with the password "Secret-1".
class ErpServerProcess
{
public:
    ErpServerProcess()
    {
        const QString demo = sourcePath("data/demo/");
        QFile::copy(demo + "server.ini", folder.filePath("server.ini"));
        QFile::copy(demo + "users", folder.filePath("users"));
        QFile::setPermissions(folder.filePath("users"), QFile::ReadOwner | QFile::WriteOwner);
        QProcess add;
        add.start(buildPath(ERPSERVER_PATH), {"--add-user", folder.filePath("users"), "clerk"});
        add.write("Secret-1\n");
        add.closeWriteChannel();
        add.waitForFinished(30000);
        addUserExit = add.exitCode();
    }
    ~ErpServerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Starts it with these extra arguments; the port it printed, 0 on failure.
    quint16 start(const QStringList& extra = {})
    {
        process.start(buildPath(ERPSERVER_PATH), QStringList{"--folder", folder.path(), "--port", "0"} + extra);
        if (!process.waitForStarted(10000))
            return 0;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return 0;
        port = quint16(process.readLine().trimmed().toUInt());
        return port;
    }
    // Exit status once it ended by itself (-1 when it did not in time).
    int verdict(int waitMs = 20000)
    {
        if (!process.waitForFinished(waitMs))
            return -1;
        log = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString writeFile(const QString& name, const QString& text)
    {
        QFile f(folder.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return f.fileName();
    }

    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
    int addUserExit = -1;
    QString log;
};
