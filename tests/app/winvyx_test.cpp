// The program winvyx as a person starts it, offscreen, against the stand-in
// ERP server: the automatic login fills the session and the program ends
// through its clean-up with 0; three refused logins end it with 1; a missing
// grid library stops the start with 1. No file the program writes holds a
// byte of the password, in UTF-8 or UTF-16LE.
#include "buildpaths.h"
#include "program_support.h"

#include <erpdatabase.h>
#include <erpserver.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextCodec>
#include <QUrl>

#include <functional>

#include <csignal>
#include <sys/types.h>

#include "../support/testsupport.h"

#include <platform/localpeer.h>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Fj0rd-Kennwort-77");

class WinvyxProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"data", "home", "tmp", "local", "reg"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(QString::fromLatin1(folder)));
        for (const char* file : {"msg.dat", "messages.dic"})
            ASSERT_TRUE(QFile::copy(buildPath(WINVYX_DATA_DIR "/") + QString::fromLatin1(file),
                                    path("data/") + QString::fromLatin1(file)));
        QString error;
        ASSERT_TRUE(erpUsersFile::addUser(m_server.filePath("users"), QStringLiteral("demo"), kPassword, &error))
            << qPrintable(error);
        m_shared = std::make_shared<erpShared>();
        ASSERT_TRUE(m_shared->users.load(m_server.filePath("users"), &error)) << qPrintable(error);
        ASSERT_TRUE(m_shared->config.load(sourcePath("data/demo/server.ini"), &error))
            << qPrintable(error);
        // The users' files go to this test's folder, not the source tree; every
        // command is accepted and help answered plainly, as these tests are about the client.
        m_shared->config.userFilesFolder = m_server.filePath("userfiles");
        m_shared->config.answers.insert(QStringLiteral("komInterpret"), {{QStringLiteral("ok"), QStringLiteral("true")}});
        m_shared->config.steps.remove(QStringLiteral("showContextHelp"));
        m_erp = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_erp->listen(0, &error)) << qPrintable(error);
        // The login's traces come from the main ini's "cmdline" words.
        writeFile("vozugui.ini", QStringLiteral("[winvyx]\ncmdline=-flag 314 -flag 400\n[servers]\ndefault=Demo\n"
                                                "1=Demo; 127.0.0.1; %1; 0; /demo\n")
                                     .arg(m_erp->port()));
        writeFile("autotest.ini", QString());
    }

    QString path(const QString& name) const { return m_root.filePath(name); }

    void writeFile(const char* name, const QString& text)
    {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Runs the program to its end in the prepared folder; the event loop runs
    // meanwhile, because the server accepts in this thread. A program that is
    // to stay is ended once the condition holds, with -1.
    int run(const QString& program, const QString& password, const QString& user = QStringLiteral("demo"),
            const QStringList& extra = {}, const std::function<bool()>& seenEnough = {})
    {
        QProcess process;
        QProcessEnvironment env = programEnvironment(m_root.path(), QStringLiteral("offscreen"));
        for (auto it = m_env.cbegin(); it != m_env.cend(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_root.path());
        process.setProgram(program);
        process.setArguments({"-ini", path("vozugui.ini"), "-dir", m_root.path(), "-localdata", path("local"),
                              "-errorlog", path("error.log"), "-password", password, "-flag", "199", "-flag",
                              "102", "-flag", "103", "-flag", "104", "-flag", "105", "-flag", "110", "-autotest",
                              path("autotest.ini")});
        if (!user.isEmpty())
            process.setArguments(process.arguments() + QStringList{"-username", user});
        process.setArguments(process.arguments() + extra);
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
        if (seenEnough) {
            const bool seen = waitFor([&] { return seenEnough() || process.state() == QProcess::NotRunning; }, 60000);
            const bool running = process.state() == QProcess::Running;
            process.kill();
            process.waitForFinished(5000);
            m_output = process.readAllStandardOutput() + process.readAllStandardError();
            EXPECT_TRUE(seen && running) << "the program ended early or showed too little" << m_output.constData();
            return -1;
        }
        const bool ended = waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "the program did not end";
        m_output = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << m_output.constData();
        // Under the sanitizers a fault may end the program with the very code
        // a test waits for (1): their report tells it.
        EXPECT_FALSE(m_output.contains("Sanitizer") || m_output.contains("runtime error:")) << m_output.constData();
        return process.exitCode();
    }

    QString trace() const
    {
        QFile file(path("testaus.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QTextCodec::codecForName("UTF-16LE")->toUnicode(file.readAll());
    }

    // Every file below the folder (and the program's output) that holds the
    // password in either encoding.
    QStringList filesWithPassword(const QString& password = kPassword) const
    {
        const QByteArray utf8 = password.toUtf8();
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
        QStringList found;
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                found.append(it.filePath());
        }
        if (m_output.contains(utf8))
            found.append(QStringLiteral("<output>"));
        return found;
    }

    // A test's own environment over the run's: a null value removes the variable.
    QMap<QString, QString> m_env;
    QTemporaryDir m_root;
    QTemporaryDir m_server;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_erp;
    QByteArray m_output;
};

} // namespace

TEST_F(WinvyxProgram, AutomaticLoginFillsTheSessionAndEndsThroughTheCleanUp)
{
    // The font manager's traces, and an alias section for it to find.
    writeFile("vozugui.ini", QStringLiteral("[winvyx]\ncmdline=-flag 314 -flag 400 -flag 143\n[servers]\ndefault=Demo\n"
                                            "1=Demo; 127.0.0.1; %1; 0; /demo\n[fontAlias]\nSANS=fontSans\n"
                                            "[fontSans]\nfaceName=DejaVu Sans\n")
                                 .arg(m_erp->port()));
    // The run's runtime folder is too long for sockets: DDE and the pipe live
    // in a short folder in /tmp, which the clean-up removes with them.
    ASSERT_GT(QFile::encodeName(path("tmp")).size(), winvyx::longestRuntimePath);
    EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword), 0) << m_output.constData();
    EXPECT_EQ(shortFoldersServing(path("tmp")), QStringList());
    const QString text = trace();
    // The fonts are read at start and once more when the test console opens.
    EXPECT_EQ(text.count(QStringLiteral("s3InitPredefinedFontList() aliasSection='fontAlias'")), 2) << qPrintable(text);
    EXPECT_TRUE(text.contains("verbinderEventModel::fillSession() clientName='Demo GmbH' clientId='100' "
                              "userCode='DEMO' connectionId=1 version='2017r4n16p03' ddeServerName='VYXDEMO'"))
        << qPrintable(text);
    // The command overview opens; in automatic-test mode with nothing to run it ends the session.
    EXPECT_TRUE(text.contains("slotDoAutoCommand() errorString='Keine Aktion angegeben'")) << qPrintable(text);
    // The arguments are traced with the password masked.
    EXPECT_TRUE(text.contains("-password")) << qPrintable(text);
    // The console's report of the machine: screens, system, temporary folder, image formats, theme.
    for (const char* line : {"Screens: screenCount=1 isVirtualDesktop=false", "   screen[0]: name             = ",
                             "              primary          = true", "              depth            = ",
                             "              devicePixelRatio = 1", "tempDir = '", "supportedImageFormats = ",
                             "s3IsThemeActive() = "})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("supportedImageFormats = [^\\n]*\\bpng\\b"))));
    EXPECT_EQ(filesWithPassword(), QStringList());
    // The clean-up removed the run's temporary directory.
    EXPECT_EQ(QDir(path("tmp")).entryList(QStringList{"vozugui*"}, QDir::Dirs), QStringList());
    QFile local(path("local/vozuguilocaln.ini"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_TRUE(local.readAll().contains("User=demo"));
}

// The automatic run's one command goes to the server on a connection of its
// own; once the server ran it the run goes on, finds nothing left and ends.
TEST_F(WinvyxProgram, AnAutomaticRunEndsOnceTheServerRanItsCommand)
{
    writeFile("autotest.ini", QStringLiteral("[Commands]\nCmd=KUNDE\n"));
    EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword), 0) << m_output.constData();
    const QString text = trace();
    EXPECT_TRUE(text.contains("slotDoAutoCommand() cmd='KUNDE'")) << qPrintable(text);
    EXPECT_FALSE(text.contains("errorString=")) << qPrintable(text);
}

