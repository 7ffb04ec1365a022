// The client's DDE server after a real login against the stand-in server, asked
// by a separate program (ddepeer --ask) as guilaunch asks it.
#include "buildpaths.h"
#include "overview_support.h"

#include "commands/s3vozuurlparser.h"
#include "dde/s3commandfile.h"
#include "dde/s3ddeserver.h"
#include "../../app/program_support.h"
#include "../../dde/ddewirepeer.h"
#include "../../support/dialog_support.h"

#include <dde/ddecore.h>

#include <platform/localpeer.h>

#include <core/s3commandhistory.h>
#include <core/s3commandtext.h>
#include <core/s3messagedictionary.h>
#include <core/s3user.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

class DdeServerTest : public OverviewServerTest
{
protected:
    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_core = std::make_unique<DDECore>();
        m_ddeServer = std::make_unique<DDEServer>();
        // The DDE server starts at the first login of a process: each test's login is that one.
        m_loggedInBefore = s3LoggedInOnce();
        s3SetLoggedInOnceForTest(false);
        OverviewServerTest::SetUp();
    }
    void TearDown() override
    {
        glob::testFlags()->remove(111);
        OverviewServerTest::TearDown();
        m_ddeServer.reset();
        m_core.reset();
        s3SetLoggedInOnceForTest(m_loggedInBefore);
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    // Starts the asking program; its output once it has ended.
    std::unique_ptr<QProcess> startAsk(const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        process->setProcessEnvironment(env);
        process->start(buildPath(WINVYX_DDEPEER), QStringList{QStringLiteral("--ask")} + args);
        return process;
    }
    QString answerOf(QProcess& process)
    {
        waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
        return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^(answer:|none|taken|noconv)"))).value(0);
    }
    QString ask(const QStringList& args)
    {
        auto process = startAsk(args);
        return answerOf(*process);
    }

    // Logs in; the login starts the DDE server under the names the server gave.
    bool logInAndServe() { return logIn() != nullptr && m_ddeServer->isStarted(); }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
    std::unique_ptr<DDECore> m_core;
    std::unique_ptr<DDEServer> m_ddeServer;
    bool m_loggedInBefore = false;
};

TEST_P(DdeServerTest, AnswersSessionFactsUnderBothNamesAndRunsCommands)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString name1 = glob::session()->ddeServerName();
    const QString name2 = glob::session()->ddeServerClientName();
    ASSERT_EQ(name1, QStringLiteral("VYXDEMO"));
    ASSERT_FALSE(glob::session()->clientName().isEmpty());
    struct Case
    {
        QString service;
        const char* topic;
        const char* kind;
        const char* item;
        QString answer;
    };
    const QString client = QStringLiteral("answer:") + glob::session()->clientName();
    const Case cases[] = {
        {name1, "SYSTEM", "request", "CLIENT", client},
        {name2, "system", "request", "CLIENT", client},
        {name1, "SYSTEM", "request", "CLIENT text", client}, // the last word is the format
        {name1, "SYSTEM", "request", "client", QStringLiteral("none")},
        {name1, "SYSTEM", "request", "USERCODE", QStringLiteral("answer:") + glob::session()->userCode()},
        {name1, "SYSTEM", "request", "UNICODETEST", QStringLiteral("answer:言語の選択")},
        {name1, "SYSTEM", "request", "NOSUCHITEM", QStringLiteral("none")},
        {name1, "SYSTEM", "execute", "CLIENT", QStringLiteral("none")},
        {name1, "COMMAND", "execute", "", QStringLiteral("none")},
        {name1, "COMMAND", "execute", "\"\"", QStringLiteral("none")},
        {name1, "COMMAND", "poke", "X", QStringLiteral("none")},
        {name1, "NOSUCHTOPIC", "request", "CLIENT", QStringLiteral("noconv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.service, c.topic, c.kind, c.item).toStdString());
        QStringList args{c.service, c.topic, c.kind};
        args += QString::fromUtf8(c.item).split(QLatin1Char(' '));
        if (args.size() == 3)
            args << QString();
        EXPECT_EQ(ask(args), c.answer);
    }

    // A quoted command of the user's own program runs: here a local program.
    const QString made = m_dir.filePath(QStringLiteral("made-by-dde"));
    EXPECT_EQ(ask({name1, QStringLiteral("COMMAND"), QStringLiteral("execute"),
                   QStringLiteral("\"%/usr/bin/touch %1\"").arg(made)}),
              QStringLiteral("taken"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(made); }));
    // A command file: its first line, read past a UTF-8 byte-order mark.
    const QString second = m_dir.filePath(QStringLiteral("made-by-file"));
    const QString commands = m_dir.filePath(QStringLiteral("commands.txt"));
    QFile file(commands);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xef\xbb\xbf%/usr/bin/touch " + second.toUtf8() + "\nsecond line\n");
    file.close();
    EXPECT_EQ(ask({name1, QStringLiteral("COMMANDFILE"), QStringLiteral("execute"), commands}),
              QStringLiteral("taken"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(second); }));
}

