#include <socket/socket.h>

#include "so_keyvalue.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QDateTime>
#include <QSet>
#include <QSslCertificate>
#include <QStringList>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace {
enum { ConnectWaitMs = 20000,
       DisconnectWaitMs = 20000,
       ReadStepMs = 500 };

// The set-up's and login's bound of the socket thread (so_setThreadDeadline).
thread_local QDeadlineTimer threadDeadline(QDeadlineTimer::Forever);

// What the socket threads share. A socket thread may still finish its work
// while the program ends, so this lives until the very end, never destroyed.
struct SocketShared
{
    // One text for all socket threads, read by the main thread for the error box.
    std::mutex lastErrorMutex;
    s3String lastErrorText;
    // The certificate authorities a TLS connect trusts beyond the defaults; empty
    // while no file was given, so the TLS library's own set stays untouched.
    std::mutex caMutex;
    QList<QSslCertificate> caCertificates;
    // Those of the setting alone, without the system's.
    QList<QSslCertificate> addedCaCertificates;
};

SocketShared& shared()
{
    static SocketShared* const instance = new SocketShared;
    return *instance;
}

void setLastError(const s3String& text)
{
    std::lock_guard<std::mutex> lock(shared().lastErrorMutex);
    shared().lastErrorText = text;
}

bool traceOn()
{
    return glob::testFlags()->contains(102);
}

void trace(const char* operation, const s3String& text)
{
    s3TestausProxy::instance()->write(QString::fromLatin1(operation) + text, true);
}

s3String socketText(const QTcpSocket* socket)
{
    return s3String::hex(static_cast<const void*>(socket));
}

s3String s3SocketErrorMessage(const QTcpSocket* socket, const s3String& text)
{
    return text + s3Literal("\n\n") + socket->errorString();
}