// The chart control's libraries are not loaded at start: the first chart (the
// monthly sales) loads the chart library from beside the program, and the
// chart is made.
TEST_F(WinvyxProgram, TheFirstChartLoadsTheChartLibrary)
{
    // The server runs the command from its records: the monthly sales chart opens and stays.
    QString error;
    m_shared->databasePath = m_server.filePath("erp.sqlite");
    ASSERT_TRUE(erpDatabase(m_shared->databasePath).open(10, &error)) << qPrintable(error);
    m_shared->config.answers.remove(QStringLiteral("komInterpret"));
    writeFile("autotest.ini", QStringLiteral("[Commands]\nCmd=UMSATZ\n"));
    // Its screen from the session's client folder, whatever the language:
    // German reads "masken/" itself until the German folder switch is set,
    // every other language its letter's folder.
    QStringList folders{QStringLiteral("client/masken")};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        folders << QStringLiteral("client/masken/") + QLatin1Char(letter);
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir(m_root.path()).mkpath(folder));
        ASSERT_TRUE(QFile::copy(sourcePath("data/demo/client/masken/umsatz.lay"),
                                path(folder + QStringLiteral("/umsatz.lay"))));
    }
    writeFile("vozugui.ini", QStringLiteral("[winvyx]\ncmdline=-flag 314 -flag 400\n[servers]\ndefault=Demo\n"
                                            "1=Demo; 127.0.0.1; %1; 0; %2\n")
                                 .arg(m_erp->port())
                                 .arg(path("client")));
    run(buildPath(WINVYX_PATH), kPassword, QStringLiteral("demo"), {"-flag", "183"},
        [&] { return trace().contains("s3LoadChartControl()"); });
    const QString text = trace();
    EXPECT_EQ(text.count("s3LoadChartControl() the chart library is loaded"), 1) << qPrintable(text);
    EXPECT_FALSE(text.contains("no chart control")) << qPrintable(text);
    EXPECT_FALSE(text.contains("Fehler bei CreateInstance")) << qPrintable(text);
}

