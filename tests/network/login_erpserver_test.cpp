// The login against the stand-in ERP server on loopback: the login window's
// model with a window that keeps its fields, the session login on its own
// connection and what the answer fills, refused logins and their retry, and
// the per-request connections.
#include "buildpaths.h"
#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3clientservicehost.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "dde/s3ddeserver.h"
#include "gdi/s3reffont.h"
#include "model/login/guilogineventmodel.h"
#include "model/login/s3loginwindow.h"
#include "model/login/verbindereventmodel.h"
#include "s3startvalues.h"

#include <erpserver.h>

#include <socket/socket.h>

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>

#include "../support/oidc_signin.h"
#include "../support/testsupport.h"
#include "../support/trickleproxy.h"

#include <gtest/gtest.h>

namespace {

// The window as the generator will give it: named fields, no widgets.
class FieldsWindow : public s3LoginWindow
{
public:
    using s3LoginWindow::s3LoginWindow;
    s3String fieldText(const s3String& name) const override { return fields.value(name); }
    void setFieldText(const s3String& name, const s3String& text) override { fields.insert(name, text); }
    void setChoices(const s3String& name, const QStringList& items, int current) override
    {
        choices.insert(name, items);
        chosen.insert(name, current);
    }
    int choice(const s3String& name) const override { return chosen.value(name, -1); }
    void setFocusTo(const s3String& name) override { focus = name; }
    void setContext(const QStringList& words) override { context = words; }
    void showWindow() override { shown = true; }

    QHash<s3String, s3String> fields;
    QHash<s3String, QStringList> choices;
    QHash<s3String, int> chosen;
    s3String focus;
    QStringList context;
    bool shown = false;
};

s3LoginWindow* makeWindow(s3EventModel* model, const s3String& layout, const QStringList& variables)
{
    EXPECT_EQ(layout, ":/layouts/login.lay");
    EXPECT_EQ(variables.size(), 12);
    return new FieldsWindow(model);
}

QString g_traced;

class LoginErpServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(kServerSetUpTestMs);
        // The main ini is read through a working copy in the test's own temporary folder.
        s3String tempError;
        ASSERT_TRUE(m_temp.begin(&tempError)) << qPrintable(tempError);
        // Each test logs in as the process's first login (which starts the DDE server).
        m_loggedInBefore = s3LoggedInOnce();
        s3SetLoggedInOnceForTest(false);
        // Boxes go to the trace instead of waiting for a click.
        glob::testFlags()->insert(199);
        s3SetLoginWindowFactory(makeWindow);
        glob::session()->clear();
        glob::session()->setUserCode(s3String());
        QString error;
        const QString users = m_dir.filePath(QStringLiteral("users"));
        ASSERT_TRUE(erpUsersFile::addUser(users, QStringLiteral("clerk"), QStringLiteral("Kennwort-1"), &error));
        m_shared = std::make_shared<erpShared>();
        ASSERT_TRUE(m_shared->users.load(users, &error)) << qPrintable(error);
        ASSERT_TRUE(m_shared->config.load(sourcePath("data/demo/server.ini"), &error))
            << qPrintable(error);
        // The users' files go to this test's folder, not the source tree; every
        // command is accepted and help answered plainly, as these tests are about the client.
        m_shared->config.userFilesFolder = m_dir.filePath("userfiles");
        m_shared->config.answers.insert(QStringLiteral("komInterpret"), {{QStringLiteral("ok"), QStringLiteral("true")}});
        m_shared->config.steps.remove(QStringLiteral("showContextHelp"));
        bool fatal = false;
        s3String settingsError;
        ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(m_dir.filePath("local")), &fatal, &settingsError));
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& text, bool end) {
            g_traced += text;
            if (end)
                g_traced += QLatin1Char('\n');
        });
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        // The window takes its model with it.
        if (guiloginEventModel* login = guiloginEventModel::instance())
            delete login->loginWindow();
        s3ConnectionList::closeAllConnections();
        s3SetCommandOverviewOpener(nullptr);
        s3SetLoginWindowFactory(nullptr);
        s3Settings::setMainIniOverride(s3String());
        *glob::startValues() = s3StartValues();
        glob::session()->clear();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        for (int flag : {199, 201, 314})
            glob::testFlags()->remove(flag);
        s3SetServiceHost(nullptr);
        s3OAuth2Config::instance() = s3OAuth2Config();
        s3SetLoggedInOnceForTest(m_loggedInBefore);
        m_temp.end();
    }

    // Serves the demo configuration, or a scenario when one is given.
    void serve(const char* scenario = nullptr)
    {
        QString error;
        if (scenario) {
            auto parsed = std::make_shared<erpScenario>();
            ASSERT_TRUE(parsed->parse(QString::fromUtf8(scenario), &error)) << qPrintable(error);
            m_shared->setScenario(std::move(parsed));
        }
        m_server = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_server->listen(0, &error)) << qPrintable(error);
        writeMainIni(m_server->port());
    }
    // Each file once: the main ini is read through a working copy made once.
    void writeMainIni(int port, const char* name = "vozugui.ini")
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo; ; 314\n"
                                  "2=Andere; 127.0.0.1; %1; 0; /andere\n")
                       .arg(port)
                       .toUtf8());
        file.close();
        s3Settings::setMainIniOverride(s3String(path));
    }
    guiloginEventModel* openLogin(const s3String& user, const s3String& password)
    {
        auto* login = new guiloginEventModel(QStringList{"E"}, user, password);
        m_window = dynamic_cast<FieldsWindow*>(login->loginWindow());
        EXPECT_NE(m_window, nullptr);
        login->setQuitOnDelete(false);
        return login;
    }

    QTemporaryDir m_dir;
    TestTempDir m_temp;
    bool m_loggedInBefore = false;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    FieldsWindow* m_window = nullptr;
};

} // namespace

