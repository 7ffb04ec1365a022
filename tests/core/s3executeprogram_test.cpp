/*
 * Starts a small helper program through s3ExecuteProgram, s3ExecuteProgramDetached and s3ShellOpen
 * and checks what reached it. The helper is steered by environment variables and adds one record
 * per run to a file in a temporary folder, which records() polls and splits into one list per run.
 * The environment, registry folders, client directory, test flags and trace callback belong to the
 * whole process, so the fixture sets up a known state before a test and clears up after it.
 */
#include "buildpaths.h"
#include <core/s3executeprogram.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3shellopen.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <platform/registry.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {
QStringList traceLines;
// Installed as a plain function, so the lines go to a list that outlives the tests. A test has to
// clear that list before it installs the callback.
void collect(const s3String& text, bool)
{
    traceLines << text;
}

// Each run of the test program is one record: its arguments and variables.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here keeps the test body from running, so no path is built from an invalid
        // folder.
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath("records.txt");
        qputenv("WINVYX_TESTPROG_OUT", out.toLocal8Bit());
        // The client gets a known value so that a test can tell two things apart: the started
        // program must not see it, and the client must still have it afterwards.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        RegSetStoreFolders(dir.filePath("reg"), dir.filePath("reg"));
        // TearDown leaves the client directory alone, so a value set by an earlier test ends here.
        glob::session()->setClientDir(s3String());
    }
    void TearDown() override
    {
        // Started programs inherit these variables, so a sleep time or exit code left behind would
        // change the runs of the next test.
        for (const char* v : {"WINVYX_TESTPROG_OUT", "WINVYX_TESTPROG_EXIT", "WINVYX_TESTPROG_SLEEP_MS",
                              "WINVYX_SHELL_OPENER", "WINVYX_SYSTEM_DIR"})
            qunsetenv(v);
        // The temporary folder is deleted with the fixture object after TearDown, so the registry
        // must stop pointing into it first.
        RegSetStoreFolders(QString(), QString());
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::testFlags()->remove(281);
        glob::testFlags()->remove(199);
    }
    // Waits until at least the expected number of records is complete or the time is up, and
    // returns what it has, so callers check the size before they index. A record counts only once
    // its "end" line is there: "arg=a", "end", "arg=b" gives one record, and the half-written
    // second one is ignored.
    QList<QStringList> records(int expected, int timeoutMs = 5000) const
    {
        QElapsedTimer timer;
        timer.start();
        QList<QStringList> result;
        do {
            // Each pass reads the whole file again, so results kept from the last pass would be
            // counted twice.
            result.clear();
            QFile f(out);
            if (f.open(QIODevice::ReadOnly)) {
                QStringList current;
                for (const QByteArray& line : f.readAll().split('\n')) {
                    if (line == "end") {
                        result << current;
                        current.clear();
                    } else if (!line.isEmpty()) {
                        current << QString::fromLocal8Bit(line);
                    }
                }
            }
            // The loop tests its time limit after the first pass, so records(0, 0) still reads the
            // file once and returns without sleeping.
            if (result.size() >= expected)
                break;
            QThread::msleep(10);
        } while (timer.elapsed() < timeoutMs);
        return result;
    }
    // Puts the helper into the temporary folder under another name, which may contain subfolders.
    // QFile::copy does not overwrite, so a name can be used once per test.
    QString copyProgram(const QString& name) const
    {
        const QString target = dir.filePath(name);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(buildPath(WINVYX_TESTPROG), target);
        // The copy can be started only if it has the execute permission of the source.
        QFile::setPermissions(target, QFile::permissions(buildPath(WINVYX_TESTPROG)));
        return target;
    }
    QTemporaryDir dir;
    QString out;
};
} // namespace

