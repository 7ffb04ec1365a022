// Single sign-on as a clerk meets it, in both looks: the login window shows
// the identity provider's page (the test provider, oidc-provider under
// Node), the clerk signs in there by keys, the redirect is caught, the
// stand-in server takes the login after asking the provider about the
// token, and the command overview opens; its end revokes the refresh token
// (which fails afterwards). Cancel and the provider's refusal lead back to
// the fields. With every trace flag on, no token, state, nonce or password
// reaches a trace or any file the run wrote. A second login passes the
// provider's page without asking: its cookies are the shared profile's,
// while no state or nonce of either login reaches a file of the profile. A
// site's own certificate authority, named by "sslCaCertificates", is the
// sign-on page's too; any other certificate it has ends the login with the
// reason in the login window.
#include "generator_support.h"
#include "../../support/dialog_support.h"
#include "webpage_support.h"
#include "../../support/oidc_support.h"
#include "overview_support.h"
#include "widget_support.h"

#include "comm/s3oauth2.h"
#include "http_support.h"
#include "tls_support.h"
#include "widget/browser/s3browser.h"

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>
#include <socket/socket.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

QString& g_traced = overviewTrace();

// A clerk's login by single sign-on, with the login window's helpers.
class SsoPages : public OverviewServerTest
{
protected:
    void SetUp() override
    {
        m_pages.begin();
        OverviewServerTest::SetUp();
        if (HasFatalFailure())
            return;
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        m_ini = ini.readAll();
        glob::session()->setUseSso(true);
    }
    void TearDown() override
    {
        OverviewServerTest::TearDown();
        s3OAuth2Config::instance() = s3OAuth2Config();
        m_pages.end();
    }