// The window opens with the server list, the entry chosen first, the user's
// fields and the context; the automatic login then fills the session from the
// answer in the design's order and the login window ends.
TEST_F(LoginErpServer, AutomaticLoginFillsTheSessionAndEndsTheLoginWindow)
{
    serve();
    s3CommandSettings handedOver;
    static s3CommandSettings* received = nullptr;
    received = &handedOver;
    s3SetCommandOverviewOpener([](const s3CommandSettings& settings, s3EventModel*& model, s3String&) {
        *received = settings;
        model = nullptr;
        return true;
    });
    DDEServer dde;
    QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(m_window->choices.value("server"), QStringList({"Demo", "Andere"}));
    EXPECT_EQ(m_window->chosen.value("server"), 0);
    EXPECT_EQ(m_window->fields.value("username"), "clerk");
    EXPECT_EQ(m_window->focus, "passwort");
    EXPECT_EQ(m_window->context, QStringList({"useLogin"}));
    EXPECT_TRUE(m_window->shown);
    // The entry's test flags come on top of the window's own.
    EXPECT_TRUE(glob::testFlags()->contains(314));
    EXPECT_EQ(s3User::instance()->settingsDir(), "Demo");

    ASSERT_TRUE(login->selectStartServer(s3Literal("clerk"), s3Literal("Kennwort-1")));
    ASSERT_TRUE(waitFor([&] { return login.isNull(); })) << qPrintable(g_traced);

    const s3Session* session = glob::session();
    struct Field
    {
        const char* name;
        QString value;
        const char* expected;
    } fields[] = {
        {"clientName", session->clientName(), "Demo GmbH"},
        {"clientId", session->clientId(), "100"},
        {"userCode", session->userCode(), "CLERK"},
        {"version", session->version(), "2017r4n16p03"},
        {"serverSysInfo", session->serverSysInfo(), "winvyx stand-in server"},
        {"editZLge", QString::number(session->editZLge()), "80"},
        {"commandZUBAllowed", QString::number(session->commandZUBAllowed()), "1"},
        {"ddeServerName", session->ddeServerName(), "VYXDEMO"},
        {"ddeServerClientName", session->ddeServerClientName(), "VYXDEMO_Demo GmbH"},
        {"serverHostName", session->serverHostName(), "127.0.0.1"},
        {"clientDir", session->clientDir(), "/demo"},
        {"loginName", session->loginName(), "clerk"},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.value, QString::fromUtf8(f.expected)) << f.name;
    // Later connections send the server's password number, not the password.
    EXPECT_FALSE(session->passwdNr().isEmpty());
    EXPECT_NE(session->passwdNr(), "Kennwort-1");
    EXPECT_TRUE(dde.isStarted());
    EXPECT_TRUE(s3LoggedInOnce());
    EXPECT_FALSE(glob::testFlags()->contains(201)); // "kontrolle" false
    EXPECT_TRUE(handedOver.darfExpertenModus);
    EXPECT_TRUE(handedOver.zeigeBenutzerKommandos);
    EXPECT_TRUE(handedOver.showStartPage);
    EXPECT_TRUE(handedOver.startPageURL.isEmpty()) << "the server serves no web pages here";
    // The login connection stays as the session's main connection.
    ASSERT_NE(s3ConnectionList::mainConnection(), nullptr);
    EXPECT_EQ(s3ConnectionList::mainConnection()->connectionId(), 1);
    // The user name, never the password, is kept for the next start.
    s3Settings local(5, s3Literal("Session"));
    EXPECT_EQ(local.read(s3Literal("User"), s3String()), "clerk");
    EXPECT_EQ(local.read(s3Literal("Server"), s3String()), "Demo");
    EXPECT_FALSE(g_traced.contains("Kennwort-1"));
    EXPECT_TRUE(g_traced.contains("fillSession() clientName='Demo GmbH'")) << qPrintable(g_traced);
}

