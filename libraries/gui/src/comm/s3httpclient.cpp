/*
 * Sends one HTTP/1.1 request over a socket of its own and reports the outcome through a queued
 * signal. get and post lead to start, which ends a running request, builds the request's bytes,
 * chooses the way through the proxy and connects. onReadyRead feeds what arrives to the answer
 * reader. The answer's end, a closed connection, a socket error and the time-out all lead to
 * finish. A non-null m_socket marks a running request; finish clears it first, so a second event
 * for the same request has no effect.
 */
#include "comm/s3httpclient.h"

#include <core/s3appidentity.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTextCodec>

#include <socket/socket.h>

namespace {

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(320))
        s3TestausProxy::instance()->write(s3String("s3HttpClient::") + text);
}

// Query and fragment can carry codes and states: traces show the address only.
s3String traced(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

s3String decoded(const QByteArray& body, const QString& contentType)
{
    // A type of text/html; charset="iso-8859-1" gives iso-8859-1: the 8 skips "charset=", and
    // quotes and later parameters are cut off. A missing or unknown charset falls back to UTF-8.
    const int at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString name = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        if (QTextCodec* codec = QTextCodec::codecForName(name.toLatin1()))
            return codec->toUnicode(body);
    }
    return QString::fromUtf8(body);
}

