#pragma once

// Single sign-on through OpenID Connect: discovery, the authorization request
// of a public client with PKCE (S256), the exchange of the redirect's code,
// refresh and revocation. Every answer arrives once as a signal in the main
// thread. Tokens, codes, the verifier, state and nonce are never traced.
#include <core/s3string.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class s3HttpClient;

// The identity provider of the chosen server entry and what its discovery
// document named; the values of the running login. Process-wide: the
// command overview renews and revokes with the same end points.
struct s3OAuth2Config
{
    s3String issuer;
    s3String clientId;
    s3String scopes = QStringLiteral("openid profile offline_access");
    s3String redirectUri = QStringLiteral("http://127.0.0.1/oidc-callback");
    QUrl authorizationEndpoint;
    QUrl tokenEndpoint;
    QUrl revocationEndpoint;
    // The signing algorithms the provider announces for its ID tokens
    // ("id_token_signing_alg_values_supported"); none announced means RS256.
    QStringList idTokenAlgorithms;
    // What the provider granted (its "scope" beside the tokens): a renewal
    // asks for no more, or the provider refuses it.
    s3String grantedScopes;
    QByteArray codeVerifier;
    QByteArray state;
    QByteArray nonce;

    static s3OAuth2Config& instance();
    // A new provider: the end points and the login's values are forgotten.
    void setProvider(const s3String& issuer, const s3String& clientId, const s3String& scopes,
                     const s3String& redirectUri);
};

// How far the clocks of this computer and the identity provider may differ
// before an ID token's "exp" or "iat" refuses it.
constexpr int s3OAuth2ClockSkewSeconds = 120;

// Why the ID token of a token answer is refused, empty when it is taken. Its
// signature is not checked (it came straight from the token end point over a
// verified connection), but it must not call itself unsigned, it must name an
// algorithm the provider announces (exactly as written), and its issuer,
// audience, authorized party, nonce and times must fit this login at `now`
// (seconds since 1970).
s3String s3OAuth2IdTokenFailure(const QByteArray& idToken, const s3OAuth2Config& config, qint64 now);

// "https", or "http" on the loopback host only.
bool s3OAuth2SecureUrl(const QUrl& url);
// 32 random bytes from the system's cryptographic source, base64url without padding.
QByteArray s3OAuth2RandomText();
// base64url(SHA-256(verifier)) without padding.
QByteArray s3OAuth2CodeChallenge(const QByteArray& verifier);

class s3OAuth2 : public QObject
{
    Q_OBJECT
public:
    explicit s3OAuth2(QObject* parent = nullptr);
    ~s3OAuth2() override;

    void fetchConfiguration();
    // Makes the login's verifier, state and nonce and the address of the
    // provider's page with them.
    QUrl authorizationUrl();
    // Scheme, host, port and path equal those of the redirect address.
    bool isRedirect(const QUrl& url) const;
    void requestTokens(const QUrl& redirect);
    void requestRefreshAccessToken(const s3String& refreshToken);
    void revokeRefreshToken(const s3String& refreshToken);

signals:
    void finishedFetchConfiguration(int statusCode, s3String errorString);
    void finishedRequestTokens(int statusCode, s3String accessToken, int expiresIn, s3String refreshToken,
                               int refreshExpiresIn, s3String userName, s3String errorString);
    void finishedRequestRefreshAccessToken(int statusCode, s3String accessToken, int expiresIn,
                                           s3String newRefreshToken, int newRefreshExpiresIn,
                                           s3String errorString);
    void finishedRevokeRefreshToken(int statusCode, s3String errorString);

private:
    enum Step { Idle,
                Discovery,
                Tokens,
                Refresh,
                Revoke };
    void send(Step step, const QUrl& url, const QStringList& params);
    void onFinished(s3HttpClient* client, int statusCode, s3String content, s3String location,
                    QList<QNetworkCookie> cookies, bool error, s3String errorText);
    void endDiscovery(int status, const QJsonObject& json, const s3String& failure);
    void endTokens(int status, const QJsonObject& json, const s3String& failure);
    void endRefresh(int status, const QJsonObject& json, const s3String& failure);

    QPointer<s3HttpClient> m_client;
    Step m_step = Idle;
    s3String m_oldRefreshToken;
};