// Qt Print Support is not loaded at start either: the splitter demo window,
// whose pages show print previews, loads its library from beside the program.
TEST_F(WinvyxProgram, TheSplitterWindowLoadsThePrintPreviewLibrary)
{
    run(buildPath(WINVYX_PATH), kPassword, QStringLiteral("demo"), {"-test_splitter"},
        [&] { return trace().contains("s3OpenTestSplitter()"); });
    const QString text = trace();
    EXPECT_EQ(text.count("s3OpenTestSplitter() the print preview library is loaded"), 1) << qPrintable(text);
    EXPECT_FALSE(text.contains("no print previews")) << qPrintable(text);
    EXPECT_FALSE(text.contains("is not there")) << qPrintable(text);
}

// The automatic run hands its "GUITest" to the test console once the
// commands are through, and ends when the console's test has run.
TEST_F(WinvyxProgram, AnAutomaticRunHandsItsGuiTestToTheConsoleAndEnds)
{
    const struct
    {
        const char* test;
        const char* traced;
    } cases[] = {
        {"DebugTryCatch", "testausEventModel::doCommandNoWait() exception caught"},
        {"ScreenReadAllBatch", "Keine Masken gefunden"},
        {"KeinSolcherTest", "errorString='GUITest unbekannt: KeinSolcherTest'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        QFile::remove(path("testaus.txt"));
        writeFile("autotest.ini", QStringLiteral("[Commands]\nGUITest=%1\n").arg(QLatin1String(c.test)));
        EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword), 0) << m_output.constData();
        const QString text = trace();
        EXPECT_TRUE(text.contains(QLatin1String(c.traced))) << qPrintable(text);
        EXPECT_FALSE(text.contains("Keine Aktion angegeben")) << qPrintable(text);
    }
}

