// The login window a person sees, built from ":/layouts/login.lay", driven by
// keys and clicks against the stand-in server on loopback: empty fields, a
// wrong password with its box and its text in the window, then the right
// password gets in. The password never shows and is never traced.
#include "buildpaths.h"
#include "frame_support.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "comm/s3socketthread.h"
#include "frame/s3docwindow.h"
#include "gdi/s3clientimages.h"
#include "gdi/s3fontmanager.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/login/guilogineventmodel.h"
#include "model/login/s3loginwindow.h"
#include "model/login/verbindereventmodel.h"
#include "menu/s3menu.h"
#include "event/s3shortcut.h"
#include "s3startvalues.h"

#include <erpscenario.h>
#include <erpserver.h>

#include <core/s3assert.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3user.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <cstdio>
#include <cstdlib>

#include "../../../support/testsupport.h"
#include "../../../support/trickleproxy.h"

#include "widget/label/s3messagetext.h"

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Kennwort-1");
const QString kWrong = QStringLiteral("Falsch-9");

QString g_traced;

template <class T>
T* named(QWidget* root, const char* name)
{
    return root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The visible window of a message box with that dialog name.
s3DocWindow* shownBox(const char* dialogName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)))
            if (frame->isVisible() && frame->dialogName() == QLatin1String(dialogName))
                return frame;
    return nullptr;
}

// The stand-in server runs in the test's own process: when the program ends,
// its sessions end before the statics go, as the client's socket threads do.
erpServer* g_serverToStop = nullptr;
bool stopServerBeforeExit()
{
    if (g_serverToStop != nullptr)
        g_serverToStop->stop();
    return true;
}

// A login kept busy while the program ends.
struct BusyLogin
{
    const char* where;
    const char* scenario; // null: the demo answers
    int delayMs;          // between two of the server's bytes
    qint64 stallAfter;    // the server's bytes the client gets; -1 all
    qint64 busyAt;        // the server's bytes the client has when the program ends
};

class LoginWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(5000);
        s3String error;
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        // The resource library with the login picture, registered unless it is already.
        m_imagesRegistered = QDir(QStringLiteral(":/corporate/corporate")).exists();
        if (!m_imagesRegistered) {
            ASSERT_TRUE(s3InitClientImages(error)) << qPrintable(error);
        }
        glob::session()->clear();
        glob::session()->setUserCode(s3String());
        QString text;
        const QString users = m_dir.filePath(QStringLiteral("users"));
        ASSERT_TRUE(erpUsersFile::addUser(users, QStringLiteral("clerk"), kPassword, &text)) << qPrintable(text);
        m_shared = std::make_shared<erpShared>();
        ASSERT_TRUE(m_shared->users.load(users, &text)) << qPrintable(text);
        ASSERT_TRUE(m_shared->config.load(sourcePath("data/demo/server.ini"), &text))
            << qPrintable(text);
        // The users' own files go to the test's folder, never into the demo's.
        m_shared->config.userFilesFolder = m_dir.filePath(QStringLiteral("userfiles"));
        m_server = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_server->listen(0, &text)) << qPrintable(text);
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n"
                                 "2=Andere; 127.0.0.1; %1; 0; /andere\n")
                      .arg(m_server->port())
                      .toUtf8());
        ini.close();
        s3Settings::setMainIniOverride(s3String(ini.fileName()));
        bool fatal = false;
        ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(m_dir.filePath("local")), &fatal, &error));
        // Every step of the login traced: none of them may show the password.
        glob::testFlags()->insert(314);
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool end) {
            g_traced += line;
            if (end)
                g_traced += QLatin1Char('\n');
        });
        static bool* opened = nullptr;
        opened = &m_overviewOpened;
        // The pictures show the texts a clerk reads (the program loads them at start).
        if (!qEnvironmentVariableIsEmpty("WINVYX_SCREENSHOTS")) {
            s3String error;
            ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        }
        s3SetCommandOverviewOpener([](const s3CommandSettings&, s3EventModel*& model, s3String&) {
            *opened = true;
            model = nullptr;
            return true;
        });
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        // A login that went through read the user's file: the session is over.
        s3User::instance()->endSaving();
        if (guiloginEventModel* login = guiloginEventModel::instance())
            delete login->loginWindow();
        if (s3DocWindow* box = shownBox("guilogin::loginFailed"))
            delete box;
        s3ConnectionList::closeAllConnections();
        s3SetCommandOverviewOpener(nullptr);
        s3Settings::setMainIniOverride(s3String());
        *glob::startValues() = s3StartValues();
        glob::session()->clear();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        s3SetServiceHost(nullptr);
        if (!m_imagesRegistered)
            s3CleanupClientImages();
        if (!qEnvironmentVariableIsEmpty("WINVYX_SCREENSHOTS"))
            s3UnloadMessageDictionary();
        s3TempDirRemove();
    }

    // The main ini names one server entry, `name`, at the port (a proxy's in front of the server).
    bool serveThrough(quint16 port, const QString& name)
    {
        QFile ini(m_dir.filePath(name + QStringLiteral(".ini")));
        if (port == 0 || !ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[servers]\ndefault=%1\n1=%1; 127.0.0.1; %2; 0; /demo\n").arg(name).arg(port).toUtf8());
        ini.close();
        s3Settings::setMainIniOverride(s3String(ini.fileName()));
        return true;
    }

    // A login window in the language, shown, with the clerk and a wrong
    // password typed in; null when it does not open.
    static QWidget* openWithAWrongPassword(const char* language, QPointer<guiloginEventModel>& login)
    {
        if (!s3SetLanguage(s3String(language), s3String()))
            return nullptr;
        login = new guiloginEventModel(QStringList{QString::fromLatin1(language)}, s3String(), s3String());
        login->setQuitOnDelete(false);
        QWidget* window = login->loginWindow() ? login->loginWindow()->qWidget() : nullptr;
        if (window == nullptr || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        QTest::keyClicks(named<QLineEdit>(window, "username"), QStringLiteral("clerk"));
        QTest::keyClicks(named<QLineEdit>(window, "passwort"), kWrong);
        return window;
    }

    // In a child process: starts the login through the proxy, waits until it
    // is as busy as the case says, and ends the program at once.
    void endTheProgramWhileTheLoginIsBusy(const BusyLogin& c)
    {
        QString error;
        if (c.scenario) {
            auto scenario = std::make_shared<erpScenario>();
            if (!scenario->parse(QString::fromLatin1(c.scenario), &error))
                std::abort();
            m_shared->setScenario(std::move(scenario));
        }
        TrickleProxy proxy(m_server->port(), c.delayMs, c.stallAfter);
        if (!serveThrough(proxy.port(), QStringLiteral("Demo")))
            std::abort();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(600000);
        g_serverToStop = m_server.get();
        s3AddBeforeExitHook(stopServerBeforeExit);
        // The program's end takes its own temporary folder; the folder of this
        // child's set-up goes with it here.
        static QString* setUpFolder = nullptr;
        setUpFolder = new QString(m_dir.path());
        s3AddBeforeExitHook([] { return QDir(*setUpFolder).removeRecursively(), true; });

        auto* login = new guiloginEventModel(QStringList{"E"}, s3Literal("clerk"), kPassword);
        login->setQuitOnDelete(false);
        if (login->loginWindow() == nullptr || !QTest::qWaitForWindowExposed(login->loginWindow()->qWidget()))
            std::abort();
        auto* logon = named<QPushButton>(login->loginWindow()->qWidget(), "ExecuteLogon");
        if (logon == nullptr)
            std::abort();
        QTest::mouseClick(logon, Qt::LeftButton);
        const bool busy = waitFor([&] {
            return login->loginRunning() && s3ConnectionList::mainConnection() != nullptr &&
                   (c.scenario ? m_shared->awaiting(QStringLiteral("never")) == 1
                               : proxy.forwarded() >= c.busyAt);
        },
                                  60000);
        // The login still runs: a refusal or a failure would have ended it.
        connection* con = s3ConnectionList::mainConnection();
        if (!busy || !login->loginRunning() || s3ConnectionList::count() != 1 || con == nullptr ||
            con->thread() == nullptr)
            std::exit(3);
        // A static made last goes first: the socket thread has ended by then.
        struct ThreadWatch
        {
            QThread* thread;
            ~ThreadWatch()
            {
                if (thread->isRunning()) {
                    std::fputs("a socket thread still ran as the statics went\n", stderr);
                    std::_Exit(9);
                }
            }
        };
        static ThreadWatch watch{con->thread()};
        s3ImmediateExit(0);
    }

    QTemporaryDir m_dir;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    bool m_overviewOpened = false;
    bool m_imagesRegistered = false;
};

} // namespace

