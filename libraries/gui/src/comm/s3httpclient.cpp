#include "comm/s3httpclient.h"

#include <core/s3appidentity.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextCodec>
#include <QUrlQuery>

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
    const int at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString name = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        if (QTextCodec* codec = QTextCodec::codecForName(name.toLatin1()))
            return codec->toUnicode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

s3HttpClient::s3HttpClient() : m_manager(new QNetworkAccessManager(this)), m_jar(new QNetworkCookieJar(m_manager))
{
    static const bool once = [] {
        qRegisterMetaType<QList<QNetworkCookie>>("QList<QNetworkCookie>");
        qRegisterMetaType<s3String>("s3String");
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(once);
    m_manager->setCookieJar(m_jar);
    // Redirects end the request: the caller decides where to go next.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(30000);
    connect(&m_timeout, &QTimer::timeout, this, &s3HttpClient::onTimeout);
}

s3HttpClient::~s3HttpClient() { abortRunning(); }

QNetworkCookieJar* s3HttpClient::cookieJar() const { return m_jar; }

static s3FormFields splitFields(const QStringList& params)
{
    s3FormFields fields;
    for (const QString& param : params) {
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
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

QNetworkRequest s3HttpClient::prepare(const QUrl& url, bool noProxy, const s3String& authorization)
{
    abortRunning();
    m_lastUrl = url;
    m_timedOut = false;
    m_tooLarge = false;
    m_body.clear();
    m_sslErrors.clear();
    m_manager->setProxy(noProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", (QCoreApplication::applicationName() + QLatin1Char('/') + s3ClientVersion()).toUtf8());
    request.setRawHeader("Accept-Language", s3CurrentLocaleName().replace(QLatin1Char('_'), QLatin1Char('-')).toUtf8());
    request.setRawHeader("Accept-Charset", "utf-8");
    // Uncompressed: a compressed answer would be inflated in one piece before
    // its size could be bounded.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization.toUtf8());
    return request;
}

void s3HttpClient::get(const QUrl& url, bool noProxy, const s3String& authorization)
{
    const QNetworkRequest request = prepare(url, noProxy, authorization);
    start(m_manager->get(request), "GET");
}

void s3HttpClient::post(const QUrl& url, const QStringList& params, bool noProxy, const s3String& authorization)
{
    post(url, splitFields(params), noProxy, authorization);
}

void s3HttpClient::post(const QUrl& url, const s3FormFields& fields, bool noProxy, const s3String& authorization)
{
    QNetworkRequest request = prepare(url, noProxy, authorization);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    start(m_manager->post(request, formBody(fields)), "POST");
}

void s3HttpClient::start(QNetworkReply* reply, const char* method)
{
    m_reply = reply;
    trace(s3Literal("%1 %2").arg(QLatin1String(method), traced(m_lastUrl)));
    connect(reply, &QNetworkReply::finished, this, &s3HttpClient::onFinished);
    // The size is checked as it arrives: announced, then as each piece comes.
    // The reply holds little at a time, so a long answer waits in the socket.
    reply->setReadBufferSize(64 * 1024);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply != nullptr ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        if (length.isValid() && length.toLongLong() > m_maxAnswer)
            refuseTooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, &s3HttpClient::onReadyRead);
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
    m_timeout.start();
}

void s3HttpClient::onReadyRead()
{
    if (m_reply == nullptr || m_tooLarge)
        return;
    m_body += m_reply->read(m_maxAnswer + 1 - m_body.size());
    if (m_body.size() > m_maxAnswer)
        refuseTooLarge();
}

void s3HttpClient::refuseTooLarge()
{
    if (m_reply == nullptr || m_tooLarge)
        return;
    m_tooLarge = true;
    m_body.clear();
    m_reply->abort();
}

void s3HttpClient::abortRunning()
{
    m_timeout.stop();
    if (m_reply == nullptr)
        return;
    // A request given up for another ends without finished.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void s3HttpClient::onTimeout()
{
    if (m_reply == nullptr)
        return;
    m_timedOut = true;
    m_reply->abort();
}

void s3HttpClient::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_timeout.stop();
    if (reply == nullptr)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!m_tooLarge) {
        // What the last pieces brought, bounded as each one before.
        m_body += reply->read(m_maxAnswer + 1 - m_body.size());
        if (m_body.size() > m_maxAnswer || reply->bytesAvailable() > 0) {
            m_tooLarge = true;
            m_body.clear();
        }
    }
    // An HTTP error status is an answer: its content says what went wrong.
    const bool error = m_timedOut || m_tooLarge || (reply->error() != QNetworkReply::NoError && status == 0);
    s3String errorText;
    if (m_tooLarge)
        errorText = s3GetMessageText(10453).arg(traced(m_lastUrl)).arg(m_maxAnswer / 1024);
    else if (m_timedOut)
        errorText = s3Literal("timeout after %1 s").arg(m_timeout.interval() / 1000);
    else if (error && !m_sslErrors.isEmpty())
        errorText = s3TlsErrorsText(m_lastUrl.host(), m_sslErrors);
    else if (error)
        errorText = reply->errorString();
    QByteArray body;
    body.swap(m_body);
    // The raw header: a relative address is resolved here (Qt's parsed header takes absolute ones only).
    const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location").trimmed());
    const s3String location = target.isEmpty() ? QString() : reply->url().resolved(target).toString();
    QList<QNetworkCookie> cookies;
    for (QNetworkCookie cookie : reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>()) {
        cookie.normalize(reply->url());
        cookies << cookie;
    }
    trace(s3Literal("finished() %1 status=%2 size=%3 cookies=%4%5")
              .arg(traced(m_lastUrl))
              .arg(status)
              .arg(body.size())
              .arg(cookies.size())
              .arg(error ? s3String(" error=") + errorText : s3String()));
    const s3String content = decoded(body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    QMetaObject::invokeMethod(
        this, [this, status, content, location, cookies, error, errorText] {
            emit finished(this, status, content, location, cookies, error, errorText);
        },
        Qt::QueuedConnection);
}