// "-openallscreens" reads every numbered screen of the folder's "masken/"
// with the test console and then ends.
TEST_F(WinvyxProgram, OpenAllScreensReadsEveryScreenAndEnds)
{
    // The screens of each language lie in the language's folder: the same two
    // in every one, whatever language the machine's locale makes current.
    const QString demo = sourcePath("data/demo/client/masken/");
    QStringList folders{QStringLiteral("masken")};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        folders << QStringLiteral("masken/") + QLatin1Char(letter);
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir(m_root.path()).mkpath(folder));
        ASSERT_TRUE(QFile::copy(demo + "kunde.lay", path(folder + QStringLiteral("/mask.10.lay"))));
        ASSERT_TRUE(QFile::copy(demo + "artikel.lay", path(folder + QStringLiteral("/mask.11.lay"))));
    }
    QProcess process;
    process.setProcessEnvironment(programEnvironment(m_root.path(), QStringLiteral("offscreen")));
    process.setWorkingDirectory(m_root.path());
    process.setProgram(buildPath(WINVYX_PATH));
    process.setArguments({"-ini", path("vozugui.ini"), "-dir", m_root.path(), "-localdata", path("local"),
                          "-errorlog", path("error.log"), "-flag", "55", "-openallscreens"});
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
    const bool ended = waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QString text = trace();
    ASSERT_TRUE(ended) << "the program did not end" << qPrintable(text);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().constData();
    EXPECT_TRUE(text.contains("2 Masken gefunden. Dauer = ")) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Max\\. Breite \\(nur ausgelieferte Masken\\): \\d+ +\\(mask\\.1[01]\\.lay"))))
        << qPrintable(text);
    EXPECT_TRUE(text.contains("supportedImageFormats = ")) << qPrintable(text);
    // The console keeps its size: no screen report.
    EXPECT_FALSE(text.contains("Screens:")) << qPrintable(text);
}

// "-password" alone: the launcher's one-time password logs the user in.
TEST_F(WinvyxProgram, PasswordAloneLogsInWithAOneTimePassword)
{
    const QString otp = m_shared->issueOneTimePassword(QStringLiteral("demo"));
    EXPECT_EQ(run(buildPath(WINVYX_PATH), otp, QString()), 0) << m_output.constData();
    EXPECT_TRUE(trace().contains("fillSession() clientName='Demo GmbH' clientId='100' userCode='DEMO'"))
        << qPrintable(trace());
    EXPECT_EQ(filesWithPassword(otp), QStringList());
}

TEST_F(WinvyxProgram, ThreeRefusedLoginsEndTheProgramWithOne)
{
    const QString wrong = QStringLiteral("Falsch-Kennwort-3");
    EXPECT_EQ(run(buildPath(WINVYX_PATH), wrong), 1) << m_output.constData();
    EXPECT_EQ(filesWithPassword(wrong), QStringList());
    const QString text = trace();
    EXPECT_EQ(text.count(QStringLiteral("slotConnectResult() failed login ")), 3) << qPrintable(text);
    EXPECT_TRUE(text.contains("failed login 3")) << qPrintable(text);
    EXPECT_FALSE(text.contains("fillSession()"));
    EXPECT_EQ(filesWithPassword(), QStringList());
    // Ended at once, before any login: the DDE library's short folder goes all the same.
    EXPECT_EQ(shortFoldersServing(path("tmp")), QStringList());
}

