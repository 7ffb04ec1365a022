#pragma once

// Signing in at the test identity provider over HTTP, as a person fills its
// form, for tests whose subject is not the browser pane: each step of the
// form-filling client, the sign-in, and the tokens of a whole login.
#include "comm/s3httpclient.h"
#include "comm/s3oauth2.h"

#include "oidc_support.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QPair>
#include <QStringList>
#include <QUrl>

namespace oidc {

// One request of the form-filling client; its status and where it points.
inline QPair<int, QString> step(s3HttpClient& client, const QUrl& url, const QStringList& form = {},
                                QString* content = nullptr)
{
    int calls = 0;
    QPair<int, QString> out(-1, QString());
    auto connection = QObject::connect(&client, &s3HttpClient::finished,
                                       [&](s3HttpClient*, int status, s3String body, s3String location,
                                           QList<QNetworkCookie>, bool, s3String) {
                                           ++calls;
                                           out = qMakePair(status, QString(location));
                                           if (content != nullptr)
                                               *content = body;
                                       });
    if (form.isEmpty())
        client.get(url, true, s3String());
    else
        client.post(url, form, true, s3String());
    waitFor([&] { return calls > 0; }, 20000);
    QObject::disconnect(connection);
    return out;
}

// Signs in at the provider's page as a person would, over HTTP; the address
// the provider finally sends the browser to.
inline QUrl signIn(const QUrl& authorization, const char* password = TestIdentityProvider::kPassword)
{
    s3HttpClient browser;
    QPair<int, QString> at = step(browser, authorization);
    EXPECT_EQ(at.first, 303);
    QString page;
    const QUrl form(at.second);
    at = step(browser, form, {}, &page);
    EXPECT_EQ(at.first, 200);
    EXPECT_TRUE(page.contains(QLatin1String("type=\"password\""))) << qPrintable(page);
    at = step(browser, QUrl(form.toString() + QStringLiteral("/login")),
              {QStringLiteral("login=") + QLatin1String(TestIdentityProvider::kUser),
               QStringLiteral("password=") + QLatin1String(password)});
    for (int hops = 0; hops < 5 && at.first == 303 && !s3OAuth2().isRedirect(QUrl(at.second)); ++hops)
        at = step(browser, QUrl(at.second));
    return QUrl(at.second);
}

struct LoginTokens
{
    QString access;
    QString refresh;
    int refreshExpiresIn = 0;
    QString error; // empty when the login went well
};

// A whole login at the provider: discovery, the sign-in and the code's exchange.
inline LoginTokens logIn(const TestIdentityProvider& provider)
{
    LoginTokens out;
    s3OAuth2Config::instance().setProvider(provider.issuer(), s3String(TestIdentityProvider::kClientId), s3String(),
                                           s3String());
    s3OAuth2 oauth2;
    bool done = false;
    QObject::connect(&oauth2, &s3OAuth2::finishedFetchConfiguration, [&](int, s3String error) {
        out.error = error;
        done = true;
    });
    oauth2.fetchConfiguration();
    if (!waitFor([&] { return done; }, 20000) || !out.error.isEmpty())
        return out.error.isEmpty() ? LoginTokens{{}, {}, 0, QStringLiteral("no discovery")} : out;
    const QUrl redirect = signIn(oauth2.authorizationUrl());
    done = false;
    QObject::connect(&oauth2, &s3OAuth2::finishedRequestTokens,
                     [&](int, s3String access, int, s3String refresh, int refreshExpiresIn, s3String, s3String error) {
                         out = LoginTokens{access, refresh, refreshExpiresIn, error};
                         done = true;
                     });
    oauth2.requestTokens(redirect);
    if (!waitFor([&] { return done; }, 20000))
        out.error = QStringLiteral("no tokens");
    return out;
}

} // namespace oidc