TEST_P(DdeServerTest, OneTimePasswordIsHeldUntilTheServerHandsItOut)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    glob::testFlags()->insert(111);
    const QString name1 = glob::session()->ddeServerName();
    const QString answer = ask({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"),
                                QStringLiteral("ONETIMEPASSWD")});
    ASSERT_TRUE(answer.startsWith(QStringLiteral("answer:"))) << answer.toStdString();
    const QString password = answer.mid(7);
    EXPECT_FALSE(password.isEmpty());
    // It is a real one, for the logged-in user, and the trace does not show it.
    EXPECT_EQ(m_shared->takeOneTimePassword(password), QStringLiteral("clerk"));
    EXPECT_FALSE(overviewTrace().contains(password));

    // An asker that goes away while its request is held leaves nothing behind
    // that would keep the next one from its answer.
    overviewTrace().clear();
    auto gone = startAsk({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"), QStringLiteral("ONETIMEPASSWD")});
    EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("return CBR_BLOCK")); }));
    gone->kill();
    gone->waitForFinished();
    EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("End DdeEnableCallback")); }));
    glob::testFlags()->remove(111);
    EXPECT_TRUE(ask({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"), QStringLiteral("ONETIMEPASSWD")})
                    .startsWith(QStringLiteral("answer:")));
}

// Another program names a command file; the client reads it on its GUI
// thread. A pipe without a writer, a device without an end or a huge file
// without a line end would hold or grow the client: none of them is read, the
// refusal is traced, and the client goes on answering.
TEST_P(DdeServerTest, ACommandFileThatIsNoRegularFileOrHasNoBoundedFirstLineIsRefused)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString name1 = glob::session()->ddeServerName();
    const QString fifo = m_dir.filePath(QStringLiteral("commands.fifo"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString huge = m_dir.filePath(QStringLiteral("commands.huge"));
    ASSERT_TRUE(makeSparseFile(huge, 300LL * 1000 * 1000)); // without a line feed
    // Each refusal says why in the words of every reader of such files.
    const struct
    {
        QString path;
        QString why;
    } refused[] = {
        {fifo, QStringLiteral("Not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("Not a regular file")},
        {huge, QStringLiteral("the first line is longer than %1 bytes").arg(s3CommandFileLineLimit)},
        {m_dir.path(), QStringLiteral("Is a folder")},
        {m_dir.filePath(QStringLiteral("missing")), QStringLiteral("File does not exist")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        overviewTrace().clear();
        EXPECT_EQ(ask({name1, QStringLiteral("COMMANDFILE"), QStringLiteral("execute"), r.path}), QStringLiteral("none"));
        EXPECT_TRUE(overviewTrace().contains(
            QStringLiteral("DDETopic COMMANDFILE execute getCommand(): '%1' refused: %2").arg(r.path, r.why)))
            << overviewTrace().toStdString();
    }
    // A command file's first line, ended by CR alone, still runs.
    const QString made = m_dir.filePath(QStringLiteral("made-by-file"));
    const QString commands = m_dir.filePath(QStringLiteral("commands.txt"));
    QFile file(commands);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%/usr/bin/touch " + made.toUtf8() + "\r%/usr/bin/touch " + made.toUtf8() + "-second\r");
    file.close();
    EXPECT_EQ(ask({name1, QStringLiteral("COMMANDFILE"), QStringLiteral("execute"), commands}), QStringLiteral("taken"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(made); }));
    EXPECT_FALSE(QFile::exists(made + QStringLiteral("-second")));
}

// A link is outside input whatever process hands it over: a command of the
// user's own program may start a program (above), the same command marked as a
// link may not, nor reach a diagnostic command. Its ERP command still runs.
TEST_P(DdeServerTest, ALinkHandedOverThroughDdeStartsNoProgramAndReachesNoDiagnostic)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString name1 = glob::session()->ddeServerName();
    const QString made = m_dir.filePath(QStringLiteral("made-by-link"));
    const QString links[] = {
        QStringLiteral("vozuurl:%25/usr/bin/touch%20") + made,
        QStringLiteral("VOZUURL:?cmd=%25/usr/bin/touch%20") + made,
        QStringLiteral("vozuurl:JetztDiagnosemeldungAusgeben"),
        QStringLiteral("vozuurl:ShowScreen:::kunde.lay"),
    };
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        overviewTrace().clear();
        EXPECT_EQ(ask({name1, QStringLiteral("COMMAND"), QStringLiteral("execute"), link}), QStringLiteral("taken"));
        EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("s3CommandManager::doKommando() refused")); }))
            << overviewTrace().toStdString();
    }
    EXPECT_TRUE(m_ddeServer->isStarted()) << "the client runs on";
    EXPECT_FALSE(QFile::exists(made));
    // A plain diagnostic command of another program is refused too.
    overviewTrace().clear();
    EXPECT_EQ(ask({name1, QStringLiteral("COMMAND"), QStringLiteral("execute"), QStringLiteral("JetztDiagnosemeldungAusgeben")}),
              QStringLiteral("taken"));
    EXPECT_TRUE(overviewTrace().contains(QLatin1String("refused (clientOnlyCommand)"))) << overviewTrace().toStdString();
    // The link's ERP command goes to the server (and so into the history).
    const bool saving = s3User::instance()->isSaving();
    if (!saving)
        s3User::instance()->startSaving();
    overviewTrace().clear();
    EXPECT_EQ(ask({name1, QStringLiteral("COMMAND"), QStringLiteral("execute"), QStringLiteral("vozuurl:ARTIKEL")}),
              QStringLiteral("taken"));
    EXPECT_EQ(s3CommandHistory::instance()->size().first, s3String("ARTIKEL"));
    EXPECT_FALSE(overviewTrace().contains(QLatin1String("refused"))) << overviewTrace().toStdString();
    if (!saving)
        s3User::instance()->endSaving();
}