// A test option opens its test screen in place of the login window: the
// password given logs no one in. A screen that cannot be built ends the start.
TEST_F(WinvyxProgram, ATestOptionOpensItsScreenInPlaceOfTheLogin)
{
    const QStringList words{"-test_table", "-flag", "203"};
    // The folder has no test layouts: the screen fails, and so does the start.
    EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword, QStringLiteral("demo"), words), 1) << m_output.constData();
    EXPECT_TRUE(trace().contains("test_openLayoutFile(widgettest-table.lay)")) << qPrintable(trace());
    EXPECT_FALSE(trace().contains("WINDOW: Tabellen-Test")) << qPrintable(trace());
    EXPECT_FALSE(trace().contains("fillSession()")) << qPrintable(trace());

    ASSERT_TRUE(QDir(m_root.path()).mkpath("w32lay-test"));
    ASSERT_TRUE(QFile::copy(sourcePath("data/client/w32lay-test/widgettest-table.lay"),
                            path("w32lay-test/widgettest-table.lay")));
    QFile::remove(path("testaus.txt"));
    // The screen opens and the program stays with it; no one logs in meanwhile.
    // The arguments are traced after the first window opened.
    run(buildPath(WINVYX_PATH), kPassword, QStringLiteral("demo"), words, [&] {
        const QString text = trace();
        return text.contains("test_openLayoutFile(widgettest-table.lay) t = ") && text.contains("-test_table");
    });
    // The windows it showed: the test console of the flags and the screen, no login window.
    QStringList windows;
    for (const QString& line : trace().split('\n'))
        if (line.startsWith("WINDOW: "))
            windows << line.trimmed();
    EXPECT_EQ(windows, (QStringList{"WINDOW: Testausgabe", "WINDOW: Tabellen-Test"}));
    EXPECT_FALSE(trace().contains("fillSession()")) << qPrintable(trace());
}

// Asked for its usage where its message texts are missing (started from a
// folder without data/), the program shows the usage, not the missing file.
// An automatic run (-flag 199) traces the box instead of waiting on it.
TEST_F(WinvyxProgram, HelpShowsTheUsageWhereTheMessageTextsAreMissing)
{
    ASSERT_TRUE(QDir(path("data")).removeRecursively());
    const QString log = path("help.txt");
    EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword, QStringLiteral("demo"), {"--help", "-log", log}), 1)
        << m_output.constData();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the box went to the trace";
    const QString text = QTextCodec::codecForName("UTF-16LE")->toUnicode(file.readAll());
    EXPECT_TRUE(text.contains("WINDOW: ")) << qPrintable(text);
    EXPECT_TRUE(text.contains("-username")) << qPrintable(text);
    EXPECT_TRUE(text.contains("-errorlog") == false) << "hidden options stay hidden";
    EXPECT_FALSE(text.contains("msg.dat")) << qPrintable(text);
    EXPECT_FALSE(m_output.contains("msg.dat")) << m_output.constData();
}

// A program whose folder lacks the grid library stops its start with the
// library's text and still runs the clean-up.
TEST_F(WinvyxProgram, MissingGridLibraryStopsTheStartWithOne)
{
    ASSERT_TRUE(QDir(m_root.path()).mkpath("bin"));
    const QString copy = path("bin/winvyx");
    ASSERT_TRUE(QFile::copy(buildPath(WINVYX_PATH), copy));
    EXPECT_EQ(run(copy, kPassword), 1) << m_output.constData();
    EXPECT_TRUE(trace().contains("WINDOW: Unable to load DataTable (pvdtblu.dll)")) << qPrintable(trace());
    EXPECT_EQ(QDir(path("tmp")).entryList(QStringList{"vozugui*"}, QDir::Dirs), QStringList());
}