TEST_F(ProgramTest, StartedProgramGetsItsArgumentsAndOnlyItsOwnVariables)
{
    // Set before the start, because both the reference in the argument line and the program's own
    // variable take their value from it.
    glob::session()->setClientDir("/srv/client");
    s3String error;
    // Double quotes join two words and disappear, while single quotes and the semicolon arrive as
    // plain characters, so no shell reads the line.
    ASSERT_TRUE(s3ExecuteProgram(s3String(buildPath(WINVYX_TESTPROG)), "plain \"two words\" %VOZU_CLIENTWINDIR%/x 'q' ;echo", "otp-123",
                                 true, &error))
        << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const QList<QStringList> r = records(1);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first(), QStringList({"arg=plain", "arg=two words", "arg=/srv/client/x", "arg='q'", "arg=;echo",
                                      "DVEDEP=otp-123", "VOZU_CLIENTWINDIR=/srv/client", "QT_QPA_PLATFORM=<unset>",
                                      "QTWEBENGINE_REMOTE_DEBUGGING=<unset>"}));
    // The variables are meant for the started program only; the client's environment must show
    // neither of them afterwards and must keep its own Qt platform.
    EXPECT_FALSE(qEnvironmentVariableIsSet("DVEDEP"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("VOZU_CLIENTWINDIR"));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
}

TEST_F(ProgramTest, WithoutClientDirectoryNothingIsSetAndTheReferenceStays)
{
    s3String error;
    ASSERT_TRUE(s3ExecuteProgram(s3String(buildPath(WINVYX_TESTPROG)), "%VOZU_CLIENTWINDIR%", "", true, &error));
    const QList<QStringList> r = records(1);
    ASSERT_EQ(r.size(), 1);
    // An empty password leaves DVEDEP unset, and without a client directory the reference is
    // passed on as written.
    EXPECT_EQ(r.first().mid(0, 3), QStringList({"arg=%VOZU_CLIENTWINDIR%", "DVEDEP=<unset>", "VOZU_CLIENTWINDIR=<unset>"}));
}

namespace {
// Counts the moments in which the client's own environment shows a started
// program's variables (or lacks its own Qt variable) while `start` runs.
int environmentTouches(const std::function<void()>& start)
{
    std::atomic<int> touched{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            if (qEnvironmentVariableIsSet("DVEDEP") || qEnvironmentVariableIsSet("VOZU_CLIENTWINDIR") ||
                !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                ++touched;
            // The watcher samples about once a millisecond, so a result of 0 has weight only if
            // the start runs for a while.
            QThread::msleep(1);
        }
    });
    start();
    // The watcher uses these locals by reference, so it is told to stop and joined before the
    // count is returned.
    done = true;
    watcher.join();
    return touched;
}
} // namespace

TEST_F(ProgramTest, ProgramsAndShellOpensGetTheirOwnEnvironmentAndLeaveTheClientsAlone)
{
    glob::session()->setClientDir("/srv/client");
    // Keeps each run of the helper alive for 300 ms, long enough for many samples.
    qputenv("WINVYX_TESTPROG_SLEEP_MS", "300");
    s3String error;
    bool started = false;
    EXPECT_EQ(environmentTouches([&] { started = s3ExecuteProgram(s3String(buildPath(WINVYX_TESTPROG)), "", "secret-otp", true, &error); }),
              0);
    ASSERT_TRUE(started) << error.toStdString();
    // The opener runs a while before it hands over: the shell open holds nothing in place meanwhile.
    qputenv("WINVYX_SHELL_OPENER", QFile::encodeName(buildPath(WINVYX_TESTPROG)));
    const QString doc = dir.filePath("doc.txt");
    QFile(doc).open(QIODevice::WriteOnly);
    EXPECT_EQ(environmentTouches([&] { started = s3ShellOpen(nullptr, doc, "", "", "otp-7", 0, &error); }), 0);
    ASSERT_TRUE(started) << error.toStdString();
    const QList<QStringList> r = records(2);
    ASSERT_EQ(r.size(), 2);
    // The first run has no arguments and its variables begin at index 0. The second has the
    // document as its first entry, so its variables begin at index 1.
    EXPECT_EQ(r.at(0).mid(0, 3),
              QStringList({"DVEDEP=secret-otp", "VOZU_CLIENTWINDIR=/srv/client", "QT_QPA_PLATFORM=<unset>"}));
    EXPECT_EQ(r.at(1).mid(1, 3), QStringList({"DVEDEP=otp-7", "VOZU_CLIENTWINDIR=/srv/client", "QT_QPA_PLATFORM=<unset>"}));
}