// A refused login shows its text, counts, empties the password and lets the
// user try again; the right password then gets in.
TEST_F(LoginErpServer, RefusedLoginShowsItsTextAndLetsTheUserTryAgain)
{
    serve();
    QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3String());
    m_window->fields.insert(s3Literal("passwort"), s3Literal("falsch"));
    login->doAction(s3Literal("ExecuteLogon"));
    EXPECT_TRUE(login->loginRunning());
    // A second press while the login runs starts nothing.
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1 && !login->loginRunning(); }))
        << qPrintable(g_traced);
    EXPECT_TRUE(g_traced.contains("s3MessageBox('guilogin::loginFailed')")) << qPrintable(g_traced);
    EXPECT_TRUE(g_traced.contains(s3GetMessageText(3556))) << qPrintable(g_traced);
    EXPECT_TRUE(m_window->fields.value("passwort").isEmpty());
    EXPECT_EQ(m_window->focus, "passwort");
    EXPECT_TRUE(m_window->eventsOn());
    EXPECT_EQ(s3ConnectionList::count(), 0);

    m_window->fields.insert(s3Literal("passwort"), s3Literal("Kennwort-1"));
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login.isNull(); })) << qPrintable(g_traced);
    EXPECT_EQ(glob::session()->clientName(), "Demo GmbH");
    EXPECT_FALSE(g_traced.contains("falsch"));
    EXPECT_FALSE(g_traced.contains("Kennwort-1"));
}

// Before anything goes out: both fields empty stays in the window with 10411;
// a server that does not answer and a server entry that needs single sign-on
// fail with their texts.
TEST_F(LoginErpServer, EmptyFieldsUnreachableServerAndSingleSignOnGiveTheirTexts)
{
    serve();
    QPointer<guiloginEventModel> login = openLogin(s3String(), s3String());
    login->doAction(s3Literal("ExecuteLogon"));
    EXPECT_EQ(m_window->fields.value("loginMessage"), s3GetMessageText(10411));
    EXPECT_EQ(m_window->focus, "username");
    EXPECT_FALSE(login->loginRunning());

    // A port where nobody listens.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int deadPort = probe.serverPort();
    probe.close();
    writeMainIni(deadPort, "dead.ini");
    delete m_window;
    login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1; })) << qPrintable(g_traced);
    EXPECT_TRUE(g_traced.contains(s3GetMessageText(3534))) << qPrintable(g_traced);

    glob::session()->setUseSso(true);
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 2; })) << qPrintable(g_traced);
    // An entry that names no identity provider: the login says so.
    EXPECT_TRUE(g_traced.contains(s3GetMessageText(10446))) << qPrintable(g_traced);
    glob::session()->setUseSso(false);
}

