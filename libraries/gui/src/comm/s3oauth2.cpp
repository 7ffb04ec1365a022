/*
 * Runs an OpenID Connect login and the later care of its tokens, with one HTTP request in flight
 * per object. The calls build on each other through the shared configuration: the provider is set,
 * discovery fills in the end points, the authorization URL creates the login's one-time values,
 * and the redirect is checked against them before its code is exchanged. Requests leave through
 * send() and come back in onFinished(), which turns transport, HTTP and provider errors into one
 * failure text and hands the answer to the matching end method. An empty failure text means
 * success throughout. Requests refused locally report through the same signals, queued, with
 * status 0.
 */
#include "comm/s3oauth2.h"

#include "comm/s3httpclient.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// Writes only while test flag 318 is set, but callers build the text either way. Pass secrets
// through presence() and URLs without their query, since a redirect's query carries the code and
// state.
void trace(const s3String& text)
{
    if (glob::testFlags()->contains(318))
        s3TestausProxy::instance()->write(s3String("s3OAuth2::") + text);
}

// Lets a trace show whether a secret was there without showing any of it.
s3String presence(const QString& secret) { return secret.isEmpty() ? s3String("empty") : s3String("present"); }

// Strips all trailing slashes, so "realm", "realm/" and "realm//" become equal. Issuers are
// compared in this form, and a path can be appended without doubling the slash.
s3String withoutSlash(s3String text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The URL alphabet uses '-' and '_' in place of '+' and '/', so the result can stand in a query as
// it is. 32 bytes give 43 characters once the single '=' is dropped.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Joins both fields as "error: description", or returns whichever one is present. The result is
// empty when neither is a non-empty string, and onFinished() then falls back to the HTTP status.
s3String providerError(const QJsonObject& json)
{
    const QString error = json.value(QLatin1String("error")).toString();
    const QString description = json.value(QLatin1String("error_description")).toString();
    if (error.isEmpty())
        return description;
    return description.isEmpty() ? s3String(error) : s3String(error + QLatin1String(": ") + description);
}

// Accepts a number or a string holding one, so 3600 and "3600" both give 3600. A missing key,
// another JSON type, a fraction such as 3600.5 or unreadable text gives `absent`.
int intValue(const QJsonObject& json, const char* key, int absent)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isDouble())
        return value.toInt(absent);
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        return ok ? number : absent;
    }
    return absent;
}

} // namespace

// Created on first use and then shared by all s3OAuth2 objects. Its fields are read and written
// without a lock.
s3OAuth2Config& s3OAuth2Config::instance()
{
    static s3OAuth2Config config;
    return config;
}

// The whole object is reset before the arguments are read, so they must not refer to this object's
// own fields. Blank scopes or a blank redirect keep the defaults that the reset restored, while a
// blank issuer or client is stored and makes fetchConfiguration() fail with message 10446.
void s3OAuth2Config::setProvider(const s3String& issuerText, const s3String& client, const s3String& scopeText,
                                 const s3String& redirect)
{
    *this = s3OAuth2Config();
    issuer = issuerText.trimmed();
    clientId = client.trimmed();
    if (!scopeText.trimmed().isEmpty())
        scopes = scopeText.trimmed();
    if (!redirect.trimmed().isEmpty())
        redirectUri = redirect.trimmed();
}

// QUrl stores scheme and host in lower case, so plain comparisons are enough here. The host must
// not be empty even for "https".
bool s3OAuth2SecureUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

QByteArray s3OAuth2RandomText()
{
    // The buffer is left uninitialized because the next line overwrites all of it: 32 / 4 = 8
    // values of 32 bits. A new length must stay a multiple of 4, or the last bytes would keep
    // undefined content.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return base64Url(bytes);
}

// The hash is taken over the verifier's base64url text, not over the random bytes behind it. That
// text is also what requestTokens() sends as code_verifier, so the provider can repeat the
// calculation.
QByteArray s3OAuth2CodeChallenge(const QByteArray& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
}

s3OAuth2::s3OAuth2(QObject* parent) : QObject(parent) {}

// The client is created without a parent, so Qt's object tree would not delete it. The QPointer is
// null if it has already gone.
s3OAuth2::~s3OAuth2()
{
    if (!m_client.isNull())
        delete m_client.data();
}

