#include "comm/s3httpclient.h"

#include <core/s3appidentity.h>
#include <core/s3language.h>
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
    m_manager->setProxy(noProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", (QCoreApplication::applicationName() + QLatin1Char('/') + s3ClientVersion()).toUtf8());
    request.setRawHeader("Accept-Language", s3CurrentLocaleName().replace(QLatin1Char('_'), QLatin1Char('-')).toUtf8());
    request.setRawHeader("Accept-Charset", "utf-8");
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
    m_timeout.start();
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
    // An HTTP error status is an answer: its content says what went wrong.
    const bool error = m_timedOut || (reply->error() != QNetworkReply::NoError && status == 0);
    const s3String errorText =
        m_timedOut ? s3Literal("timeout after %1 s").arg(m_timeout.interval() / 1000) : error ? reply->errorString() : QString();
    const QByteArray body = reply->readAll();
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