    // The server entry signs on at that identity provider.
    void useIssuer(const QString& issuer)
    {
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(m_ini + QStringLiteral("\n[Demo]\nssoIssuer=%1\nssoClientId=%2\n")
                              .arg(issuer, QLatin1String(TestIdentityProvider::kClientId))
                              .toUtf8());
    }
    // Opens the login window and presses its login button.
    QWidget* startLogin()
    {
        auto* login = new guiloginEventModel({QStringLiteral("D")}, s3String(), s3String());
        login->setQuitOnDelete(false);
        QWidget* window = loginWindow();
        if (window == nullptr || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        // A person clicks into the window in front.
        window->activateWindow();
        waitFor([&] { return window->isActiveWindow(); }, 5000);
        auto* logon = window->findChild<QPushButton*>(QStringLiteral("ExecuteLogon"));
        if (logon == nullptr)
            return nullptr;
        QTest::mouseClick(logon, Qt::LeftButton);
        return window;
    }

    QWidget* loginWindow() const
    {
        guiloginEventModel* login = guiloginEventModel::instance();
        return login != nullptr && login->loginWindow() != nullptr ? login->loginWindow()->qWidget() : nullptr;
    }
    QWebEngineView* ssoView() const
    {
        guiloginEventModel* login = guiloginEventModel::instance();
        s3Browser* pane = login && login->loginWindow() ? login->loginWindow()->browserPane(s3Literal("ssoBrowser")) : nullptr;
        return pane != nullptr && pane->browserView() != nullptr ? qobject_cast<QWebEngineView*>(pane->browserView()->qWidget())
                                                                 : nullptr;
    }
    // Opens the login window and presses its login button; the view that
    // shows the provider's sign-in form, ready for input.
    QWebEngineView* openProviderPage()
    {
        if (startLogin() == nullptr)
            return nullptr;
        QWebEngineView* view = nullptr;
        const bool ready = waitFor([&] {
            view = ssoView();
            return view != nullptr && view->isVisible() && evaluate(view->page(), QStringLiteral("document.readyState == 'complete' && "
                                                                                                 "!!document.getElementById('login-name')"))
                                                               .toBool();
        },
                                   60000);
        return ready ? view : nullptr;
    }
    // Types into the page's field as a person does: the field takes the focus, then the keys.
    void type(QWebEngineView* view, const char* id, const QString& text)
    {
        view->window()->activateWindow();
        view->setFocus();
        evaluate(view->page(), QStringLiteral("document.getElementById('%1').focus(); true").arg(QLatin1String(id)));
        QTest::keyClicks(view->focusProxy(), text);
        waitFor([&] {
            return evaluate(view->page(), QStringLiteral("document.getElementById('%1').value").arg(QLatin1String(id)))
                       .toString() == text;
        },
                10000);
    }
    // Signs in on the provider's page as its test clerk: name, password, Return.
    void signIn(QWebEngineView* view)
    {
        type(view, "login-name", QLatin1String(TestIdentityProvider::kUser));
        type(view, "password", QLatin1String(TestIdentityProvider::kPassword));
        QTest::keyClick(view->focusProxy(), Qt::Key_Return);
    }
    // The command overview the login opened, once its user page is in; null before.
    static commandOverviewEventModel* openOverview()
    {
        commandOverviewEventModel* overview = commandOverviewEventModel::instance();
        return overview != nullptr && overview->aktFrame() != nullptr && !overview->isUserPagePending() ? overview : nullptr;
    }
    QString loginMessage() const
    {
        guiloginEventModel* login = guiloginEventModel::instance();
        return login && login->loginWindow() ? QString(login->loginWindow()->fieldText(s3Literal("loginMessage"))) : QString();
    }

    TestWebPages m_pages;
    QByteArray m_ini;
};

class SsoLogin : public SsoPages
{
protected:
    void SetUp() override
    {
        SsoPages::SetUp();
        if (HasFatalFailure())
            return;
        // A refresh lifetime of 62 s: the overview renews after 1 s. Its
        // authorization answers may be cached, as some providers allow: the
        // client keeps them off the disk itself.
        const QString why = m_provider.start({QStringLiteral("--refresh-expires-in"), QStringLiteral("62"),
                                              QStringLiteral("--auth-cache-control"), QStringLiteral("private, max-age=3600")});
        if (!why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        useIssuer(m_provider.issuer());
        const QString issuer = m_provider.issuer();
        m_shared->ssoUser = [issuer](const QString& token) { return TestIdentityProvider::userOf(issuer, token); };
    }

    TestIdentityProvider m_provider;
};

s3String refreshWith(const s3String& token)
{
    s3OAuth2 oauth2;
    s3String error = s3String("no answer");
    bool done = false;
    QObject::connect(&oauth2, &s3OAuth2::finishedRequestRefreshAccessToken,
                     [&](int, s3String, int, s3String, int, s3String text) {
                         error = text;
                         done = true;
                     });
    oauth2.requestRefreshAccessToken(token);
    waitFor([&] { return done; }, 20000);
    return error;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Looks, SsoLogin, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Native" : "Qt"; });

TEST_P(SsoLogin, SignsInAtTheProvidersPageAndRevokesAtTheEndWithoutASecretInAnyTraceOrFile)
{
    // Every trace flag on: the run's traces and files are searched afterwards.
    const QStringList traceFlags = QStringLiteral("102 103 104 105 110 120 121 122 123 125 141 143 150 152 170 172 178 "
                                                  "226 227 240 276 281 308 314 318 320 338 371 376 540")
                                       .split(QLatin1Char(' '));
    for (const QString& number : traceFlags)
        glob::testFlags()->insert(number.toInt());
    const auto flagsOff = qScopeGuard([&] {
        for (const QString& number : traceFlags)
            glob::testFlags()->remove(number.toInt());
    });

    QWebEngineView* view = openProviderPage();
    ASSERT_NE(view, nullptr) << qPrintable(g_traced);
    EXPECT_TRUE(guiloginEventModel::instance()->ssoPageShown());
    // The login window is a Qt window in either look (what is typed there
    // stays out of the native message ring), so its pane shows the page in
    // the web view, never through the HTML control.
    s3Browser* pane = guiloginEventModel::instance()->loginWindow()->browserPane(s3Literal("ssoBrowser"));
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->isNativeWindows());
    EXPECT_FALSE(shownThroughControl(pane));
    EXPECT_NE(dynamic_cast<s3WebEngineView*>(pane->browserView()), nullptr);
    EXPECT_FALSE(loginWindow()->findChild<QWidget*>(QStringLiteral("server"))->isVisible()) << "the page takes the fields' place";
    const QString state = QString::fromLatin1(s3OAuth2Config::instance().state);
    const QString nonce = QString::fromLatin1(s3OAuth2Config::instance().nonce);
    const QString verifier = QString::fromLatin1(s3OAuth2Config::instance().codeVerifier);
    ASSERT_FALSE(state.isEmpty());
    screenshot(guiloginEventModel::instance()->loginWindow(), native() ? "login-sso-provider.native.png" : "login-sso-provider.qt.png");

    signIn(view);

    commandOverviewEventModel* overview = nullptr;
    ASSERT_TRUE(waitFor([&] { return (overview = openOverview()) != nullptr; }, 60000)) << qPrintable(g_traced);
    overview->setQuitOnDelete(false);
    const s3String access = glob::session()->accessToken();
    const s3String firstRefresh = glob::session()->refreshToken();
    ASSERT_FALSE(access.isEmpty());
    ASSERT_FALSE(firstRefresh.isEmpty());
    EXPECT_EQ(glob::session()->refreshTokenLifetime(), 62);

    // The renewal timer: new tokens after a second, the next renewal planned.
    EXPECT_TRUE(overview->renewTimerRunning());
    ASSERT_TRUE(waitFor([&] { return glob::session()->accessToken() != access; }, 20000)) << qPrintable(g_traced);
    ASSERT_TRUE(waitFor([&] { return overview->renewTimerRunning(); }, 10000));
    const s3String renewed = glob::session()->accessToken();
    EXPECT_EQ(TestIdentityProvider::userOf(m_provider.issuer(), renewed), QLatin1String(TestIdentityProvider::kUser));
    EXPECT_TRUE(glob::session()->loginName().isEmpty());
    EXPECT_EQ(m_shared->failures(), QStringList());

    // The end revokes the refresh token; the window goes once the provider has answered.
    QPointer<commandOverviewEventModel> ending(overview);
    const s3String refresh = glob::session()->refreshToken();
    overview->endModel();
    ASSERT_TRUE(waitFor([&] { return ending.isNull() || ending->aktFrame() == nullptr; }, 30000)) << qPrintable(g_traced);
    EXPECT_TRUE(refreshWith(refresh).startsWith(QLatin1String("invalid_grant")));

    // No secret in any trace line, nor in any file the run wrote.
    const QStringList secrets{access, renewed, firstRefresh, refresh, state, nonce, verifier,
                              QLatin1String(TestIdentityProvider::kPassword)};
    for (int i = 0; i < secrets.size(); ++i)
        for (const QString& line : g_traced.split(QLatin1Char('\n')))
            EXPECT_FALSE(line.contains(secrets.at(i)))
                << "secret " << i << " in the trace line: "
                << qPrintable(QString(line).replace(secrets.at(i), QStringLiteral("<secret>")));
    EXPECT_TRUE(g_traced.contains(QLatin1String("s3OAuth2::"))) << "the single sign-on was traced";
    int files = 0;
    for (const QString& root : {m_dir.path(), QString(glob_file_tempDir)}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QByteArray content = file.readAll();
            ++files;
            for (const QString& secret : secrets)
                EXPECT_FALSE(content.contains(secret.toUtf8())) << qPrintable(file.fileName());
        }
    }
    EXPECT_GT(files, 0);
}

TEST_P(SsoLogin, CancelAndTheProvidersRefusalLeadBackToTheFields)
{
    QWebEngineView* view = openProviderPage();
    ASSERT_NE(view, nullptr) << qPrintable(g_traced);
    auto* cancel = loginWindow()->findChild<QPushButton*>(QStringLiteral("FileCancelClose"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !guiloginEventModel::instance()->ssoPageShown(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !guiloginEventModel::instance()->loginRunning(); }));
    EXPECT_EQ(loginMessage(), QString()) << "a cancelled page ends with no text";
    EXPECT_EQ(guiloginEventModel::instance()->failedLogins(), 0);
    EXPECT_TRUE(loginWindow()->findChild<QWidget*>(QStringLiteral("server"))->isVisible());
    EXPECT_EQ(commandOverviewEventModel::instance(), nullptr);

    // Again, and this time the clerk turns the provider down on its page.
    // A new sign-in page, not the one the cancelled login left behind.
    const QUrl cancelled = view->url();
    auto* logon = loginWindow()->findChild<QPushButton*>(QStringLiteral("ExecuteLogon"));
    QTest::mouseClick(logon, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        view = ssoView();
        return view != nullptr && guiloginEventModel::instance()->ssoPageShown() && view->url() != cancelled && view->url().path().startsWith(QLatin1String("/interaction/")) && evaluate(view->page(), QStringLiteral("!!document.getElementById('abort')")).toBool();
    },
                        60000));
    evaluate(view->page(), QStringLiteral("document.getElementById('abort').click(); true"));
    ASSERT_TRUE(waitFor([&] { return guiloginEventModel::instance()->failedLogins() == 1; }, 30000)) << qPrintable(g_traced);
    const QString text = loginMessage();
    EXPECT_TRUE(text.startsWith(QString(s3GetMessageText(3534)))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("access_denied"))) << qPrintable(text);
    EXPECT_FALSE(guiloginEventModel::instance()->ssoPageShown());
    EXPECT_EQ(commandOverviewEventModel::instance(), nullptr);
}

