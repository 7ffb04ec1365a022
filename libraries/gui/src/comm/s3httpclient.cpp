#include "comm/s3httpclient.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

s3HttpClient::s3HttpClient(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

s3HttpClient::~s3HttpClient()
{
    if (m_reply != nullptr) {
        // No finished signal for a request its client gave up.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool s3HttpClient::get(const QString& address, int timeoutMs)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (m_reply != nullptr || !url.isValid() || url.scheme() != QLatin1String("http"))
        return false;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Only the loopback helpers are asked: no proxy stands between.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &s3HttpClient::onFinished);
    return true;
}

void s3HttpClient::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (reply == nullptr)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error status is still a reply: its content says what went wrong.
    const bool error = reply->error() != QNetworkReply::NoError && status == 0;
    const QByteArray content = reply->readAll();
    const QString location = reply->header(QNetworkRequest::LocationHeader).toUrl().toString();
    QStringList cookies;
    for (const QNetworkCookie& cookie : reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>())
        cookies << QString::fromUtf8(cookie.toRawForm());
    emit finished(this, status, content, location, cookies, error, error ? s3String(reply->errorString()) : s3String());
}