#ifdef WINVYX_CLIENT_PROGRAM
// The desktop makes "winvyx %u" the scheme's handler: any page or mail can
// start a second program with a link, which hands it to the running client.
// There it starts no program and reaches no diagnostic command, however it is
// written; the user is told.
TEST_P(DdeServerTest, SecondStartHandsItsLinkOverAndTheRunningClientRefusesALocalProgram)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString made = m_dir.filePath(QStringLiteral("opened-by-link"));
    struct Case
    {
        const char* label;
        QString address;
        const char* refusal;
    };
    const Case cases[] = {
        {"named client", QStringLiteral("vozuurl:%25/usr/bin/touch%20%1-a?DDE=VYXDEMO").arg(made),
         "refused (linkRefused)"},
        {"first client that runs", QStringLiteral("vozuurl:%25/usr/bin/touch%20%1-b").arg(made),
         "refused (linkRefused)"},
        {"scheme in capitals", QStringLiteral("VOZUURL:%25/bin/sh%20-c%20%22touch%20%1-c%22").arg(made),
         "refused (linkRefused)"},
        {"a 60 KB link", QStringLiteral("vozuurl:%25/usr/bin/touch%20%1-d%20").arg(made) + QString(60000, QLatin1Char('a')),
         "refused (linkRefused)"},
        {"a NUL after the quoted command", QStringLiteral("vozuurl:%22%25/usr/bin/touch%20") + made + QStringLiteral("-e%22%00?DDE=VYXDEMO"),
         "refused (linkRefused)"},
        {"the diagnostic assertion", QStringLiteral("vozuurl:JetztDiagnosemeldungAusgeben"),
         "refused (clientOnlyCommand)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        overviewTrace().clear();
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        second.setProcessEnvironment(env);
        second.start(buildPath(WINVYX_CLIENT_PROGRAM), {c.address});
        ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(second.exitCode(), 0) << "handed over: " << second.readAllStandardError().toStdString();
        EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String(c.refusal)); }))
            << overviewTrace().left(3000).toStdString();
    }
    EXPECT_TRUE(m_ddeServer->isStarted()) << "the client runs on";
    for (const char* suffix : {"-a", "-b", "-c", "-d", "-e"})
        EXPECT_FALSE(QFile::exists(made + QLatin1String(suffix))) << suffix;
}
#endif

