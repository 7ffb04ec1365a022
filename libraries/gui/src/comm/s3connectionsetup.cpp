/*
 * Carries out the client's half of two blocking handshakes on an open socket. initConnection
 * trades text lines, while s3CheckServerVersion trades fields of known length without terminators,
 * so sends and reads have to keep exactly this order. Both give up at the first wrong answer,
 * return false and leave a text for the user in errorText. The ids they send and the set of
 * offered services are file-wide values behind one mutex; each handshake copies its id once and
 * compares the reply with that copy.
 */
#include "comm/s3connectionsetup.h"

#include "comm/s3commhandlersocketthread.h"

#include <socket/socket.h>

#include <core/s3appidentity.h>
#include <core/s3messagedictionary.h>
#include <core/s3servercharset.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QSet>
#include <QTcpSocket>

#include <mutex>

namespace {
// Guards the three values below. No function that takes it may call another one that does:
// std::mutex is not recursive.
std::mutex g_lock;
s3String g_applicationId = s3Literal("VYXAPP01");
s3String g_clientErpId = s3Literal("VYX-ERP-CLIENT1");
QSet<s3String> g_serverFunctions;

// Test flag 104 writes every trace line of the handshakes. Flag 314 alone writes just those passed
// with flag314 true: the client directory and the communication version with their replies.
void trace(const s3String& text, bool flag314 = false)
{
    if (glob::testFlags()->contains(104) || (flag314 && glob::testFlags()->contains(314)))
        s3TestausProxy::instance()->write(text);
}

s3String idFailureText(int first)
{
    return s3Literal("%1\n\n%2\n(%3: %4, %5)")
        .arg(s3GetMessageText(first), s3GetMessageText(3986), s3GetMessageText(3537),
             s3Settings::replaceOldFileName(s3GetMessageText(3538)), s3GetMessageText(3539));
}

// Exactly `size` bytes unless the server stops or stays silent past the set-up bound.
QByteArray receiveBytes(QTcpSocket* socket, int size)
{
    QByteArray bytes(size, '\0');
    int got = 0;
    while (got < size) {
        // One call may bring fewer bytes than asked for, so the rest is requested behind what is
        // there: with 10 of 30 bytes received, the next call asks for 20 at offset 10. Callers
        // recognise a failure by the short array.
        const int n = so_receive(socket, bytes.data() + got, size - got, 1,
                                 s3CommHandlerSocketThread::setUpTimeoutMs());
        if (n <= 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}
} // namespace

s3String s3ApplicationId()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_applicationId;
}
void s3SetApplicationId(const s3String& id)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_applicationId = id;
}
s3String s3ClientErpId()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_clientErpId;
}
void s3SetClientErpId(const s3String& id)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_clientErpId = id;
}

s3String s3ClientCommunicationVersion()
{
    // The client version fills the first 12 characters, padded with dashes or cut, and the fixed
    // tail adds 18. A 7-character version gets five dashes, a 15-character one loses its last
    // three; the result has 30 characters either way.
    QString version = s3ClientVersion();
    while (version.size() < 12)
        version += QLatin1Char('-');
    return s3String(version.left(12) + QLatin1String("=----------------2"));
}

bool s3SendLine(QTcpSocket* socket, const s3String& text)
{
    // The line feed goes out even when the text failed, because so_send_char stands first in the
    // condition; the result is true only if both succeeded.
    const bool textOk = so_send_bytearray(socket, s3ToServerCharset(text));
    return so_send_char(socket, '\n') && textOk;
}

QByteArray s3ReceiveLine(QTcpSocket* socket)
{
    char buffer[s3LineBufferSize];
    int len = 0;
    bool ended = false;
    while (len < s3LineBufferSize) {
        // Reads byte by byte because nothing is kept between calls: whatever was read past the
        // line feed would be missing from the next reply.
        const int n = so_receive(socket, buffer + len, 1, 1, s3CommHandlerSocketThread::setUpTimeoutMs());
        if (n <= 0)
            break;
        len += n;
        if (buffer[len - 1] == '\n') {
            ended = true;
            break;
        }
    }
    Q_UNUSED(ended);
    // The last byte goes (the line feed, or the byte a full or broken line ends with).
    if (len >= 2 && buffer[len - 2] == '\r')
        buffer[len - 2] = buffer[len - 1], --len;
    // For "AB\r\n" the step above turns four bytes into "AB\n", and this one leaves "AB".
    if (len > 0)
        --len;
    return QByteArray(buffer, len);
}

