// The form login at the business application server against a loopback
// server with a login form, hidden fields, redirects and a session cookie:
// what is posted, where it stops, and that it ends once, handing the
// session's cookies on only after a successful login.
#include "model/login/s3businessappserverconnector.h"

#include "../../../support/http_support.h"
#include "../../../support/testsupport.h"

#include <core/s3session.h>

#include <QPointer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Each part of this page is a trap for the parser: "t&amp;1" has to come out as "t&1", a plain
// text field stands before the one named username, attributes use both kinds of quotes, and the
// action carries a query. The loopback server below sends the page twice over: as the login page
// and as its answer to a refused password.
const QByteArray kForm = R"(<html><body><h1>Anmeldung</h1>
<form method="post" action="/login/do?lang=de"><input type="hidden" name="csrf" value="t&amp;1">
<input name="display" type="text"><input type="text" name="username">
<input type='password' name='pw'><input type="hidden" name="next" value="/home"></form></body></html>)";

} // namespace

TEST(FormLogin, ReadsTheFirstFormWithItsHiddenFieldsAndFields)
{
    s3LoginForm form;
    // The action is relative to the server's root, so it takes scheme and host from the page's
    // address and keeps its own query.
    ASSERT_TRUE(s3ParseLoginForm(QString::fromUtf8(kForm), QUrl(QStringLiteral("https://app.example/login")), form));
    EXPECT_EQ(form.action, QUrl(QStringLiteral("https://app.example/login/do?lang=de")));
    EXPECT_EQ(form.hidden, (s3FormFields{{QStringLiteral("csrf"), QStringLiteral("t&1")}, {QStringLiteral("next"), QStringLiteral("/home")}}));
    EXPECT_EQ(form.userField, QStringLiteral("username")) << "the field named username before the first text field";
    EXPECT_EQ(form.passwordField, QStringLiteral("pw"));
    // Upper-case tags and attributes without quotes must read the same. With no field called
    // username, the first text field is taken; the input has no type, which in HTML means text.
    ASSERT_TRUE(s3ParseLoginForm(QStringLiteral("<FORM><INPUT NAME=login><input type=password name=p></form>"),
                                 QUrl(QStringLiteral("https://app.example/a")), form));
    EXPECT_EQ(form.action, QUrl(QStringLiteral("https://app.example/a"))) << "no action: the page itself";
    EXPECT_EQ(form.userField, QStringLiteral("login"));
    EXPECT_FALSE(s3ParseLoginForm(QStringLiteral("<p>no form</p>"), QUrl(), form));

    // A hidden field's name may hold "=": it is posted under that whole name.
    ASSERT_TRUE(s3ParseLoginForm(QStringLiteral("<form><input type=hidden name==user value=a=b><input type=password name=p></form>"),
                                 QUrl(QStringLiteral("https://app.example/a")), form));
    // One form object goes through all the calls, so the exact list also shows that csrf and next
    // of the first page are gone. In "name==user" the first "=" ends the attribute's name and the
    // rest, "=user", is its value.
    ASSERT_EQ(form.hidden, (s3FormFields{{QStringLiteral("=user"), QStringLiteral("a=b")}}));
    // Both "=" inside name and value become %3D, so the one bare "=" left is the separator.
    EXPECT_EQ(s3HttpClient::formBody(form.hidden), QByteArray("%3Duser=a%3Db"));
}