// The server drops the connection or sends what cannot be read in the
// middle of the login: the login ends with the connect failure text and, when
// the client knows it, one plain reason; the protocol's own wording stays in
// the trace, and the window is the user's again.
TEST_F(LoginErpServer, AConnectionLostDuringTheLoginEndsItWithAPlainReason)
{
    const struct
    {
        const char* fault;
        int reason;
        const char* ini;
    } cases[] = {
        {"fault drop\n", 11100, "drop.ini"},
        {"fault malformed anwendungInit_v4\n", 10423, "malformed.ini"},
    };
    int failed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QString error;
        auto scenario = std::make_shared<erpScenario>();
        ASSERT_TRUE(scenario->parse(QStringLiteral("expect anwendungInit_v4\n") + QString::fromLatin1(c.fault), &error));
        m_shared->setScenario(std::move(scenario));
        m_server = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_server->listen(0, &error)) << qPrintable(error);
        writeMainIni(m_server->port(), c.ini);
        QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
        login->doAction(s3Literal("ExecuteLogon"));
        ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1 && !login->loginRunning(); }))
            << qPrintable(g_traced);
        // The connection was made: its loss, not a failed connect, with the reason.
        const QString expected = s3GetMessageText(3548) + "\n\n" + s3GetMessageText(c.reason);
        EXPECT_EQ(QString(m_window->fields.value("loginMessage")), expected);
        EXPECT_TRUE(m_window->eventsOn());
        EXPECT_EQ(s3ConnectionList::count(), 0);
        if (c.reason == 10423) {
            EXPECT_TRUE(g_traced.contains("anwendungInit_v4: vpk_get_")) << qPrintable(g_traced);
        }
        ++failed;
        delete m_window;
        m_server.reset();
    }
    EXPECT_EQ(failed, 2);
}

// The login's first request goes out while the connect answer is still being
// read; when the connection is lost before that read ends, the login still
// ends as failed and the window is the user's again.
TEST_F(LoginErpServer, AConnectionLostBeforeTheConnectAnswerIsReadEndsTheLogin)
{
    // Holds the main thread right after the request is handed to the socket
    // thread, until that thread has lost it: the order a loaded machine gives.
    struct HoldingHost : s3ClientServiceHost
    {
        void beginServiceUX(s3ServiceEndpoint* endpoint, s3EventModel* model, int requestCode) override
        {
            s3ClientServiceHost::beginServiceUX(endpoint, model, requestCode);
            auto* con = static_cast<connection*>(endpoint);
            if (con->serviceName() != s3Literal("anwendungInit_v4"))
                return;
            // No events may run here: the loss must wait behind the connect answer.
            const QDeadlineTimer bound(10000);
            while (!con->socketError() && !bound.hasExpired())
                QThread::yieldCurrentThread();
            EXPECT_TRUE(con->socketError());
        }
    };
    static HoldingHost host;
    s3SetServiceHost(&host);
    QString error;
    auto scenario = std::make_shared<erpScenario>();
    ASSERT_TRUE(scenario->parse(QStringLiteral("expect anwendungInit_v4\nfault drop\n"), &error));
    m_shared->setScenario(std::move(scenario));
    m_server = std::make_unique<erpServer>(m_shared);
    ASSERT_TRUE(m_server->listen(0, &error)) << qPrintable(error);
    writeMainIni(m_server->port(), "held.ini");
    QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1 && !login->loginRunning(); }))
        << qPrintable(g_traced);
    EXPECT_EQ(QString(m_window->fields.value("loginMessage")), s3GetMessageText(3548) + "\n\n" + s3GetMessageText(11100));
    EXPECT_TRUE(m_window->eventsOn());
}

