/*
 * Serves files from one folder, or bytes made up on request, over HTTP. The server wraps each
 * accepted socket in a connection object, which collects bytes until the request head parses as
 * complete, picks a status and body, and writes them out in one go or block by block on a timer. A
 * connection gives one answer and then closes, so no state passes from one request to the next
 * except the log and the users in the shared state. Nothing here starts a thread; timers and
 * socket signals drive all of it.
 */
#include "erpweb.h"

#include "erpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

// Keeps no state between calls: the caller passes all bytes collected so far each time. True with
// complete unset means wait for more, and false is final. After false, request may be partly
// filled.
bool erpParseHttpRequest(const QByteArray& data, erpHttpRequest& request, bool& complete, QString* error, int maxHead)
{
    complete = false;
    const int end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        // Bounds what a client can make the caller collect: with the default limit, 16384 bytes
        // without an empty line still wait, 16385 fail.
        if (data.size() > maxHead) {
            *error = QStringLiteral("request head longer than %1 bytes").arg(maxHead);
            return false;
        }
        return true;
    }
    // The empty line may arrive together with too many bytes, so its position is checked as well.
    if (end > maxHead) {
        *error = QStringLiteral("request head longer than %1 bytes").arg(maxHead);
        return false;
    }
    // Splitting at "\n" leaves a "\r" on the lines, which the trimming below removes.
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // "GET /a HTTP/1.1" gives three parts. A doubled space gives an empty fourth one and is
    // refused, as is a target written as a full URL.
    if (first.size() != 3 || first.at(0).isEmpty() || !first.at(1).startsWith('/') ||
        !first.at(2).startsWith("HTTP/1.")) {
        *error = QStringLiteral("no request line");
        return false;
    }
    request.method = first.at(0);
    request.target = first.at(1);
    request.version = first.at(2);
    request.headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Covers both a line without a colon (-1) and one that starts with it (0).
        if (colon <= 0) {
            *error = QStringLiteral("header line without a name");
            return false;
        }
        // Only the first colon splits, so "Host: localhost:80" keeps its port. A repeated header
        // replaces the earlier value.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    complete = true;
    return true;
}