// The password goes to the form's action: a form whose action is no address
// of a host is refused, its fields read all the same.
TEST(FormLogin, RefusesAFormWhoseActionIsNoAddressOfAHost)
{
    const struct
    {
        const char* action;
        bool taken;
    } cases[] = {
        {"https://other.example/do", true},
        {"do?x=1", true},
        {"http://[x/do", false},
        {"https://exa mple/do", false},
        {"javascript:post()", false},
        {"file:///tmp/do", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        s3LoginForm form;
        EXPECT_EQ(s3ParseLoginForm(QStringLiteral("<form action='%1'><input type=password name=p></form>").arg(QLatin1String(c.action)),
                                   QUrl(QStringLiteral("https://app.example/login/")), form),
                  c.taken)
            << qPrintable(form.action.toString());
        EXPECT_EQ(form.passwordField, QStringLiteral("p"));
    }
}

TEST(FormLogin, LogsInFollowsRedirectsAndEndsOnce)
{
    enum Server { Good,
                  Refuses,
                  RefusesWithBrokenAction,
                  Loops };
    // The server's handler reads this by reference at each request, so one server plays all the
    // kinds; it changes only between two cases.
    Server kind = Good;
    TestHttpServer server([&](const TestHttpRequest& r) {
        // The form posts to "/login/do?lang=de"; without cutting the query off, the comparisons
        // with "/login/do" would fail.
        const QByteArray path = r.target.split('?').first();
        if (kind == Loops)
            return TestHttpAnswer{302, {{"Location", "/app"}}, "", false};
        if (path == "/app")
            return TestHttpAnswer{302, {{"Location", "/login"}}, "", false};
        if (path == "/login")
            return TestHttpAnswer{200, {{"Content-Type", "text/html"}}, kForm, false};
        // The cookie comes with the redirect and not with the page after it, so the client has to
        // keep it from an answer it does not stop at.
        if (path == "/login/do" && kind == Good)
            return TestHttpAnswer{303, {{"Location", "/home"}, {"Set-Cookie", "sid=abc; Path=/; HttpOnly"}}, "", false};
        if (path == "/login/do" && kind == RefusesWithBrokenAction)
            return TestHttpAnswer{200, {{"Content-Type", "text/html"}}, "<form action='http://[x/do'><input type=password name=pw></form>", false};
        if (path == "/login/do")
            return TestHttpAnswer{200, {{"Content-Type", "text/html"}}, kForm, false};
        // Both "/home" and the language request end here.
        return TestHttpAnswer{200, {}, "ok", false};
    });
    struct Case
    {
        const char* what;
        Server kind;
        QString address;
        bool ok;
        int requests;
        int cookies;
    };
    const QString app = QString::fromLatin1(server.base() + "/app");
    // Good makes five requests: /app, /login, the post, /home and the language. A refused password
    // ends at the post, the third. Endless redirects stop after the first request and five more.
    // The plain http address of a foreign host is turned down before anything is sent.
    const Case cases[] = {
        {"good", Good, app, true, 5, 1},
        {"password refused", Refuses, app, false, 3, 0},
        {"password asked again by a form with a broken action", RefusesWithBrokenAction, app, false, 3, 0},
        {"endless redirects", Loops, app, false, 6, 0},
        {"plain http elsewhere", Good, QStringLiteral("http://app.example/app"), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kind = c.kind;
        // The server's list grows over all the cases, so counts and positions below are taken from
        // here.
        const int before = server.requests().size();
        int sinks = 0;
        QList<QNetworkCookie> handed;
        s3SetWebCookieSink([&](const QList<QNetworkCookie>& cookies, const QUrl&) {
            ++sinks;
            handed = cookies;
        });
        glob::session()->clear();
        glob::session()->setBusinessAppServerUrl(c.address);
        glob::session()->setLoginName(QStringLiteral("clerk"));
        glob::session()->setPassword(QStringLiteral("Geheim&1=2"));
        // The connector is never deleted here: it ends itself, and the guarded pointer turning
        // null is the sign that the login is over.
        QPointer<s3BusinessAppServerConnector> connector = new s3BusinessAppServerConnector;
        connector->loginBusinessAppServer();
        ASSERT_TRUE(waitFor([&] { return connector.isNull(); }, 20000));
        EXPECT_TRUE(glob::session()->businessAppServerLoginDone()) << "no overview yet: the session notes the end";
        // The result is static, as the connector is gone by now.
        EXPECT_EQ(s3BusinessAppServerConnector::lastLoginSucceeded(), c.ok);
        EXPECT_EQ(server.requests().size() - before, c.requests);
        EXPECT_EQ(sinks, c.ok ? 1 : 0);
        EXPECT_EQ(handed.size(), c.cookies);
        if (c.ok) {
            // Third request of the case: /app and /login came before the post.
            const TestHttpRequest& form = server.requests().at(before + 2);
            EXPECT_EQ(form.method, "POST");
            EXPECT_EQ(form.target, "/login/do?lang=de");
            // Hidden fields come first in page order, then user and password. "Geheim&1=2" is sent
            // as "Geheim%261%3D2", since a bare "&" or "=" would split the password into further
            // fields. The field "display" is not posted.
            EXPECT_EQ(form.body, "csrf=t%261&next=%2Fhome&username=clerk&pw=Geheim%261%3D2");
            // Fifth request, after /home: the language is set within the new session, hence the
            // check for its cookie.
            const TestHttpRequest& language = server.requests().at(before + 4);
            EXPECT_EQ(language.target, "/api/session/language");
            EXPECT_TRUE(language.body.startsWith("language=")) << language.body.constData();
            EXPECT_TRUE(language.headers.value("cookie").contains("sid=abc"));
            EXPECT_EQ(handed.value(0).name(), "sid");
        }
    }
    // The last sink refers to locals of a finished pass; left in place, a later login would write
    // through dead references.
    s3SetWebCookieSink(nullptr);
    glob::session()->clear();
}
