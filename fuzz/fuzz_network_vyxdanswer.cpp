// Daemon answers as any peer may send them: the login's answer is read from a
// real loopback socket and interpreted; nothing may crash or wait unbounded.
#include <network/vyxdclient.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    vyxdClient::setAnswerTimeoutMs(20);

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(2000) || !server.waitForNewConnection(2000))
        return 0;
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    peer->write(reinterpret_cast<const char*>(data), qint64(size));
    peer->waitForBytesWritten(2000);
    peer->disconnectFromHost();

    vyxdClient daemon(&client);
    s3String text;
    daemon.login(s3Literal("anna"), s3Literal("geheim"), text);
    vyxdInterpretLoginAnswer(s3String(QString::fromLatin1(reinterpret_cast<const char*>(data), int(size))));
    return 0;
}
