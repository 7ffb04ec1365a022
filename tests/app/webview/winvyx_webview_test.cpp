// The program itself against the stand-in server with its web pages, on a
// display: the browser engine is not in the process while the login window
// is up, and once the clerk is logged in the command overview loads it and
// shows the start page, with nothing on the terminal about the engine's start.
#include "buildpaths.h"
#include "../program_support.h"

#include <erpserver.h>
#include <erpweb.h>

#include <QRegularExpression>
#include <QDir>
#include <QHash>
#include <QPair>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Fj0rd-Kennwort-77");

class WinvyxWebPages : public ::testing::Test
{
protected:
    // The program's web engine runs in its sandbox wherever the machine gives it.
    static void SetUpTestSuite() { disableWebEngineSandboxWhereUnavailable(); }
    void SetUp() override
    {
        for (const char* folder : {"data", "home", "tmp", "local", "reg"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(QString::fromLatin1(folder)));
        for (const char* file : {"msg.dat", "messages.dic"})
            ASSERT_TRUE(QFile::copy(buildPath(WINVYX_DATA_DIR "/") + QString::fromLatin1(file),
                                    path("data/") + QString::fromLatin1(file)));
        QString error;
        ASSERT_TRUE(erpUsersFile::addUser(m_server.filePath("users"), QStringLiteral("demo"), kPassword, &error));
        m_shared = std::make_shared<erpShared>();
        ASSERT_TRUE(m_shared->users.load(m_server.filePath("users"), &error)) << qPrintable(error);
        ASSERT_TRUE(m_shared->config.load(sourcePath("data/demo/server.ini"), &error))
            << qPrintable(error);
        // The users' own files go to the test's folder, never into the demo's.
        m_shared->config.userFilesFolder = m_server.filePath(QStringLiteral("userfiles"));
        m_web = std::make_unique<erpWebServer>(m_shared.get(), m_shared->config.webFolder);
        ASSERT_TRUE(m_web->listen(0, &error)) << qPrintable(error);
        m_erp = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_erp->listen(0, &error)) << qPrintable(error);
        QFile ini(path("vozugui.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n").arg(m_erp->port()).toUtf8());
    }
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString path(const QString& name) const { return m_root.filePath(name); }
    // The processes below the program (by their parents in /proc), with the
    // name the system keeps of each.
    QList<QPair<qint64, QByteArray>> processesBelow(qint64 top) const
    {
        QHash<qint64, QList<qint64>> children;
        QHash<qint64, QByteArray> names;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!number || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const int close = line.lastIndexOf(')');
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            if (close < 0 || rest.size() < 2)
                continue;
            children[rest[1].toLongLong()].append(pid);
            names.insert(pid, line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
        }
        QList<QPair<qint64, QByteArray>> below;
        QList<qint64> next = children.value(top);
        while (!next.isEmpty()) {
            const qint64 pid = next.takeFirst();
            next += children.value(pid);
            below.append({pid, names.value(pid)});
        }
        return below;
    }
    // Whether a process runs still (a zombie has ended; it only waits to be reaped).
    static bool running(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
        return state != "Z" && state != "X";
    }
    QString trace() const
    {
        QFile file(path("testaus.txt"));
        return file.open(QIODevice::ReadOnly) ? QTextCodec::codecForName("UTF-16LE")->toUnicode(file.readAll()) : QString();
    }
    // The program's mapped files that belong to the browser engine.
    int engineMappings() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return -1;
        return maps.readAll().count("WebEngine");
    }
    void start(const QStringList& extra)
    {
        QProcessEnvironment env = programEnvironment(m_root.path(), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_root.path());
        m_process.setProgram(buildPath(WINVYX_PATH));
        m_process.setArguments(QStringList{"-ini", path("vozugui.ini"), "-dir", m_root.path(), "-localdata",
                                           path("local"), "-flag", "55", "-flag", "121", "-flag", "314", "-username", "demo"} +
                               extra);
        m_process.start();
    }

    QTemporaryDir m_root;
    QTemporaryDir m_server;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpWebServer> m_web;
    std::unique_ptr<erpServer> m_erp;
    QProcess m_process;
};

} // namespace

TEST_F(WinvyxWebPages, TheLoginWindowRunsWithoutTheEngineAndTheStartPageBringsIt)
{
    start({});
    ASSERT_TRUE(m_process.waitForStarted(10000));
    // The login window waits for the clerk: its process has no engine.
    ASSERT_TRUE(waitFor([&] { return trace().contains(QLatin1String("guiloginEventModel")); }, 30000)) << qPrintable(trace());
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(engineMappings(), 0);
    m_process.terminate();
    m_process.waitForFinished(10000);

    // Logged in by its options, the overview shows the server's start page.
    start({"-password", kPassword});
    ASSERT_TRUE(m_process.waitForStarted(10000));
    // The start page of the session's language (a folder of its own but for German).
    const QRegularExpression loaded(QStringLiteral("url\\(\\)=\"%1/([A-Z]/)?start\\.html\"  ok=true")
                                        .arg(QRegularExpression::escape(m_web->baseUrl())));
    ASSERT_TRUE(waitFor([&] { return trace().contains(loaded); }, 60000)) << qPrintable(trace());
    EXPECT_GT(engineMappings(), 0);
    EXPECT_FALSE(trace().contains(QLatin1String("no browser engine"))) << qPrintable(trace());
    // The client's link schemes reached the engine before it started, so that
    // it names the document that started each link.
    EXPECT_FALSE(trace().contains(QLatin1String("link schemes came too late"))) << qPrintable(trace());
    // The terminal shows none of Qt's complaints about how the engine was
    // brought in, nor its note on the sandbox (the trace has that).
    const QString terminal = QString::fromLocal8Bit(m_process.readAllStandardError());
    for (const char* noise : {"AA_ShareOpenGLContexts", "Sandboxing disabled", "not thread-safe setter", "Too late to register"})
        EXPECT_FALSE(terminal.contains(QLatin1String(noise))) << qPrintable(terminal);
}

// Ended by a signal with a web page open, the program ends the browser
// engine's helper processes and waits for them: none outlives it, which would
// hold the display (xvfb-run's clean-up fails while they go away).
TEST_F(WinvyxWebPages, AProgramEndedByASignalLeavesNoneOfTheEnginesHelpersBehind)
{
    start({"-password", kPassword});
    ASSERT_TRUE(m_process.waitForStarted(10000));
    const QRegularExpression loaded(QStringLiteral("url\\(\\)=\"%1/([A-Z]/)?start\\.html\"  ok=true")
                                        .arg(QRegularExpression::escape(m_web->baseUrl())));
    ASSERT_TRUE(waitFor([&] { return trace().contains(loaded); }, 60000)) << qPrintable(trace());
    QList<QPair<qint64, QByteArray>> helpers;
    for (const auto& process : processesBelow(m_process.processId()))
        if (process.second == "QtWebEngineProc")
            helpers.append(process);
    ASSERT_FALSE(helpers.isEmpty()) << "the page runs in the engine's helper processes";

    m_process.terminate();
    ASSERT_TRUE(m_process.waitForFinished(30000));
    EXPECT_EQ(QProcess::CrashExit, m_process.exitStatus()) << "the program ends by the signal";
    EXPECT_TRUE(trace().contains(QLatin1String("s3EndSignals: signal"))) << qPrintable(trace());
    for (const auto& helper : helpers)
        EXPECT_FALSE(running(helper.first)) << "helper " << helper.first << " runs on";
}
