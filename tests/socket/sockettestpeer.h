#pragma once

// A real peer on the loopback address for transport and framing tests: it
// listens on a free port, accepts one connection in a thread of its own (plain
// or TLS) and runs the test's conversation there with blocking calls. Its framing
// helpers are written apart from the client's so both cannot share one mistake.

#include <core/s3handoff.h>

#include <QByteArray>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class DescriptorServer : public QTcpServer
{
public:
    qintptr descriptor = -1;

protected:
    void incomingConnection(qintptr handle) override { descriptor = handle; }
};

class TestPeer : public QThread
{
public:
    using Conversation = std::function<void(QTcpSocket*)>;

    explicit TestPeer(Conversation conversation, QString certFile = QString(), QString keyFile = QString())
        : m_conversation(std::move(conversation)), m_certFile(certFile), m_keyFile(keyFile)
    {
        std::future<quint16> port = m_port.get_future();
        start();
        m_portNumber = port.get();
    }
    ~TestPeer() override { wait(); }
    // Joins the peer; what its conversation wrote is then the caller's to read,
    // for the thread sanitizer too, which does not see the join in QThread::wait.
    bool wait()
    {
        const bool ended = QThread::wait();
        s3HandOffAcquire(this);
        return ended;
    }
    quint16 port() const { return m_portNumber; }
    // Whether the TLS handshake on the peer's side finished.
    bool encrypted() const { return m_encrypted; }

protected:
    void run() override
    {
        converse();
        // The join through QThread::wait is not seen by the thread sanitizer.
        s3HandOffRelease(this);
    }

private:
    void converse()
    {
        DescriptorServer server;
        if (!server.listen(QHostAddress::Any, 0))
            server.listen(QHostAddress::AnyIPv4, 0);
        m_port.set_value(server.serverPort());
        if (!server.waitForNewConnection(10000) || server.descriptor < 0)
            return;
        std::unique_ptr<QTcpSocket> socket;
        if (m_certFile.isEmpty()) {
            socket.reset(new QTcpSocket);
            socket->setSocketDescriptor(server.descriptor);
        } else {
            auto* ssl = new QSslSocket;
            socket.reset(ssl);
            ssl->setSocketDescriptor(server.descriptor);
            ssl->setLocalCertificate(m_certFile);
            ssl->setPrivateKey(m_keyFile, QSsl::Ec);
            ssl->startServerEncryption();
            m_encrypted = ssl->waitForEncrypted(10000);
            if (!m_encrypted)
                return;
        }
        m_conversation(socket.get());
        socket->flush();
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
        }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(2000);
    }

private:
    Conversation m_conversation;
    QString m_certFile, m_keyFile;
    std::promise<quint16> m_port;
    quint16 m_portNumber = 0;
    std::atomic<bool> m_encrypted{false};
};

// Blocking helpers of the peer's side.
inline QByteArray peerRead(QTcpSocket* s, int n, int waitMs = 5000)
{
    QByteArray data;
    while (data.size() < n) {
        if (s->bytesAvailable() == 0 && !s->waitForReadyRead(waitMs))
            break;
        data += s->read(n - data.size());
    }
    return data;
}

inline void peerWrite(QTcpSocket* s, const QByteArray& data)
{
    s->write(data);
    while (s->bytesToWrite() > 0 && s->waitForBytesWritten(5000)) {
    }
}

// Reads one framed message and acknowledges every full block of blockSize bytes;
// waitMs bounds each wait for the client's next bytes.
inline QByteArray peerReadMessage(QTcpSocket* s, int blockSize, int waitMs = 5000)
{
    QByteArray message;
    int length = -1;
    while (length < 0 || message.size() < length) {
        const int target = length < 0 ? 64 : length;
        const int blockEnd = (message.size() / blockSize + 1) * blockSize;
        const QByteArray more = peerRead(s, qMin(target, blockEnd) - message.size(), waitMs);
        if (more.isEmpty())
            break;
        message += more;
        if (length < 0 && message.size() >= 64) {
            const uchar* p = reinterpret_cast<const uchar*>(message.constData());
            length = int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
        }
        if (message.size() % blockSize == 0)
            peerWrite(s, "s3_ack");
    }
    return message;
}

// Sends a framed message (header included) in blocks and awaits the
// acknowledgements; returns the acknowledgements as they came.
inline QList<QByteArray> peerSendMessage(QTcpSocket* s, const QByteArray& message, int blockSize)
{
    QList<QByteArray> acks;
    for (int sent = 0; sent < message.size(); sent += blockSize) {
        const QByteArray block = message.mid(sent, blockSize);
        peerWrite(s, block);
        if (block.size() == blockSize)
            acks.append(peerRead(s, 6));
    }
    return acks;
}

// A 64-byte header for the peer's messages.
inline QByteArray peerHeader(int length, const QByteArray& name)
{
    QByteArray h(64, '\0');
    h[0] = char(quint32(length) >> 24);
    h[1] = char(quint32(length) >> 16);
    h[2] = char(quint32(length) >> 8);
    h[3] = char(length);
    h.replace(4, qMin(name.size(), 60), name.left(60));
    return h;
}
