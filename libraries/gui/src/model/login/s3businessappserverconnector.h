#pragma once

// The form login at the business application server, beside the session
// login when single sign-on is not in use: the server's login page (at most
// five redirects), its first form posted with the hidden fields, the user
// name and the session's password, then the language setting. The session's
// cookies go into the web views' store. It ends once, successful or not:
// the command overview then loads its start page, or, when there is none
// yet, the session notes that the form login is over. It deletes itself.
#include "comm/s3httpclient.h"

#include <core/s3string.h>

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class s3HttpClient;

// Where the cookies of the business application server go: the web views'
// store (the web view library registers it); null: nowhere.
using s3WebCookieSink = std::function<void(const QList<QNetworkCookie>& cookies, const QUrl& origin)>;
void s3SetWebCookieSink(s3WebCookieSink sink);

// The first HTML form of a page: its action (resolved against the page's
// address; the page itself when empty), its hidden fields in order (name, value),
// the name of its user field ("username", else the first text field) and of
// its first password field. False when the page has no form, or when the
// action is no valid address of a host (the fields are read all the same).
struct s3LoginForm
{
    QUrl action;
    s3FormFields hidden;
    QString userField;
    QString passwordField;
};
bool s3ParseLoginForm(const QString& html, const QUrl& page, s3LoginForm& form);

class s3BusinessAppServerConnector : public QObject
{
    Q_OBJECT
public:
    s3BusinessAppServerConnector();
    ~s3BusinessAppServerConnector() override;
    // Starts with the session's business application server address, user
    // name and password.
    void loginBusinessAppServer();

    // Whether the last form login ended with the server's session (for tests).
    static bool lastLoginSucceeded();

private:
    enum Step { LoginPage,
                FormPost,
                Language };
    void request(const QUrl& url, const s3FormFields& fields);
    void onFinished(s3HttpClient* client, int statusCode, s3String content, s3String location,
                    QList<QNetworkCookie> cookies, bool error, s3String errorText);
    void finish(bool ok, const s3String& why);

    s3HttpClient* m_client = nullptr;
    Step m_step = LoginPage;
    int m_redirects = 0;
    QUrl m_origin;
    bool m_ended = false;
};
