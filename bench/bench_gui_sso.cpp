// A single sign-on login against the test identity provider (oidc-provider
// under Node, on loopback): discovery, the provider's login form signed in
// over HTTP, the code exchanged for tokens (the ID token checked), all
// through the client's OpenID Connect code and HTTP client. The anchor makes
// the same HTTP requests on bare sockets and only reads the answers. The web
// engine is not part of either. Both sides warm the provider up first and
// then take turns; the closing note weighs their medians.
#include "comm/s3httpclient.h"
#include "comm/s3oauth2.h"

#include "guibenchmain.h"
#include "oidc_support.h"
#include "rawsocket.h"
#include "samples.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTimer>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

TestIdentityProvider g_provider;

// Runs the loop until done says so or 20 s passed; false on the time-out.
// The loop sleeps between events, as the client's does (processEvents with
// a time bound never waits, and its spinning took the provider's processor).
template <typename Done>
bool spin(Done done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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

// The anchor: the same requests on bare blocking sockets, one connection a
// request as the client's, each answer read to its end, redirects followed by
// hand as above. Each request goes out in one send on a socket without
// Nagle's delay: a request split in two (as Qt's network access manager sends
// a POST's head and body) waits for the peer's delayed acknowledgement, about
// 40 ms, and a yardstick that slow could not show the client slowing down.
class BareLogin
{
public:
    bool run()
    {
        const QJsonObject discovery =
            QJsonDocument::fromJson(exchange("GET", QUrl(g_provider.issuer() + QStringLiteral("/.well-known/openid-configuration"))).body)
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

        Answer at = exchange("GET", start);
        const QUrl form = at.location;
        exchange("GET", form);
        at = exchange("POST", QUrl(form.toString() + QStringLiteral("/login")), s3HttpClient::formBody(signInForm()));
        for (int hops = 0; hops < 5 && at.status == 303 && !at.location.toString().startsWith(redirectUri); ++hops)
            at = exchange("GET", at.location);
        const QString code = QUrlQuery(at.location).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const QByteArray body = s3HttpClient::formBody(
            {QStringLiteral("grant_type=authorization_code"), QStringLiteral("code=") + code,
             QStringLiteral("redirect_uri=") + redirectUri,
             QStringLiteral("client_id=") + QLatin1String(TestIdentityProvider::kClientId),
             QStringLiteral("code_verifier=") + QString::fromLatin1(verifier)});
        const Answer tokens = exchange("POST", token, body);
        return !QJsonDocument::fromJson(tokens.body).object().value(QLatin1String("access_token")).toString().isEmpty();
    }

private:
    struct Answer
    {
        int status = 0;
        QUrl location;
        QByteArray body;
    };
    struct Cookie
    {
        QByteArray value;
        QByteArray path;
    };

    Answer exchange(const QByteArray& method, const QUrl& url, const QByteArray& body = QByteArray())
    {
        const QByteArray path = url.path(QUrl::FullyEncoded).isEmpty() ? QByteArray("/") : url.path(QUrl::FullyEncoded).toLatin1();
        QByteArray request = method + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment) +
                             " HTTP/1.1\r\nHost: " + url.authority().toLatin1() + "\r\nAccept-Encoding: identity\r\n";
        QByteArray cookies;
        for (auto it = m_cookies.cbegin(); it != m_cookies.cend(); ++it)
            if (path.startsWith(it->path))
                cookies += (cookies.isEmpty() ? "" : "; ") + it.key() + '=' + it->value;
        if (!cookies.isEmpty())
            request += "Cookie: " + cookies + "\r\n";
        if (method == "POST")
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        request += "Connection: close\r\n\r\n" + body;

        Answer out;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(quint16(url.port(80)));
        ::inet_pton(AF_INET, url.host().toLatin1().constData(), &peer.sin_addr);
        const timeval bound{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        lowDelay(fd);
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
            sendAll(fd, request.constData(), size_t(request.size()))) {
            char buffer[16384];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, int(n));
        }
        ::close(fd);
        const int headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return out;
        const QList<QByteArray> head = answer.left(headEnd).split('\n');
        out.status = head.value(0).split(' ').value(1).toInt();
        bool chunked = false;
        for (const QByteArray& raw : head.mid(1)) {
            const QByteArray line = raw.trimmed();
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "location")
                out.location = url.resolved(QUrl::fromEncoded(value));
            else if (name == "transfer-encoding")
                chunked = value.toLower().contains("chunked");
            else if (name == "set-cookie")
                keepCookie(value);
        }
        out.body = answer.mid(headEnd + 4);
        if (chunked)
            out.body = unchunked(out.body);
        return out;
    }

    // "name=value; path=/x; ...": an empty value drops the cookie.
    void keepCookie(const QByteArray& line)
    {
        const QList<QByteArray> parts = line.split(';');
        const QByteArray pair = parts.value(0).trimmed();
        const int equals = pair.indexOf('=');
        if (equals <= 0)
            return;
        const QByteArray name = pair.left(equals);
        Cookie cookie{pair.mid(equals + 1), "/"};
        for (const QByteArray& part : parts.mid(1)) {
            const QByteArray attribute = part.trimmed();
            if (attribute.toLower().startsWith("path="))
                cookie.path = attribute.mid(5);
        }
        if (cookie.value.isEmpty())
            m_cookies.remove(name);
        else
            m_cookies.insert(name, cookie);
    }

    static QByteArray unchunked(const QByteArray& chunks)
    {
        QByteArray out;
        for (int at = 0;;) {
            const int lineEnd = chunks.indexOf("\r\n", at);
            const int size = lineEnd < 0 ? 0 : chunks.mid(at, lineEnd - at).split(';').value(0).trimmed().toInt(nullptr, 16);
            if (size <= 0)
                return out;
            out += chunks.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
    }

    QMap<QByteArray, Cookie> m_cookies;
};

// Each side's logins, in ms, for the closing note.
std::vector<double> g_clientMs;
std::vector<double> g_bareMs;

// One login of either side; false when it did not end with tokens. A new jar
// for each bare login: no cookie of the last one.
bool login(bool throughClient, std::vector<double>* times)
{
    QElapsedTimer clock;
    clock.start();
    const bool ok = throughClient ? clientLogin() : BareLogin().run();
    if (times != nullptr)
        times->push_back(double(clock.nsecsElapsed()) / 1e6);
    return ok;
}

// The two sides take turns, each first every other round, so that neither
// meets the provider warmed (or its garbage collector due) by the other more
// often: a side timed in a block of its own measured the provider's state too.
void BM_SingleSignOnBesideBareRequests(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        const bool clientFirst = round++ % 2 == 0;
        for (const bool throughClient : {clientFirst, !clientFirst})
            if (!login(throughClient, throughClient ? &g_clientMs : &g_bareMs)) {
                state.SkipWithError(throughClient ? "the login did not end with tokens"
                                                  : "the bare login did not end with tokens");
                return;
            }
    }
}
BENCHMARK(BM_SingleSignOnBesideBareRequests)->Unit(benchmark::kMillisecond)->Iterations(30);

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
            // Node compiles the provider's code on its first logins, on the
            // paths each side's requests take there: both sides warm it up.
            for (int i = 0; i < 3; ++i)
                if (!login(true, nullptr) || !login(false, nullptr)) {
                    std::fprintf(stderr, "the warm-up logins did not end with tokens\n");
                    return 2;
                }
            return 0;
        },
        [](const RatioReporter&) {
            printSampleRatio("single sign-on login over bare requests, the sides taking turns (goal <= 1.3x, medians)",
                             g_clientMs, g_bareMs, "ms");
            g_provider.stop();
        });
}