// However slowly the server sends, the set-up and the login end within their
// bound as a whole, wherever it runs out: in the daemon login, the handshakes,
// communicationInit or the login call. The user hears the connect failure with
// the plain reason, the window is the user's again, nothing of the connection
// is left, and a login with time enough then gets in.
TEST_F(LoginErpServer, ALoginPastItsBoundEndsWithThePlainReasonWhereverItRunsOut)
{
    serve();
    const struct
    {
        const char* where;
        int boundMs;
        qint64 stallAfter; // the server's bytes the client gets; -1 all
    } cases[] = {
        {"a bound of 1 ms", 1, -1},
        {"the daemon's answer never begins", 1000, 0},
        {"inside the daemon's answer", 1000, 8},
        {"inside the handshake lines", 1000, 40},
        {"inside the version handshake", 1000, 75},
        {"inside communicationInit's answer", 1000, 300},
        {"inside the login's answer", 1000, 800},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TrickleProxy slow(m_server->port(), 0, c.stallAfter);
        ASSERT_NE(slow.port(), 0);
        writeMainIni(slow.port(), QByteArray("stall" + QByteArray::number(++n) + ".ini").constData());
        s3CommHandlerSocketThread::setSetUpTimeoutMs(c.boundMs);
        QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
        login->doAction(s3Literal("ExecuteLogon"));
        ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1 && !login->loginRunning(); }))
            << qPrintable(g_traced);
        const QString text = m_window->fields.value("loginMessage");
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + s3GetMessageText(s3LossTooSlow))) << qPrintable(text);
        EXPECT_TRUE(m_window->eventsOn());
        EXPECT_TRUE(waitFor([] { return s3ConnectionList::count() == 0; }));
        delete m_window;
    }
    s3CommHandlerSocketThread::setSetUpTimeoutMs(kServerSetUpTestMs);
    writeMainIni(m_server->port(), "direct.ini");
    s3SetCommandOverviewOpener([](const s3CommandSettings&, s3EventModel*& model, s3String&) {
        model = nullptr;
        return true;
    });
    QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login.isNull(); })) << qPrintable(g_traced);
    EXPECT_EQ(glob::session()->clientName(), "Demo GmbH");
}

// The installation's fixed font for multi-line fields is its choice in the
// client group, read when the login window is built.
TEST_F(LoginErpServer, TheFixedFontForMultiLineFieldsIsReadWithTheLoginWindow)
{
    for (const bool fixed : {true, false}) {
        SCOPED_TRACE(fixed);
        forceDlgFontEditMultiFixed = !fixed;
        const QString path = m_dir.filePath(fixed ? QStringLiteral("fixed.ini") : QStringLiteral("free.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[winvyx]\nforceDlgFontEditMultiFixed=%1\n[servers]\n1=Demo; 127.0.0.1; 1; 0; /demo\n")
                       .arg(fixed ? 1 : 0)
                       .toUtf8());
        file.close();
        s3Settings::setMainIniOverride(s3String(path));
        openLogin(s3Literal("clerk"), s3String());
        EXPECT_EQ(forceDlgFontEditMultiFixed, fixed);
        delete m_window;
    }
}

// What goes over the wire: the login request of the session's first
// connection with the password, then the resources and the user file, and
// the end of the session when there is no command overview.
TEST_F(LoginErpServer, LoginRequestsInTheirOrderWithThePasswordOnlyOnTheFirstConnection)
{
    serve("expect anwendungInit_v4 userName=clerk passwdnr=Kennwort-1 start=true isOauth2=false "
          "mandantDirClient=\\demo\n"
          "send anwendungInit_v4\n"
          "expect getGuiResources_v2\n"
          "send getGuiResources_v2 ok=true\n"
          "expect getUserFile userFileIdentifier=userfile1 context=winvyx::login readOnly=true\n"
          "send getUserFile ok=true\n"
          "expect anwendungFinish\n"
          "send anwendungFinish\n"
          "expect close\n");
    QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
    ASSERT_TRUE(login->selectStartServer(s3Literal("clerk"), s3Literal("Kennwort-1")));
    ASSERT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty() && login.isNull(); }))
        << qPrintable(g_traced);
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    EXPECT_TRUE(waitFor([&] { return s3ConnectionList::count() == 0; }));
}