TEST_F(LoginWindow, AWrongPasswordShowsItsTextAndTheRightOneGetsIn)
{
    QPointer<guiloginEventModel> login = new guiloginEventModel(QStringList{"E"}, s3String(), s3String());
    login->setQuitOnDelete(false);
    ASSERT_NE(login->loginWindow(), nullptr) << qPrintable(login->pendingErrorText());
    QWidget* window = login->loginWindow()->qWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), s3GetMessageText(9361));

    auto* server = named<QComboBox>(window, "server");
    auto* user = named<QLineEdit>(window, "username");
    auto* password = named<QLineEdit>(window, "passwort");
    auto* message = dynamic_cast<s3MessageText*>(s3IWidgetOf(named<QWidget>(window, "loginMessage")));
    auto* logon = named<QPushButton>(window, "ExecuteLogon");
    ASSERT_TRUE(server && user && password && message && logon);
    ASSERT_EQ(server->count(), 2);
    EXPECT_EQ(server->currentText(), "Demo");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(user->isVisible());
    EXPECT_EQ(window->focusWidget(), user);
    screenshot(login->loginWindow(), "login_window.open.png");

    // The other server by the keyboard (the side arrows step through a
    // closed list), then back: the entry's settings follow.
    QTest::keyClick(server, Qt::Key_Right);
    EXPECT_EQ(s3User::instance()->settingsDir(), "Andere");
    QTest::keyClick(server, Qt::Key_Left);
    EXPECT_EQ(s3User::instance()->settingsDir(), "Demo");

    // Nothing typed: the window says so and nothing goes out.
    QTest::mouseClick(logon, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return message->text() == s3GetMessageText(10411); }));
    EXPECT_FALSE(login->loginRunning());
    EXPECT_EQ(s3ConnectionList::count(), 0);

    QTest::keyClicks(user, QStringLiteral("clerk"));
    QTest::keyClicks(password, kWrong);
    EXPECT_NE(password->displayText(), kWrong);
    QTest::mouseClick(logon, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownBox("guilogin::loginFailed") != nullptr; })) << qPrintable(g_traced);
    EXPECT_EQ(login->failedLogins(), 1);
    EXPECT_TRUE(message->text().startsWith(s3GetMessageText(3556))) << qPrintable(message->text());
    // The window keeps its own title while its box asks the clerk.
    EXPECT_TRUE(window->windowTitle().startsWith(s3GetMessageText(9361))) << qPrintable(window->windowTitle());
    screenshot(login->loginWindow(), "login_window.refused.png");
    screenshot(shownBox("guilogin::loginFailed"), "login_window.box.png");

    // The box's OK hands the window back: the password is gone, its field has the focus.
    ASSERT_TRUE(clickNamed(shownBox("guilogin::loginFailed"), QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return shownBox("guilogin::loginFailed") == nullptr && login->loginWindow()->eventsOn(); })) << qPrintable(g_traced);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(window->focusWidget(), password);
    EXPECT_EQ(user->text(), "clerk");

    QTest::keyClicks(password, kPassword);
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return login.isNull(); })) << qPrintable(g_traced);
    EXPECT_TRUE(m_overviewOpened);
    EXPECT_EQ(glob::session()->clientName(), "Demo GmbH");
    EXPECT_EQ(glob::session()->loginName(), "clerk");
    EXPECT_TRUE(g_traced.contains("slotConnectResult() failed login 1")) << qPrintable(g_traced);
    // The lines that give a secret away, to find their writer.
    const auto leaking = [](const QString& secret) {
        QStringList lines = g_traced.split(QLatin1Char('\n'));
        return lines.filter(secret).join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_FALSE(g_traced.contains(kWrong)) << leaking(kWrong);
    EXPECT_FALSE(g_traced.contains(kPassword)) << leaking(kPassword);
}

