// OpenID Connect against the test identity provider (oidc-provider under
// Node), its login form filled over HTTP: discovery, the authorization
// request with PKCE, the code exchange, refresh, revoke (a revoked refresh
// token fails afterwards). The refusals against a loopback server that
// answers what a wrong or hostile provider would: ID tokens unsigned, expired,
// issued ahead or for another client, answers past their bound.
#include "comm/s3httpclient.h"
#include "comm/s3oauth2.h"

#include "frame_support.h"
#include "../../support/http_support.h"
#include "../../support/oidc_signin.h"
#include "../../support/testsupport.h"

#include <core/s3messagedictionary.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One answer of the token end point, filled by exchange() and refresh() alike. A refresh leaves
// user empty, since its signal carries none.
struct Tokens
{
    // Stays 0 when no signal came within the wait. A second signal arriving before the wait ends
    // makes it 2, which a plain flag would hide.
    int calls = 0;
    // -1 is no HTTP status, so an answer that never came cannot pass for a refusal.
    int status = -1;
    QString access;
    int expiresIn = 0;
    QString refresh;
    // Seconds as sent by the provider, or -1 when its answer names no lifetime for the refresh
    // token.
    int refreshExpiresIn = 0;
    QString user;
    QString error;
};

// The helpers below each create their own s3OAuth2, so what one step leaves for the next (end
// points, verifier, state, nonce) travels through the shared s3OAuth2Config::instance(). That
// fixes the order: discover(), then authorizationUrl(), then exchange(); refresh() and revoke()
// need the end points but no pending login.
class OAuth2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts are built with s3GetMessageText, so the dictionary has to be there
        // before the test body runs. A fatal failure here keeps the body from running.
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        // The configuration outlives the test. Left as it is, the next test would start with the
        // end points of a server that is gone.
        s3OAuth2Config::instance() = s3OAuth2Config();
        s3UnloadMessageDictionary();
    }

    // Discovery; the error text (empty when it went well).
    QString discover(const QString& issuer)
    {
        s3OAuth2Config::instance().setProvider(issuer, s3String(TestIdentityProvider::kClientId), s3String(),
                                               s3String());
        s3OAuth2 oauth2;
        int calls = 0;
        // Replaced by the signal, also on success. After a timeout it is still there, so a
        // comparison with the empty text fails instead of taking silence for success.
        QString error = QStringLiteral("no answer");
        QObject::connect(&oauth2, &s3OAuth2::finishedFetchConfiguration, [&](int, s3String text) {
            ++calls;
            error = text;
        });
        // Connected before this call, so that an answer given while the call still runs is counted
        // as well.
        oauth2.fetchConfiguration();
        waitFor([&] { return calls > 0; }, 20000);
        return error;
    }

    // Runs the code exchange for a redirect URL. The code and the returned state are in the URL;
    // what they are checked against was put into the configuration by an earlier
    // authorizationUrl(), usually called on another object.
    Tokens exchange(const QUrl& redirect)
    {
        s3OAuth2 oauth2;
        Tokens out;
        QObject::connect(&oauth2, &s3OAuth2::finishedRequestTokens,
                         [&](int status, s3String access, int expiresIn, s3String refresh, int refreshExpiresIn,
                             s3String user, s3String error) {
                             // The values stand in the order of the members. out.calls + 1 is read
                             // from the old value before the assignment replaces the whole struct.
                             out = Tokens{out.calls + 1, status, access, expiresIn, refresh, refreshExpiresIn, user, error};
                         });
        oauth2.requestTokens(redirect);
        waitFor([&] { return out.calls > 0; }, 20000);
        return out;
    }

    // Asks for new tokens with a refresh token; the refresh token in the result is the one from
    // the answer, not the one passed in.
    Tokens refresh(const QString& token)
    {
        s3OAuth2 oauth2;
        Tokens out;
        QObject::connect(&oauth2, &s3OAuth2::finishedRequestRefreshAccessToken,
                         [&](int status, s3String access, int expiresIn, s3String next, int nextExpiresIn, s3String error) {
                             // The empty QString holds the place of user. Without it the error
                             // text would land there and error would stay empty.
                             out = Tokens{out.calls + 1, status, access, expiresIn, next, nextExpiresIn, QString(), error};
                         });
        oauth2.requestRefreshAccessToken(token);
        waitFor([&] { return out.calls > 0; }, 20000);
        return out;
    }

    // Gives status and error text. (-1, empty) means that no answer came, (0, empty) that the
    // provider has no revocation end point, (200, empty) that it accepted the request.
    QPair<int, QString> revoke(const QString& token)
    {
        s3OAuth2 oauth2;
        int calls = 0;
        QPair<int, QString> out(-1, QString());
        QObject::connect(&oauth2, &s3OAuth2::finishedRevokeRefreshToken, [&](int status, s3String error) {
            ++calls;
            // The conversion to QString makes qMakePair yield the same pair type as out.
            out = qMakePair(status, QString(error));
        });
        oauth2.revokeRefreshToken(token);
        waitFor([&] { return calls > 0; }, 20000);
        return out;
    }
};

} // namespace