// Starting a request abandons the one before it: the old client is scheduled for deletion and no
// longer matches m_client, so onFinished() ignores an answer it may still deliver. Its caller then
// gets no signal for it.
void s3OAuth2::send(Step step, const QUrl& url, const QStringList& params)
{
    if (!m_client.isNull())
        m_client->deleteLater();
    // The step and the client are stored before the request starts, because onFinished() needs
    // both to recognise the answer and pass it on.
    m_step = step;
    auto* client = new s3HttpClient;
    m_client = client;
    connect(client, &s3HttpClient::finished, this, &s3OAuth2::onFinished);
    client->setMaxAnswerSize(step == Discovery ? s3HttpAnswerLimit::Discovery : s3HttpAnswerLimit::Token);
    if (step == Discovery)
        client->get(url, false, s3String());
    else
        client->post(url, params, false, s3String());
}

// Checks the configured issuer and client, then requests the discovery document. The answer is
// judged and stored by endDiscovery().
void s3OAuth2::fetchConfiguration()
{
    s3OAuth2Config& config = s3OAuth2Config::instance();
    // Old end points go first, so a failed discovery leaves none behind. requestTokens() and
    // requestRefreshAccessToken() then refuse with message 10445 instead of using those of an
    // earlier run.
    config.authorizationEndpoint = config.tokenEndpoint = config.revocationEndpoint = QUrl();
    config.idTokenAlgorithms.clear();
    const QUrl issuer(config.issuer);
    trace(s3Literal("fetchConfiguration() issuer='%1'").arg(config.issuer));
    if (config.issuer.isEmpty() || config.clientId.isEmpty()) {
        const s3String text = s3GetMessageText(10446);
        // The signal is queued so that it arrives after this method has returned, as a network
        // answer would. With `this` as context, the call is dropped if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this, text] { emit finishedFetchConfiguration(0, text); }, Qt::QueuedConnection);
        return;
    }
    if (!s3OAuth2SecureUrl(issuer)) {
        const s3String text = s3GetMessageText(10444).arg(config.issuer);
        QMetaObject::invokeMethod(
            this, [this, text] { emit finishedFetchConfiguration(0, text); }, Qt::QueuedConnection);
        return;
    }
    send(Discovery, QUrl(withoutSlash(config.issuer) + QLatin1String("/.well-known/openid-configuration")), {});
}

