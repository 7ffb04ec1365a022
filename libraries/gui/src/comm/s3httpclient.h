#pragma once

// One HTTP request at a time with its own connection and cookie jar: the
// screen editor link, the identity provider and the business application
// server's form login. The outcome arrives once through finished, queued, in
// the main thread; the receiver releases the client. The answer is read by
// the client itself (HTTP/1.1, one request per connection), so that its
// headers are bounded as well as its content.
#include "comm/s3httpanswer.h"

#include <core/s3string.h>

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPair>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkCookieJar;
class QNetworkProxy;
class QTcpSocket;

// Form fields as name and value, in order: a name may hold "=" itself.
using s3FormFields = QList<QPair<QString, QString>>;

// The largest answer each kind of request takes, in bytes: far above what a
// sound peer sends, far below what would strain the client. The bound holds
// for the headers and for the content alike.
namespace s3HttpAnswerLimit {
constexpr qint64 Discovery = 256 * 1024;     // an OpenID configuration is a few KiB
constexpr qint64 Token = 256 * 1024;         // tokens, an ID token with its claims
constexpr qint64 ScreenEditor = 1024 * 1024; // the screen editor's short reply
constexpr qint64 Page = 8 * 1024 * 1024;     // a page of the form login
constexpr qint64 Console = 16 * 1024 * 1024; // what the test console shows
constexpr qint64 Default = Page;
} // namespace s3HttpAnswerLimit

class s3HttpClient : public QObject
{
    Q_OBJECT
public:
    s3HttpClient();
    ~s3HttpClient() override;

    // noProxy: the request goes straight to its host (the loopback helpers);
    // otherwise the system's proxy configuration holds. authorization is
    // the "Authorization" header's value, none when empty.
    void get(const QUrl& url, bool noProxy, const s3String& authorization);
    // A form-urlencoded POST; each parameter is split at its first "=".
    void post(const QUrl& url, const QStringList& params, bool noProxy, const s3String& authorization);
    void post(const QUrl& url, const s3FormFields& fields, bool noProxy, const s3String& authorization);
    QUrl lastUrl() const { return m_lastUrl; }
    QNetworkCookieJar* cookieJar() const;
    bool isRunning() const { return m_socket != nullptr; }
    // A request that has not ended by then counts as a transport error.
    void setTimeout(int milliseconds) { m_timeout.setInterval(milliseconds); }
    // An answer whose headers or content are longer than this (announced or
    // as they arrive) is cut off at once and ends as a transport error that
    // says which was too large.
    void setMaxAnswerSize(qint64 bytes) { m_maxAnswer = bytes; }
    qint64 maxAnswerSize() const { return m_maxAnswer; }

    // The percent-encoded form body of the parameters, as post sends it.
    static QByteArray formBody(const QStringList& params);
    static QByteArray formBody(const s3FormFields& fields);

signals:
    // error: a transport error or the time-out (an HTTP error status is an
    // answer: statusCode tells it). location: the resolved "Location".
    void finished(s3HttpClient* client, int statusCode, s3String content, s3String location,
                  QList<QNetworkCookie> cookies, bool error, s3String errorText);

private:
    // The request's head and body as they go out, cookies of the jar included.
    QByteArray requestBytes(const QByteArray& method, const QUrl& url, const s3String& authorization,
                            const QByteArray& body, const QByteArray& contentType, const QNetworkProxy& proxy) const;
    void start(const QByteArray& method, const QUrl& url, bool noProxy, const s3String& authorization,
               const QByteArray& body, const QByteArray& contentType);
    void abortRunning();
    void onReadyRead();
    void onClosed();
    void onTimeout();
    // Ends the request: the outcome goes out once, queued.
    void finish(const s3String& transportError);

    QNetworkCookieJar* m_jar;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<s3HttpAnswerReader> m_answer;
    QByteArray m_request;
    QTimer m_timeout;
    QUrl m_lastUrl;
    bool m_timedOut = false;
    qint64 m_maxAnswer = s3HttpAnswerLimit::Default;
    QList<QSslError> m_sslErrors;
};