bool initConnection(QTcpSocket* socket, const s3String& clientDirectory, s3String& errorText)
{
    errorText.clear();
    const s3String applicationId = s3ApplicationId();
    s3SendLine(socket, applicationId);
    trace(s3Literal("initConnection() send Vozu ERP application ID applicationId=%1").arg(applicationId));
    const s3String reply = s3String(QString::fromUtf8(s3ReceiveLine(socket)));
    trace(s3Literal("initConnection() received Vozu ERP application ID reply=%1").arg(reply));
    // No line at all says nothing about the server's application: the
    // connection failed, and the caller names why.
    if (reply.isEmpty()) {
        errorText = s3GetMessageText(3534);
        return false;
    }
    if (reply != applicationId) {
        errorText = idFailureText(3535);
        if (!reply.isEmpty())
            errorText = s3Literal("%1\n\n%2: %3").arg(errorText, s3GetMessageText(3540), reply.left(30));
        return false;
    }
    s3SendLine(socket, clientDirectory);
    trace(s3Literal("initConnection() send client directory clientDirectory=%1").arg(clientDirectory), true);
    // The reply is only traced, but it has to be read: left in the socket, it would be taken for
    // the answer to the dummy string.
    const s3String dirReply = s3String(QString::fromLatin1(s3ReceiveLine(socket)));
    trace(s3Literal("initConnection() received client directory reply=%1").arg(dirReply), true);
    s3SendLine(socket, s3Literal("XXX"));
    trace(s3Literal("initConnection() send dummy string dummyString=XXX"));
    const s3String error = s3String(QString::fromLatin1(s3ReceiveLine(socket)));
    trace(s3Literal("initConnection() received error message reply=%1").arg(error));
    if (!error.isEmpty()) {
        errorText = error;
        return false;
    }
    return true;
}

bool s3CheckServerVersion(QTcpSocket* socket, s3String& errorText)
{
    const s3Literal fn("s3CommHandlerSocketThread::checkServerVersion");
    so_send_char(socket, 'C');
    trace(s3String(fn) + s3Literal("() send client ID char clientId=C"));
    const QByteArray id = receiveBytes(socket, 1);
    if (id.isEmpty()) {
        errorText = s3Literal("%1\n(%2)").arg(s3GetMessageText(3542), s3GetMessageText(3543));
        return false;
    }
    trace(s3String(fn) + s3Literal("() received server ID char serverId=%1").arg(QString::fromLatin1(id)));
    if (id.at(0) != 'S') {
        errorText = idFailureText(3544);
        return false;
    }
    const s3String erpId = s3ClientErpId();
    const QByteArray erpBytes = erpId.toUtf8();
    so_send_bytearray(socket, erpBytes);
    trace(s3String(fn) + s3Literal("() send client Vozu ERP ID clientErpId=%1").arg(erpId));
    // The field's length is that of the client's own id in UTF-8 bytes, not characters: 15 for the
    // preset id.
    const QByteArray erpReply = receiveBytes(socket, erpBytes.size());
    const s3String serverErpId = s3String(QString::fromUtf8(erpReply));
    trace(s3String(fn) + s3Literal("() received server Vozu ERP ID serverErpId=%1").arg(serverErpId));
    // A field cut off by a stall or a close says nothing about the server's
    // system or version: the connection failed, and the caller names why.
    if (erpReply.size() < erpBytes.size()) {
        errorText = s3GetMessageText(3534);
        return false;
    }
    if (serverErpId != erpId) {
        errorText = s3Literal("%1\n\n%2\n(%3: %4, %5)\n\n%6: '%7'")
                        .arg(s3GetMessageText(3544), s3GetMessageText(3986), s3GetMessageText(3537),
                             s3GetMessageText(3538), s3Settings::replaceOldFileName(s3GetMessageText(3539)),
                             s3GetMessageText(3540), serverErpId);
        return false;
    }
    const s3String clientVersion = s3ClientCommunicationVersion();
    so_send_bytearray(socket, clientVersion.toUtf8());
    trace(s3String(fn) + s3Literal("() send client version clientCommunicationVersion=%1").arg(clientVersion), true);
    const QByteArray versionReply = receiveBytes(socket, 30);
    const s3String serverVersion = s3String(QString::fromUtf8(versionReply));
    trace(s3String(fn) + s3Literal("() received server version serverCommunicationVersion=%1").arg(serverVersion),
          true);
    if (versionReply.size() < 30) {
        errorText = s3GetMessageText(3534);
        return false;
    }
    if (!s3CommVersionCompatible(serverVersion, clientVersion)) {
        errorText = s3Literal("%1\n%2: %3\n%4: %5")
                        .arg(s3GetMessageText(3545), s3GetMessageText(3547), serverVersion,
                             s3GetMessageText(3546), clientVersion);
        return false;
    }
    return true;
}

bool s3CommVersionCompatible(const s3String& a, const s3String& b)
{
    // Only the last 18 characters decide, so client and server may differ in the 12 characters
    // before them. The length test keeps out shorter texts, for which right(18) would no longer
    // pick out the tail alone.
    return a.size() == 30 && b.size() == 30 && a.right(18) == b.right(18);
}

void s3ServerFunctionsSet(const QVector<s3String>& names)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Replaces the whole set, so names from an earlier call are gone. Until the first call, and
    // after an empty list, no service counts as available.
    g_serverFunctions = QSet<s3String>(names.begin(), names.end());
}

bool s3ServerFunctionAvailable(const s3String& serviceName)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_serverFunctions.contains(serviceName);
}