// The Options menu offers what can act now: the settings dialog is not there
// yet, a password change only where the server entry names its program, and
// the font list sets the dialog font at once and keeps it in the settings.
TEST_F(LoginWindow, TheOptionsMenuOffersWhatCanActAndTheFontListSetsTheDialogFont)
{
    QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[Andere]\npasswordProgram=/bin/true\n");
    ini.close();
    // The program runs the font manager before its login window: the fields
    // get their fonts from it, not from the application's font.
    s3InitFonts(true);
    QPointer<guiloginEventModel> login = new guiloginEventModel(QStringList{"E"}, s3String(), s3String());
    login->setQuitOnDelete(false);
    ASSERT_NE(login->loginWindow(), nullptr) << qPrintable(login->pendingErrorText());
    QPointer<QWidget> window = login->loginWindow()->qWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    s3Menu* menu = login->loginWindow()->windowMenu();
    ASSERT_NE(menu, nullptr);
    const auto enabled = [&](const char* name) {
        s3Action* action = menu->findAction(s3String(QString::fromLatin1(name)));
        return action != nullptr && action->isEnabled();
    };
    EXPECT_TRUE(enabled("FileSettings"));
    // The item is there only with a program: it goes with an entry that names
    // none and comes back, in a window built anew, with one that does.
    const auto passwordItem = [&] {
        s3Menu* m = login->loginWindow() ? login->loginWindow()->windowMenu() : nullptr;
        return m ? m->findAction(s3Literal("ChangePassword")) : nullptr;
    };
    EXPECT_EQ(passwordItem(), nullptr) << "the demo entry names no password program";
    QTest::keyClick(named<QComboBox>(window, "server"), Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return window.isNull() && passwordItem() != nullptr; })) << qPrintable(g_traced);
    window = login->loginWindow()->qWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    menu = login->loginWindow()->windowMenu();
    auto* server = named<QComboBox>(window, "server");
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->currentText(), "Andere");
    EXPECT_TRUE(enabled("ChangePassword"));
    QTest::keyClick(server, Qt::Key_Left);
    EXPECT_EQ(passwordItem(), nullptr);
    EXPECT_FALSE(window.isNull()) << "taking the item away needs no new window";

    // Every family of the list is installed; the program's own is checked.
    const QFont before = QApplication::font();
    QList<s3Action*> fonts;
    for (s3Action* action : menu->actionsById())
        if (action->actionName().startsWith(QLatin1String("LoginFont:")))
            fonts << action;
    ASSERT_FALSE(fonts.isEmpty());
    QString other;
    for (s3Action* action : fonts) {
        const QString family = action->actionName().mid(10);
        EXPECT_TRUE(QFontDatabase().families().contains(family, Qt::CaseInsensitive) || family == before.family())
            << qPrintable(family);
        EXPECT_EQ(action->isChecked(), family == before.family()) << qPrintable(family);
        if (family != before.family())
            other = family;
    }
    if (!other.isEmpty()) {
        named<QLineEdit>(window, "username")->setText(QStringLiteral("clerk"));
        menu->findAction(s3String(QStringLiteral("LoginFont:") + other))->trigger();
        // The window is built anew in the chosen font, keeping what was typed.
        ASSERT_TRUE(waitFor([&] { return window.isNull() && login->loginWindow() != nullptr; }))
            << qPrintable(g_traced);
        window = login->loginWindow()->qWidget();
        menu = login->loginWindow()->windowMenu();
        EXPECT_EQ(named<QLineEdit>(window, "username")->font().family(), other);
        EXPECT_EQ(named<QLineEdit>(window, "username")->text(), "clerk");
        EXPECT_EQ(s3Settings(5, s3Literal("font.screen.general")).read(s3Literal("family"), s3String()), other);
        EXPECT_TRUE(menu->findAction(s3String(QStringLiteral("LoginFont:") + other))->isChecked());
    }
    QApplication::setFont(before);

    // Settings opens the options dialog; before a login it holds the installation's switches only.
    menu->findAction(s3Literal("FileSettings"))->trigger();
    ASSERT_TRUE(waitFor([] { return shownBox("optionen") != nullptr; }, 5000));
    s3DocWindow* options = shownBox("optionen");
    EXPECT_NE(s3FrameWidgetNamed(options, QStringLiteral("USEBEEPERROR")), nullptr);
    EXPECT_TRUE(options->eventModel()->screenContext().contains(QStringLiteral("notLoggedIn")));
    delete options;
    delete login->loginWindow();
    // The other tests see no configured fonts.
    s3ExitFonts();
}

