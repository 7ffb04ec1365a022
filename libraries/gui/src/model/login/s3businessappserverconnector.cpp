/*
 * Runs a form login as a chain of HTTP requests, where m_step tells onFinished() which answer has
 * arrived and so what to send next. loginBusinessAppServer() asks for the page, s3ParseLoginForm()
 * turns its HTML into the fields to post, and a last request sets the language. request() is the
 * one way out to the network and finish() the one way to end, from either success or failure. The
 * cookie sink and the last result are file-wide, because a connector deletes itself after its
 * single login.
 */
#include "model/login/s3businessappserverconnector.h"

#include "commands/commandovervieweventmodel.h"
#include "comm/s3httpclient.h"
#include "comm/s3oauth2.h"

#include <core/s3language.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include <QNetworkCookieJar>
#include <QRegularExpression>

namespace {

s3WebCookieSink g_sink;
// Kept outside the object, which is gone by the time the result is asked for.
bool g_lastLoginSucceeded = false;
constexpr int kMaxRedirects = 5;

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(314))
        s3TestausProxy::instance()->write(s3String("s3BusinessAppServerConnector::") + text);
}

QString htmlDecoded(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;" and
    // stays so, where decoding it first would end in "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The attributes of one tag, names in lower case.
QHash<QString, QString> attributes(const QString& tag)
{
    static const QRegularExpression pattern(
        QString::fromLatin1("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*(?:=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+)))?"));
    QHash<QString, QString> out;
    auto it = pattern.globalMatch(tag);
    it.next(); // the tag's name
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // At most one of the three groups takes part in a match: double-quoted, single-quoted or
        // bare value. An attribute without a value gives an empty string.
        const QString value = !m.captured(2).isNull() ? m.captured(2) : !m.captured(3).isNull() ? m.captured(3)
                                                                                                : m.captured(4);
        const QString name = m.captured(1).toLower();
        // The first of two attributes with the same name wins.
        if (!out.contains(name))
            out.insert(name, htmlDecoded(value));
    }
    return out;
}

} // namespace

void s3SetWebCookieSink(s3WebCookieSink sink) { g_sink = std::move(sink); }

