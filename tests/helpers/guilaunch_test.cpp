// guilaunch run as a process against a running client (a DDE peer program)
// or a client program it has to start: what arrives, what is logged, and for
// every failure its box and its own exit code.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#include <QFileDevice>

#include <algorithm>

#if defined(GUILAUNCH_PATH) && defined(GUILAUNCHPEER_PATH)

namespace {

// Runs the DDE peer as a child process for as long as the object lives. Its standard output is the
// only channel back to the test: a "ready" line once it can be reached, then an "exec:" line for a
// command it was given. The text piles up in m_output and is never cleared, so commands() gives
// what has come since the start.
class RunningClient
{
public:
    RunningClient(const QString& runtime, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.start(buildPath(GUILAUNCHPEER_PATH), arguments);
        // The condition looks at the text read so far before it reads more, so a "ready" fetched
        // by collect() counts on the next round. The wait also ends once the process no longer
        // runs.
        EXPECT_TRUE(waitFor([this] { return m_output.contains("ready\n") || !collect(); }));
    }
    ~RunningClient()
    {
        // Waiting after the kill lets the process end before its QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished();
    }
    // Reads once more, then parses the whole text again, so repeated calls return the earlier
    // commands too. "exec:Hello" becomes "Hello"; lines without the prefix, such as "ready", are
    // passed over.
    QStringList commands()
    {
        collect();
        QStringList out;
        for (const QByteArray& line : m_output.split('\n'))
            if (line.startsWith("exec:"))
                out << QString::fromUtf8(line.mid(5));
        return out;
    }

private:
    // Takes over what the peer has written and tells whether it still runs. The 10 ms bound keeps
    // a silent peer from blocking the caller, and the state is asked last, so output written just
    // before an end is still kept.
    bool collect()
    {
        m_process.waitForReadyRead(10);
        m_output += m_process.readAllStandardOutput();
        return m_process.state() != QProcess::NotRunning;
    }
    QProcess m_process;
    QByteArray m_output;
};

// One row of the table below: what runs beforehand, how guilaunch is called and what must come of
// it. Empty expectations are checked too: without box text no box may appear, and without
// guiArguments no client program may have been started.
struct LaunchCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    QStringList client;    // the peer's client name and service names; empty: none runs
    QStringList arguments; // GUIDIR and EMPTYDIR stand for folders of the test
    QByteArray ini;        // "guilaunch.ini" beside the program, when not empty
    int exitCode;
    // Compared only when the row starts a client.
    QStringList commands; // what the running client received
    QString box;          // the start of the warning box's text
    // The whole line the script writes: its own path first, then the arguments, joined by blanks.
    QString guiArguments; // what a started client program got
};

class Guilaunch : public ::testing::TestWithParam<LaunchCase>
{
};