// A refused login is told in the session's language, whole, in a box sized
// to its text: the server names the dictionary's message, the client says it.
TEST_F(LoginWindow, ARefusedLoginIsToldInTheSessionsLanguageInABoxThatFitsIt)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String language = s3CurrentLanguage();
    for (const char* letter : {"D", "E"}) {
        SCOPED_TRACE(letter);
        QPointer<guiloginEventModel> login;
        QWidget* window = openWithAWrongPassword(letter, login);
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(named<QPushButton>(window, "ExecuteLogon"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shownBox("guilogin::loginFailed") != nullptr; })) << qPrintable(g_traced);
        s3DocWindow* box = shownBox("guilogin::loginFailed");
        auto* message = dynamic_cast<s3MessageText*>(s3IWidgetOf(named<QWidget>(box->qWidget(), "messageText")));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), s3GetMessageText(3556) + s3Literal("\n\n") + s3GetMessageText(10545));
        EXPECT_TRUE(message->scrollArea() == nullptr || !message->scrollArea()->isVisible()) << "the whole text shows";
        ASSERT_TRUE(clickNamed(box, QStringLiteral("ID_OK")));
        ASSERT_TRUE(waitFor([&] { return shownBox("guilogin::loginFailed") == nullptr; }));
        delete login->loginWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    s3SetLanguage(language, s3String());
    s3UnloadMessageDictionary();
}