// A site with a certificate authority of its own: the setting
// "sslCaCertificates" names its certificate, and the login over TLS goes
// through; without the setting the server is not trusted and the login fails.
TEST_F(WinvyxProgram, ThePrivateAuthorityOfTheSettingIsTrustedAndNoneWithoutIt)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_server.path());
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   "server.key", "-out", "server.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
                   "subjectAltName=DNS:localhost"});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0) << openssl.readAllStandardError().constData();
    QFile cert(m_server.filePath("server.pem"));
    QFile key(m_server.filePath("server.key"));
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    m_shared->certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    m_shared->key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    m_shared->useTls = true;
    const QString servers = QStringLiteral("[servers]\ndefault=Demo\n1=Demo; localhost; %1; 1; /demo\n").arg(m_erp->port());
    writeFile("vozugui.ini", QStringLiteral("[winvyx]\ncmdline=-flag 314 -flag 400\nsslCaCertificates=%1\n")
                                     .arg(m_server.filePath("server.pem")) +
                                 servers);
    EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword), 0) << m_output.constData();
    EXPECT_TRUE(trace().contains("fillSession() clientName='Demo GmbH'")) << qPrintable(trace());

    QFile::remove(path("testaus.txt"));
    writeFile("vozugui.ini", QStringLiteral("[winvyx]\ncmdline=-flag 314 -flag 400\n") + servers);
    EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword), 1) << m_output.constData();
    EXPECT_FALSE(trace().contains("fillSession()")) << qPrintable(trace());
}

// Qt that cannot start its window system (no display, a platform plug-in
// that does not load) ends the start with one line that says so, before any
// crash reporter has a say.
TEST_F(WinvyxProgram, AWindowSystemThatCannotStartIsNamedInOneLine)
{
    const struct
    {
        const char* platform;
        const char* reason;
    } cases[] = {{"xcb", "could not connect to display"}, {"nosuchplatform", "nosuchplatform"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        m_env = {{QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform)},
                 {QStringLiteral("DISPLAY"), QString()},
                 {QStringLiteral("WAYLAND_DISPLAY"), QString()}};
        EXPECT_EQ(run(buildPath(WINVYX_PATH), kPassword), 1) << m_output.constData();
        const QStringList lines = QString::fromLocal8Bit(m_output).split(QLatin1Char('\n')).filter("could not be started");
        ASSERT_EQ(lines.size(), 1) << m_output.constData();
        EXPECT_TRUE(lines.first().contains("the window system could not be started")) << m_output.constData();
        EXPECT_TRUE(lines.first().contains(QLatin1String(c.reason))) << m_output.constData();
        EXPECT_FALSE(m_output.contains("crash reporter")) << m_output.constData();
        EXPECT_EQ(m_output.trimmed().count('\n'), 0) << "one line and nothing else: " << m_output.constData();
    }
}

// A vozuurl link opened while no client runs starts one, which takes the
// link's command once the clerk is logged in (the command overview runs it)
// as a link: outside input that never starts a local program, whatever the
// scheme's case; the user is told.
TEST_F(WinvyxProgram, ALinkOpenedWhileNoClientRunsStartsNoProgramAfterTheLogin)
{
    const QString done = path("tmp/linked");
    const QString command = QStringLiteral("%/usr/bin/touch ") + done;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(command));
    for (const QString& link : {QStringLiteral("vozuurl:") + encoded + QStringLiteral("?DEBUG=1"),
                                QStringLiteral("VOZUURL:?cmd=") + encoded}) {
        SCOPED_TRACE(link.toStdString());
        QFile::remove(path("testaus.txt"));
        QProcess process;
        process.setProcessEnvironment(programEnvironment(m_root.path(), QStringLiteral("offscreen")));
        process.setWorkingDirectory(m_root.path());
        process.setProgram(buildPath(WINVYX_PATH));
        process.setArguments({"-ini", path("vozugui.ini"), "-dir", m_root.path(), "-localdata", path("local"),
                              "-errorlog", path("error.log"), "-username", "demo", "-password", kPassword,
                              "-flag", "55", link});
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
        const bool refused = waitFor(
            [&] {
                return trace().contains(QLatin1String("refused (linkRefused)")) || QFile::exists(done) || process.state() == QProcess::NotRunning;
            },
            60000);
        const bool running = process.state() == QProcess::Running;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_TRUE(refused && running) << process.readAll().constData() << qPrintable(trace());
        EXPECT_FALSE(QFile::exists(done)) << qPrintable(trace());
    }
}