int defaultPort(const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

// The proxy a request to the address takes, by the system's configuration.
QNetworkProxy proxyFor(const QUrl& url)
{
    // Only the first proxy of the list is used; the others are not tried if it fails.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}

bool isHttpProxy(const QNetworkProxy& proxy)
{
    return proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
}

// Bytes read from the connection at a time: a flood waits in the socket.
constexpr qint64 readPiece = 64 * 1024;

} // namespace

s3HttpClient::s3HttpClient() : m_jar(new QNetworkCookieJar(this))
{
    // A local static runs this once per process, with the first client. The types must be
    // registered for a queued connection to carry them as arguments of finished.
    static const bool once = [] {
        qRegisterMetaType<QList<QNetworkCookie>>("QList<QNetworkCookie>");
        qRegisterMetaType<s3String>("s3String");
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(once);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(30000);
    connect(&m_timeout, &QTimer::timeout, this, &s3HttpClient::onTimeout);
}

// A running request is dropped without a finished signal.
s3HttpClient::~s3HttpClient() { abortRunning(); }

QNetworkCookieJar* s3HttpClient::cookieJar() const { return m_jar; }

static s3FormFields splitFields(const QStringList& params)
{
    s3FormFields fields;
    for (const QString& param : params) {
        // A parameter without "=" becomes a name with an empty value and is sent as "name=".
        const int at = param.indexOf(QLatin1Char('='));
        fields << qMakePair(at < 0 ? param : param.left(at), at < 0 ? QString() : param.mid(at + 1));
    }
    return fields;
}

QByteArray s3HttpClient::formBody(const QStringList& params) { return formBody(splitFields(params)); }

QByteArray s3HttpClient::formBody(const s3FormFields& fields)
{
    QByteArray body;
    for (const auto& field : fields) {
        if (!body.isEmpty())
            body += '&';
        // Both sides are encoded, so "&" and "=" inside them cannot split a field: "a b" with
        // "1&2" becomes "a%20b=1%262". A space is sent as %20, not as "+".
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

void s3HttpClient::get(const QUrl& url, bool noProxy, const s3String& authorization)
{
    start("GET", url, noProxy, authorization, QByteArray(), QByteArray());
}

void s3HttpClient::post(const QUrl& url, const QStringList& params, bool noProxy, const s3String& authorization)
{
    post(url, splitFields(params), noProxy, authorization);
}

void s3HttpClient::post(const QUrl& url, const s3FormFields& fields, bool noProxy, const s3String& authorization)
{
    start("POST", url, noProxy, authorization, formBody(fields), "application/x-www-form-urlencoded");
}

QByteArray s3HttpClient::requestBytes(const QByteArray& method, const QUrl& url, const s3String& authorization,
                                      const QByteArray& body, const QByteArray& contentType,
                                      const QNetworkProxy& proxy) const
{
    // A plain request through an HTTP proxy names the whole address; any
    // other names its path, the tunnel or the connection the host.
    const bool absolute = url.scheme() == QLatin1String("http") && isHttpProxy(proxy);
    QByteArray target = url.toEncoded(absolute ? QUrl::RemoveFragment | QUrl::RemoveUserInfo
                                               : QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!absolute && !target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // QUrl returns an IPv6 host without brackets, but the header needs them to tell the address
    // from a port: "::1" becomes "[::1]".
    if (host.contains(':'))
        host = '[' + host + ']';
    // The port is named only when it differs from the scheme's: https on 443 sends the bare host,
    // on 8443 "host:8443".
    if (url.port() >= 0 && url.port() != defaultPort(url))
        host += ':' + QByteArray::number(url.port());
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    const auto add = [&out](const QByteArray& name, const QByteArray& value) { out += name + ": " + value + "\r\n"; };
    add("User-Agent", (QCoreApplication::applicationName() + QLatin1Char('/') + s3ClientVersion()).toUtf8());
    add("Accept-Language", s3CurrentLocaleName().replace(QLatin1Char('_'), QLatin1Char('-')).toUtf8());
    add("Accept-Charset", "utf-8");
    // Uncompressed: a compressed answer would be inflated in one piece before
    // its size could be bounded.
    add("Accept-Encoding", "identity");
    if (!authorization.isEmpty())
        add("Authorization", authorization.toUtf8());
    // Only a plain request carries the proxy's credentials itself. For a tunnel the socket gets
    // them through setProxy, so they do not reach the server.
    if (absolute && !proxy.user().isEmpty())
        add("Proxy-Authorization", "Basic " + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64());
    QByteArray cookies;
    // The jar chooses the cookies that fit the address; only name and value are sent, not their
    // attributes.
    for (const QNetworkCookie& cookie : m_jar->cookiesForUrl(url))
        cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    if (!cookies.isEmpty())
        add("Cookie", cookies);
    if (method == "POST") {
        add("Content-Type", contentType);
        add("Content-Length", QByteArray::number(body.size()));
    }
    // The server is asked to close after its answer, which gives content without a length or
    // chunks its end.
    add("Connection", "close");
    return out + "\r\n" + body;
}

void s3HttpClient::start(const QByteArray& method, const QUrl& url, bool noProxy, const s3String& authorization,
                         const QByteArray& body, const QByteArray& contentType)
{
    // This must come before the members are set anew: it resets m_answer and silences the old
    // socket, whose late signals would otherwise act on the new request.
    abortRunning();
    m_lastUrl = url;
    m_timedOut = false;
    m_sslErrors.clear();
    // The reader gets the bound here, so setMaxAnswerSize has to be called before get or post to
    // count for the request.
    m_answer = std::make_unique<s3HttpAnswerReader>(m_maxAnswer, m_maxAnswer);
    trace(s3Literal("%1 %2").arg(QLatin1String(method), traced(url)));
    const bool https = url.scheme() == QLatin1String("https");
    QSslSocket* tls = https ? new QSslSocket(this) : nullptr;
    // The socket is created before the address is checked because finish does nothing while
    // m_socket is null; a refused address would otherwise never be reported.
    m_socket = https ? tls : new QTcpSocket(this);
    // Arriving data does not restart the timer, so it limits the whole request, not the pause
    // between two pieces.
    m_timeout.start();
    if (!https && url.scheme() != QLatin1String("http")) {
        finish(s3Literal("Protocol \"%1\" is unknown").arg(url.scheme()));
        return;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        finish(s3Literal("Invalid URL"));
        return;
    }
    const QNetworkProxy proxy = noProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : proxyFor(url);
    // The bytes are kept in a member because they can be written only later, once the connection
    // or its encryption stands.
    m_request = requestBytes(method, url, authorization, body, contentType, proxy);
    QString host = url.host();
    quint16 port = quint16(url.port(defaultPort(url)));
    if (isHttpProxy(proxy) && !https) {
        // Straight to the proxy, which is asked for the whole address.
        m_socket->setProxy(QNetworkProxy::NoProxy);
        // Only the connection's target changes; the server's own host and port remain in the
        // request line and the Host header.
        host = proxy.hostName();
        port = proxy.port();
    } else if (isHttpProxy(proxy)) {
        // A tunnel through the proxy; the TLS inside it is the server's.
        m_socket->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.hostName(), proxy.port(), proxy.user(),
                                         proxy.password()));
    } else {
        // A SOCKS5 proxy is passed on as it is; any other type left here means a direct
        // connection.
        m_socket->setProxy(proxy.type() == QNetworkProxy::Socks5Proxy ? proxy : QNetworkProxy(QNetworkProxy::NoProxy));
    }
    // The answer waits in the socket beyond what is read at a time.
    m_socket->setReadBufferSize(readPiece);
    connect(m_socket, &QTcpSocket::readyRead, this, &s3HttpClient::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &s3HttpClient::onClosed);
    // A close by the peer may be the regular end of an answer, so it goes to onClosed instead of
    // being reported as an error. disconnected leads there too; the later of the two finds
    // m_socket null.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else if (m_socket != nullptr)
            finish(m_socket->errorString());
    });
    if (tls != nullptr) {
        // The errors are only noted, not ignored, so the handshake still fails; finish then shows
        // them instead of the socket's general text.
        connect(tls, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
        // The request waits for the encrypted signal, as it may hold credentials and cookies that
        // must not be written before TLS is up.
        connect(tls, &QSslSocket::encrypted, this, [this] { m_socket->write(m_request); });
        tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->connectToHostEncrypted(host, port);
    } else {
        connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(m_request); });
        m_socket->connectToHost(host, port);
    }
}