TEST_F(ProgramTest, NoWaitReturnsAtOnceAndTheProgramStillRuns)
{
    qputenv("WINVYX_TESTPROG_SLEEP_MS", "800");
    s3String error;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(s3ExecuteProgram(s3String(buildPath(WINVYX_TESTPROG)), "late", "", false, &error));
    // A call that waited would need at least the 800 ms the helper sleeps; the limit of 600 leaves
    // room for a slow start.
    EXPECT_LT(timer.elapsed(), 600);
    EXPECT_EQ(records(1).first().first(), QStringLiteral("arg=late"));
}

TEST_F(ProgramTest, ProgramPathsWithBlanksAndRegisteredNames)
{
    const QString blank = copyProgram("with blank/prog");
    s3String error;
    ASSERT_TRUE(s3ExecuteProgram(blank, "a", "", true, &error)) << error.toStdString();
    {
        // The inner block matters: QSettings writes its file when it is destroyed, so the entry is
        // on disk before the lookup of "tp", which has to find the key "tp.exe".
        QSettings hklm(RegStoreFile("HKEY_LOCAL_MACHINE"), QSettings::IniFormat);
        hklm.setValue("SOFTWARE/Microsoft/Windows/CurrentVersion/App Paths/tp.exe/Default", blank);
    }
    ASSERT_TRUE(s3ExecuteProgram("tp", "b", "", true, &error)) << error.toStdString();
    const QList<QStringList> r = records(2);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).first(), QStringLiteral("arg=a"));
    EXPECT_EQ(r.at(1).first(), QStringLiteral("arg=b"));
}