// After the login a request gets a connection of its own that logs in with
// the password number, runs the one request and closes.
TEST_F(LoginErpServer, RequestsRunOnConnectionsOfTheirOwn)
{
    serve();
    glob::session()->setServerHostName(s3Literal("127.0.0.1"));
    glob::session()->setPortNr(m_server->port());
    glob::session()->setClientDir(s3Literal("/demo"));
    glob::session()->setLoginName(s3Literal("clerk"));
    glob::session()->setPassword(s3Literal("Kennwort-1"));
    glob::session()->setPasswdNr(s3Literal("Kennwort-1"));

    struct Outcome
    {
        bool done = false;
        bool ok = false;
        s3String text;
    };
    auto run = [&](verbinderEventModel* model, Outcome& outcome) {
        QObject::connect(model, &verbinderEventModel::connectResult, [&outcome](bool ok, s3String text) {
            outcome.done = true;
            outcome.ok = ok;
            outcome.text = text;
        });
    };
    // A modal command: its end carries the server's outcome.
    Outcome command;
    QPointer<verbinderEventModel> modal = new verbinderEventModel(nullptr);
    run(modal, command);
    ASSERT_TRUE(modal->requestModalCommand(s3Literal("*ZEIGE KUNDE"), s3Literal("4711::1::1")));
    ASSERT_TRUE(waitFor([&] { return command.done && modal.isNull(); })) << qPrintable(g_traced);
    EXPECT_TRUE(command.ok) << qPrintable(command.text);
    EXPECT_TRUE(waitFor([&] { return s3ConnectionList::count() == 0; }));

    // A help request ends with its answer; the connection goes.
    Outcome help;
    QPointer<verbinderEventModel> helpModel = new verbinderEventModel(nullptr);
    run(helpModel, help);
    ASSERT_TRUE(helpModel->requestHelp(s3Literal("KUNDE"), s3Literal("HELP_CONTEXT_EGAL"), s3Literal("name"),
                                       s3String(), s3String(), false));
    ASSERT_TRUE(waitFor([&] { return helpModel.isNull(); })) << qPrintable(g_traced);
    EXPECT_FALSE(help.done);
    EXPECT_TRUE(waitFor([&] { return s3ConnectionList::count() == 0; }));
}