// Each call replaces the verifier, state and nonce, so a redirect belonging to an earlier URL no
// longer passes requestTokens(). Discovery must have succeeded before, since the URL is built on
// its authorization end point.
QUrl s3OAuth2::authorizationUrl()
{
    s3OAuth2Config& config = s3OAuth2Config::instance();
    config.codeVerifier = s3OAuth2RandomText();
    config.state = s3OAuth2RandomText();
    config.nonce = s3OAuth2RandomText();
    QUrl url = config.authorizationEndpoint;
    // Starting from the end point's own query keeps parameters the provider already put there.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    // QUrlQuery leaves a literal '+' alone, and a receiver may read that as a space. Encoding the
    // value first avoids this: '+' becomes %2B, '&' becomes %26, and "openid profile" becomes
    // "openid%20profile".
    const auto add = [&query](const char* name, const QString& value) {
        query.addQueryItem(QLatin1String(name), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_id", config.clientId);
    add("redirect_uri", config.redirectUri);
    add("scope", config.scopes);
    add("state", QString::fromLatin1(config.state));
    add("nonce", QString::fromLatin1(config.nonce));
    add("code_challenge", QString::fromLatin1(s3OAuth2CodeChallenge(config.codeVerifier)));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Language tags are written with a hyphen, so "de_DE" is sent as "de-DE".
    add("ui_locales", s3CurrentLocaleName().replace(QLatin1Char('_'), QLatin1Char('-')));
    url.setQuery(query);
    trace(s3Literal("authorizationUrl() %1 state %2 nonce %3 verifier %4")
              .arg(url.toString(QUrl::RemoveQuery), presence(QString::fromLatin1(config.state)),
                   presence(QString::fromLatin1(config.nonce)), presence(QString::fromLatin1(config.codeVerifier))));
    return url;
}

// The query is left out of the comparison because it carries the code and state. A port counts as
// written: an explicit 80 does not equal a missing one, which reads as -1.
bool s3OAuth2::isRedirect(const QUrl& url) const
{
    const QUrl redirect(s3OAuth2Config::instance().redirectUri);
    return url.scheme() == redirect.scheme() && url.host() == redirect.host() && url.port(-1) == redirect.port(-1) && url.path() == redirect.path();
}

// Takes the address the provider redirected to and exchanges its code for tokens. The verifier
// created by authorizationUrl() goes along and shows that the same client started the login.
void s3OAuth2::requestTokens(const QUrl& redirect)
{
    const s3OAuth2Config& config = s3OAuth2Config::instance();
    const QUrlQuery query(redirect);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    trace(s3Literal("requestTokens() %1 state %2 code %3")
              .arg(redirect.toString(QUrl::RemoveQuery), presence(state), presence(code)));
    s3String failure;
    // The state comes first, so an error text from the redirect is used only if the redirect
    // belongs to this login. An empty stored state means that no login is running; without that
    // test, a redirect lacking a state would compare as equal.
    if (config.state.isEmpty() || state != QString::fromLatin1(config.state)) {
        failure = s3GetMessageText(10440);
    } else if (query.hasQueryItem(QStringLiteral("error"))) {
        // The query's error fields are put into a JSON object so that providerError() formats them
        // just like those of an HTTP answer.
        QJsonObject json;
        json.insert(QStringLiteral("error"), query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
        json.insert(QStringLiteral("error_description"),
                    query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded));
        failure = providerError(json);
    } else if (code.isEmpty() || !config.tokenEndpoint.isValid()) {
        failure = s3GetMessageText(10445);
    }
    if (!failure.isEmpty()) {
        trace(s3Literal("requestTokens() refused: %1").arg(failure));
        QMetaObject::invokeMethod(
            this, [this, failure] { emit finishedRequestTokens(0, s3String(), 0, s3String(), -1, s3String(), failure); },
            Qt::QueuedConnection);
        return;
    }
    send(Tokens, config.tokenEndpoint,
         {QStringLiteral("grant_type=authorization_code"), QStringLiteral("code=") + code,
          QStringLiteral("redirect_uri=") + config.redirectUri, QStringLiteral("client_id=") + config.clientId,
          QStringLiteral("code_verifier=") + QString::fromLatin1(config.codeVerifier)});
}

void s3OAuth2::requestRefreshAccessToken(const s3String& refreshToken)
{
    const s3OAuth2Config& config = s3OAuth2Config::instance();
    trace(s3Literal("requestRefreshAccessToken() refresh token %1").arg(presence(refreshToken)));
    // Kept until the answer arrives, because endRefresh() reports this token again if the provider
    // sends no new one.
    m_oldRefreshToken = refreshToken;
    if (!config.tokenEndpoint.isValid() || refreshToken.isEmpty()) {
        const s3String text = s3GetMessageText(10445);
        QMetaObject::invokeMethod(
            this, [this, text] { emit finishedRequestRefreshAccessToken(0, s3String(), 0, s3String(), -1, text); },
            Qt::QueuedConnection);
        return;
    }
    // The scopes granted at login are requested again. If the token answer named none, the
    // configured ones are used.
    send(Refresh, config.tokenEndpoint,
         {QStringLiteral("grant_type=refresh_token"), QStringLiteral("refresh_token=") + refreshToken,
          QStringLiteral("client_id=") + config.clientId,
          QStringLiteral("scope=") + (config.grantedScopes.isEmpty() ? config.scopes : config.grantedScopes)});
}

// A missing end point or an empty token is reported with an empty error text, so the caller sees
// no failure although nothing was sent.
void s3OAuth2::revokeRefreshToken(const s3String& refreshToken)
{
    const s3OAuth2Config& config = s3OAuth2Config::instance();
    trace(s3Literal("revokeRefreshToken() refresh token %1 end point %2")
              .arg(presence(refreshToken), config.revocationEndpoint.toString(QUrl::RemoveQuery)));
    // Without an end point the caller's flow is the same, only empty.
    if (!config.revocationEndpoint.isValid() || refreshToken.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { emit finishedRevokeRefreshToken(0, s3String()); },
            Qt::QueuedConnection);
        return;
    }
    send(Revoke, config.revocationEndpoint,
         {QStringLiteral("token=") + refreshToken, QStringLiteral("token_type_hint=refresh_token"),
          QStringLiteral("client_id=") + config.clientId});
}

// Common end of all four requests. Failures are ranked: the transport error first, then the
// provider's own text, then the bare HTTP status, and last an answer that is not a JSON object.
void s3OAuth2::onFinished(s3HttpClient* client, int statusCode, s3String content, s3String, QList<QNetworkCookie>,
                          bool error, s3String errorText)
{
    // An answer from a client that send() has since replaced must not be taken for that of the
    // current step.
    if (client != m_client.data())
        return;
    // deleteLater() is used because this call comes from the client's own signal. Client and step
    // are reset before any result is emitted, so a connected slot can start the next request at
    // once without this method clearing it afterwards.
    client->deleteLater();
    m_client.clear();
    const Step step = m_step;
    m_step = Idle;
    trace(s3Literal("onFinished() step=%1 status=%2%3")
              .arg(int(step))
              .arg(statusCode)
              .arg(error ? s3String(" error=") + errorText : s3String()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &parseError);
    // Content that is no JSON object gives an empty object here, so providerError() can be called
    // on it and returns an empty text.
    const QJsonObject json = document.object();
    s3String failure;
    if (error)
        failure = errorText;
    else if (statusCode < 200 || statusCode >= 300)
        failure = providerError(json);
    // An error status without a usable provider text still has to count as a failure: a 503 with
    // an HTML page becomes "HTTP 503".
    if (!error && failure.isEmpty() && (statusCode < 200 || statusCode >= 300))
        failure = s3Literal("HTTP %1").arg(statusCode);
    // Revocation leaves before the JSON check because its success needs no body: a 200 with empty
    // content is reported without an error.
    if (step == Revoke) {
        emit finishedRevokeRefreshToken(statusCode, failure);
        return;
    }
    if (failure.isEmpty() && !document.isObject())
        failure = s3GetMessageText(10445);
    switch (step) {
    case Discovery:
        endDiscovery(statusCode, json, failure);
        break;
    case Tokens:
        endTokens(statusCode, json, failure);
        break;
    case Refresh:
        endRefresh(statusCode, json, failure);
        break;
    default:
        break;
    }
}

// Checks run in order and the first failure is kept. The configuration is changed only when all of
// them pass, so it never holds part of a refused document.
void s3OAuth2::endDiscovery(int status, const QJsonObject& json, const s3String& failureIn)
{
    s3OAuth2Config& config = s3OAuth2Config::instance();
    s3String failure = failureIn;
    const QString issuer = json.value(QLatin1String("issuer")).toString();
    const QUrl authorization(json.value(QLatin1String("authorization_endpoint")).toString());
    const QUrl token(json.value(QLatin1String("token_endpoint")).toString());
    const QString revocationText = json.value(QLatin1String("revocation_endpoint")).toString();
    const QUrl revocation(revocationText);
    // The document must name the issuer it was requested from, apart from trailing slashes.
    // Otherwise the end points of a different provider would be adopted.
    if (failure.isEmpty() && withoutSlash(issuer) != withoutSlash(config.issuer))
        failure = s3GetMessageText(10443).arg(issuer);
    if (failure.isEmpty() && (authorization.isEmpty() || token.isEmpty()))
        failure = s3GetMessageText(10445);
    // The revocation end point is optional, so an empty one is skipped. The other two have already
    // been found non-empty if no failure is set.
    for (const QUrl& url : {authorization, token, revocation})
        if (failure.isEmpty() && !url.isEmpty() && !s3OAuth2SecureUrl(url))
            failure = s3GetMessageText(10444).arg(url.toString(QUrl::RemoveQuery));
    if (failure.isEmpty()) {
        config.idTokenAlgorithms.clear();
        for (const QJsonValue& value : json.value(QLatin1String("id_token_signing_alg_values_supported")).toArray())
            if (value.isString())
                config.idTokenAlgorithms << value.toString();
        config.authorizationEndpoint = authorization;
        config.tokenEndpoint = token;
        config.revocationEndpoint = revocationText.isEmpty() ? QUrl() : revocation;
    }
    trace(s3Literal("endDiscovery() status=%1 token end point '%2' revocation end point '%3'%4")
              .arg(status)
              .arg(config.tokenEndpoint.toString(QUrl::RemoveQuery), config.revocationEndpoint.toString(QUrl::RemoveQuery),
                   failure.isEmpty() ? s3String() : s3String(" failure=") + failure));
    emit finishedFetchConfiguration(status, failure);
}

// The checks go from structure to algorithm, issuer, audience, party, nonce and times, and the
// first that fails supplies the text. `now` is a parameter, so the result depends on the arguments
// and not on the clock.
s3String s3OAuth2IdTokenFailure(const QByteArray& idToken, const s3OAuth2Config& config, qint64 now)
{
    // A signed token has the form header.claims.signature. Only the first two parts are decoded
    // below.
    const QList<QByteArray> parts = idToken.split('.');
    if (parts.size() != 3)
        return s3GetMessageText(10445);
    // No signature check: the token came straight from the token end point
    // over a verified connection. But the client never asked for an unsigned
    // one, so a token that says it is unsigned is not this provider's answer.
    const QJsonObject header =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts.at(0), QByteArray::Base64UrlEncoding)).object();
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding)).object();
    if (header.isEmpty() || claims.isEmpty())
        return s3GetMessageText(10445);
    const QString algorithm = header.value(QLatin1String("alg")).toString();
    if (algorithm.isEmpty() || algorithm.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return s3GetMessageText(10449);
    // JOSE names are compared as written: "rs256" or "RS256 " is no RS256.
    const QStringList announced =
        config.idTokenAlgorithms.isEmpty() ? QStringList{QStringLiteral("RS256")} : config.idTokenAlgorithms;
    // The refused name comes from the token and may be of any length, so the message shows at most
    // 40 characters of it.
    if (!announced.contains(algorithm, Qt::CaseSensitive))
        return s3GetMessageText(10465).arg(algorithm.left(40));
    if (withoutSlash(claims.value(QLatin1String("iss")).toString()) != withoutSlash(config.issuer))
        return s3GetMessageText(10443).arg(claims.value(QLatin1String("iss")).toString());
    // "aud" may be a single string or an array. Wrapping the string lets one search and one size
    // test cover both forms.
    const QJsonValue audience = claims.value(QLatin1String("aud"));
    const QJsonArray audiences = audience.isArray() ? audience.toArray() : QJsonArray{audience};
    if (!audiences.contains(QJsonValue(config.clientId)))
        return s3GetMessageText(10442);
    // A token for several clients must name the one it was issued to, and
    // that must be us; a named party must be us in any case.
    const QJsonValue party = claims.value(QLatin1String("azp"));
    // With "aud" holding just our client, "azp" may be missing. With two entries it must be there,
    // and the next test then requires it to be our client ID.
    if (audiences.size() > 1 && party.toString().isEmpty())
        return s3GetMessageText(10451);
    // An "azp" that is present but not a string reads as empty text and is refused too, with "?"
    // in the message.
    if (!party.isUndefined() && party.toString() != config.clientId)
        return s3GetMessageText(10450).arg(party.isString() ? party.toString() : s3String("?"));
    // The test for an empty stored nonce matters once a login is over: a token without a nonce
    // would otherwise equal the cleared value.
    if (claims.value(QLatin1String("nonce")).toString() != QString::fromLatin1(config.nonce) || config.nonce.isEmpty())
        return s3GetMessageText(10441);
    const QJsonValue expiry = claims.value(QLatin1String("exp"));
    const QJsonValue issued = claims.value(QLatin1String("iat"));
    if (!expiry.isDouble() || !issued.isDouble())
        return s3GetMessageText(10452);
    // A time beyond the years 1 to 9999 (JSON allows 1e300) has no date to
    // show, and would not fit a qint64 anyway: its number is shown instead.
    const auto shown = [](double seconds) {
        constexpr double first = -62135596800.0; // 0001-01-01T00:00:00Z
        constexpr double last = 253402300799.0;  // 9999-12-31T23:59:59Z
        if (!(seconds >= first && seconds <= last))
            return QString::number(seconds);
        return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC).toString(Qt::ISODate);
    };
    // Both limits include the tolerance of 120 seconds. With now = 1000, an "exp" of 880 passes
    // and 879 is refused; below, an "iat" of 1120 passes and 1121 is refused. The claims stay
    // doubles, so even huge numbers compare without a conversion.
    if (expiry.toDouble() < double(now - s3OAuth2ClockSkewSeconds))
        return s3GetMessageText(10447).arg(shown(expiry.toDouble()));
    if (issued.toDouble() > double(now + s3OAuth2ClockSkewSeconds))
        return s3GetMessageText(10448).arg(shown(issued.toDouble()));
    return s3String();
}