s3String utcDate(const QDateTime& when) { return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Why a connect failed, as one sentence for the user.
s3String s3ConnectFailureReason(const QAbstractSocket* socket)
{
    switch (socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return s3GetMessageText(11102);
    case QAbstractSocket::HostNotFoundError:
        return s3GetMessageText(11103);
    case QAbstractSocket::SocketTimeoutError:
        return s3GetMessageText(11104);
    case QAbstractSocket::RemoteHostClosedError:
        return s3GetMessageText(s3LossClosed);
    default:
        break;
    }
    s3String text = socket->errorString().trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

enum OpenResult { Opened,
                  Failed,
                  TimedOut,
                  Cancelled };

// Waits for the connect (for TLS: the handshake too) in a local event loop rather
// than a blocking wait, so that a quit of the calling thread cuts it at once.
OpenResult waitOpened(QTcpSocket* socket, QSslSocket* ssl)
{
    auto opened = [socket, ssl] {
        return ssl ? ssl->isEncrypted() : socket->state() == QAbstractSocket::ConnectedState;
    };
    auto failed = [socket] { return socket->state() == QAbstractSocket::UnconnectedState; };
    if (!opened() && !failed()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        if (ssl)
            QObject::connect(ssl, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        else
            QObject::connect(socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QAbstractSocket::stateChanged, &loop, [&](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState)
                loop.quit();
        });
        timer.start(threadDeadline.isForever() ? int(ConnectWaitMs)
                                               : int(qBound<qint64>(0, threadDeadline.remainingTime(), ConnectWaitMs)));
        loop.exec();
        if (!opened() && !failed())
            return timedOut ? TimedOut : Cancelled;
    }
    return opened() ? Opened : Failed;
}

s3String s3SocketOptionText(qintptr descriptor, int level, int name)
{
    int value = 0;
    socklen_t length = sizeof(value);
    const int ret = ::getsockopt(int(descriptor), level, name, &value, &length);
    if (ret == 0)
        return s3String("ok") + soKeyValue("optionValue", value);
    return s3String("Fehler") + soKeyValue("ret", ret) + soKeyValue("WSAGetLastError()", errno);
}

// The descriptor a plain TCP socket is read and written on directly: one system
// call per send and per wait, no buffer copy and no event-loop wake-ups of Qt's
// buffered socket. TLS goes through Qt (-1).
int plainDescriptor(QTcpSocket* socket)
{
    if (qobject_cast<QSslSocket*>(socket) != nullptr || socket->state() != QAbstractSocket::ConnectedState)
        return -1;
    return int(socket->socketDescriptor());
}

// A plain socket the client opened waits in its reads and writes, each wait
// bounded by the socket's own time-out: a receive is one system call, not a
// poll and a read. Sockets opened elsewhere (the stand-in server's) stay
// non-blocking and are polled.
const char kBlocking[] = "winvyxBlocking";
const char kReceiveBound[] = "winvyxReceiveBoundMs";
const char kSendBound[] = "winvyxSendBoundMs";

bool isBlocking(const QTcpSocket* socket)
{
    return socket->property(kBlocking).toBool();
}

void makeBlocking(QTcpSocket* socket)
{
    const int fd = plainDescriptor(socket);
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return;
    socket->setProperty(kBlocking, true);
    // A new socket waits without bound.
    socket->setProperty(kReceiveBound, 0);
    socket->setProperty(kSendBound, 0);
}

// Gives the socket a time-out of at most `ms` (0: none) for its receives or
// sends. A bound already set within an eighth below `ms` stays: a message's
// stall bound shrinks by a few milliseconds from one receive to the next, and a
// system call each time would cost more than the receive. A wait that ends up
// to that much early is waited again for the rest (the callers' loops), so no
// wait is longer than `ms`. A receive that asks for none (the wait for the
// next message) keeps a bound it has, and waits again each time it ends.
void setBound(QTcpSocket* socket, int fd, int option, const char* property, int ms)
{
    const int current = socket->property(property).toInt();
    if (current == ms || (ms > 0 && current > 0 && current <= ms && current >= ms - ms / 8) ||
        (ms == 0 && current > 0 && option == SO_RCVTIMEO))
        return;
    const int set = ms - ms / 16;
    const timeval bound{set / 1000, (set % 1000) * 1000};
    if (::setsockopt(fd, SOL_SOCKET, option, &bound, sizeof bound) == 0)
        socket->setProperty(property, set);
}

// What is left of timeoutMs (0: no bound) and of the thread's deadline as a
// poll time, at least 0; -1 waits on.
int remainingMs(const QElapsedTimer& watch, int timeoutMs)
{
    qint64 left = timeoutMs > 0 ? qMax<qint64>(0, timeoutMs - watch.elapsed()) : -1;
    if (!threadDeadline.isForever()) {
        const qint64 toDeadline = qMax<qint64>(0, threadDeadline.remainingTime());
        left = left < 0 ? toDeadline : qMin(left, toDeadline);
    }
    return int(qMin<qint64>(left, INT_MAX));
}

// Whether the call's own time or the thread's deadline has run out.
bool timeIsUp(const QElapsedTimer& watch, int timeoutMs)
{
    return (timeoutMs > 0 && watch.elapsed() >= timeoutMs) || threadDeadline.hasExpired();
}

// The bound of the next blocking wait: the whole timeoutMs for the first, what
// is left of it and of the thread's deadline (at least 1 ms) for a later one or
// under a deadline; 0 when nothing bounds it.
int boundOfWait(const QElapsedTimer& watch, int timeoutMs, int nLoop)
{
    if (nLoop == 1 && threadDeadline.isForever())
        return qMax(timeoutMs, 0);
    const int left = remainingMs(watch, timeoutMs);
    return left < 0 ? 0 : qMax(left, 1);
}

// Waits until the descriptor is ready for `events` or waitMs passed (-1: no
// bound). True when ready, hung up or failed: the next call tells which.
bool pollDescriptor(int fd, short events, int waitMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, waitMs);
        if (r >= 0)
            return r > 0;
        if (errno != EINTR)
            return true;
    }
}

// The peer ended or reset the connection: a lost connection, not a read error.
bool isConnectionLost(int error)
{
    return error == ECONNRESET || error == EPIPE || error == ENOTCONN || error == ESHUTDOWN || error == ECONNABORTED;
}

s3String descriptorErrorText(int error)
{
    return s3GetMessageText(3756) + s3Literal("\n\n") + QString::fromLocal8Bit(std::strerror(error));
}