TEST_P(Guilaunch, PassesTheCommandOrReportsWhy)
{
    const LaunchCase& c = GetParam();
    // Declared before the client, so the folder is removed only after the client has been stopped.
    QTemporaryDir dir;
    // Too long for socket paths: guilaunch and the client meet in the short folder in its place.
    const QString runtime = longRuntimeFolder(dir.path());
    // The program runs from a folder of its own: its ini file and log lie there.
    QDir().mkpath(dir.filePath("bin"));
    const QString program = dir.filePath("bin/guilaunch");
    ASSERT_TRUE(QFile::copy(buildPath(GUILAUNCH_PATH), program));
    if (!c.ini.isEmpty())
        writeTestFile(dir, "bin/guilaunch.ini", c.ini);
    // Both folders exist, but only "gui" gets programs; "empty" is for the row where the search
    // for a client program finds nothing.
    QDir().mkpath(dir.filePath("gui"));
    QDir().mkpath(dir.filePath("empty"));
    for (const char* name : {"gui/vozugui.exe", "gui/winvyx.exe"}) {
        const QString script = writeTestFile(
            dir, name, QByteArray("#!/bin/sh\necho \"$0 $*\" > ") + dir.filePath("started.txt").toUtf8() + "\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    }
    // Has to be up before guilaunch runs; the constructor returns only after its wait for "ready".
    std::unique_ptr<RunningClient> client;
    if (!c.client.isEmpty())
        client = std::make_unique<RunningClient>(runtime, c.client);
    QStringList arguments = c.arguments;
    // Replaces inside longer arguments as well, so "vozuurl:Hello?PATH2EXE=GUIDIR" carries the
    // real folder and the row proves that a link naming an existing program still starts none.
    arguments.replaceInStrings("GUIDIR", dir.filePath("gui")).replaceInStrings("EMPTYDIR", dir.filePath("empty"));
    QProcessEnvironment env;
    // The same folder the client was given; with different ones the two would not find each other.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const HelperRun run = runHelper(program, arguments, dir, dir.path(), env);

    EXPECT_EQ(c.exitCode, run.exitCode) << run.output.toStdString();
    if (client) {
        EXPECT_EQ(c.commands, client->commands());
    }
    if (c.box.isEmpty()) {
        EXPECT_TRUE(run.boxes.isEmpty());
    } else {
        // Must stop the test here, since the checks below index the first box.
        ASSERT_EQ(1, run.boxes.size());
        EXPECT_EQ(QString("warning"), run.boxes[0]["icon"].toString());
        QString box = c.box;
        box.replace("EMPTYDIR", dir.filePath("empty"));
        EXPECT_TRUE(run.boxes[0]["text"].toString().startsWith(box)) << run.boxes[0]["text"].toString().toStdString();
    }
    if (!c.guiArguments.isEmpty()) {
        // The started program can outlive guilaunch, so its file is waited for. The shell creates
        // the file before echo fills it, hence the second wait, for the content.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.filePath("started.txt")); }));
        QString expected = c.guiArguments;
        expected.replace("GUIDIR", dir.filePath("gui"));
        EXPECT_TRUE(waitFor([&] { return QString::fromUtf8(readTestFile(dir.filePath("started.txt"))).trimmed() == expected; }))
            << readTestFile(dir.filePath("started.txt")).toStdString();
    } else {
        EXPECT_FALSE(QFile::exists(dir.filePath("started.txt")));
    }
    // A box and the log name control characters: none but the line ends shows raw.
    const auto raw = [](const QString& text) {
        // A tab counts as raw too: a link with CLIENT=\t1 has to show up as "U+00091".
        return std::any_of(text.begin(), text.end(), [](QChar ch) {
            return (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\r')) || ch.unicode() == 0x7f;
        });
    };
    for (const QJsonObject& box : run.boxes)
        EXPECT_FALSE(raw(box["text"].toString())) << box["text"].toString().toStdString();
    EXPECT_FALSE(raw(QString::fromUtf8(readTestFile(dir.filePath("bin/guilaunch.log")))));
    // The password never reaches the log or a box.
    EXPECT_FALSE(readTestFile(dir.filePath("bin/guilaunch.log")).contains("secret"));
    for (const QJsonObject& box : run.boxes)
        EXPECT_FALSE(box["text"].toString().contains("secret"));
}

// The exit codes tell the outcomes apart: 0 handed over or client program started, 3 no server
// reached, 4 server there but for another client, 5 command not answered, 6 no client program
// found. Server and client join to the service name, so "vozu-VYX" and "100" look for
// "vozu-VYX_100"; "vozu-VYX_1100" with client "100" becomes "vozu-VYX_1100_100", because ending in
// the same digits is no match. Links are expected at the client exactly as given, escapes
// included.
INSTANTIATE_TEST_SUITE_P(
    Runs, Guilaunch,
    ::testing::Values(
        LaunchCase{"ToTheClient", {"100", "vozu-VYX_100"}, {"Hello", "100"}, "", 0, {"Hello"}, "", ""},
        // A link goes over as it came: the client decodes and judges it.
        LaunchCase{"LinkCommandHandedOverUndecoded", {"-", "vozu-VYX"}, {"vozucmd:Hello%20World"}, "", 0, {"vozucmd:Hello%20World"}, "", ""},
        LaunchCase{"LinkNamesItsClientAndGoesOverWhole", {"100", "other_100"}, {"vozuurl:ARTIKEL?DDE=other&CLIENT=100&PASSWORD=secret&DEBUG=1"}, "", 0, {"vozuurl:ARTIKEL?DDE=other&CLIENT=100&PASSWORD=secret&DEBUG=1"}, "", ""},
        LaunchCase{"DefaultsFromIni", {"7", "other_7"}, {"-d", "Cmd"}, "[default]\nddeserver=other\nclient=7\n", 0, {"Cmd"}, "", ""},
        LaunchCase{"ClientAnsweredAs8BitText", {"100/ansi", "vozu-VYX_100"}, {"Hello", "100"}, "", 0, {"Hello"}, "", ""},
        LaunchCase{"ExecuteNotAnsweredInTime", {"slow", "vozu-VYX"}, {"Hello"}, "", 5, {}, "Couldn't execute command \"Hello\" on DDE-Server \"vozu-VYX\".", ""},
        LaunchCase{"ClientMismatch", {"200", "vozu-VYX_100"}, {"Hello", "100"}, "", 4, {}, "Client mismatch with DDE-Server \"vozu-VYX_100\".\n\nDDE-Server expected client \"200\", but "
                                                                                           "client is \"100\".\n\nProgram call:\n",
                   ""},
        LaunchCase{"SuffixIsNoClientName", {"100", "vozu-VYX_1100"}, {"Hello", "100", "vozu-VYX_1100"}, "", 3, {}, "Can't communicate with DDE-Server \"vozu-VYX_1100_100\".\n\nDDE-Server is not running.", ""},
        LaunchCase{"NotRunning", {}, {"Hello"}, "", 3, {}, "Can't communicate with DDE-Server \"vozu-VYX\".\n\nDDE-Server is not running.\n\nProgram call:\n", ""},
        LaunchCase{"StartsTheClientProgram", {}, {"-d", "Hello", "100", "", "GUIDIR", "secret"}, "", 0, {}, "", "GUIDIR/vozugui.exe -command Hello -password secret"},
        LaunchCase{"NoClientProgram", {}, {"Hello", "100", "", "EMPTYDIR"}, "", 6, {}, "Can't communicate with DDE-Server \"vozu-VYX_100\".\n\nManual start of Vozu ERP GUI failed: No "
                                                                                       "Vozu ERP GUI found in directory EMPTYDIR.",
                   ""},
        LaunchCase{"LinkCannotChooseTheProgram", {}, {"vozuurl:Hello?PATH2EXE=GUIDIR"}, "", 3, {}, "Can't communicate with DDE-Server \"vozu-VYX\".", ""},
        LaunchCase{"LinkCannotStartProgramsTheClientJudgesIt", {"-", "vozu-VYX"}, {"vyx:%25calc"}, "", 0, {"vyx:%25calc"}, "", ""},
        LaunchCase{"LinkWithControlBytesGoesOverUncut", {"-", "vozu-VYX"}, {"VYX:%22%25calc%22%00junk"}, "", 0, {"VYX:%22%25calc%22%00junk"}, "", ""},
        LaunchCase{"LinkCannotReachDiagnosticsOfAStartedClientWhichGetsItWhole", {}, {"vyx:%20JetztDiagnosemeldungAusgeben", "100", "", "GUIDIR", "secret"}, "", 0, {}, "", "GUIDIR/vozugui.exe -command vyx:%20JetztDiagnosemeldungAusgeben -password secret"},
        // A control character in the names a link gives shows visibly in the box and the log.
        LaunchCase{"ControlCharactersOfTheLinksServiceAreNamed", {}, {"-d", "vozuurl:Hello?DDE=vozu%0AVYX&CLIENT=1%7F%00"}, "", 3, {}, "Can't communicate with DDE-Server \"vozuU+000AVYX_1U+007FU+0000\".\n\nDDE-Server is not running.", ""},
        LaunchCase{"RawControlBytesOfTheLinkAreNamed", {}, {"-d", "vozuurl:Hello\x1b[2J?DDE=vo\x01zu&CLIENT=\t1"}, "", 3, {}, "Can't communicate with DDE-Server \"voU+0001zu_U+00091\".\n\nDDE-Server is not running.\n\nProgram call:\n", ""},
        LaunchCase{"LinkCannotOpenTheTestConsoleTheClientJudgesIt", {"-", "vozu-VYX"}, {"vozuurl:?CMD=testausgabezeigen"}, "", 0, {"vozuurl:?CMD=testausgabezeigen"}, "", ""}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// Without XDG_RUNTIME_DIR the private folder lies in the shared temporary
// folder, where another user can put something first: DDE is off, and the box
// says which folder and why, not only that no client runs.
TEST(GuilaunchFiles, DdeOffForAFolderThatIsNotPrivateIsNamedWithItsReason)
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath("runtime");
    QDir().mkpath(runtime);
    // Only the owner gets access, so that the link placed below is what the run objects to, not
    // the runtime folder itself.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString folder = privateFolderOf(runtime, QStringLiteral("dde"));
    // The folder exists and is empty after the call above; it has to go to make room for the link.
    ASSERT_TRUE(QDir().rmdir(folder));
    // The link leads to a real folder, so "is no folder" can only be reported by a check that
    // looks at the link itself instead of following it.
    ASSERT_TRUE(QFile::link(dir.path(), folder));
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const HelperRun run = runHelper(buildPath(GUILAUNCH_PATH), {"Hello"}, dir, dir.path(), env);
    EXPECT_EQ(3, run.exitCode) << run.output.toStdString();
    ASSERT_EQ(1, run.boxes.size());
    const QString text = run.boxes[0]["text"].toString();
    EXPECT_TRUE(text.contains("DDE-Server is not running.")) << text.toStdString();
    // The box carries the path HTML-escaped, so the expected path is escaped the same way.
    EXPECT_TRUE(text.contains(folder.toHtmlEscaped() + " is no folder")) << text.toStdString();
}

TEST(GuilaunchFiles, ReadsTheCommandFileAndLogsBesideIt)
{
    QTemporaryDir dir;
    const QString runtime = longRuntimeFolder(dir.path());
    RunningClient client(runtime, {"-", "vozu-VYX"});
    // Only the keys ahead of the first section count: the "cmd" under [other] must not replace
    // "FromFile". The log is expected because of debug=1, and in the folder of this file, not
    // beside the program.
    const QString file = writeTestFile(dir, "command.txt", "dde=vozu-VYX\ncmd=FromFile\ndebug=1\npassword=secret\n"
                                                           "[other]\ncmd=Ignored\n");
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const HelperRun run = runHelper(buildPath(GUILAUNCH_PATH), {"-f", file}, dir, dir.path(), env);
    EXPECT_EQ(0, run.exitCode) << run.output.toStdString();
    EXPECT_EQ(QStringList{"FromFile"}, client.commands());
    const QString log = ownLogLines(dir.filePath("guilaunch.log"), "gui.guilaunch");
    // Compared as a whole, so an added line, such as one with the password, would fail here.
    EXPECT_EQ(QStringLiteral("Reading config from file: ") + file + "\r\nGetting DDE Server Info - DDDEServer: vozu-VYX, Action: system, Info: vozu-VYX, system\r\n"
                                                                    "Executing DDE Server Command - DDDEServer: vozu-VYX, Action: command, Command: FromFile\r\n",
              log);

    // Command-line errors show the help with their heading and end with 1.
    writeTestFile(dir, "relative.txt", "cmd=x\n");
    // The first file does exist in the working folder, so it is refused for its relative path
    // alone. The second path is absolute but leads nowhere, and its heading repeats the "-f" it
    // came with.
    struct
    {
        QStringList arguments;
        QString heading;
    } errors[] = {
        {{"relative.txt"}, "relative.txt: Expected a file with an absolute path"},
        {{"-f", dir.filePath("none.txt")}, "-f " + dir.filePath("none.txt") + ": File does not exist"},
        {{}, ""},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.arguments.join(' ').toStdString());
        // The client from above still runs, so these failures come from the arguments and not from
        // a missing server, which would end with 3.
        const HelperRun failed = runHelper(buildPath(GUILAUNCH_PATH), e.arguments, dir, dir.path(), env);
        EXPECT_EQ(1, failed.exitCode);
        ASSERT_EQ(1, failed.boxes.size());
        EXPECT_EQ(QString("warning"), failed.boxes[0]["icon"].toString());
        EXPECT_TRUE(failed.boxes[0]["text"].toString().contains(e.heading.toHtmlEscaped()))
            << failed.boxes[0]["text"].toString().toStdString();
    }
}

} // namespace

#endif
