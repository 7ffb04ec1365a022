/*
 * Runs the client and its server in one process, so that a test can log in and work with the
 * overview without outside setup. SetUp prepares the client's global state, starts the server on
 * the copied folder and writes a settings file naming the port it got. logIn then types into the
 * real login window and waits for the overview model, while the trace callback collects text in
 * overviewTrace. TearDown takes windows, connections and global settings down again, since these
 * would outlast a single test.
 */
#pragma once

// A clerk's session with the command overview in either look (the parameter:
// native), against the stand-in server on loopback with a copy of the demo's
// folder: the fixture logs in through the login window, by keys, and keeps the
// trace of the run.
#include "buildpaths.h"
#include "frame_support.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "frame/s3docwindow.h"
#include "gdi/s3clientimages.h"
#include "model/login/guilogineventmodel.h"
#include "model/login/s3loginwindow.h"
#include "model/login/verbindereventmodel.h"
#include "s3startvalues.h"
#include "widget/s3windowclasses.h"

#include <erpserver.h>

#include <core/s3language.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3user.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3useroptions.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

// The trace of the current test.
inline QString& overviewTrace()
{
    // One string for the whole program, reachable from a callback that captures nothing. Its text
    // stays readable after a test and is emptied by the next SetUp.
    static QString text;
    return text;
}

inline bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // QFile::copy does not overwrite, so a file already at the target makes the whole copy
        // fail; what was copied before it stays.
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

class OverviewServerTest : public ::testing::TestWithParam<bool>
{
protected:
    bool native() const { return GetParam(); }

    void SetUp() override
    {
        m_language = s3CurrentLanguage();
        // The common controls of the native look, as the program registers them at start.
        s3RegisterWindowClasses();
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(5000);
        s3String error;
        // A failed ASSERT leaves SetUp at once, but googletest still calls TearDown, which then
        // meets steps that were not reached.
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        // The resource library with the tool bar's pictures, unless it is registered already.
        m_imagesRegistered = QDir(QStringLiteral(":/corporate/corporate")).exists();
        if (!m_imagesRegistered) {
            ASSERT_TRUE(s3InitClientImages(error)) << qPrintable(error);
        }
        glob::session()->clear();
        glob::session()->setUserCode(s3String());
        if (!native())
            glob::testFlags()->insert(491);
        // The server writes the saved page into its folder: a copy of the demo's.
        const QString folder = m_dir.filePath(QStringLiteral("demo"));
        ASSERT_TRUE(copyTree(sourcePath("data/demo"), folder));
        // User files lying in the demo folder are copied too; without them the clerk starts with
        // no saved page.
        QDir(QDir(folder).filePath(QStringLiteral("userfiles"))).removeRecursively();
        QString text;
        const QString users = m_dir.filePath(QStringLiteral("users"));
        ASSERT_TRUE(erpUsersFile::addUser(users, QStringLiteral("clerk"), kPassword, &text)) << qPrintable(text);
        m_shared = std::make_shared<erpShared>();
        ASSERT_TRUE(m_shared->users.load(users, &text)) << qPrintable(text);
        ASSERT_TRUE(m_shared->config.load(QDir(folder).filePath(QStringLiteral("server.ini")), &text))
            << qPrintable(text);
        m_singleClick = glob::userOptions()->useTreeOpenSingleClick;
        m_server = std::make_unique<erpServer>(m_shared);
        // Port 0 lets the system pick a free one, so the settings file can be written only after
        // this call. With port 50123 its server entry ends in "50123; 0; /demo".
        ASSERT_TRUE(m_server->listen(0, &text)) << qPrintable(text);
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n")
                      .arg(m_server->port())
                      .toUtf8());
        ini.close();
        s3Settings::setMainIniOverride(s3String(ini.fileName()));
        bool fatal = false;
        ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(m_dir.filePath("local")), &fatal, &error));
        overviewTrace().clear();
        // A trace line may come in several pieces; the line break is added only with the piece
        // flagged as the end.
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool end) {
            overviewTrace() += line;
            if (end)
                overviewTrace() += QLatin1Char('\n');
        });
        s3InstallCommandOverviewOpener();
    }

    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::userOptions()->useTreeOpenSingleClick = m_singleClick;
        if (guiloginEventModel* login = guiloginEventModel::instance())
            delete login->loginWindow();
        // The windows go before their controllers, so that no widget reaches back into a deleted one.
        QList<QPointer<QWidget>> windows;
        // Guarded pointers, because deleting one frame may take other windows with it: their
        // QPointer then reads null instead of dangling.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            if (auto* frame = w ? dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)) : nullptr)
                if (frame->eventModel() != nullptr && frame->eventModel() != guiloginEventModel::instance())
                    delete frame;
        delete commandOverviewEventModel::instance();
        // Runs the deleteLater calls still pending, so that those objects are gone before the
        // connections are closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s3ConnectionList::closeAllConnections();
        s3CommandManager::setInstance(nullptr);
        s3SetCommandOverviewOpener(nullptr);
        s3Settings::setMainIniOverride(s3String());
        *glob::startValues() = s3StartValues();
        glob::session()->clear();
        glob::testFlags()->remove(491);
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        s3SetServiceHost(nullptr);
        s3UnloadMessageDictionary();
        if (!m_imagesRegistered)
            s3CleanupClientImages();
        s3TempDirRemove();
        s3SetLanguage(m_language, s3String());
        s3UnregisterWindowClasses();
        // The server handed over the user's file at the login: the session is over.
        s3User::instance()->endSaving();
    }

    // Logs in through the login window, by keys; the overview it opens.
    commandOverviewEventModel* logIn(const QStringList& languages = {"D"})
    {
        QPointer<guiloginEventModel> login = new guiloginEventModel(languages, s3String(), s3String());
        login->setQuitOnDelete(false);
        if (login->loginWindow() == nullptr)
            return nullptr;
        QWidget* window = login->loginWindow()->qWidget();
        auto* user = window->findChild<QLineEdit*>(QStringLiteral("username"));
        auto* password = window->findChild<QLineEdit*>(QStringLiteral("passwort"));
        // Keys sent to a window not yet exposed could be lost, and a field not found is a null
        // pointer, so either case gives up with null.
        if (!QTest::qWaitForWindowExposed(window) || user == nullptr || password == nullptr)
            return nullptr;
        QTest::keyClicks(user, QStringLiteral("clerk"));
        QTest::keyClicks(password, kPassword);
        QTest::keyClick(password, Qt::Key_Return);
        commandOverviewEventModel* overview = nullptr;
        // The model's existence is not enough: its frame must be there and its user page no longer
        // pending. The pointer keeps what the last check saw, so after a timeout it can be null.
        waitFor([&] {
            overview = commandOverviewEventModel::instance();
            return overview != nullptr && overview->aktFrame() != nullptr && !overview->isUserPagePending();
        });
        if (overview != nullptr)
            overview->setQuitOnDelete(false);
        return overview;
    }

    // Members are destroyed in reverse order, so the server goes before its shared state, and the
    // folder with their files goes last.
    QTemporaryDir m_dir;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    bool m_imagesRegistered = false;
    bool m_singleClick = true;
    s3String m_language;
    // Serves both the users file and the keys typed in logIn, so that the two agree.
    const QString kPassword = QStringLiteral("Kennwort-1");
};