// An ending by SIGTERM, SIGINT or SIGHUP (a log-out, a service manager,
// Ctrl+C) takes the program's own way out as Exit does: the clean-up removes
// the run's temporary folder and its sockets with their short folder, and the
// user's settings stay. A second signal
// while the program ends changes nothing; the program still ends, and its
// parent sees the signal that ended it.
TEST_F(WinvyxProgram, AnEndingBySignalCleansUpAsExitDoes)
{
    const struct
    {
        const char* name;
        int signal;
        int second; // sent once the program began to end, 0 for none
    } cases[] = {
        {"Terminate", SIGTERM, 0},
        {"Interrupt", SIGINT, 0},
        {"HangUp", SIGHUP, 0},
        {"TerminateTwice", SIGTERM, SIGTERM},
        {"TerminateThenInterrupt", SIGTERM, SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("testaus.txt"));
        QFile::remove(path("local/vozuguilocaln.ini"));
        QProcess process;
        process.setProcessEnvironment(programEnvironment(m_root.path(), QStringLiteral("offscreen")));
        process.setWorkingDirectory(m_root.path());
        process.setProgram(buildPath(WINVYX_PATH));
        process.setArguments({"-ini", path("vozugui.ini"), "-dir", m_root.path(), "-localdata", path("local"),
                              "-errorlog", path("error.log"), "-username", "demo", "-password", kPassword, "-flag", "55"});
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
        // Logged in, the session's settings written, and the command overview open.
        const auto settings = [&] {
            QFile file(path("local/vozuguilocaln.ini"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const bool working = waitFor(
            [&] {
                return (trace().contains("fillSession()") && settings().contains("User=demo") && trace().contains("commandOverviewEventModel::")) || process.state() == QProcess::NotRunning;
            },
            60000);
        ASSERT_TRUE(working && process.state() == QProcess::Running) << process.readAll().constData() << qPrintable(trace());
        ASSERT_EQ(QDir(path("tmp")).entryList({"vozugui*"}, QDir::Dirs).size(), 1);
        // DDE and the pipe in the short folder of the run's long runtime folder.
        ASSERT_GT(QFile::encodeName(path("tmp")).size(), winvyx::longestRuntimePath);
        const QStringList shortFolders = shortFoldersServing(path("tmp"));
        ASSERT_EQ(shortFolders.size(), 1);
        // Both DDE names and the pipe, which its own thread opens.
        const auto sockets = [&](const char* channel) {
            return QDir(shortFolders.first() + channel).entryList(QDir::System).size();
        };
        EXPECT_TRUE(waitFor([&] { return sockets("/dde") == 2 && sockets("/cmdpipe") == 1; }))
            << sockets("/dde") << " DDE sockets, " << sockets("/cmdpipe") << " pipe";
        const QByteArray settingsBefore = settings();
        ::kill(pid_t(process.processId()), c.signal);
        if (c.second != 0) {
            waitFor([&] { return trace().contains("s3EndSignals: signal") || process.state() == QProcess::NotRunning; }, 60000);
            ::kill(pid_t(process.processId()), c.second);
        }
        const bool ended = waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the program did not end" << qPrintable(trace());
        EXPECT_EQ(QProcess::CrashExit, process.exitStatus());
        EXPECT_EQ(c.signal, process.exitCode());
        EXPECT_TRUE(trace().contains(QStringLiteral("s3EndSignals: signal %1 (").arg(c.signal))) << qPrintable(trace());
        EXPECT_EQ(QDir(path("tmp")).entryList({"vozugui*"}, QDir::Dirs | QDir::Files), QStringList());
        EXPECT_EQ(shortFoldersServing(path("tmp")), QStringList()) << "the sockets and their short folder went";
        // The session's settings stay, and the command overview's place is
        // saved as Exit saves it.
        const QByteArray after = settings();
        EXPECT_TRUE(after.contains(settingsBefore.left(settingsBefore.indexOf("\n\n")))) << after.constData();
        EXPECT_TRUE(after.contains("\\kommando.lay=")) << after.constData();
        EXPECT_EQ(filesWithPassword(), QStringList());
    }
}