// Each letter of the login window opens one thing, in both languages: Alt
// with a caption's letter moves to its field, whichever field the cursor is
// in, and no login reaches the server; only the button's letter logs on. The
// native look's login window shows its captions without letters, and there
// their keys do nothing.
TEST_F(LoginWindow, EachLetterOpensOneThingAndOnlyTheButtonsLetterLogsOn)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String language = s3CurrentLanguage();
    // Every connection the login windows open passes the proxy on its way to the server.
    TrickleProxy proxy(m_server->port(), 0);
    ASSERT_TRUE(serveThrough(proxy.port(), QStringLiteral("Demo")));

    struct Caption
    {
        char key;
        const char* field;
    };
    const struct
    {
        const char* language;
        std::vector<Caption> captions;
        char logOn;
        const char* picture; // the name of the picture after the first caption's key
    } languages[] = {
        {"E", {{'n', "language"}, {'p', "passwort"}, {'u', "username"}, {'s', "server"}}, 'l', "language"},
        {"D", {{'p', "passwort"}, {'r', "language"}, {'b', "username"}, {'s', "server"}}, 'a', "password"},
    };
    const char* const starts[] = {"username", "passwort", "language", "server"};
    // The program's Qt look draws the captions' letters (its style words set
    // 490); its native look, with neither flag, shows none.
    for (const bool native : {false, true}) {
        for (const auto& l : languages) {
            SCOPED_TRACE(std::string(native ? "native look, " : "Qt look, ") + l.language);
            for (const int flag : {490, 491})
                if (native)
                    glob::testFlags()->remove(flag);
                else
                    glob::testFlags()->insert(flag);
            QPointer<guiloginEventModel> login;
            QWidget* window = openWithAWrongPassword(l.language, login);
            ASSERT_NE(window, nullptr);
            const int before = proxy.connections();
            for (const Caption& c : l.captions) {
                for (const char* start : starts) {
                    SCOPED_TRACE(std::string("Alt+") + c.key + " in " + start);
                    QWidget* from = named<QWidget>(window, start);
                    from->setFocus(Qt::OtherFocusReason);
                    ASSERT_EQ(window->focusWidget(), from);
                    QTest::keyClick(from, c.key, Qt::AltModifier);
                    QWidget* expected = native ? from : named<QWidget>(window, c.field);
                    EXPECT_EQ(window->focusWidget(), expected)
                        << "the focus is on " << qPrintable(window->focusWidget()->objectName());
                    EXPECT_FALSE(login->loginRunning());
                    EXPECT_EQ(proxy.connections(), before);
                    EXPECT_EQ(shownBox("guilogin::loginFailed"), nullptr);
                }
            }
            // The first caption's key, pressed in the user's field, for the picture.
            named<QWidget>(window, "username")->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(window->focusWidget(), l.captions.front().key, Qt::AltModifier);
            screenshot(login->loginWindow(), QStringLiteral("login_letters.%1.%2.%3.png")
                                                 .arg(QLatin1String(l.language), QLatin1String(l.picture),
                                                      native ? QStringLiteral("native") : QStringLiteral("qt"))
                                                 .toUtf8()
                                                 .constData());
            // The button's letter is a login, whichever field the cursor is in.
            named<QWidget>(window, "username")->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(window->focusWidget(), l.logOn, Qt::AltModifier);
            const bool refused = waitFor([&] { return shownBox("guilogin::loginFailed") != nullptr; }, 10000);
            EXPECT_TRUE(refused) << "the wrong password went to the server";
            EXPECT_EQ(proxy.connections(), before + 1);
            if (refused) {
                screenshot(login->loginWindow(), QStringLiteral("login_letters.%1.logon.%2.png")
                                                     .arg(QLatin1String(l.language),
                                                          native ? QStringLiteral("native") : QStringLiteral("qt"))
                                                     .toUtf8()
                                                     .constData());
                ASSERT_TRUE(clickNamed(shownBox("guilogin::loginFailed"), QStringLiteral("ID_OK")));
                ASSERT_TRUE(waitFor([&] { return shownBox("guilogin::loginFailed") == nullptr; }));
            }
            delete login->loginWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    s3SetLanguage(language, s3String());
    s3UnloadMessageDictionary();
}

// A server that keeps sending, one byte now and then, cannot hold the login:
// the set-up and the login end within the stall time as a whole, with a plain
// reason in the window. And whatever the connection does, the window's Cancel
// ends it at once and gives the fields back.
TEST_F(LoginWindow, ATricklingServerEndsTheLoginInTimeAndCancelEndsItAtOnce)
{
    TrickleProxy slow(m_server->port(), 20);
    ASSERT_TRUE(serveThrough(slow.port(), QStringLiteral("Slow")));
    s3CommHandlerSocketThread::setSetUpTimeoutMs(1500);

    QPointer<guiloginEventModel> login = new guiloginEventModel(QStringList{"E"}, s3Literal("clerk"), kPassword);
    login->setQuitOnDelete(false);
    ASSERT_NE(login->loginWindow(), nullptr) << qPrintable(login->pendingErrorText());
    QWidget* window = login->loginWindow()->qWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* message = dynamic_cast<s3MessageText*>(s3IWidgetOf(named<QWidget>(window, "loginMessage")));
    auto* logon = named<QPushButton>(window, "ExecuteLogon");
    ASSERT_TRUE(message && logon);
    QTest::mouseClick(logon, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return login->failedLogins() == 1; }, 15000)) << qPrintable(g_traced);
    EXPECT_TRUE(message->text().endsWith(s3GetMessageText(10424))) << qPrintable(message->text());
    screenshot(login->loginWindow(), "login_window.too_slow.png");
    ASSERT_TRUE(clickNamed(shownBox("guilogin::loginFailed"), QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return login->loginWindow()->eventsOn(); }));

    // A long stall time: only Cancel ends this one, in every way Cancel is
    // given while the login runs: the button, Escape, and its item's Ctrl+W.
    s3CommHandlerSocketThread::setSetUpTimeoutMs(60000);
    auto* password = named<QLineEdit>(window, "passwort");
    auto* cancel = named<QPushButton>(window, "FileCancelClose");
    ASSERT_TRUE(password && cancel);
    const struct
    {
        const char* way;
        std::function<void()> cancel;
    } ways[] = {
        {"click", [&] { QTest::mouseClick(cancel, Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Ctrl+W", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); }},
    };
    int attempt = 2;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        password->clear();
        QTest::keyClicks(password, kPassword);
        QTest::mouseClick(logon, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return login->loginRunning() && slow.connections() == attempt; }))
            << qPrintable(g_traced);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != nullptr; }));
        way.cancel();
        ASSERT_TRUE(waitFor([&] { return !login->loginRunning() && login->loginWindow()->eventsOn(); }, 3000))
            << qPrintable(g_traced);
        EXPECT_EQ(s3ConnectionList::count(), 0);
        EXPECT_TRUE(waitFor([&] { return slow.closedByClient() == attempt; }, 3000)) << "the connection is cut, not left";
        EXPECT_EQ(login->failedLogins(), 1) << "a cancelled login is no failed one";
        EXPECT_EQ(shownBox("guilogin::loginFailed"), nullptr);
        ASSERT_TRUE(QPointer<QWidget>(window)) << "the window stays";
        ++attempt;
    }
}