// Accepts the tokens only if there is an access token and the ID token passes its checks. On
// failure no token is handed out, even if the answer contained one.
void s3OAuth2::endTokens(int status, const QJsonObject& json, const s3String& failureIn)
{
    s3OAuth2Config& config = s3OAuth2Config::instance();
    s3String failure = failureIn;
    const QString access = json.value(QLatin1String("access_token")).toString();
    const QByteArray idToken = json.value(QLatin1String("id_token")).toString().toLatin1();
    if (failure.isEmpty() && access.isEmpty())
        failure = s3GetMessageText(10445);
    if (failure.isEmpty())
        failure = s3OAuth2IdTokenFailure(idToken, config, QDateTime::currentSecsSinceEpoch());
    s3String userName;
    if (failure.isEmpty()) {
        // Index 1 exists because s3OAuth2IdTokenFailure() has already required three parts. The
        // user name stays empty if the claim is missing.
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(idToken.split('.').at(1),
                                                                                  QByteArray::Base64UrlEncoding))
                                       .object();
        userName = claims.value(QLatin1String("preferred_username")).toString();
    }
    // The login's values are used up either way.
    config.codeVerifier.clear();
    // Clearing must come after the nonce check above and before the signals below, where a slot
    // may already begin a new login. A second redirect with the same state is then refused with
    // message 10440.
    config.state.clear();
    config.nonce.clear();
    const QString refresh = json.value(QLatin1String("refresh_token")).toString();
    const int expiresIn = intValue(json, "expires_in", 0);
    // A missing lifetime is reported as -1 for the refresh token, but as 0 for the access token.
    const int refreshExpiresIn = intValue(json, "refresh_expires_in", -1);
    trace(s3Literal("endTokens() status=%1 access token %2 expiresIn=%3 refresh token %4 refreshExpiresIn=%5%6")
              .arg(status)
              .arg(presence(access))
              .arg(expiresIn)
              .arg(presence(refresh))
              .arg(refreshExpiresIn)
              .arg(failure.isEmpty() ? s3String() : s3String(" failure=") + failure));
    if (!failure.isEmpty()) {
        emit finishedRequestTokens(status, s3String(), 0, s3String(), -1, s3String(), failure);
        return;
    }
    // Stored even if empty; the next refresh then asks for the configured scopes.
    config.grantedScopes = json.value(QLatin1String("scope")).toString();
    emit finishedRequestTokens(status, access, expiresIn, refresh, refreshExpiresIn, userName, s3String());
}