TEST_P(SsoLogin, ASecondLoginPassesWithoutAskingAndTheProfileKeepsNoStateOrNonce)
{
    for (int flag : {121, 314, 318, 320})
        glob::testFlags()->insert(flag);
    const auto flagsOff = qScopeGuard([] {
        for (int flag : {121, 314, 318, 320})
            glob::testFlags()->remove(flag);
    });
    // The provider's cookies as the shared profile takes them.
    QStringList sharedCookies;
    const QString providerHost = QUrl(m_provider.issuer()).host();
    QWebEngineCookieStore* store = QWebEngineProfile::defaultProfile()->cookieStore();
    const QMetaObject::Connection watch =
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, [&](const QNetworkCookie& cookie) {
            if (cookie.domain().contains(providerHost))
                sharedCookies << QString::fromLatin1(cookie.name());
        });
    const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
    // The values of each login, taken while they live (they go with the token answer).
    QSet<QByteArray> values;
    const auto noteValues = [&] {
        const s3OAuth2Config& config = s3OAuth2Config::instance();
        for (const QByteArray& value : {config.state, config.nonce})
            if (!value.isEmpty())
                values.insert(value);
    };
    const auto overviewOpen = [&] {
        noteValues();
        return openOverview() != nullptr;
    };
    const auto endOverview = [&] {
        QPointer<commandOverviewEventModel> overview(commandOverviewEventModel::instance());
        overview->setQuitOnDelete(false);
        overview->endModel();
        return waitFor([&] { return overview.isNull() || overview->aktFrame() == nullptr; }, 30000);
    };

    QWebEngineView* view = openProviderPage();
    ASSERT_NE(view, nullptr) << qPrintable(g_traced);
    noteValues();
    signIn(view);
    ASSERT_TRUE(waitFor(overviewOpen, 60000)) << qPrintable(g_traced);
    ASSERT_TRUE(endOverview()) << qPrintable(g_traced);
    EXPECT_FALSE(sharedCookies.isEmpty()) << "the provider's session is in the shared profile";

    // Again: the provider knows the clerk, its page never asks.
    if (guiloginEventModel* login = guiloginEventModel::instance())
        delete login->loginWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* login = new guiloginEventModel({QStringLiteral("D")}, s3String(), s3String());
    login->setQuitOnDelete(false);
    QWidget* window = loginWindow();
    ASSERT_TRUE(window != nullptr && QTest::qWaitForWindowExposed(window));
    const int loginsBefore = values.size();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ExecuteLogon")), Qt::LeftButton);
    bool asked = false;
    ASSERT_TRUE(waitFor([&] {
        QWebEngineView* page = ssoView();
        asked = asked || (page != nullptr && page->url().path().startsWith(QLatin1String("/interaction/")));
        return overviewOpen();
    },
                        60000))
        << qPrintable(g_traced);
    EXPECT_FALSE(asked) << "the second login showed the provider's form";
    EXPECT_GT(values.size(), loginsBefore) << "the second login had its own state and nonce";
    ASSERT_TRUE(endOverview());

    // Every file of the profile, its cache included.
    const QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    int files = 0;
    for (const QString& root : {profile->persistentStoragePath(), profile->cachePath()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue; // a lock or socket of the engine
            const QByteArray content = file.readAll();
            ++files;
            for (const QByteArray& value : qAsConst(values))
                EXPECT_FALSE(content.contains(value)) << qPrintable(file.fileName());
        }
    }
    EXPECT_GT(files, 0) << qPrintable(profile->persistentStoragePath());
}

