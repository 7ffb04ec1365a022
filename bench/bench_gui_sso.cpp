// A single sign-on login against the test identity provider (oidc-provider
// under Node, on loopback): discovery, the provider's login form signed in
// over HTTP, the code exchanged for tokens (the ID token checked), all
// through the client's OpenID Connect code and HTTP client. The anchor makes
// the same HTTP requests with one bare QNetworkAccessManager and only reads
// the answers. The web engine is not part of either.
#include "comm/s3httpclient.h"
#include "comm/s3oauth2.h"

#include "guibenchmain.h"
#include "oidc_support.h"

#include <QNetworkCookieJar>
#include <QUrlQuery>

#include <cstdio>

namespace {

TestIdentityProvider g_provider;

// Runs the loop until done says so or 20 s passed; false on the time-out.
template <typename Done>
bool spin(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// One request of the client's HTTP client: its status and where it points.
QPair<int, QString> clientStep(s3HttpClient& client, const QUrl& url, const QStringList& form = {})
{
    bool done = false;
    QPair<int, QString> out(-1, QString());
    auto connection = QObject::connect(&client, &s3HttpClient::finished,
                                       [&](s3HttpClient*, int status, s3String, s3String location,
                                           QList<QNetworkCookie>, bool, s3String) {
                                           done = true;
                                           out = qMakePair(status, QString(location));
                                       });
    if (form.isEmpty())
        client.get(url, true, s3String());
    else
        client.post(url, form, true, s3String());
    spin([&] { return done; });
    QObject::disconnect(connection);
    return out;
}

QStringList signInForm()
{
    return {QStringLiteral("login=") + QLatin1String(TestIdentityProvider::kUser),
            QStringLiteral("password=") + QLatin1String(TestIdentityProvider::kPassword)};
}

// The whole login through the client; false when it did not end with tokens.
bool clientLogin()
{
    s3OAuth2Config::instance().setProvider(s3String(g_provider.issuer()), s3String(TestIdentityProvider::kClientId),
                                           s3String(), s3String());
    s3OAuth2 oauth2;
    bool discovered = false;
    QObject::connect(&oauth2, &s3OAuth2::finishedFetchConfiguration,
                     [&](int, s3String error) { discovered = error.isEmpty(); });
    oauth2.fetchConfiguration();
    if (!spin([&] { return discovered; }))
        return false;

    s3HttpClient browser;
    QPair<int, QString> at = clientStep(browser, oauth2.authorizationUrl());
    const QUrl form(at.second);
    clientStep(browser, form);
    at = clientStep(browser, QUrl(form.toString() + QStringLiteral("/login")), signInForm());
    for (int hops = 0; hops < 5 && at.first == 303 && !oauth2.isRedirect(QUrl(at.second)); ++hops)
        at = clientStep(browser, QUrl(at.second));

    bool ended = false;
    QString access;
    QObject::connect(&oauth2, &s3OAuth2::finishedRequestTokens,
                     [&](int, s3String token, int, s3String, int, s3String, s3String) {
                         ended = true;
                         access = token;
                     });
    oauth2.requestTokens(QUrl(at.second));
    return spin([&] { return ended; }) && !access.isEmpty();
}

// The anchor: one bare manager, redirects followed by hand as above.
class BareLogin
{
public:
    BareLogin() { m_manager.setProxy(QNetworkProxy::NoProxy); }

    bool run()
    {
        const QJsonObject discovery =
            QJsonDocument::fromJson(get(QUrl(g_provider.issuer() + QStringLiteral("/.well-known/openid-configuration"))).body)
                .object();
        const QUrl authorization(discovery.value(QLatin1String("authorization_endpoint")).toString());
        const QUrl token(discovery.value(QLatin1String("token_endpoint")).toString());
        const QByteArray verifier = s3OAuth2RandomText();
        const QString redirectUri = QStringLiteral("http://127.0.0.1/oidc-callback");
        QUrl start = authorization;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("client_id"), QLatin1String(TestIdentityProvider::kClientId));
        query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid profile offline_access"));
        query.addQueryItem(QStringLiteral("state"), QString::fromLatin1(s3OAuth2RandomText()));
        query.addQueryItem(QStringLiteral("nonce"), QString::fromLatin1(s3OAuth2RandomText()));
        query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(s3OAuth2CodeChallenge(verifier)));
        query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        query.addQueryItem(QStringLiteral("ui_locales"), QStringLiteral("de-DE"));
        start.setQuery(query);

        Answer at = get(start);
        const QUrl form = at.location;
        get(form);
        at = post(QUrl(form.toString() + QStringLiteral("/login")), s3HttpClient::formBody(signInForm()));
        for (int hops = 0; hops < 5 && at.status == 303 && !at.location.toString().startsWith(redirectUri); ++hops)
            at = get(at.location);
        const QString code = QUrlQuery(at.location).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const QByteArray body = s3HttpClient::formBody(
            {QStringLiteral("grant_type=authorization_code"), QStringLiteral("code=") + code,
             QStringLiteral("redirect_uri=") + redirectUri,
             QStringLiteral("client_id=") + QLatin1String(TestIdentityProvider::kClientId),
             QStringLiteral("code_verifier=") + QString::fromLatin1(verifier)});
        const Answer tokens = post(token, body);
        return !QJsonDocument::fromJson(tokens.body).object().value(QLatin1String("access_token")).toString().isEmpty();
    }

private:
    struct Answer
    {
        int status = 0;
        QUrl location;
        QByteArray body;
    };

    Answer finish(QNetworkReply* reply)
    {
        spin([&] { return reply->isFinished(); });
        Answer out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->hasRawHeader("Location"))
            out.location = reply->url().resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        out.body = reply->readAll();
        reply->deleteLater();
        return out;
    }
    static QNetworkRequest request(const QUrl& url)
    {
        QNetworkRequest r(url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return r;
    }
    Answer get(const QUrl& url) { return finish(m_manager.get(request(url))); }
    Answer post(const QUrl& url, const QByteArray& body)
    {
        QNetworkRequest r = request(url);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        return finish(m_manager.post(r, body));
    }

    QNetworkAccessManager m_manager;
};

void BM_SingleSignOnThroughTheClient(benchmark::State& state)
{
    for (auto _ : state)
        if (!clientLogin()) {
            state.SkipWithError("the login did not end with tokens");
            return;
        }
}
BENCHMARK(BM_SingleSignOnThroughTheClient)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SameRequestsOnABareManager(benchmark::State& state)
{
    for (auto _ : state) {
        // A new manager for each login: no cookie or connection of the last one.
        BareLogin login;
        if (!login.run()) {
            state.SkipWithError("the bare login did not end with tokens");
            return;
        }
    }
}
BENCHMARK(BM_SameRequestsOnABareManager)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(
        argc, argv,
        [] {
            const QString why = g_provider.start();
            if (!why.isEmpty()) {
                std::fprintf(stderr, "no identity provider: %s\n", qPrintable(why));
                return 1;
            }
            // Node compiles the provider's code on its first logins: warm it up.
            for (int i = 0; i < 3; ++i)
                clientLogin();
            return 0;
        },
        [](const RatioReporter& reporter) {
            reporter.printPlainRatio("single sign-on login over bare requests (goal <= 1.3x)",
                                     "BM_SingleSignOnThroughTheClient/iterations:30",
                                     "BM_SameRequestsOnABareManager/iterations:30");
            g_provider.stop();
        });
}