#ifdef WINVYX_GUILAUNCH
// guilaunch takes links from the desktop's browser, so from any web page or
// mail. It decides nothing about a link: it hands it over whole, and the
// client alone decodes and judges it, wherever it arrives.
class GuilaunchLinkTest : public DdeServerTest
{
protected:
    // guilaunch from a folder of its own, where its ini names this client's
    // DDE server (once it runs) and its log goes.
    void SetUp() override
    {
        DdeServerTest::SetUp();
        const QString bin = m_dir.filePath(QStringLiteral("guilaunch-bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        m_guilaunch = bin + QStringLiteral("/guilaunch");
        ASSERT_TRUE(QFile::copy(buildPath(WINVYX_GUILAUNCH), m_guilaunch));
        QFile ini(bin + QStringLiteral("/guilaunch.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[default]\nddeserver=VYXDEMO\n");
    }

    // Runs guilaunch to its end with the client answering in this process; its exit code.
    int launch(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("WINVYX_BOX_JOURNAL"), boxJournal());
        process.setProcessEnvironment(env);
        process.start(m_guilaunch, arguments);
        EXPECT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString boxJournal() const { return m_dir.filePath(QStringLiteral("guilaunch-boxes.jsonl")); }

    static QString enc(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
    static QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

    QString m_guilaunch;
};

// Every way the client would read as a local program or as a diagnostic,
// crash or test command, however the link quotes, spaces, encodes or writes
// it, is refused by the client; a link in the link goes to the server as
// text. The link's ERP commands still run.
TEST_P(GuilaunchLinkTest, ALinkThroughGuilaunchStartsNoProgramInAnyFormAndItsErpCommandRuns)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString made = m_dir.filePath(QStringLiteral("made-by-link"));
    int number = 0;
    // The program line of a local program, each with a file of its own to make.
    const auto localProgram = [&] { return QStringLiteral("%/usr/bin/touch %1-%2").arg(made).arg(++number); };
    const char* const program = "refused (linkRefused)";
    const char* const diagnostic = "refused (clientOnlyCommand)";
    const struct
    {
        QString link;
        const char* refusal; // null: a link in the link, which goes to the server as text
    } forms[] = {
        {QStringLiteral("vozuurl:") + enc(quoted(localProgram())), program},
        {QStringLiteral("vyx:") + enc(quoted(localProgram())), program},
        {QStringLiteral("vozucmd:") + enc(quoted(localProgram())), program},
        {QStringLiteral("VYX:") + enc(quoted(localProgram())), program},
        {QStringLiteral("VoZuCmD:") + enc(localProgram()), program},
        {QStringLiteral("VoZuUrL:?CMD=") + enc(quoted(localProgram())), program},
        {QStringLiteral("vozuurl:?client=&cmd=") + enc(QStringLiteral("  ") + quoted(localProgram())), program},
        {QStringLiteral("vyx:") + enc(QStringLiteral("'") + localProgram() + QStringLiteral("'")), program},
        {QStringLiteral("vyx:") + enc(QStringLiteral("   ") + quoted(localProgram()) + QStringLiteral("  ")), program},
        {QStringLiteral("vyx:") + enc(QStringLiteral("\t") + quoted(localProgram()) + QStringLiteral("\r\n")), program},
        {QStringLiteral("vyx:") + enc(quoted(quoted(localProgram()))), program},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("' ") + localProgram() + QStringLiteral(" '"))), program},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral(" ") + localProgram() + QStringLiteral(" "))), program},
        {QStringLiteral("vyx:") + enc(enc(localProgram())), program},
        {QStringLiteral("vozuurl:") + enc(enc(quoted(localProgram()))), program},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("%/bin/sh -c 'touch %1-%2'").arg(made).arg(++number))), program},
        {QStringLiteral("vyx:") + enc(QStringLiteral("vozuurl:") + enc(quoted(localProgram()))), nullptr},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("vozuurl:") + enc(localProgram()))), nullptr},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("JetztDiagnosemeldungAusgeben"))), diagnostic},
        {QStringLiteral("vozucmd:") + enc(QStringLiteral("'jetztdiagnosemeldungausgeben'")), diagnostic},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("ShowScreen:::kunde.lay"))), diagnostic},
        {QStringLiteral("vozuurl:") + enc(QStringLiteral(" 'AUTOTEST::standardKommandos'")), diagnostic},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("DebugNullPointer"))), diagnostic},
        {QStringLiteral("vyx:") + enc(QStringLiteral("\tdebugqfatal")), program},
        {QStringLiteral("vyx:") + enc(quoted(QStringLiteral("TestausgabeZeigen"))), diagnostic},
        {QStringLiteral("vozuurl:?CMD=testausgabezeigen"), diagnostic},
    };
    const bool saving = s3User::instance()->isSaving();
    if (!saving)
        s3User::instance()->startSaving();
    for (const auto& form : forms) {
        SCOPED_TRACE(form.link.toStdString());
        overviewTrace().clear();
        QFile::remove(boxJournal());
        EXPECT_EQ(launch({form.link}), 0) << "handed over";
        EXPECT_FALSE(QFile::exists(boxJournal())) << "guilaunch shows nothing";
        if (form.refusal != nullptr) {
            EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String(form.refusal)); }))
                << overviewTrace().toStdString();
        } else {
            EXPECT_FALSE(overviewTrace().contains(QLatin1String("refused"))) << overviewTrace().toStdString();
            EXPECT_TRUE(waitFor([&] { return s3CommandHistory::instance()->size().first.startsWith(QLatin1String("vozuurl:")) ||
                                             s3CommandHistory::instance()->size().first.startsWith(QLatin1String("\"vozuurl:")); }));
        }
    }
    EXPECT_TRUE(m_ddeServer->isStarted()) << "the client runs on";
    for (int i = 1; i <= number; ++i)
        EXPECT_FALSE(QFile::exists(QStringLiteral("%1-%2").arg(made).arg(i))) << i;

    // The link's ERP commands reach the server, quoted or not, decoded by the client.
    const struct
    {
        QString link;
        const char* command;
    } passing[] = {
        {QStringLiteral("vyx:ARTIKEL"), "ARTIKEL"},
        {QStringLiteral("vozucmd:%22KUNDE%22"), "KUNDE"},
        {QStringLiteral("VOZUURL:?CMD=AUFTRAG"), "AUFTRAG"},
        {QStringLiteral("vozucmd:Hello%20World"), "Hello World"},
    };
    for (const auto& p : passing) {
        SCOPED_TRACE(p.link.toStdString());
        EXPECT_EQ(launch({p.link}), 0);
        EXPECT_TRUE(waitFor([&] { return s3CommandHistory::instance()->size().first == s3String(p.command); }));
    }
    if (!saving)
        s3User::instance()->endSaving();
}

// A control byte in a link made two readers see two texts: guilaunch judged
// "\"%...\"\0", which ends in no quote, and the client ran "%..." after the
// NUL cut it. The client refuses every such link, traced and in a box that
// shows no password; nothing runs.
TEST_P(GuilaunchLinkTest, ALinkWithAControlByteIsRefusedByTheClientAndRunsNothing)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString made = m_dir.filePath(QStringLiteral("made-by-control"));
    int number = 0;
    const auto touch = [&] { return enc(QStringLiteral("%/usr/bin/touch %1-%2").arg(made).arg(++number)); };
    const QString control = s3VozuUrlParser::controlCharacterText();
    const QString longForm = QStringLiteral("vyx:%22") + touch() + QStringLiteral("%22%00") + QString(120000, QLatin1Char('a'));
    const struct
    {
        QString link;
        QString reason;
    } forms[] = {
        {QStringLiteral("vozuurl:%22") + touch() + QStringLiteral("%22%00?DDE=VYXDEMO"), control},
        {QStringLiteral("vozuurl:%22") + touch() + QStringLiteral("%00%22"), control},
        {QStringLiteral("vyx:%22") + touch() + QStringLiteral("%22%00"), control},
        {QStringLiteral("vozucmd:'") + touch() + QStringLiteral("'%00"), control},
        {QStringLiteral("vyx:%22") + touch() + QStringLiteral("%22%00junk"), control},
        {QStringLiteral("VYX:%22") + touch() + QStringLiteral("%22%01"), control},
        {QStringLiteral("VoZuCmD:%22") + touch() + QStringLiteral("%22%0A"), control},
        {QStringLiteral("VOZUURL:%22") + touch() + QStringLiteral("%22%7F"), control},
        {QStringLiteral("vozuurl:'") + touch() + QStringLiteral("'%00?DDE=VYXDEMO&PASSWORD=secret"), control},
        // A value that is used holds it: the password guilaunch would pass on.
        {QStringLiteral("vozuurl:ARTIKEL?DEBUG=1&PASSWORD=secret%0A"), control},
        {longForm, s3VozuUrlParser::tooLongText(longForm.size())},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.link.left(200).toStdString());
        overviewTrace().clear();
        QFile::remove(boxJournal());
        EXPECT_EQ(launch({form.link}), 0) << "handed over whole";
        EXPECT_FALSE(QFile::exists(boxJournal())) << "guilaunch shows nothing";
        EXPECT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("refused (linkRefused)")); }))
            << overviewTrace().left(3000).toStdString();
        s3DocWindow* box = nullptr;
        EXPECT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("s3CommandManager::linkRefused"))) != nullptr; }));
        if (box == nullptr)
            continue;
        const QString shown = dialogText(box);
        EXPECT_TRUE(shown.contains(form.reason)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1String("secret"))) << shown.toStdString();
        EXPECT_FALSE(overviewTrace().contains(QLatin1String("secret"))) << overviewTrace().left(3000).toStdString();
        EXPECT_TRUE(clickButton(box, "ID_OK"));
        EXPECT_TRUE(waitFor([&] { return visibleDialog(QStringLiteral("s3CommandManager::linkRefused")) == nullptr; }));
    }
    EXPECT_TRUE(m_ddeServer->isStarted()) << "the client runs on";
    for (int i = 1; i <= number; ++i)
        EXPECT_FALSE(QFile::exists(QStringLiteral("%1-%2").arg(made).arg(i))) << i;
}