// The whole life of a login in one run, because each step needs the result of the one before:
// tokens from the code, renewed tokens from the first refresh token, the revocation from the
// renewed one.
TEST_F(OAuth2, LogsInAtTheProviderRenewsAndRevokes)
{
    TestIdentityProvider provider;
    // The lifetime is set here so that the client's refreshExpiresIn can be compared with an exact
    // number, 3600, further down.
    const QString why = provider.start({QStringLiteral("--refresh-expires-in"), QStringLiteral("3600")});
    // A provider that cannot be started gives its reason as text, and the test counts as skipped,
    // not as failed.
    if (!why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    ASSERT_EQ(discover(provider.issuer() + QLatin1Char('/')), QString()) << "a trailing / on the issuer is no other issuer";
    // A reference, not a copy: the checks after the exchange must see that the login's values have
    // been emptied in the shared object.
    const s3OAuth2Config& config = s3OAuth2Config::instance();
    // The slash added to the issuer above must not show up here as a doubled one before "token".
    EXPECT_EQ(config.tokenEndpoint.toString(), provider.issuer() + QStringLiteral("/token"));
    EXPECT_FALSE(config.revocationEndpoint.isEmpty());

    s3OAuth2 oauth2;
    // Besides building the URL this puts codeVerifier, state and nonce into the configuration,
    // where the checks below and the later exchange find them.
    const QUrl authorization = oauth2.authorizationUrl();
    const QUrlQuery query(authorization);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // FullyDecoded resolves the percent sequences, so the comparison does not depend on how the
    // URL escapes colons, slashes or the blanks of the scope.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1/oidc-callback"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("openid profile offline_access"));
    // 43 characters are 32 bytes in base64url without padding: 256 bits at 6 bits a character give
    // 42.67, rounded up. It is also the shortest code verifier that PKCE allows.
    const QRegularExpression base64url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    for (const QByteArray& value : {config.codeVerifier, config.state, config.nonce})
        EXPECT_TRUE(base64url.match(QString::fromLatin1(value)).hasMatch()) << value.constData();
    // One random value used for both would pass the pattern above; this comparison catches it.
    EXPECT_NE(config.state, config.nonce);
    // S256 hashes the verifier's text as it stands, not the bytes it encodes. The provider repeats
    // this calculation at the exchange, so a padding "=" left on or the ordinary base64 alphabet
    // would make it refuse the code.
    const QByteArray challenge = QCryptographicHash::hash(config.codeVerifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")).toLatin1(), challenge);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")).toLatin1(), config.state);

    // signIn plays the user at the login form and hands back the URL it ended at. The client has
    // to recognise that URL as its own redirect before the code in it is worth exchanging.
    const QUrl redirect = oidc::signIn(authorization);
    ASSERT_TRUE(oauth2.isRedirect(redirect)) << qPrintable(redirect.toString());
    const Tokens tokens = exchange(redirect);
    ASSERT_EQ(tokens.error, QString());
    EXPECT_EQ(tokens.status, 200);
    EXPECT_EQ(tokens.user, QLatin1String(TestIdentityProvider::kUser));
    EXPECT_GT(tokens.expiresIn, 0);
    EXPECT_EQ(tokens.refreshExpiresIn, 3600);
    // Fatal, because the renewal and the revocation below have nothing to work with if there is no
    // refresh token.
    ASSERT_FALSE(tokens.refresh.isEmpty());
    // tokens.user is what the client reported; here the access token itself is put to the issuer,
    // and both must lead to the same user.
    EXPECT_EQ(TestIdentityProvider::userOf(provider.issuer(), tokens.access), QLatin1String(TestIdentityProvider::kUser));
    EXPECT_TRUE(config.codeVerifier.isEmpty() && config.state.isEmpty() && config.nonce.isEmpty())
        << "the login's values are used once";

    // The same code a second time: the provider refuses, and its words come back.
    const Tokens again = exchange(redirect);
    // Only the presence of an error and the absence of an access token are checked, not the
    // wording.
    EXPECT_FALSE(again.error.isEmpty());
    EXPECT_TRUE(again.access.isEmpty());

    const Tokens renewed = refresh(tokens.refresh);
    ASSERT_EQ(renewed.error, QString());
    EXPECT_EQ(renewed.status, 200);
    EXPECT_FALSE(renewed.access.isEmpty());
    // An access token equal to the first would mean that the old one was handed back instead of a
    // renewed one.
    EXPECT_NE(renewed.access, tokens.access);
    // From here on the refresh token of this answer is used, since a provider may replace the old
    // one at each renewal.
    ASSERT_FALSE(renewed.refresh.isEmpty());
    EXPECT_EQ(TestIdentityProvider::userOf(provider.issuer(), renewed.access), QLatin1String(TestIdentityProvider::kUser));

    // A status of 200 alone proves little: by the revocation standard a provider answers 200 for a
    // token it does not know, too. Hence the attempt to refresh that follows.
    const QPair<int, QString> revoked = revoke(renewed.refresh);
    EXPECT_EQ(revoked.first, 200);
    EXPECT_EQ(revoked.second, QString());
    const Tokens afterRevoke = refresh(renewed.refresh);
    EXPECT_TRUE(afterRevoke.access.isEmpty());
    EXPECT_EQ(afterRevoke.status, 400);
    // Error texts have the form "code: description". Only the code is fixed by the standard, the
    // description is the provider's own wording, so the comparison stops at the start.
    EXPECT_TRUE(afterRevoke.error.startsWith(QLatin1String("invalid_grant"))) << qPrintable(afterRevoke.error);
}