namespace {

// A site with a certificate authority of its own, named by the client's
// "sslCaCertificates" setting: its identity provider's page shows in the
// login window and the login goes through. Any other certificate the web
// engine refuses stays refused, and the login window says why at once.
class SsoPrivateAuthority : public SsoPages
{
protected:
    void SetUp() override
    {
        SsoPages::SetUp();
        if (HasFatalFailure())
            return;
        for (const QString& error : {m_certificates.makeAuthority(), m_certificates.makeSigned("provider", "localhost"),
                                     m_certificates.makeSigned("page", "localhost"),
                                     m_certificates.makeSigned("other", "erp.example.org"),
                                     m_certificates.makeExpired("old", "localhost"),
                                     m_certificates.makeSelfSigned("self", "localhost")})
            ASSERT_EQ(error, QString());
        // As the program does with the setting at its start.
        ASSERT_TRUE(s3SocketSetCaCertificatesFile(s3String(m_certificates.file("ca.pem"))));
    }
    void TearDown() override
    {
        s3SocketSetCaCertificatesFile(s3String());
        SsoPages::TearDown();
    }
    // The login window and the box over it go, as before a new start.
    void closeLogin()
    {
        if (s3DocWindow* box = visibleDialog(QStringLiteral("guilogin::loginFailed")))
            delete box;
        if (guiloginEventModel* login = guiloginEventModel::instance())
            delete login->loginWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestCertificates m_certificates;
};

} // namespace

// The login window is a Qt window in either look: one look is enough.
INSTANTIATE_TEST_SUITE_P(Looks, SsoPrivateAuthority, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Qt"); });

TEST_P(SsoPrivateAuthority, TheProvidersPageOfTheSitesOwnAuthorityShowsAndTheLoginGoesThrough)
{
    TestIdentityProvider provider;
    const QString why = provider.start({QStringLiteral("--tls-cert"), m_certificates.file("provider.pem"),
                                        QStringLiteral("--tls-key"), m_certificates.file("provider.key")});
    if (!why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    useIssuer(provider.issuer());
    const QString issuer = provider.issuer();
    m_shared->ssoUser = [issuer](const QString& token) { return TestIdentityProvider::userOf(issuer, token); };

    QWebEngineView* view = openProviderPage();
    ASSERT_NE(view, nullptr) << qPrintable(loginMessage()) << qPrintable(g_traced);
    EXPECT_TRUE(view->url().toString().startsWith(issuer + QStringLiteral("/interaction/"))) << qPrintable(view->url().toString());
    EXPECT_TRUE(g_traced.contains(QStringLiteral("s3WebEnginePage::certificateError() accepted ") + issuer))
        << qPrintable(g_traced);
    signIn(view);
    commandOverviewEventModel* overview = nullptr;
    ASSERT_TRUE(waitFor([&] { return (overview = openOverview()) != nullptr; }, 60000))
        << qPrintable(loginMessage()) << qPrintable(g_traced);
    overview->setQuitOnDelete(false);
    EXPECT_EQ(TestIdentityProvider::userOf(issuer, glob::session()->accessToken()), QLatin1String(TestIdentityProvider::kUser));
    EXPECT_EQ(m_shared->failures(), QStringList());
}

TEST_P(SsoPrivateAuthority, AnyOtherCertificateOfTheSignOnPageEndsTheLoginWithItsReason)
{
    // The provider's discovery, trusted as the client's own connections trust
    // it, names a sign-on page on a server of each case's certificate.
    QString pageAddress;
    TestHttpServer provider(
        [&](const TestHttpRequest& request) {
            const QString self = QStringLiteral("https://localhost:%1").arg(request.headers.value("host").split(':').value(1).constData());
            return TestHttpAnswer{200,
                                  {{"Content-Type", "application/json"}},
                                  QJsonDocument(QJsonObject{{"issuer", self},
                                                            {"authorization_endpoint", pageAddress},
                                                            {"token_endpoint", self + QStringLiteral("/token")}})
                                      .toJson(),
                                  false};
        },
        m_certificates.file("provider.pem"), m_certificates.file("provider.key"));
    useIssuer(QString::fromLatin1(provider.base()));
    const struct
    {
        const char* what;
        const char* certificate;
        QString reason; // empty: the page shows
    } cases[] = {
        {"the authority's own, for the host", "page", QString()},
        {"signed by no authority", "self", s3GetMessageText(10454).arg(QStringLiteral("localhost"))},
        {"the authority's, for another host", "other",
         s3GetMessageText(10455).arg(QStringLiteral("localhost"), QStringLiteral("erp.example.org"))},
        {"the authority's, expired", "old",
         s3GetMessageText(10456).arg(QStringLiteral("localhost"), QStringLiteral("2020-01-02 00:00:00"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpServer page([](const TestHttpRequest&) {
            return TestHttpAnswer{200, {{"Content-Type", "text/html; charset=utf-8"}}, "<!DOCTYPE html><html><body><p id=\"signin\">Anmelden</p></body></html>", false};
        },
                            m_certificates.file(QLatin1String(c.certificate) + ".pem"), m_certificates.file(QLatin1String(c.certificate) + ".key"));
        pageAddress = QString::fromLatin1(page.base()) + QStringLiteral("/auth");
        g_traced.clear();
        ASSERT_NE(startLogin(), nullptr);
        guiloginEventModel* login = guiloginEventModel::instance();

        if (c.reason.isEmpty()) {
            QWebEngineView* view = nullptr;
            EXPECT_TRUE(waitFor([&] {
                view = ssoView();
                return view != nullptr && evaluate(view->page(), QStringLiteral("!!document.getElementById('signin')")).toBool();
            },
                                60000))
                << qPrintable(loginMessage()) << qPrintable(g_traced);
            EXPECT_TRUE(login->ssoPageShown());
            EXPECT_TRUE(login->loginRunning());
            EXPECT_EQ(loginMessage(), QString());
            // The clerk cancels: the next case starts from the fields.
            QTest::mouseClick(loginWindow()->findChild<QPushButton*>(QStringLiteral("FileCancelClose")), Qt::LeftButton);
            EXPECT_TRUE(waitFor([&] { return !login->loginRunning(); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1; }, 60000)) << "the login waits without a word";
            EXPECT_FALSE(login->loginRunning());
            const QString text = loginMessage();
            EXPECT_TRUE(text.startsWith(QString(s3GetMessageText(3534)))) << qPrintable(text);
            EXPECT_TRUE(text.contains(c.reason)) << qPrintable(text);
            EXPECT_FALSE(login->ssoPageShown()) << "the fields are back";
            EXPECT_TRUE(g_traced.contains(QStringLiteral("s3WebEnginePage::certificateError() refused ") + pageAddress))
                << qPrintable(g_traced);
            EXPECT_TRUE(page.requests().isEmpty()) << "the page heard no request";
            if (qstrcmp(c.certificate, "self") == 0)
                screenshot(login->loginWindow(), "login-sso-certificate-refused.png");
        }
        EXPECT_EQ(commandOverviewEventModel::instance(), nullptr);
        closeLogin();
    }
}