// guilaunch hands a link over whole, its password included. The DDE server's
// trace (flag 111) and the pipe's (flag 238) wrote the received text as it
// came; a password with an "&" inside was masked only up to it. Every trace
// and guilaunch's log show the password as the one mask, whole, read as the
// link reader reads the pairs; the link's command still runs.
TEST_P(GuilaunchLinkTest, ALinksPasswordReachesNoTraceWhateverItHolds)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    glob::testFlags()->insert(111);
    glob::testFlags()->insert(238);
    const struct
    {
        QString link;
        const char* command;
    } links[] = {
        {QStringLiteral("vozuurl:ARTIKEL?PASSWORD=Pw1x&Qz9y&DEBUG=1"), "ARTIKEL"},
        {QStringLiteral("vozuurl:KUNDE?DDE=VYXDEMO&%50ASSWORD=Pw1x%26Qz9y&DEBUG=1"), "KUNDE"},
        {QStringLiteral("VOZUURL:AUFTRAG?password=Pw1x%20Qz9y&Qz9y&debug=1"), "AUFTRAG"},
        {quoted(QStringLiteral("vozuurl:ARTIKEL?DEBUG=1&Password=Pw1x&Qz9y")), "ARTIKEL"},
    };
    const QString log = QFileInfo(m_guilaunch).dir().filePath(QStringLiteral("guilaunch.log"));
    const bool saving = s3User::instance()->isSaving();
    if (!saving)
        s3User::instance()->startSaving();
    for (const auto& l : links) {
        SCOPED_TRACE(l.link.toStdString());
        overviewTrace().clear();
        QFile::remove(log);
        // A command of its own, so that the wait sees this link's.
        s3CommandHistory::instance()->prepend(s3String("-"), s3String(), false);
        EXPECT_EQ(launch({QStringLiteral("-d"), l.link}), 0);
        EXPECT_TRUE(waitFor([&] { return s3CommandHistory::instance()->size().first == s3String(l.command); }))
            << overviewTrace().toStdString();
        EXPECT_TRUE(overviewTrace().contains(QLatin1String("DDETopic COMMAND execute '"))) << overviewTrace().toStdString();
        EXPECT_TRUE(overviewTrace().contains(QStringLiteral("ASSWORD=") + QLatin1String(s3SecretMask), Qt::CaseInsensitive))
            << overviewTrace().toStdString();
        QFile file(log);
        const QString logged = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        EXPECT_TRUE(logged.contains(QStringLiteral("ASSWORD=") + QLatin1String(s3SecretMask), Qt::CaseInsensitive)) << logged.toStdString();
        for (const QString& text : {overviewTrace(), logged})
            for (const char* secret : {"Pw1x", "Qz9y"})
                EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << "\n"
                                                                   << text.toStdString();
    }
    if (!saving)
        s3User::instance()->endSaving();
}