// Uses the real login form with a password the provider rejects. Whatever URL signIn ends at,
// isRedirect() must not take it for the client's own.
TEST_F(OAuth2, AWrongPasswordAtTheProviderBringsNoRedirect)
{
    TestIdentityProvider provider;
    const QString why = provider.start();
    if (!why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    ASSERT_EQ(discover(provider.issuer()), QString());
    s3OAuth2 oauth2;
    EXPECT_FALSE(oauth2.isRedirect(oidc::signIn(oauth2.authorizationUrl(), "wrong")));
}

TEST_F(OAuth2, RefusesWhatAWrongOrHostileProviderAnswers)
{
    // The server's handler reads these three by reference at each request, so a case sets its
    // answer by assigning them before it calls the client. They are declared ahead of the server
    // so that they outlive it.
    QByteArray discovery;
    QByteArray tokenAnswer;
    int tokenStatus = 200;
    TestHttpServer server([&](const TestHttpRequest& request) {
        // Discovery is recognised by its path; any other request gets the token answer. An empty
        // discovery body stands for 404.
        if (request.target.startsWith("/.well-known/"))
            return TestHttpAnswer{discovery.isEmpty() ? 404 : 200, {{"Content-Type", "application/json"}}, discovery, false};
        return TestHttpAnswer{tokenStatus, {{"Content-Type", "application/json"}}, tokenAnswer, false};
    });
    // A plain http address, accepted because it is on the loopback host; the same scheme on
    // another host is refused below.
    const QString issuer = QString::fromLatin1(server.base());
    // An empty token argument stays in the document as an empty string; the key is not left out.
    const auto document = [&](const QString& iss, const QString& authorization, const QString& token) {
        return QJsonDocument(QJsonObject{{"issuer", iss}, {"authorization_endpoint", authorization}, {"token_endpoint", token}})
            .toJson();
    };
    struct DiscoveryCase
    {
        const char* what;
        QByteArray body;
        QString expected;
    };
    // Each expected text quotes the offending value, so a refusal for another reason does not
    // pass. In the last case the document is valid and only followed by 256 * 1024 blanks, which
    // JSON permits: nothing but its size can be the reason for refusing it. The 256 in that
    // message is the bound in KiB.
    const DiscoveryCase discoveries[] = {
        {"other issuer", document(QStringLiteral("https://evil.example"), issuer + "/auth", issuer + "/token"),
         s3GetMessageText(10443).arg(QStringLiteral("https://evil.example"))},
        {"plain http end point on another host",
         document(issuer, issuer + "/auth", QStringLiteral("http://id.example.org/token")),
         s3GetMessageText(10444).arg(QStringLiteral("http://id.example.org/token"))},
        {"no token end point", document(issuer, issuer + "/auth", QString()), s3GetMessageText(10445)},
        {"not found", QByteArray(), QStringLiteral("HTTP 404")},
        {"no JSON", QByteArray("<html>"), s3GetMessageText(10445)},
        {"past its bound", document(issuer, issuer + "/auth", issuer + "/token") + QByteArray(256 * 1024, ' '),
         s3GetMessageText(10453).arg(issuer + QStringLiteral("/.well-known/openid-configuration"), QStringLiteral("256"))},
    };
    for (const DiscoveryCase& c : discoveries) {
        SCOPED_TRACE(c.what);
        discovery = c.body;
        EXPECT_EQ(discover(issuer), c.expected);
        // A refused discovery must leave no token end point behind that a later exchange could
        // use.
        EXPECT_TRUE(s3OAuth2Config::instance().tokenEndpoint.isEmpty());
    }
    EXPECT_EQ(discover(QStringLiteral("http://id.example.org")),
              s3GetMessageText(10444).arg(QStringLiteral("http://id.example.org")))
        << "an http issuer off the loopback host is not even asked";

    // One good discovery serves all the token cases below; they repeat only the login, so a
    // refused token must leave the end points in place.
    discovery = document(issuer, issuer + "/auth", issuer + "/token");
    ASSERT_EQ(discover(issuer), QString());
    // Signed, but with a key the client never checks: it came straight from the token end point.
    const auto idToken = [](const QJsonObject& claims, const char* algorithm) {
        // One section of a JWT: compact JSON in base64url without padding, as the dots between
        // sections require no other separator.
        const auto part = [](const QJsonObject& json) {
            return QJsonDocument(json).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        };
        // For "none" the third section is empty, so the token ends in a dot. qstrcmp minds the
        // case: "NONE" gets a signature section and looks signed, and the client has to refuse it
        // by its algorithm name.
        return part(QJsonObject{{"alg", QLatin1String(algorithm)}, {"typ", "JWT"}}) + '.' + part(claims) + (qstrcmp(algorithm, "none") == 0 ? QByteArray(".") : QByteArray(".c2lnbmVkLWJ5LWFub3RoZXIta2V5"));
    };
    // Read once, so that the times in the claims and those quoted in the expected messages are the
    // same second.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The claims of an acceptable token, from which the cases depart. "%nonce" is a placeholder,
    // as the real nonce exists only after authorizationUrl() has run for the case. The times are
    // doubles because JSON numbers are held that way.
    const QJsonObject good{{"iss", issuer}, {"aud", "erp-desktop"}, {"nonce", "%nonce"}, {"preferred_username", "clerk"}, {"iat", double(now)}, {"exp", double(now + 300)}};
    // A copy of the good claims with some changed; an Undefined value takes the claim out, as in
    // the case without "exp".
    const auto with = [&good](std::initializer_list<QPair<QString, QJsonValue>> changes) {
        QJsonObject claims = good;
        for (const auto& change : changes) {
            if (change.second.isUndefined())
                claims.remove(change.first);
            else
                claims.insert(change.first, change.second);
        }
        return claims;
    };
    // The form in which the messages show a time that lies within the calendar.
    const auto utc = [](qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate); };
    const QJsonArray twoClients{"erp-desktop", "reporting"};
    struct TokenCase
    {
        const char* what;
        const char* redirectQuery; // %1: the login's state
        QJsonObject claims;
        const char* algorithm;
        int status;
        QByteArray body; // empty: a good answer with the claims
        // Empty means that the login must succeed; it also decides which of the checks at the end
        // of the loop apply.
        QString expected;
    };
    // Each case departs from the good login in one respect. The clock skew works in the client's
    // favour: a token past its expiry by half of s3OAuth2ClockSkewSeconds is still taken, one past
    // it by 3600 seconds is not. With two audiences it is not enough to be among them; "azp" must
    // be present and name this client. The oversized token answer is well-formed JSON with an
    // access token, so only its length speaks against it.
    const TokenCase cases[] = {
        {"good", "code=c1&state=%1", good, "RS256", 200, {}, QString()},
        {"wrong state", "code=c1&state=forged", good, "RS256", 200, {}, s3GetMessageText(10440)},
        {"no state", "code=c1", good, "RS256", 200, {}, s3GetMessageText(10440)},
        {"provider error", "error=access_denied&error_description=Nicht%20erlaubt&state=%1", good, "RS256", 200, {}, QStringLiteral("access_denied: Nicht erlaubt")},
        {"wrong nonce", "code=c1&state=%1", with({{"nonce", "someone-elses"}}), "RS256", 200, {}, s3GetMessageText(10441)},
        {"wrong audience", "code=c1&state=%1", with({{"aud", QJsonArray{"another-client"}}}), "RS256", 200, {}, s3GetMessageText(10442)},
        {"other issuer in the token", "code=c1&state=%1", with({{"iss", "https://evil.example"}}), "RS256", 200, {}, s3GetMessageText(10443).arg(QStringLiteral("https://evil.example"))},
        {"unsigned", "code=c1&state=%1", good, "none", 200, {}, s3GetMessageText(10449)},
        {"unsigned, in capitals", "code=c1&state=%1", good, "NONE", 200, {}, s3GetMessageText(10449)},
        {"expired an hour ago", "code=c1&state=%1", with({{"iat", double(now - 3900)}, {"exp", double(now - 3600)}}), "RS256", 200, {}, s3GetMessageText(10447).arg(utc(now - 3600))},
        {"expired within the clock skew", "code=c1&state=%1", with({{"iat", double(now - 300)}, {"exp", double(now - s3OAuth2ClockSkewSeconds / 2)}}), "RS256", 200, {}, QString()},
        {"issued an hour ahead", "code=c1&state=%1", with({{"iat", double(now + 3600)}, {"exp", double(now + 3900)}}), "RS256", 200, {}, s3GetMessageText(10448).arg(utc(now + 3600))},
        {"no expiry", "code=c1&state=%1", with({{"exp", QJsonValue::Undefined}}), "RS256", 200, {}, s3GetMessageText(10452)},
        {"a second client beside us, no azp", "code=c1&state=%1", with({{"aud", twoClients}}), "RS256", 200, {}, s3GetMessageText(10451)},
        {"a second client beside us, azp names it", "code=c1&state=%1", with({{"aud", twoClients}, {"azp", "reporting"}}), "RS256", 200, {}, s3GetMessageText(10450).arg(QStringLiteral("reporting"))},
        {"a second client beside us, azp names us", "code=c1&state=%1", with({{"aud", twoClients}, {"azp", "erp-desktop"}}), "RS256", 200, {}, QString()},
        {"token end point refuses", "code=c1&state=%1", good, "RS256", 400,
         QByteArray(R"({"error":"invalid_grant","error_description":"code expired"})"),
         QStringLiteral("invalid_grant: code expired")},
        {"token answer past its bound", "code=c1&state=%1", good, "RS256", 200,
         QByteArray(R"({"access_token":"a1","padding":")") + QByteArray(256 * 1024, 'p') + QByteArray(R"("})"),
         s3GetMessageText(10453).arg(issuer + QStringLiteral("/token"), QStringLiteral("256"))},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        s3OAuth2 oauth2;
        // Called for its effect, not for the URL: an exchange uses up the login's values, so each
        // case needs new ones. It must come before the nonce and the state are read below.
        oauth2.authorizationUrl();
        const s3OAuth2Config& config = s3OAuth2Config::instance();
        QJsonObject claims = c.claims;
        // Only the placeholder is replaced; the case with a foreign nonce keeps its own.
        if (claims.value("nonce") == QLatin1String("%nonce"))
            claims.insert("nonce", QString::fromLatin1(config.nonce));
        tokenStatus = c.status;
        tokenAnswer = c.body.isEmpty()
                          ? QJsonDocument(QJsonObject{{"access_token", "a1"},
                                                      {"expires_in", 300},
                                                      {"refresh_token", "r1"},
                                                      {"id_token", QString::fromLatin1(idToken(claims, c.algorithm))}})
                                .toJson()
                          : c.body;
        // The state is copied into the URL here, before the exchange empties it. A query without
        // %1, such as the one with the forged state, stays as it is.
        const Tokens out = exchange(QUrl(QStringLiteral("http://127.0.0.1/oidc-callback?") + QString::fromLatin1(c.redirectQuery).replace(QLatin1String("%1"), QString::fromLatin1(config.state))));
        // Exactly one signal is due in each case, also where the redirect itself is the reason for
        // the refusal.
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.error, c.expected);
        // Tokens and error exclude each other: a refused login must not hand out the access token
        // that the answer contained.
        EXPECT_EQ(out.access.isEmpty(), !c.expected.isEmpty());
        if (c.expected.isEmpty()) {
            // Taken from "preferred_username" in the ID token; the answer around it names no user.
            EXPECT_EQ(out.user, QStringLiteral("clerk"));
            EXPECT_EQ(out.refreshExpiresIn, -1) << "no lifetime sent: none";
        }
    }
    // The redirect check compares scheme, host, port and path exactly.
    s3OAuth2 oauth2;
    // The query is not part of the comparison, since the code and the state in it differ at each
    // login.
    EXPECT_TRUE(oauth2.isRedirect(QUrl(QStringLiteral("http://127.0.0.1/oidc-callback?code=1"))));
    // Each address differs in one part only: scheme, port, host, path. "localhost" is refused
    // although it usually leads to the same machine, because hosts are compared as text.
    for (const char* other : {"https://127.0.0.1/oidc-callback", "http://127.0.0.1:8080/oidc-callback",
                              "http://localhost/oidc-callback", "http://127.0.0.1/oidc-callback/x"})
        EXPECT_FALSE(oauth2.isRedirect(QUrl(QLatin1String(other)))) << other;
    // Without a revocation end point the answer is empty, after the call returned.
    EXPECT_EQ(revoke(QStringLiteral("r1")), qMakePair(0, QString()));
}