// Reads the tags by pattern, without building a document tree, and looks no further than the first
// form. The form passed in is overwritten once a form tag is found and left untouched otherwise.
bool s3ParseLoginForm(const QString& html, const QUrl& page, s3LoginForm& form)
{
    static const QRegularExpression formStart(QStringLiteral("<form\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression formEnd(QStringLiteral("</form\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression input(QStringLiteral("<input\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch start = formStart.match(html);
    if (!start.hasMatch())
        return false;
    const int bodyFrom = start.capturedEnd();
    const QRegularExpressionMatch end = formEnd.match(html, bodyFrom);
    // Without a closing tag the length is -1, which takes the rest of the page as the form's body.
    const QString body = html.mid(bodyFrom, end.hasMatch() ? end.capturedStart() - bodyFrom : -1);
    form = s3LoginForm();
    const QString action = attributes(start.captured()).value(QStringLiteral("action")).trimmed();
    form.action = action.isEmpty() ? page : page.resolved(QUrl(action));
    QString firstText;
    auto it = input.globalMatch(body);
    while (it.hasNext()) {
        const QHash<QString, QString> a = attributes(it.next().captured());
        // An input without a type counts as text, as in HTML.
        const QString type = a.value(QStringLiteral("type"), QStringLiteral("text")).toLower();
        const QString name = a.value(QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        if (type == QLatin1String("hidden"))
            form.hidden << qMakePair(name, a.value(QStringLiteral("value")));
        else if (type == QLatin1String("password") && form.passwordField.isEmpty())
            form.passwordField = name;
        else if ((type == QLatin1String("text") || type == QLatin1String("email")) && firstText.isEmpty())
            firstText = name;
        // This name wins over the first text field wherever it stands in the form; firstText only
        // fills in after the loop.
        if (name == QLatin1String("username") && type != QLatin1String("hidden"))
            form.userField = name;
    }
    if (form.userField.isEmpty())
        form.userField = firstText;
    // The password is posted to the action: only to an address that names its place.
    return form.action.isValid() && !form.action.isRelative() && !form.action.host().isEmpty();
}

s3BusinessAppServerConnector::s3BusinessAppServerConnector() = default;

// finish() clears m_client after scheduling its deletion, so this deletes only a client whose
// login has not ended.
s3BusinessAppServerConnector::~s3BusinessAppServerConnector() { delete m_client; }

bool s3BusinessAppServerConnector::lastLoginSucceeded() { return g_lastLoginSucceeded; }

void s3BusinessAppServerConnector::loginBusinessAppServer()
{
    g_lastLoginSucceeded = false;
    const QUrl url(glob::session()->businessAppServerUrl());
    // The query and user info are cut off because they may carry credentials.
    trace(s3Literal("loginBusinessAppServer() %1").arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    m_client = new s3HttpClient;
    m_client->setMaxAnswerSize(s3HttpAnswerLimit::Page);
    connect(m_client, &s3HttpClient::finished, this, &s3BusinessAppServerConnector::onFinished);
    m_origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    m_step = LoginPage;
    request(url, {});
}

// Empty fields mean a GET, others a POST. Since redirects are followed with no fields, the
// password is not sent on to their targets.
void s3BusinessAppServerConnector::request(const QUrl& url, const s3FormFields& fields)
{
    // The password goes to this server only over TLS (or on this machine).
    if (!s3OAuth2SecureUrl(url)) {
        // Queued so that the login does not end inside the caller, which may still be in
        // loginBusinessAppServer().
        QMetaObject::invokeMethod(
            this, [this, url] { finish(false, s3Literal("not secure: %1").arg(url.toString(QUrl::RemoveQuery))); },
            Qt::QueuedConnection);
        return;
    }
    if (fields.isEmpty())
        m_client->get(url, false, s3String());
    else
        m_client->post(url, fields, false, s3String());
}

void s3BusinessAppServerConnector::onFinished(s3HttpClient*, int statusCode, s3String content, s3String location,
                                              QList<QNetworkCookie>, bool error, s3String errorText)
{
    trace(s3Literal("onFinished() step=%1 status=%2").arg(int(m_step)).arg(statusCode));
    if (error) {
        finish(false, errorText);
        return;
    }
    const bool redirect = statusCode >= 300 && statusCode < 400 && !location.isEmpty();
    // The language request is the last one, so a redirect there counts as its answer and is not
    // followed.
    if (redirect && m_step != Language) {
        // Five redirects are followed and the sixth ends the login. The count starts again at the
        // form post, so the page and the welcome have five each.
        if (++m_redirects > kMaxRedirects) {
            finish(false, s3Literal("more than %1 redirects").arg(kMaxRedirects));
            return;
        }
        // After the form, a redirect is the server's welcome: it is followed like the page's.
        request(QUrl(location), {});
        return;
    }
    switch (m_step) {
    case LoginPage: {
        s3LoginForm form;
        // The form is resolved against lastUrl(), the address reached after redirects, not the one
        // first asked for.
        if (statusCode < 200 || statusCode >= 300 || !s3ParseLoginForm(content, m_client->lastUrl(), form) || form.passwordField.isEmpty()) {
            finish(false, s3Literal("no login form (status %1)").arg(statusCode));
            return;
        }
        s3FormFields fields = form.hidden;
        if (!form.userField.isEmpty())
            fields << qMakePair(form.userField, QString(glob::session()->loginName()));
        fields << qMakePair(form.passwordField, QString(glob::session()->password()));
        // The step must change before the request goes out, since the answer is judged by it.
        m_step = FormPost;
        m_redirects = 0;
        request(form.action, fields);
        return;
    }
    case FormPost: {
        // A page that asks for the password again is a refusal, whatever its form's action.
        s3LoginForm again;
        // The result is ignored on purpose: the fields are filled even when the action is
        // unusable, and a page without a form leaves the password field empty, which counts as
        // accepted.
        s3ParseLoginForm(content, m_client->lastUrl(), again);
        const bool refused = statusCode < 200 || statusCode >= 300 || !again.passwordField.isEmpty();
        if (refused) {
            finish(false, s3Literal("the form login was refused (status %1)").arg(statusCode));
            return;
        }
        m_step = Language;
        const s3String path = s3Settings(2, s3User::instance()->settingsDir())
                                  .read(s3Literal("businessAppLanguagePath"), s3Literal("/api/session/language"));
        // The login answer names no language of its own: the client's locale.
        const s3String language = s3CurrentLocaleName();
        QUrl target = m_origin;
        // The configured path needs its leading slash, as a QUrl with a host is invalid without
        // it.
        target.setPath(path);
        request(target, {qMakePair(QStringLiteral("language"), QString(language))});
        return;
    }
    case Language:
        // The status is only traced: the form was accepted before, so even a 404 here leaves the
        // login successful. A transport error has already ended it as failed above.
        finish(true, s3Literal("language status %1").arg(statusCode));
        return;
    }
}

void s3BusinessAppServerConnector::finish(bool ok, const s3String& why)
{
    // A second call would hand over the cookies and notify the overview again.
    if (m_ended)
        return;
    m_ended = true;
    trace(s3Literal("finish() ok=%1 %2").arg(s3String::fromBool(ok), why));
    g_lastLoginSucceeded = ok;
    // The cookies go over before the start page loads below, so that the page can already use the
    // session.
    if (ok && g_sink && m_client != nullptr)
        g_sink(m_client->cookieJar()->cookiesForUrl(m_origin), m_origin);
    // The start page shows the server's own login page after a failure.
    if (commandOverviewEventModel* overview = commandOverviewEventModel::instance())
        overview->loadStartPage();
    else
        glob::session()->setBusinessAppServerLoginDone();
    // Deleted later because this often runs inside the client's own finished signal.
    if (m_client != nullptr)
        m_client->deleteLater();
    m_client = nullptr;
    deleteLater();
}