void s3HttpClient::onReadyRead()
{
    // The loop empties the socket, since readyRead need not come again for bytes left behind. It
    // also stops once the answer is done, and what follows the answer is discarded with the
    // socket.
    while (m_socket != nullptr && !m_answer->done()) {
        const QByteArray piece = m_socket->read(readPiece);
        if (piece.isEmpty())
            break;
        m_answer->feed(piece);
    }
    // Done includes failed: finish takes the reason from the reader, so no transport error is
    // passed.
    if (m_socket != nullptr && m_answer->done())
        finish(s3String());
}

void s3HttpClient::onClosed()
{
    if (m_socket == nullptr)
        return;
    // Bytes that came with the close are still in the socket; calling end before reading them
    // would cut off a whole answer. The reading may itself finish the request, so m_socket is
    // tested again.
    onReadyRead();
    if (m_socket == nullptr)
        return;
    m_answer->end();
    finish(s3String());
}

void s3HttpClient::abortRunning()
{
    m_timeout.stop();
    m_answer.reset();
    if (m_socket == nullptr)
        return;
    // A request given up for another ends without finished.
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    // The signals are cut before abort, which can emit disconnected and would lead back into
    // onClosed. The socket is deleted later because this may run inside one of its own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void s3HttpClient::onTimeout()
{
    if (m_socket == nullptr)
        return;
    // The mark must be set before finish, which reads it to choose the text and to treat the
    // request as failed.
    m_timedOut = true;
    finish(s3String());
}

void s3HttpClient::finish(const s3String& transportError)
{
    if (m_socket == nullptr)
        return;
    // The reader is moved out first because abortRunning resets m_answer, while its result is
    // needed below.
    const std::unique_ptr<s3HttpAnswerReader> answer = std::move(m_answer);
    abortRunning();
    const bool complete = !m_timedOut && answer->state() == s3HttpAnswerReader::State::Complete;
    // A head that is unfinished or only interim is reported as 0. With a whole head the status
    // stays even on failure: a 200 with too much content gives 200 together with error.
    const int status = answer->headRead() ? answer->status() : 0;
    s3String errorText;
    switch (answer->failure()) {
    case s3HttpAnswerReader::Failure::HeadersTooLarge:
        errorText = s3GetMessageText(10466).arg(traced(m_lastUrl)).arg(m_maxAnswer / 1024);
        break;
    case s3HttpAnswerReader::Failure::ContentTooLarge:
        errorText = s3GetMessageText(10453).arg(traced(m_lastUrl)).arg(m_maxAnswer / 1024);
        break;
    case s3HttpAnswerReader::Failure::Malformed:
        errorText = s3GetMessageText(10467).arg(traced(m_lastUrl));
        break;
    // Cut and None come here, and the first matching cause gives the text: time-out, certificate
    // errors, the socket's error, then an answer that ended early. A complete answer matches none
    // unless a transport error was passed.
    default:
        if (m_timedOut)
            errorText = s3Literal("timeout after %1 s").arg(m_timeout.interval() / 1000);
        else if (!complete && !m_sslErrors.isEmpty())
            errorText = s3TlsErrorsText(m_lastUrl.host(), m_sslErrors);
        else if (!transportError.isEmpty())
            errorText = transportError;
        else if (!complete)
            errorText = s3GetMessageText(10468).arg(traced(m_lastUrl));
        break;
    }
    // An HTTP error status is an answer: its content says what went wrong.
    const bool error = !complete;
    s3String content;
    s3String location;
    QList<QNetworkCookie> cookies;
    if (complete) {
        content = decoded(answer->content(), QString::fromLatin1(answer->header("content-type")));
        // A relative address is resolved against the request's.
        const QUrl target = QUrl::fromEncoded(answer->header("location").trimmed());
        if (!target.isEmpty())
            location = m_lastUrl.resolved(target).toString();
        // Each field is parsed on its own: joining them with commas would be ambiguous, since an
        // expiry date contains a comma.
        for (const QByteArray& line : answer->headers("set-cookie")) {
            for (QNetworkCookie cookie : QNetworkCookie::parseCookies(line)) {
                // A cookie without domain or path gets them from the request's address, so the
                // receiver sees complete cookies.
                cookie.normalize(m_lastUrl);
                cookies << cookie;
            }
        }
        // The jar is filled before the outcome goes out, so a request started by the receiver
        // already sends these cookies.
        m_jar->setCookiesFromUrl(cookies, m_lastUrl);
    }
    trace(s3Literal("finished() %1 status=%2 size=%3 cookies=%4%5")
              .arg(traced(m_lastUrl))
              .arg(status)
              .arg(answer->content().size())
              .arg(cookies.size())
              .arg(error ? s3String(" error=") + errorText : s3String()));
    // Queuing lets get or post return before finished is emitted, even for an address refused at
    // once. It also lets the receiver release the client without this function still running on
    // it. A client destroyed earlier takes the pending call with it.
    QMetaObject::invokeMethod(
        this, [this, status, content, location, cookies, error, errorText] {
            emit finished(this, status, content, location, cookies, error, errorText);
        },
        Qt::QueuedConnection);
}