// The token's "alg" must be one the provider announced in its discovery
// document, compared as JOSE compares names (exactly); a provider that
// announces none is taken to sign with RS256. Times far off the calendar
// are refused with their number.
TEST_F(OAuth2, TheTokensAlgorithmMustBeOneTheProviderAnnouncesAndFarTimesAreShownAsNumbers)
{
    QByteArray discovery;
    TestHttpServer server([&](const TestHttpRequest&) {
        return TestHttpAnswer{200, {{"Content-Type", "application/json"}}, discovery, false};
    });
    const QString issuer = QString::fromLatin1(server.base());
    // Undefined leaves the key out of the document, while an empty array stays in as an empty
    // list. The client must treat both alike.
    const auto announcing = [&](const QJsonValue& algorithms) {
        QJsonObject document{{"issuer", issuer}, {"authorization_endpoint", issuer + "/auth"}, {"token_endpoint", issuer + "/token"}};
        if (!algorithms.isUndefined())
            document.insert("id_token_signing_alg_values_supported", algorithms);
        return QJsonDocument(document).toJson();
    };
    const auto part = [](const QJsonObject& json) {
        return QJsonDocument(json).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The ID token is handed straight to the checking function, so there is no login and no token
    // answer here. The nonce is a fixed "n1", matched by the configuration in the loop.
    const auto token = [&](const QString& algorithm, double issued, double expires) {
        const QJsonObject claims{{"iss", issuer}, {"aud", "erp-desktop"}, {"nonce", "n1"}, {"iat", issued}, {"exp", expires}};
        return part(QJsonObject{{"alg", algorithm}, {"typ", "JWT"}}) + '.' + part(claims) + ".c2lnbmF0dXJl";
    };
    const QJsonArray rsAndEs{"RS256", "ES256"};
    // Still holds its place marker; arg() returns a new string, so the template serves all the
    // cases.
    const QString algorithmRefused = s3GetMessageText(10465);
    struct Case
    {
        const char* what;
        QJsonValue announced; // undefined: the document names none
        QString algorithm;
        double issued;  // relative to now, or an absolute value beyond 1e12
        double expires; // likewise
        QString expected;
    };
    // "none" is refused as unsigned even when announced, but "none " with a blank is just a name
    // that was not announced and gets the other message. 1e19 is beyond a 64-bit integer (about
    // 9.22e18), so such a time cannot become a date and is quoted as a number. An expiry of 1e300
    // is merely far ahead and passes.
    const Case cases[] = {
        {"RS256 where none are announced", QJsonValue::Undefined, "RS256", 0, 300, QString()},
        {"ES256 where none are announced", QJsonValue::Undefined, "ES256", 0, 300, algorithmRefused.arg("ES256")},
        {"HS256 where none are announced", QJsonValue::Undefined, "HS256", 0, 300, algorithmRefused.arg("HS256")},
        {"an empty list is none", QJsonArray{}, "ES256", 0, 300, algorithmRefused.arg("ES256")},
        {"an announced one", rsAndEs, "ES256", 0, 300, QString()},
        {"one not announced", rsAndEs, "PS256", 0, 300, algorithmRefused.arg("PS256")},
        {"in other letters", rsAndEs, "rs256", 0, 300, algorithmRefused.arg("rs256")},
        {"with a blank behind", rsAndEs, "RS256 ", 0, 300, algorithmRefused.arg("RS256 ")},
        {"none with a blank behind", rsAndEs, "none ", 0, 300, algorithmRefused.arg("none ")},
        {"unknown", rsAndEs, "XY999", 0, 300, algorithmRefused.arg("XY999")},
        {"none, though announced", QJsonArray{"none", "RS256"}, "none", 0, 300, s3GetMessageText(10449)},
        {"expired at -1e300", QJsonValue::Undefined, "RS256", 0, -1e300, s3GetMessageText(10447).arg(QStringLiteral("-1e+300"))},
        {"issued at 1e300", QJsonValue::Undefined, "RS256", 1e300, 1e300, s3GetMessageText(10448).arg(QStringLiteral("1e+300"))},
        {"expires at 1e300", QJsonValue::Undefined, "RS256", 0, 1e300, QString()},
        {"expired at -1e19", QJsonValue::Undefined, "RS256", 0, -1e19, s3GetMessageText(10447).arg(QStringLiteral("-1e+19"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discovery = announcing(c.announced);
        ASSERT_EQ(discover(issuer), QString());
        // A copy, so that the nonce set next does not reach the shared configuration.
        s3OAuth2Config config = s3OAuth2Config::instance();
        config.nonce = "n1";
        // 300 becomes now + 300, while -1e300 stays as it is. The seconds since 1970 are around
        // 1e9, so no offset in use comes near the limit of 1e12.
        const auto at = [now](double value) { return std::abs(value) > 1e12 ? value : double(now) + value; };
        // The clock is passed in, so the check judges by the very second from which the token was
        // made. An empty text means accepted.
        EXPECT_EQ(s3OAuth2IdTokenFailure(token(c.algorithm, at(c.issued), at(c.expires)), config, now), c.expected);
    }
}