// With single sign-on a request connection logs in with the session's access
// token. A token at its end is renewed at the provider first; a renewal the
// provider refuses leaves the old token for the server to judge.
TEST_F(LoginErpServer, ASingleSignOnRequestRenewsATokenAtItsEndFirst)
{
    TestIdentityProvider provider;
    const QString why = provider.start();
    if (!why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    const oidc::LoginTokens login = oidc::logIn(provider);
    ASSERT_EQ(login.error, QString());
    ASSERT_FALSE(login.refresh.isEmpty());
    // The tokens the server was shown, each checked at the provider.
    std::mutex lock;
    QStringList shown;
    const QString issuer = provider.issuer();
    m_shared->ssoUser = [&lock, &shown, issuer](const QString& token) {
        std::lock_guard<std::mutex> locked(lock);
        shown << token;
        return TestIdentityProvider::userOf(issuer, token);
    };
    serve();
    glob::session()->setServerHostName(s3Literal("127.0.0.1"));
    glob::session()->setPortNr(m_server->port());
    glob::session()->setClientDir(s3Literal("/demo"));
    glob::session()->setUseSso(true);

    struct Case
    {
        const char* what;
        int lifetime; // of the access token the session holds
        QString refresh;
        bool renewed;
    };
    // The forged refresh token comes before the real one, which the renewal uses up.
    const Case cases[] = {
        {"minutes left", 300, login.refresh, false},
        {"at its end, the renewal refused", 0, QStringLiteral("forged-refresh-token"), false},
        {"at its end", 0, login.refresh, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glob::session()->setAccessToken(login.access, c.lifetime);
        glob::session()->setRefreshToken(c.refresh, 3600);
        bool done = false;
        bool ok = false;
        QPointer<verbinderEventModel> request = new verbinderEventModel(nullptr);
        QObject::connect(request, &verbinderEventModel::connectResult, [&](bool result, s3String) {
            done = true;
            ok = result;
        });
        ASSERT_TRUE(request->requestModalCommand(s3Literal("*ZEIGE KUNDE"), s3Literal("4711::1::1")));
        ASSERT_TRUE(waitFor([&] { return done && request.isNull(); }, 30000)) << qPrintable(g_traced);
        EXPECT_TRUE(ok) << "the server took the token it was shown";
        std::lock_guard<std::mutex> locked(lock);
        ASSERT_FALSE(shown.isEmpty());
        const QString sent = shown.takeLast();
        EXPECT_EQ(sent != login.access, c.renewed);
        EXPECT_EQ(QString(glob::session()->accessToken()), sent);
        EXPECT_EQ(glob::session()->refreshToken() != c.refresh, c.renewed);
        EXPECT_EQ(glob::session()->accessTokenExpired(), !c.renewed && c.lifetime == 0);
        ASSERT_TRUE(waitFor([] { return s3ConnectionList::count() == 0; }));
    }
    EXPECT_FALSE(g_traced.contains(login.access));
}

// "-password" alone is the launcher's one-time password: the daemon login
// sends two empty texts, the application login the password; the server
// decides, and the password logs in once.
TEST_F(LoginErpServer, OneTimePasswordLogsInOnceWithoutAUserName)
{
    serve();
    const s3String otp(m_shared->issueOneTimePassword(QStringLiteral("clerk")));
    QPointer<guiloginEventModel> login = openLogin(s3String(), otp);
    // The local file's last user is not put in front of a one-time password.
    m_window->fields.insert(s3Literal("username"), s3String());
    m_window->fields.insert(s3Literal("passwort"), otp);
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login.isNull(); })) << qPrintable(g_traced);
    EXPECT_EQ(glob::session()->userCode(), "CLERK");
    EXPECT_TRUE(glob::session()->loginName().isEmpty());
    EXPECT_FALSE(g_traced.contains(otp));
    ASSERT_TRUE(waitFor([&] { return s3ConnectionList::count() == 0; }));

    glob::session()->setUserCode(s3String());
    login = openLogin(s3String(), otp);
    m_window->fields.insert(s3Literal("username"), s3String());
    m_window->fields.insert(s3Literal("passwort"), otp);
    login->doAction(s3Literal("ExecuteLogon"));
    ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1; })) << qPrintable(g_traced);
    EXPECT_TRUE(glob::session()->userCode().isEmpty());
}

// A logged-in session asks for a one-time password on a connection of its own.
TEST_F(LoginErpServer, OneTimePasswordRequestRunsOnItsOwnConnection)
{
    serve();
    QPointer<guiloginEventModel> login = openLogin(s3Literal("clerk"), s3Literal("Kennwort-1"));
    s3SetCommandOverviewOpener([](const s3CommandSettings&, s3EventModel*& model, s3String&) {
        model = nullptr;
        return true;
    });
    ASSERT_TRUE(login->selectStartServer(s3Literal("clerk"), s3Literal("Kennwort-1")));
    ASSERT_TRUE(waitFor([&] { return login.isNull(); })) << qPrintable(g_traced);
    ASSERT_EQ(s3ConnectionList::count(), 1);
    QPointer<verbinderEventModel> request = new verbinderEventModel(nullptr);
    ASSERT_TRUE(request->requestOneTimePassword());
    EXPECT_EQ(s3ConnectionList::count(), 2);
    ASSERT_TRUE(waitFor([&] { return request.isNull(); })) << qPrintable(g_traced);
    EXPECT_TRUE(waitFor([&] { return s3ConnectionList::count() == 1; }));
}