TEST_F(ProgramTest, FailuresAndTheAutomaticTestMode)
{
    const QString missing = dir.filePath("nothing-here");
    s3String error;
    // A start that fails is reported at once even without waiting, with the quoted program, its
    // arguments and the system's error text.
    EXPECT_FALSE(s3ExecuteProgram(missing, "x", "otp", false, &error));
    EXPECT_EQ(error, "\"" + missing + "\" x\nNo such file or directory (2)");
    EXPECT_FALSE(qEnvironmentVariableIsSet("DVEDEP"));

    // Under this flag a start only leaves a trace line. The result is false but the error text is
    // empty, and that tells it from a real failure.
    glob::testFlags()->insert(199);
    traceLines.clear();
    s3TestausProxy::instance()->setCallback(collect);
    EXPECT_FALSE(s3ExecuteProgram(s3String(buildPath(WINVYX_TESTPROG)), "x", "", true, &error));
    // The text of the failed start above was still in here, so the call has to clear it.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(traceLines, QStringList({"EXECUTE PROGRAM: " + buildPath(WINVYX_TESTPROG) + " x"}));
    EXPECT_FALSE(s3ShellOpen(nullptr, "f.txt", "open", "p", "", 0, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(traceLines.last(), QStringLiteral("SHELLOPEN FILE: f.txt open p"));
    EXPECT_TRUE(records(0, 0).isEmpty());
}

TEST_F(ProgramTest, TraceShowsTheStartButNeverThePassword)
{
    glob::testFlags()->insert(281);
    traceLines.clear();
    s3TestausProxy::instance()->setCallback(collect);
    s3String error;
    ASSERT_TRUE(s3ExecuteProgram(s3String(buildPath(WINVYX_TESTPROG)), "visible", "hidden-otp", true, &error));
    const QString all = traceLines.join('\n');
    EXPECT_TRUE(all.contains("visible"));
    // The mask has eight characters and the password ten, so the trace does not give away its
    // length.
    EXPECT_TRUE(all.contains("DVEDEP=\"********\""));
    EXPECT_FALSE(all.contains("hidden-otp"));
}

TEST_F(ProgramTest, DetachedStartExpandsItsArguments)
{
    qputenv("WINVYX_PROG_ARG", "expanded");
    s3String error;
    // Arguments come as a list here, so "two words" stays one argument without quotes.
    ASSERT_TRUE(s3ExecuteProgramDetached(s3String(buildPath(WINVYX_TESTPROG)), {"%WINVYX_PROG_ARG%", "two words"}, &error));
    EXPECT_EQ(records(1).first().mid(0, 2), QStringList({"arg=expanded", "arg=two words"}));
    EXPECT_FALSE(s3ExecuteProgramDetached(dir.filePath("missing"), {}, &error));
    EXPECT_EQ(QString(error), dir.filePath("missing") + QStringLiteral(" \n\nNo such file or directory (2)"));
    // TearDown does not know this variable, so the test removes it itself.
    qunsetenv("WINVYX_PROG_ARG");
}

TEST_F(ProgramTest, ShellOpenHandsTheFileToTheOpenerWithTheOneTimePassword)
{
    qputenv("WINVYX_SHELL_OPENER", QFile::encodeName(buildPath(WINVYX_TESTPROG)));
    const QString doc = dir.filePath("doc.txt");
    QFile(doc).open(QIODevice::WriteOnly);
    s3String error;
    ASSERT_TRUE(s3ShellOpen(nullptr, doc, "", "", "otp-9", 0, &error));
    // A successful open can still return a text, so callers must go by the result and not by an
    // empty error.
    EXPECT_EQ(error, s3GetMessageText(3642));
    // An address is handed over unchanged and needs no file of that name.
    ASSERT_TRUE(s3ShellOpen(nullptr, "https://h/a?x=1/2", "", "", "", 0, &error));
    const QList<QStringList> r = records(2);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).mid(0, 2), QStringList({"arg=" + doc, "DVEDEP=otp-9"}));
    EXPECT_EQ(r.at(1).first(), QStringLiteral("arg=https://h/a?x=1/2"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("DVEDEP"));
}

TEST_F(ProgramTest, ShellOpenWaitsForAFileThatIsStillComing)
{
    qputenv("WINVYX_SHELL_OPENER", QFile::encodeName(buildPath(WINVYX_TESTPROG)));
    const QString doc = dir.filePath("late.txt");
    std::thread writer([doc] {
        QThread::msleep(50);
        QFile(doc).open(QIODevice::WriteOnly);
    });
    s3String error;
    QElapsedTimer timer;
    timer.start();
    const bool ok = s3ShellOpen(nullptr, doc, "", "", "", 10000, &error);
    writer.join();
    EXPECT_TRUE(ok) << error.toStdString();
    // The file appears after about 50 ms and the wait may last 10000, so a short time shows that
    // the wait ends as soon as the file is there.
    EXPECT_LT(timer.elapsed(), 3000);
    // A missing file that never comes is reported by the shell.
    EXPECT_FALSE(s3ShellOpen(nullptr, dir.filePath("never.txt"), "", "", "", 30, &error));
    EXPECT_EQ(error, s3GetMessageText(3642) + "\n(No such file or directory (2))\n");
}

TEST_F(ProgramTest, ShellOpenOffersOpenWithWhenNothingIsAssociated)
{
    qputenv("WINVYX_SHELL_OPENER", QFile::encodeName(buildPath(WINVYX_TESTPROG)));
    // With this exit code from the opener, s3ShellOpen turns to the Open With program.
    qputenv("WINVYX_TESTPROG_EXIT", "3");
    const QString doc = dir.filePath("doc.unknown");
    QFile(doc).open(QIODevice::WriteOnly);
    const QString system = dir.filePath("system");
    qputenv("WINVYX_SYSTEM_DIR", system.toLocal8Bit());
    s3String error;
    // No Open With program in the system folder: the start's own error.
    EXPECT_FALSE(s3ShellOpen(nullptr, doc, "", "", "otp", 0, &error));
    EXPECT_TRUE(error.contains("rundll32.exe")) << error.toStdString();

    copyProgram("system/rundll32.exe");
    EXPECT_TRUE(s3ShellOpen(nullptr, doc, "", "", "otp", 0, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const QList<QStringList> r = records(3);
    ASSERT_EQ(r.size(), 3);
    // Both calls ran the opener first, so the Open With program wrote the third record. It gets
    // the document but not the password.
    EXPECT_EQ(r.at(2).mid(0, 3), QStringList({"arg=" + system + "/shell32.dll,OpenAs_RunDLL", "arg=" + doc,
                                              "DVEDEP=<unset>"}));
}