// Another language in the window: the key names follow it and the window is
// built anew in it, with what was typed and the server chosen.
TEST_F(LoginWindow, ALanguageChangeRebuildsTheWindowInItAndRefreshesTheKeyNames)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String before = s3CurrentLanguage();
    s3SetLanguage(s3Literal("D"), s3String());
    s3InitShortcutKeyData();
    QPointer<guiloginEventModel> login = new guiloginEventModel(QStringList{"D", "E"}, s3String(), s3String());
    login->setQuitOnDelete(false);
    ASSERT_NE(login->loginWindow(), nullptr) << qPrintable(login->pendingErrorText());
    QPointer<QWidget> german = login->loginWindow()->qWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(german));
    const QString germanTitle = german->windowTitle();
    QTest::keyClicks(named<QLineEdit>(german, "username"), QStringLiteral("clerk"));
    QTest::keyClick(named<QComboBox>(german, "server"), Qt::Key_Right);
    const auto keyName = [](int key) {
        for (const s3ShortcutKeyData& row : s3ShortcutKeyData::g_keyDataList)
            if (row.m_key == key && !row.m_keypad)
                return QString(row.displayText());
        return QString();
    };
    const QString germanInsert = keyName(Qt::Key_Insert);

    auto* language = named<QComboBox>(german, "language");
    ASSERT_NE(language, nullptr);
    QTest::keyClick(language, Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return german.isNull() && login->loginWindow() != nullptr; })) << qPrintable(g_traced);
    QWidget* english = login->loginWindow()->qWidget();
    EXPECT_EQ(s3CurrentLanguage(), "E");
    EXPECT_NE(english->windowTitle(), germanTitle);
    EXPECT_EQ(english->windowTitle(), s3GetMessageText(9361));
    EXPECT_EQ(named<QLineEdit>(english, "username")->text(), "clerk");
    EXPECT_EQ(named<QComboBox>(english, "server")->currentText(), "Andere");
    EXPECT_EQ(named<QComboBox>(english, "language")->currentIndex(), 1);
    EXPECT_EQ(keyName(Qt::Key_Insert), s3GetMessageText(4242));
    EXPECT_NE(keyName(Qt::Key_Insert), germanInsert);
    EXPECT_TRUE(english->isVisible());
    // The new window's Options menu is ready as the first one was.
    s3Menu* menu = login->loginWindow()->windowMenu();
    ASSERT_NE(menu, nullptr);
    s3Action* settings = menu->findAction(s3Literal("FileSettings"));
    EXPECT_TRUE(settings != nullptr && settings->isEnabled());
    EXPECT_NE(menu->findAction(s3String(QStringLiteral("LoginFont:") + QApplication::font().family())), nullptr);

    delete login->loginWindow();
    // The key names go back to the texts the other tests see, and the fonts
    // the language change read go, as no other test has configured fonts.
    s3UnloadMessageDictionary();
    s3SetLanguage(before, s3String());
    s3InitShortcutKeyData();
    s3ExitFonts();
}