// The connection ended under a direct read or write: let the socket learn it too,
// so that its state says so.
void noticeLostConnection(QTcpSocket* socket)
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->waitForReadyRead(0);
}
} // namespace

bool s3SocketSetCaCertificatesFile(const s3String& pemFile, s3String* errorText)
{
    QList<QSslCertificate> list;
    QList<QSslCertificate> fromFile;
    if (!pemFile.isEmpty()) {
        fromFile = QSslCertificate::fromPath(pemFile, QSsl::Pem);
        if (fromFile.isEmpty()) {
            if (errorText)
                *errorText = s3Literal("sslCaCertificates: no certificate in \"%1\"").arg(pemFile);
            return false;
        }
        list = QSslConfiguration::systemCaCertificates() + fromFile;
    }
    std::lock_guard<std::mutex> lock(shared().caMutex);
    shared().caCertificates = list;
    shared().addedCaCertificates = fromFile;
    // Every other TLS connection of the process (HTTP requests) trusts them too.
    QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
    defaults.setCaCertificates(list.isEmpty() ? QSslConfiguration::systemCaCertificates() : list);
    QSslConfiguration::setDefaultConfiguration(defaults);
    return true;
}

QTcpSocket* s3SocketCreate(const s3String& hostName, quint16 port, bool useSsl, s3String& errorText)
{
    // A socket learns of its connect through the event dispatcher of its
    // thread. A thread Qt did not start gets one with its first event loop,
    // which must come before the connect starts, or the wait sees nothing
    // and runs out; without an application object there is none at all.
    if (!QAbstractEventDispatcher::instance()) {
        const QEventLoop firstLoop;
    }
    if (!QAbstractEventDispatcher::instance()) {
        errorText = s3GetMessageText(3754) + s3Literal("\n\n") + s3String("No event dispatcher in this thread");
        if (traceOn())
            trace("s3SocketCreate", s3Literal(": no event dispatcher in this thread"));
        return nullptr;
    }
    QSslSocket* ssl = useSsl ? new QSslSocket : nullptr;
    QTcpSocket* socket = useSsl ? ssl : new QTcpSocket;
    if (!socket) {
        errorText = s3GetMessageText(3754);
        return nullptr;
    }
    const char* connectName = useSsl ? "connectToHostEncrypted" : "connectToHost";
    if (traceOn())
        trace("s3SocketCreate", s3Literal("(socket=%1): %2 START: hostname='%3' port=%4 useSsl=%5")
                                    .arg(socketText(socket), QString::fromLatin1(connectName), hostName,
                                         QString::number(port), s3String::fromBool(useSsl)));
    socket->setProxy(QNetworkProxy::NoProxy);
    // Low delay from the first byte on, the TLS handshake included: a line and its
    // line feed sent apart must not wait for the peer's delayed acknowledgement.
    QObject::connect(socket, &QAbstractSocket::connected, socket, [socket] { s3SetSocketOptionLowDelay(socket); });
    bool ok;
    if (ssl) {
        ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
        {
            std::lock_guard<std::mutex> lock(shared().caMutex);
            if (!shared().caCertificates.isEmpty()) {
                QSslConfiguration conf = ssl->sslConfiguration();
                conf.setCaCertificates(shared().caCertificates);
                ssl->setSslConfiguration(conf);
            }
        }
        ssl->connectToHostEncrypted(hostName, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    } else {
        socket->connectToHost(hostName, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
    const OpenResult opened = waitOpened(socket, ssl);
    ok = opened == Opened;
    if (!ok) {
        // What failed, one plain sentence why (for a refused handshake, its
        // reasons), then where: each a sentence of its own.
        const QList<QSslError> sslErrors = ssl ? ssl->sslHandshakeErrors() : QList<QSslError>();
        const s3String reason = opened == TimedOut     ? s3GetMessageText(11104)
                                : opened == Cancelled  ? s3GetMessageText(11105)
                                : !sslErrors.isEmpty() ? s3TlsErrorsText(hostName, sslErrors)
                                                       : s3ConnectFailureReason(socket);
        errorText = s3GetMessageText(3534) + s3Literal("\n\n") + reason + s3Literal("\n\n") +
                    s3GetMessageText(11106).arg(hostName, QString::number(port));
        if (traceOn()) {
            if (ssl) {
                s3String text = s3Literal("(socket=%1): connectToHostEncrypted ERROR: hostname='%2' port=%3 "
                                          "peerName='%4', errorString='%5'")
                                    .arg(socketText(socket), hostName, QString::number(port),
                                         socket->peerName(), socket->errorString());
                const QList<QSslError> errors = ssl->sslHandshakeErrors();
                for (int i = 0; i < errors.size(); ++i)
                    text += s3Literal("\n   sslErrors[%1]=%2").arg(QString::number(i), errors[i].errorString());
                trace("s3SocketCreate", text);
            } else {
                trace("s3SocketCreate", s3Literal("(socket=%1): connectToHost ERROR: peerName='%2', errorString='%3'")
                                            .arg(socketText(socket), socket->peerName(), socket->errorString()));
            }
        }
        socket->abort();
        delete socket;
        return nullptr;
    }
    if (traceOn()) {
        if (ssl) {
            const QSslCertificate cert = ssl->peerCertificate();
            const s3String subject =
                s3Literal("peerCertificateSubjectInfo(Organization=%1, CommonName=%2)")
                    .arg(cert.subjectInfo(QSslCertificate::Organization).join(QLatin1Char(';')),
                         cert.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(';')));
            trace("s3SocketCreate", s3Literal("(socket=%1): connectToHostEncrypted END  : peerName='%2' %3")
                                        .arg(socketText(socket), socket->peerName(), subject));
        } else {
            trace("s3SocketCreate", s3Literal("(socket=%1): connectToHost END  : peerName='%2'")
                                        .arg(socketText(socket), socket->peerName()));
        }
    }
    s3SetSocketOptionLowDelay(socket);
    s3SetSocketOptionKeepAlive(socket);
    if (!ssl)
        makeBlocking(socket);
    return socket;
}

s3String s3TlsErrorsText(const s3String& host, const QList<QSslError>& errors)
{
    enum Kind { Untrusted,
                OtherHost,
                Expired,
                NotYetValid,
                Other };
    QStringList lines;
    QSet<int> told;
    for (const QSslError& error : errors) {
        const QSslCertificate certificate = error.certificate();
        Kind kind = Other;
        switch (error.error()) {
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
        case QSslError::InvalidCaCertificate:
        case QSslError::CertificateRejected:
            kind = Untrusted;
            break;
        case QSslError::HostNameMismatch:
            kind = OtherHost;
            break;
        case QSslError::CertificateExpired:
            kind = Expired;
            break;
        case QSslError::CertificateNotYetValid:
            kind = NotYetValid;
            break;
        default:
            break;
        }
        // One line per reason; the chain's certificates often repeat one.
        const int key = kind == Other ? int(Other) + int(error.error()) : int(kind);
        if (told.contains(key))
            continue;
        told.insert(key);
        switch (kind) {
        case Untrusted:
            lines << s3GetMessageText(10454).arg(host);
            break;
        case OtherHost: {
            QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
            if (names.isEmpty())
                names = certificate.subjectInfo(QSslCertificate::CommonName);
            lines << s3GetMessageText(10455).arg(host, names.join(QStringLiteral(", ")));
            break;
        }
        case Expired:
            lines << s3GetMessageText(10456).arg(host, utcDate(certificate.expiryDate()));
            break;
        case NotYetValid:
            lines << s3GetMessageText(10457).arg(host, utcDate(certificate.effectiveDate()));
            break;
        case Other:
            lines << s3GetMessageText(10458).arg(host, error.errorString());
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QList<QSslCertificate> s3SocketAddedCaCertificates()
{
    std::lock_guard<std::mutex> lock(shared().caMutex);
    return shared().addedCaCertificates;
}

namespace {

// Whether the certificate's issuer is the authority's subject, field by field.
bool issuedBy(const QSslCertificate& certificate, const QSslCertificate& authority)
{
    const QList<QByteArray> fields = certificate.issuerInfoAttributes();
    if (fields != authority.subjectInfoAttributes())
        return false;
    for (const QByteArray& field : fields)
        if (certificate.issuerInfo(field) != authority.subjectInfo(field))
            return false;
    return true;
}

} // namespace

bool s3SocketAddedCaTrusts(const QList<QSslCertificate>& chain, const s3String& host, s3String* why)
{
    // Qt verifies against its default authorities: the system's and the setting's.
    const QList<QSslError> errors = chain.isEmpty() ? QList<QSslError>{QSslError(QSslError::UnspecifiedError)}
                                                    : QSslCertificate::verify(chain, host);
    if (!errors.isEmpty()) {
        if (why)
            *why = s3TlsErrorsText(host, errors);
        return false;
    }
    // Verified, but a chain the system's authorities vouch for is the other
    // library's to judge: only the setting's own authorities are added.
    for (const QSslCertificate& authority : s3SocketAddedCaCertificates())
        for (const QSslCertificate& certificate : chain)
            if (certificate == authority || issuedBy(certificate, authority))
                return true;
    if (why)
        *why = s3GetMessageText(10454).arg(host);
    return false;
}

void s3SetSocketOptionLowDelay(QTcpSocket* socket)
{
    if (socket)
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void s3SetSocketOptionKeepAlive(QTcpSocket* socket)
{
    if (!socket)
        return;
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (!traceOn())
        return;
    const qintptr fd = socket->socketDescriptor();
    trace("s3SetSocketOptionKeepAlive", s3String("()"));
    s3TestausProxy::instance()->write(s3String("--> getsockopt()"), true);
    s3TestausProxy::instance()->write(
        s3Literal("   SOL_SOCKET/SO_KEEPALIVE   %1").arg(s3SocketOptionText(fd, SOL_SOCKET, SO_KEEPALIVE)), true);
    s3TestausProxy::instance()->write(
        s3Literal("   IPPROTO_TCP/TCP_KEEPIDLE  %1").arg(s3SocketOptionText(fd, IPPROTO_TCP, TCP_KEEPIDLE)), true);
    s3TestausProxy::instance()->write(
        s3Literal("   IPPROTO_TCP/TCP_KEEPINTVL %1").arg(s3SocketOptionText(fd, IPPROTO_TCP, TCP_KEEPINTVL)), true);
    s3TestausProxy::instance()->write(
        s3Literal("   IPPROTO_TCP/TCP_KEEPCNT   %1").arg(s3SocketOptionText(fd, IPPROTO_TCP, TCP_KEEPCNT)), true);
}

void s3SocketDelete(QTcpSocket*& socket)
{
    if (!socket)
        return;
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState && !socket->waitForDisconnected(DisconnectWaitMs)) {
        const s3String text = s3SocketErrorMessage(socket, s3GetMessageText(5258));
        {
            std::lock_guard<std::mutex> lock(shared().lastErrorMutex);
            if (!shared().lastErrorText.isEmpty())
                shared().lastErrorText += s3Literal("\n\n");
            shared().lastErrorText += text;
        }
        if (traceOn())
            trace("s3SocketDelete", s3Literal("(socket=%1) ERROR: errorString='%2'")
                                        .arg(socketText(socket), socket->errorString()));
    }
    if (traceOn())
        trace("s3SocketDelete", s3Literal("(socket=%1)").arg(socketText(socket)));
    QTcpSocket* doomed = socket;
    socket = nullptr;
    delete doomed;
}

bool so_send(QTcpSocket* socket, const char* buffer, int bufLen, int timeoutMs)
{
    ASSERT(1111, socket != nullptr);
    setLastError(s3String());
    const bool tracing = traceOn();
    if (tracing)
        trace("so_send", s3Literal("(socket=%1) START: bufLen=%2").arg(socketText(socket), QString::number(bufLen)));
    QElapsedTimer watch;
    watch.start();
    // Whatever went through the socket's own buffer leaves first, to keep the order.
    while (socket->bytesToWrite() > 0 && !timeIsUp(watch, timeoutMs) && socket->waitForBytesWritten(ReadStepMs)) {
    }
    const int fd = plainDescriptor(socket);
    const bool blocking = fd >= 0 && isBlocking(socket);
    qint64 total = 0;
    int nLoop = 0;
    while (total < bufLen) {
        ++nLoop;
        qint64 sent;
        if (fd >= 0 && blocking) {
            if (nLoop > 1 && timeIsUp(watch, timeoutMs)) {
                sent = -1;
                errno = ETIMEDOUT;
            } else {
                setBound(socket, fd, SO_SNDTIMEO, kSendBound, boundOfWait(watch, timeoutMs, nLoop));
                sent = ::send(fd, buffer + total, size_t(bufLen - total), MSG_NOSIGNAL);
            }
            if (sent < 0 && errno == EINTR)
                continue;
            // The peer read too slowly for the whole stall bound.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                errno = ETIMEDOUT;
            if (sent < 0) {
                const int error = errno;
                setLastError(descriptorErrorText(error));
                if (isConnectionLost(error))
                    noticeLostConnection(socket);
            }
        } else if (fd >= 0) {
            sent = ::send(fd, buffer + total, size_t(bufLen - total), MSG_NOSIGNAL);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                // The peer reads too slowly: wait for room, within the stall bound.
                if (pollDescriptor(fd, POLLOUT, remainingMs(watch, timeoutMs)))
                    continue;
                errno = ETIMEDOUT;
            }
            if (sent < 0) {
                const int error = errno;
                setLastError(descriptorErrorText(error));
                if (isConnectionLost(error))
                    noticeLostConnection(socket);
            }
        } else {
            sent = socket->write(buffer + total, bufLen - total);
            if (sent <= 0)
                setLastError(s3SocketErrorMessage(socket, s3GetMessageText(3756)));
        }
        if (sent <= 0) {
            if (tracing)
                trace("so_send", s3Literal("(socket=%1) ERROR: errorString='%2'").arg(socketText(socket), s3SocketLastErrorText()));
            total = -1;
            break;
        }
        total += sent;
        if (tracing)
            trace("so_send", s3Literal("(socket=%1)      : nLoop=%2 bytesSent=%3 totalBytesSent=%4")
                                 .arg(socketText(socket), QString::number(nLoop), QString::number(sent),
                                      QString::number(total)));
    }
    if (total <= 0 && tracing)
        trace("so_send", s3Literal("(socket=%1)      : nLoop=%2 totalBytesSent=%3")
                             .arg(socketText(socket), QString::number(nLoop), QString::number(total)));
    // Through Qt (TLS): start the bytes on their way now; whatever the kernel
    // cannot take yet goes out during the next wait for data.
    if (total > 0 && fd < 0)
        socket->flush();
    return total >= 0;
}

bool so_send_bytearray(QTcpSocket* socket, const QByteArray& bytes)
{
    return so_send(socket, bytes.constData(), bytes.size());
}

bool so_send_string(QTcpSocket* socket, const char* text)
{
    if (!text)
        return false;
    return so_send(socket, text, int(qstrlen(text)));
}

bool so_send_char(QTcpSocket* socket, char c)
{
    return so_send(socket, &c, 1);
}

void so_setThreadDeadline(QDeadlineTimer deadline)
{
    threadDeadline = deadline;
}

QDeadlineTimer so_threadDeadline()
{
    return threadDeadline;
}

bool so_wait_for_data(QTcpSocket* socket, int timeoutMs)
{
    ASSERT(1111, socket != nullptr);
    if (socket->bytesAvailable() > 0)
        return true;
    QElapsedTimer watch;
    watch.start();
    const int fd = plainDescriptor(socket);
    if (fd < 0)
        return socket->waitForReadyRead(remainingMs(watch, timeoutMs));
    return pollDescriptor(fd, POLLIN, remainingMs(watch, timeoutMs));
}

namespace {

// One receive from a plain descriptor: the bytes read, 0 when the wait brought
// none, negative on an error (the last error set); *lost when the peer is gone.
qint64 receiveFromDescriptor(QTcpSocket* socket, int fd, char* at, int room, int flags, bool* lost)
{
    const qint64 n = ::recv(fd, at, size_t(room), flags);
    if (n == 0 || (n < 0 && isConnectionLost(errno))) {
        noticeLostConnection(socket);
        *lost = true;
        return 0;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    if (n < 0)
        setLastError(descriptorErrorText(errno));
    return n;
}

} // namespace

int so_receive(QTcpSocket* socket, char* buffer, int valsize, int atleast, int timeoutMs)
{
    ASSERT(1111, socket != nullptr);
    ASSERT(1111, valsize >= atleast,
           s3Literal("valsize=%1, atleast=%2").arg(QString::number(valsize), QString::number(atleast)));
    setLastError(s3String());
    const bool tracing = traceOn();
    if (tracing)
        trace("so_receive", s3Literal("(socket=%1) START: valsize=%2 atleast=%3")
                                .arg(socketText(socket), QString::number(valsize), QString::number(atleast)));
    QElapsedTimer watch;
    watch.start();
    int total = 0;
    int nLoop = 0;
    while (total < atleast) {
        ++nLoop;
        qint64 n = 0;
        // Bytes the socket took in while its thread ran its event loop come first.
        const bool buffered = socket->bytesAvailable() > 0;
        const int fd = buffered ? -1 : plainDescriptor(socket);
        if (fd >= 0 && isBlocking(socket)) {
            if (nLoop > 1 && timeIsUp(watch, timeoutMs))
                break;
            setBound(socket, fd, SO_RCVTIMEO, kReceiveBound, boundOfWait(watch, timeoutMs, nLoop));
            // Where exactly the wanted count will do, the system waits for all of it.
            bool lost = false;
            n = receiveFromDescriptor(socket, fd, buffer + total, valsize - total,
                                      valsize == atleast ? MSG_WAITALL : 0, &lost);
            if (lost) {
                total = 0;
                break;
            }
        } else if (fd >= 0) {
            const int waitMs = remainingMs(watch, timeoutMs);
            if (pollDescriptor(fd, POLLIN, waitMs)) {
                bool lost = false;
                n = receiveFromDescriptor(socket, fd, buffer + total, valsize - total, 0, &lost);
                if (lost) {
                    total = 0;
                    break;
                }
            }
        } else {
            const bool arrived = !buffered && socket->waitForReadyRead(ReadStepMs);
            if (buffered || arrived)
                n = socket->read(buffer + total, valsize - total);
            if (!buffered && !arrived && socket->state() != QAbstractSocket::ConnectedState) {
                total = 0;
                break;
            }
            if (n < 0)
                setLastError(s3SocketErrorMessage(socket, s3GetMessageText(3756)));
        }
        if (n < 0) {
            if (tracing)
                trace("so_receive", s3Literal("(socket=%1) ERROR: errorString='%2'").arg(socketText(socket), s3SocketLastErrorText()));
            total = -1;
            break;
        }
        total += int(n);
        if (tracing)
            trace("so_receive", s3Literal("(socket=%1)      : nLoop=%2 bytesRead=%3 totalBytesRead=%4")
                                    .arg(socketText(socket), QString::number(nLoop), QString::number(n),
                                         QString::number(total)));
        // The bound holds for the whole call: a peer sending a byte now and then
        // does not stretch it.
        if (total < atleast && timeIsUp(watch, timeoutMs))
            break;
    }
    if (total <= 0 && tracing)
        trace("so_receive", s3Literal("(socket=%1)     : nLoop=%2 totalBytesRead=%3")
                                .arg(socketText(socket), QString::number(nLoop), QString::number(total)));
    return total;
}

bool so_receive_bytearray(QTcpSocket* socket, QByteArray& bytes)
{
    const int size = bytes.size();
    if (size == 0)
        return false;
    const int r = so_receive(socket, bytes.data(), size, size, 0);
    if (r == size)
        return true;
    bytes.resize(qMax(r, 0));
    return false;
}

bool so_receive_char(QTcpSocket* socket, char& c)
{
    if (so_receive(socket, &c, 1, 1, 0) == 1)
        return true;
    c = 0;
    return false;
}

s3String s3SocketLastErrorText()
{
    std::lock_guard<std::mutex> lock(shared().lastErrorMutex);
    return shared().lastErrorText;
}

s3String s3SocketErrorText()
{
    s3String text = s3GetMessageText(3548);
    const s3String last = s3SocketLastErrorText();
    if (!last.isEmpty())
        text += s3Literal("\n(") + last + s3Literal(")");
    return text;
}