// With no client running, guilaunch starts the client program with the link
// as its "-command"; the started client reads it as a link after its login
// and refuses it as the running one does. A link given so by hand, of the
// scheme a second start hands over, stays the option's value.
TEST_P(GuilaunchLinkTest, AStartedClientJudgesTheLinkItWasStartedWithAfterItsLogin)
{
    // The started client: the real program, from a folder of its own that
    // names this test's server, logging in as the clerk.
    const QString root = m_dir.filePath(QStringLiteral("started"));
    for (const char* folder : {"data", "home", "local", "reg", "tmp", "gui"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
    for (const char* file : {"msg.dat", "messages.dic"})
        ASSERT_TRUE(QFile::copy(buildPath(WINVYX_PROGRAM_DIR "/../data/") + QLatin1String(file),
                                root + QStringLiteral("/data/") + QLatin1String(file)));
    QFile ini(root + QStringLiteral("/vozugui.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n").arg(m_server->port()).toUtf8());
    ini.close();
    const QString pidFile = root + QStringLiteral("/pid");
    const QString wrapper = root + QStringLiteral("/gui/winvyx.exe");
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec '%2' -ini '%3/vozugui.ini' -dir '%3' -localdata '%3/local' "
                                "-errorlog '%3/error.log' -username clerk -flag 55 \"$@\"\n")
                     .arg(pidFile, buildPath(WINVYX_CLIENT_PROGRAM), root)
                     .toUtf8());
    script.close();
    QFile::setPermissions(wrapper, QFile::permissions(wrapper) | QFileDevice::ExeOwner);
    const auto readBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto gone = [](pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    const auto trace = [&] {
        const QByteArray bytes = readBytes(root + QStringLiteral("/testaus.txt"));
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    };
    // guilaunch and the client it starts meet in the client's own runtime folder.
    QProcessEnvironment env = programEnvironment(root, QStringLiteral("offscreen"));
    env.insert(QStringLiteral("WINVYX_BOX_JOURNAL"), boxJournal());

    const QString made = m_dir.filePath(QStringLiteral("made-by-started"));
    const struct
    {
        const char* label;
        QStringList arguments; // guilaunch's, or the program's own when byHand
        bool byHand;
        const char* refusal;
    } cases[] = {
        {"a NUL after the quotes", {QStringLiteral("vozucmd:%22%25/usr/bin/touch%20") + made + QStringLiteral("-1%22%00"), "100", "", root + "/gui", kPassword}, false, "refused (linkRefused)"},
        {"a quoted local program", {QStringLiteral("VYX:") + enc(quoted(QStringLiteral("%/usr/bin/touch ") + made + QStringLiteral("-2"))), "100", "", root + "/gui", kPassword}, false, "refused (linkRefused)"},
        {"the diagnostic assertion", {QStringLiteral("vyx:%20JetztDiagnosemeldungAusgeben"), "100", "", root + "/gui", kPassword}, false, "refused (clientOnlyCommand)"},
        {"a vozuurl link as the option's value", {QStringLiteral("-command"), QStringLiteral("vozuurl:%22%25/usr/bin/touch%20") + made + QStringLiteral("-3%22%00"), QStringLiteral("-password"), kPassword}, true, "refused (linkRefused)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(pidFile);
        QFile::remove(root + QStringLiteral("/testaus.txt"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(root);
        process.start(c.byHand ? wrapper : m_guilaunch, c.arguments);
        // guilaunch ends once the client is started; the program started by hand stays.
        if (!c.byHand) {
            EXPECT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
            EXPECT_EQ(process.exitCode(), 0) << "started: " << readBytes(boxJournal()).toStdString();
        }
        pid_t pid = 0;
        EXPECT_TRUE(waitFor([&] { return (pid = pid_t(readBytes(pidFile).trimmed().toInt())) > 0; }, 20000));
        if (pid <= 0)
            continue;
        const bool refused = waitFor([&] { return trace().contains(QLatin1String(c.refusal)) || gone(pid); }, 60000);
        EXPECT_TRUE(refused && !gone(pid)) << trace().left(5000).toStdString();
        ::kill(pid, SIGTERM);
        EXPECT_TRUE(waitFor([&] { return gone(pid); }, 30000));
        if (process.state() != QProcess::NotRunning) {
            EXPECT_TRUE(process.waitForFinished(30000));
        }
    }
    for (const char* suffix : {"-1", "-2", "-3"})
        EXPECT_FALSE(QFile::exists(made + QLatin1String(suffix))) << suffix;
}

INSTANTIATE_TEST_SUITE_P(Looks, GuilaunchLinkTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Native"); });
#endif

// The private folders of a runtime folder too long for sockets (and without
// XDG_RUNTIME_DIR) lie in the shared temporary folder, where another user can
// make them first: DDE and the pipe stay off, and the user is told which
// folder, where it lies and why.
TEST_P(DdeServerTest, AFolderOfAnotherUserKeepsDdeAndThePipeOffAndTheUserIsToldWhich)
{
    const QString folder = privateFolderOf(m_runtime.path(), QStringLiteral("dde"));
    const QString pipeFolder = privateFolderOf(m_runtime.path(), QStringLiteral("cmdpipe"));
    ASSERT_TRUE(QDir().rmdir(pipeFolder));
    bool otherOwner = false;
    if (::getuid() == 0)
        otherOwner = ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
    if (!otherOwner) {
        // Without the rights to give it away: a link in its place is refused the same way.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QFile::link(m_dir.path(), folder));
    }
    ASSERT_TRUE(QFile::link(m_dir.path(), pipeFolder));
    ASSERT_NE(logIn(), nullptr) << overviewTrace().toStdString();
    const QString told = overviewTrace();
    EXPECT_TRUE(told.contains(s3GetMessageText(10954))) << told.toStdString();
    if (otherOwner)
        EXPECT_TRUE(told.contains(s3GetMessageText(10957).arg(folder).arg(65534))) << told.toStdString();
    else
        EXPECT_TRUE(told.contains(s3GetMessageText(10956).arg(folder))) << told.toStdString();
    EXPECT_TRUE(told.contains(s3GetMessageText(10956).arg(pipeFolder))) << told.toStdString();
    // The run's runtime folder is too long for sockets: what was refused is
    // the short folder in its place, and the user learns that, not that
    // XDG_RUNTIME_DIR were missing.
    ASSERT_GT(QFile::encodeName(m_runtime.path()).size(), winvyx::longestRuntimePath);
    const QString instead = s3GetMessageText(10960).arg(m_runtime.path(), QStringLiteral("/tmp/vyx-%1").arg(::getuid()));
    EXPECT_EQ(told.count(instead), 2) << "for DDE and the pipe: " << told.toStdString();
    EXPECT_TRUE(told.contains(m_runtime.path())) << told.toStdString();
    EXPECT_FALSE(told.contains(s3GetMessageText(10959))) << told.toStdString();
    EXPECT_NE(visibleDialog(QStringLiteral("DDEServer::localChannelsOff")), nullptr) << "a box tells the user";
    EXPECT_EQ(ask({glob::session()->ddeServerName(), QStringLiteral("SYSTEM"), QStringLiteral("request"),
                   QStringLiteral("CLIENT")}),
              QStringLiteral("noconv"));
}

// ---- What reaches the client's DDE server from another program: conversations
// opened for an ERP server, idle conversations, texts with a NUL inside. Each
// comes over a bare socket, byte for byte as a hostile program sends it.

// Another client asks for this one on behalf of its own ERP server: on no
// topic, in no letter case, does this client take the conversation, so that
// server reads none of this session (a one-time password for this client's
// server above all). The user's own programs are served as before.
TEST_P(DdeServerTest, AConversationOpenedForAnotherServerIsRefusedOnEveryTopic)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString socket = DdeWirePeer::socketOf(glob::session()->ddeServerName());
    ASSERT_FALSE(socket.isEmpty());
    const int issued = m_shared->oneTimePasswordsIssued();
    const struct
    {
        const char* topic;
        bool served;
    } topics[] = {{"SYSTEM", true}, {"system", true}, {"SyStEm", true}, {"HELP", true}, {"help", true}, {"COMMAND", true}, {"command", true}, {"CoMmAnD", true}, {"COMMANDFILE", true}, {"commandfile", true}, {"NOSUCHTOPIC", false}};
    for (const auto& t : topics) {
        SCOPED_TRACE(t.topic);
        for (const quint32 flags : {quint32(CCF_ONSERVERSBEHALF), quint32(0xffffffff)}) {
            DdeWirePeer marked(socket);
            ddewire::Frame answer;
            EXPECT_FALSE(marked.open(QString::fromLatin1(t.topic), flags, &answer));
            EXPECT_EQ(answer.kind, ddewire::Kind::Refuse);
        }
        DdeWirePeer own(socket);
        ddewire::Frame answer;
        EXPECT_EQ(own.open(QString::fromLatin1(t.topic), 0, &answer), t.served);
        if (t.served) {
            EXPECT_EQ(answer.flags, quint32(CCF_WINVYXSERVICE)) << "the client says what it is";
        }
    }
    EXPECT_EQ(overviewTrace().count(QLatin1String("DDECore::ddeProc() refused a conversation opened on a server's behalf")), 20);
    EXPECT_EQ(m_shared->oneTimePasswordsIssued(), issued);
}

// 64 idle conversations of one program held every place of the client's DDE
// server, and a program that came to ask was turned away: guilaunch, a second
// start, whatever asks the client for its one-time password. A caller takes the
// place of the conversation idle longest, and idle ones end after their time.
TEST_P(DdeServerTest, IdleConversationsNeverKeepOutACallerAndEndAfterTheirTime)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString name1 = glob::session()->ddeServerName();
    const QString socket = DdeWirePeer::socketOf(name1);
    ASSERT_FALSE(socket.isEmpty());
    std::vector<std::unique_ptr<DdeWirePeer>> idle;
    const auto closedCount = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<DdeWirePeer>& peer) { return peer->closedByServer(); });
    };
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<DdeWirePeer>(socket));
        ASSERT_TRUE(idle.back()->open(QStringLiteral("SYSTEM"))) << i;
    }
    EXPECT_EQ(ask({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"), QStringLiteral("CLIENT")}),
              QStringLiteral("answer:") + glob::session()->clientName());
    EXPECT_TRUE(waitFor([&] { return closedCount() == 1; })) << closedCount();
    EXPECT_TRUE(idle.front()->closedByServer()) << "the one idle longest made room";
    EXPECT_TRUE(ask({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"), QStringLiteral("ONETIMEPASSWD")})
                    .startsWith(QStringLiteral("answer:")));

    // Conversations that ask nothing for the idle time are ended.
    idle.clear();
    DdeSetServedIdleTimeout(500);
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<DdeWirePeer>(socket));
        ASSERT_TRUE(idle.back()->open(QStringLiteral("COMMAND"))) << i;
    }
    EXPECT_TRUE(waitFor([&] { return closedCount() == 8; }, 20000)) << closedCount();
    DdeSetServedIdleTimeout(0);
    EXPECT_EQ(ask({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"), QStringLiteral("CLIENT")}),
              QStringLiteral("answer:") + glob::session()->clientName());
}

// A program of the user's asked for the one-time password while the ERP
// server did not answer (the client holds such a request), then sent pokes of
// the largest size as fast as it could: every frame was read and queued, and
// the client grew by gigabytes. What one conversation holds queued is bounded
// (DdeMaxQueuedBytes); past it the conversation ends with its reason in the
// trace, and the client answers on.
TEST_P(DdeServerTest, AFloodBehindAHeldRequestEndsItsConversationAtTheQueueBound)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString name1 = glob::session()->ddeServerName();
    const QString socket = DdeWirePeer::socketOf(name1);
    ASSERT_FALSE(socket.isEmpty());
    // The next connections go to a server that takes them and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const int port = glob::session()->portNr();
    glob::session()->setPortNr(silent.serverPort());
    s3CommHandlerSocketThread::setSetUpTimeoutMs(60000);
    glob::testFlags()->insert(111);
    DdeTakeQueuedBytesPeak();

    DdeWirePeer peer(socket);
    ASSERT_TRUE(peer.open(QStringLiteral("SYSTEM")));
    ddewire::Frame request;
    request.kind = ddewire::Kind::Transaction;
    request.id = 1;
    request.type = XTYP_REQUEST;
    request.format = CF_UNICODETEXT;
    request.item = QStringLiteral("ONETIMEPASSWD");
    ASSERT_TRUE(peer.send(ddewire::encode(request)));
    ASSERT_TRUE(waitFor([&] { return overviewTrace().contains(QLatin1String("return CBR_BLOCK")); }))
        << overviewTrace().toStdString();
    // Three times the bound in pokes, sent from a thread of their own: the
    // client reads them in this one.
    ddewire::Frame poke;
    poke.kind = ddewire::Kind::Transaction;
    poke.type = XTYP_POKE;
    poke.format = CF_TEXT;
    poke.item = QStringLiteral("x");
    poke.hasData = true;
    poke.data = QByteArray(int(ddewire::maxPayload) - 4096, 'p');
    const int pokes = int(3 * DdeMaxQueuedBytes / poke.data.size());
    std::atomic<int> sent{0};
    std::thread flood([&] {
        ddewire::Frame frame = poke;
        for (int i = 0; i < pokes; ++i) {
            frame.id = quint32(2 + i);
            if (!peer.send(ddewire::encode(frame)))
                break;
            ++sent;
        }
    });
    const bool ended = waitFor([&] { return peer.closedByServer(); }, 60000);
    flood.join();
    EXPECT_TRUE(ended) << sent.load() << " of " << pokes << " pokes sent";
    const qint64 peak = DdeTakeQueuedBytesPeak();
    EXPECT_LE(peak, DdeMaxQueuedBytes);
    EXPECT_GT(peak, DdeMaxQueuedBytes - 2 * qint64(ddewire::maxPayload)) << "the flood reached the bound";
    EXPECT_LT(sent.load(), pokes);
    EXPECT_TRUE(waitFor([&] {
        return overviewTrace().contains(QStringLiteral("ended: its peer sent on past %1 bytes queued").arg(DdeMaxQueuedBytes));
    })) << overviewTrace().right(3000).toStdString();
    EXPECT_EQ(ask({name1, QStringLiteral("SYSTEM"), QStringLiteral("request"), QStringLiteral("CLIENT")}),
              QStringLiteral("answer:") + glob::session()->clientName())
        << "the client answers on";
    glob::session()->setPortNr(port);
    s3CommHandlerSocketThread::setSetUpTimeoutMs(5000);
}

// A command with a NUL inside reached the COMMAND topic cut at the NUL: a
// quoted local program ran though the text sent was no such command. The
// client takes a text whole or not at all; the NUL that ends a text (and NULs
// after it) end it, and a text without one is whole too.
TEST_P(DdeServerTest, AnExecuteWithANulInsideIsRefusedAndRunsNothing)
{
    ASSERT_TRUE(logInAndServe()) << overviewTrace().toStdString();
    const QString socket = DdeWirePeer::socketOf(glob::session()->ddeServerName());
    ASSERT_FALSE(socket.isEmpty());
    const QString made = m_dir.filePath(QStringLiteral("made-by-dde"));
    const auto command = [&](int n) { return QStringLiteral("\"%/usr/bin/touch %1-%2\"").arg(made).arg(n); };
    const QString commands = m_dir.filePath(QStringLiteral("commands.txt"));
    QFile file(commands);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%/usr/bin/touch " + made.toUtf8() + "-7\n");
    file.close();
    const auto text = DdeWirePeer::unicodeText;
    const QByteArray nul(2, '\0');
    // Each command makes the file of its number when it runs.
    struct Execute
    {
        bool taken;
        const char* label;
        const char* topic;
        QByteArray data;
    };
    const Execute cases[] = {
        {false, "NUL and more after the quote", "COMMAND", text(command(1)) + text(QStringLiteral("junk"))},
        {false, "a quote after the NUL", "COMMAND", text(command(2)) + text(QStringLiteral("\""))},
        {false, "NUL inside the quotes", "COMMAND", text(command(3).chopped(1)) + text(QStringLiteral("\""))},
        {false, "NUL first", "command", nul + text(command(4))},
        {false, "a file name and more", "COMMANDFILE", text(commands) + text(QStringLiteral("x"))},
        {false, "help text and more", "HELP", text(QStringLiteral("a")) + text(QStringLiteral("b"))},
        {true, "NULs after the end", "COMMAND", text(command(5)) + nul + nul},
        {true, "no NUL at all", "Command", text(command(6)).chopped(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        overviewTrace().clear();
        DdeWirePeer peer(socket);
        ASSERT_TRUE(peer.open(QString::fromLatin1(c.topic)));
        ddewire::Frame result;
        ASSERT_TRUE(peer.transact(XTYP_EXECUTE, QString(), CF_UNICODETEXT, &c.data, &result));
        EXPECT_EQ(result.result, c.taken ? DDE_FACK : DDE_FNOTPROCESSED);
        EXPECT_EQ(overviewTrace().contains(QLatin1String("DDECore::ddeProc() refused data with a NUL inside")), !c.taken);
    }
    const auto madeFile = [&](int n) { return QFile::exists(QStringLiteral("%1-%2").arg(made).arg(n)); };
    EXPECT_TRUE(waitFor([&] { return madeFile(5) && madeFile(6); }));
    for (const int refused : {1, 2, 3, 4, 7})
        EXPECT_FALSE(madeFile(refused)) << refused;
}

INSTANTIATE_TEST_SUITE_P(Looks, DdeServerTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Native"); });

} // namespace