QString erpWebFilePath(const QString& folder, const QByteArray& target)
{
    const QUrl url(QString::fromLatin1(target), QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    // Canonical paths have ".." and symbolic links resolved, and are empty for something that does
    // not exist.
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The query is not part of the path: "/a.zip?pace=50" gives "/a.zip". Decoding comes before
    // the canonical form, so "%2e%2e" counts as "..".
    QString path = url.path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/')))
        path += QStringLiteral("index.html");
    // The leading slash goes, because QDir::filePath returns an absolute path unchanged and would
    // ignore the root.
    const QFileInfo file(QDir(root).filePath(path.mid(1)));
    const QString canonical = file.canonicalFilePath();
    // An empty root would turn the prefix into "/", which every absolute path has. The added slash
    // keeps "/srv/web2/x" from matching the root "/srv/web".
    if (root.isEmpty() || canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')) || !file.isFile())
        return QString();
    return canonical;
}

QByteArray erpWebContentType(const QString& fileName)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("txt"), "text/plain; charset=utf-8"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

namespace {

// One connection: the request, then the answer, then the end.
class WebConnection : public QObject
{
public:
    // The socket is the parent, so its deleteLater on disconnect also deletes this object and with
    // it a waiting timer callback.
    WebConnection(QTcpSocket* socket, erpShared* shared, const QString& folder)
        : QObject(socket), m_socket(socket), m_shared(shared), m_folder(folder)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void read()
    {
        // Bytes after the answer has begun are left unread; a second answer would otherwise mix
        // into a body still being sent.
        if (m_answered)
            return;
        m_head += m_socket->readAll();
        erpHttpRequest request;
        bool complete = false;
        QString error;
        if (!erpParseHttpRequest(m_head, request, complete, &error)) {
            answer(400, "text/plain", QByteArrayLiteral("bad request\n"));
            return;
        }
        if (complete)
            serve(request);
    }

    void serve(const erpHttpRequest& request)
    {
        if (request.method != "GET" && request.method != "HEAD") {
            answer(405, "text/plain", QByteArrayLiteral("only GET and HEAD\n"));
            return;
        }
        const QUrl url(QString::fromLatin1(request.target));
        const QUrlQuery query(url);
        if (url.path().startsWith(QLatin1String("/private/")) && !authorized(request)) {
            m_shared->log(0, QStringLiteral("web %1 %2 -> 401")
                                 .arg(QString::fromLatin1(request.method), QString::fromLatin1(request.target)));
            answer(401, "text/html; charset=utf-8", QByteArrayLiteral("<html><body>Anmeldung erforderlich</body></html>\n"),
                   "WWW-Authenticate: Basic realm=\"Demo GmbH\", charset=\"UTF-8\"\r\n");
            return;
        }
        // A missing or unreadable pace counts as 0, which means no delay; 20000 becomes 10000.
        m_pace = qBound(0, query.queryItemValue(QStringLiteral("pace")).toInt(), 10000);
        QByteArray body;
        QString path;
        if (url.path().startsWith(QLatin1String("/generated/"))) {
            // A file of the size asked for, made up here: no large file in the demo folder.
            path = url.path();
            const int size = qBound(0, query.queryItemValue(QStringLiteral("bytes")).toInt(), 64 * 1024 * 1024);
            body.reserve(size);
            // The bytes depend only on their position (a, h, o, v, c and so on, repeating after
            // 26), so a client can check what it received.
            for (int i = 0; i < size; ++i)
                body.append(char('a' + (i * 7) % 26));
        } else {
            path = erpWebFilePath(m_folder, request.target);
            QFile file(path);
            // From here an empty path means not found, for the log line as well as the status.
            if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
                path.clear();
            else
                body = file.readAll();
        }
        m_shared->log(0, QStringLiteral("web %1 %2 -> %3")
                             .arg(QString::fromLatin1(request.method), QString::fromLatin1(request.target),
                                  path.isEmpty() ? QStringLiteral("404") : QStringLiteral("200")));
        if (path.isEmpty()) {
            answer(404, "text/html; charset=utf-8", QByteArrayLiteral("<html><body>Not found</body></html>\n"));
            return;
        }
        const bool download = path.contains(QLatin1String("/files/")) || path.startsWith(QLatin1String("/generated/"));
        QByteArray extra;
        if (download)
            extra = "Content-Disposition: attachment; filename=\"" + QFileInfo(path).fileName().toUtf8() + "\"\r\n";
        // HEAD announces the length GET would send but passes no body, hence the separate length.
        answer(200, erpWebContentType(path), request.method == "HEAD" ? QByteArray() : body, extra, body.size());
    }

    // The server's users may read the private pages (HTTP basic authentication).
    bool authorized(const erpHttpRequest& request) const
    {
        const QByteArray header = request.headers.value("authorization");
        if (!header.startsWith("Basic "))
            return false;
        const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6).trimmed()));
        const int colon = pair.indexOf(QLatin1Char(':'));
        // The first colon splits the pair, so a password may contain colons; a missing colon or an
        // empty name is refused.
        return colon > 0 && m_shared->users.verify(pair.left(colon), pair.mid(colon + 1));
    }

    // Called once per connection. Each line in extra must end in "\r\n", since the "\r\n" after it
    // closes the head. A negative length means the size of body, and a new status needs its entry
    // in reasons.
    void answer(int status, const QByteArray& type, const QByteArray& body, const QByteArray& extra = QByteArray(),
                qint64 length = -1)
    {
        m_answered = true;
        static const QHash<int, QByteArray> reasons{
            {200, "OK"}, {400, "Bad Request"}, {401, "Unauthorized"}, {404, "Not Found"}, {405, "Method Not Allowed"}};
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasons.value(status) + "\r\n";
        head += "Content-Type: " + type + "\r\n";
        head += "Content-Length: " + QByteArray::number(length < 0 ? body.size() : length) + "\r\n";
        head += "Cache-Control: no-store\r\nConnection: close\r\n" + extra + "\r\n";
        m_socket->write(head);
        m_rest = body;
        sendMore();
    }

    void sendMore()
    {
        if (m_rest.isEmpty()) {
            m_socket->disconnectFromHost();
            return;
        }
        if (m_pace <= 0) {
            m_socket->write(m_rest);
            m_rest.clear();
            // Qt closes the socket only after the bytes already written have gone out.
            m_socket->disconnectFromHost();
            return;
        }
        // With pace 100, a body of 40000 bytes goes out as 16384, 16384 and 7232 bytes about 100
        // ms apart, and a fourth call closes the connection.
        const int block = 16 * 1024;
        m_socket->write(m_rest.left(block));
        m_rest.remove(0, block);
        QPointer<QTcpSocket> socket(m_socket);
        QTimer::singleShot(m_pace, this, [this, socket] {
            if (!socket.isNull() && socket->state() == QAbstractSocket::ConnectedState)
                sendMore();
        });
    }

    QTcpSocket* m_socket;
    erpShared* m_shared;
    QString m_folder;
    QByteArray m_head;
    QByteArray m_rest;
    int m_pace = 0;
    bool m_answered = false;
};

} // namespace

// The shared state is not owned and must outlive the server.
erpWebServer::erpWebServer(erpShared* shared, const QString& folder) : m_shared(shared), m_folder(folder) {}

erpWebServer::~erpWebServer() = default;

bool erpWebServer::listen(quint16 port, QString* error)
{
    if (!QTcpServer::listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot serve web pages on 127.0.0.1 port %1: %2").arg(port).arg(errorString());
        return false;
    }
    // With port 0 the real port is known only once listening has succeeded, so the address is set
    // after it.
    m_shared->setWebBase(baseUrl());
    return true;
}

QString erpWebServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

// Replaces Qt's own handling, so no socket is queued for nextPendingConnection. The server is the
// parent of sockets still open when it is destroyed.
void erpWebServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new WebConnection(socket, m_shared, m_folder);
}
