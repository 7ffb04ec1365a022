#pragma once

// A small HTTP/1.1 server on a free loopback port for the client's HTTP
// tests: every request goes to the test's handler, which answers with a
// status, headers and a body (or with nothing, to let a request hang). It
// closes each connection after its answer. Given a certificate and its key
// it speaks https as "localhost".
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

struct TestHttpRequest
{
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct TestHttpAnswer
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hang = false; // no answer at all
    // The "Content-Length" sent: the body's own (-1), another one, or none (-2).
    qint64 announced = -1;
    // The connection stays open after the body, as if more were to come.
    bool keepOpen = false;
};

// Takes connections plain, or with TLS once it has a certificate.
class TestHttpListener : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (certificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

class TestHttpServer : public QObject
{
public:
    using Handler = std::function<TestHttpAnswer(const TestHttpRequest&)>;

    // The key is an EC key in PEM, as TestCertificates makes it.
    explicit TestHttpServer(Handler handler, const QString& certificateFile = QString(), const QString& keyFile = QString())
        : m_handler(std::move(handler))
    {
        if (!certificateFile.isEmpty()) {
            QFile certificate(certificateFile);
            QFile key(keyFile);
            if (certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
                m_server.certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
                m_server.key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
            }
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray base() const
    {
        return (m_server.certificate.isNull() ? "http://127.0.0.1:" : "https://localhost:") + QByteArray::number(port());
    }
    const QList<TestHttpRequest>& requests() const { return m_requests; }
    // Answers the client left before it had taken them whole.
    int cutOff() const { return m_cutOff; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            TestHttpRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                           lines.at(i).mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length", "0").toInt();
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            m_buffers.remove(socket);
            m_requests.append(request);
            const TestHttpAnswer answer = m_handler(request);
            if (answer.hang)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
            for (const auto& header : answer.headers)
                out += header.first + ": " + header.second + "\r\n";
            if (answer.announced != -2)
                out += "Content-Length: " + QByteArray::number(answer.announced >= 0 ? answer.announced : answer.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += answer.body;
            // A client that goes before it took the whole answer leaves bytes unsent.
            auto written = std::make_shared<qint64>(0);
            const qint64 total = out.size();
            QObject::connect(socket, &QTcpSocket::bytesWritten, this, [written](qint64 bytes) { *written += bytes; });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, written, total] {
                if (*written < total)
                    ++m_cutOff;
            });
            socket->write(out);
            if (!answer.keepOpen)
                socket->disconnectFromHost();
        });
    }

    TestHttpListener m_server;
    Handler m_handler;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<TestHttpRequest> m_requests;
    int m_cutOff = 0;
};