// A language of another script has fonts of its own: choosing it in the window
// reads them, and the dialog font is the one set for that script.
TEST_F(LoginWindow, ALanguageOfAnotherScriptReadsItsOwnFonts)
{
    const s3String before = s3CurrentLanguage();
    s3SetLanguage(s3Literal("D"), s3String());
    {
        QFile local(s3Settings::localSettingsDir() + QLatin1Char('/') + s3Settings::localFileName());
        ASSERT_TRUE(local.open(QIODevice::WriteOnly));
        local.write("[font.screen.general]\nfamily=DejaVu Sans\npointSize=10\n"
                    "[font.screen.general.Cyrillic]\nfamily=DejaVu Serif\npointSize=11\n");
    }
    s3InitFonts(true);
    const auto dialogFamily = [] {
        const s3RefFontDescriptor* d = s3RefFontDescriptor::find(s3Literal("font_dlg"));
        return d != nullptr && d->refFont() != nullptr ? QString(d->refFont()->font()->family()) : QString();
    };
    EXPECT_EQ(dialogFamily(), QStringLiteral("DejaVu Sans"));
    QPointer<guiloginEventModel> login = new guiloginEventModel(QStringList{"D", "R"}, s3String(), s3String());
    login->setQuitOnDelete(false);
    ASSERT_NE(login->loginWindow(), nullptr) << qPrintable(login->pendingErrorText());
    QPointer<QWidget> first = login->loginWindow()->qWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    QTest::keyClick(named<QComboBox>(first, "language"), Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return first.isNull() && login->loginWindow() != nullptr; })) << qPrintable(g_traced);
    EXPECT_EQ(s3CurrentLanguage(), "R");
    EXPECT_EQ(dialogFamily(), QStringLiteral("DejaVu Serif"));

    delete login->loginWindow();
    s3SetLanguage(before, s3String());
    // The other tests see no configured fonts, as before.
    s3ExitFonts();
    s3InitShortcutKeyData();
}

// The program ends at once (as the login window's end, the third refusal or a
// failed window do) while a login's connection is busy: the server holds the
// login's answer, the answer stops in its middle, or it trickles in and the
// socket thread reads on. The socket thread is cut and joined before the
// statics go: the process ends with its code and, under the sanitizers, with
// no report.
TEST_F(LoginWindow, TheProgramEndsCleanlyWhileALoginWaitsForItsAnswerOrReadsIt)
{
    const BusyLogin cases[] = {
        {"the server holds the login's answer", "expect anwendungInit_v4\nawait never\n", 0, -1, -1},
        {"the login's answer stops in its middle", nullptr, 0, 800, 800},
        {"the answers trickle in", nullptr, 2, -1, 600},
    };
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer puts its own code (66) in place of the program's when the
    // child reported anything, and the child ends the program on purpose while
    // the test's peers still run: the child keeps the program's own code, and
    // its reports still go to its error output.
    const QByteArray options = qgetenv("TSAN_OPTIONS");
    qputenv("TSAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "exitcode=0");
#endif
    for (const BusyLogin& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EXIT(endTheProgramWhileTheLoginIsBusy(c), ::testing::ExitedWithCode(0), "");
    }
#if defined(__SANITIZE_THREAD__)
    qputenv("TSAN_OPTIONS", options);
#endif
}