// An ID token in this answer is not looked at, and the granted scopes stay those of the login.
void s3OAuth2::endRefresh(int status, const QJsonObject& json, const s3String& failureIn)
{
    s3String failure = failureIn;
    const QString access = json.value(QLatin1String("access_token")).toString();
    if (failure.isEmpty() && access.isEmpty())
        failure = s3GetMessageText(10445);
    QString refresh = json.value(QLatin1String("refresh_token")).toString();
    int refreshExpiresIn = intValue(json, "refresh_expires_in", -1);
    if (refresh.isEmpty()) {
        // The provider keeps the old refresh token and its lifetime.
        refresh = m_oldRefreshToken;
        // The lifetime comes from the session even if the answer names one, because no new refresh
        // token came with it.
        refreshExpiresIn = glob::session()->refreshTokenLifetime();
    }
    const int expiresIn = intValue(json, "expires_in", 0);
    trace(s3Literal("endRefresh() status=%1 access token %2 expiresIn=%3 refresh token %4%5")
              .arg(status)
              .arg(presence(access))
              .arg(expiresIn)
              .arg(presence(refresh))
              .arg(failure.isEmpty() ? s3String() : s3String(" failure=") + failure));
    // Cleared on success and failure alike, but only after the fallback above has read it.
    m_oldRefreshToken.clear();
    if (!failure.isEmpty()) {
        emit finishedRequestRefreshAccessToken(status, s3String(), 0, s3String(), -1, failure);
        return;
    }
    emit finishedRequestRefreshAccessToken(status, access, expiresIn, refresh, refreshExpiresIn, s3String());
}
