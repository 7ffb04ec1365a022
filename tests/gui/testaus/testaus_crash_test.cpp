// The crash tests of the console's "Debug" menu, chosen with the mouse in a
// child process: each ends the program the way it is meant to (the crash
// handler, a failed assertion, an uncaught exception), and the error report
// is written and names what happened. The automatic run's hand-over, which is
// no one's choice in the console, never raises them.
#include "console_support.h"
#include "frame_support.h"

#include "../../core/fatalpathfixture.h"

#include "s3application.h"

#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include <platform/windef.h>

#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

namespace {

using ConsoleCrashTest = s3FatalPathDeathTest;

// The child: the program's fatal path and Qt message handler, the console in
// test mode, and the command chosen from its menu as a person does, from the
// event loop. An exception that comes out of the loop is uncaught, as in the
// program.
void chooseInChild(const QString& dir, const char* command) noexcept
{
    prepareChild(dir);
    // The foreign library lies beside the program.
    SetDllDirectoryW(buildPath(WINVYX_PROGRAM_DIR).toStdWString().c_str());
    // A fatal path that hangs ends the child, and the test fails.
    alarm(120);
    static s3UniversalExceptionHandler handler;
    qInstallMessageHandler(qMessageHandler);
    s3String error;
    if (!loadBuiltDictionary(&error))
        std::fprintf(stderr, "no dictionary: %s\n", qPrintable(error));
    glob::testFlags()->insert(400);
    if (s3ShowTestausWindow(true) == nullptr)
        return;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        chooseFromMenu(s3TestausConsolePtr().data(), command);
        loop.quit();
    });
    loop.exec();
}

} // namespace

TEST_F(ConsoleCrashTest, EachCrashTestEndsTheProgramThroughTheFatalPathAndItsReport)
{
    const QString accessViolation = s3ExceptionCodeName(0xC0000005);
    const QString divideByZero = s3ExceptionCodeName(0xC0000094);
    ASSERT_EQ(accessViolation, QStringLiteral("ACCESS_VIOLATION"));
    ASSERT_EQ(divideByZero, QStringLiteral("INTEGER_DIVIDE_BY_ZERO"));
    // The fault of the foreign-library cases lies in the C library, called by
    // a foreign library, called by the program: depth 2 looks no further than
    // the foreign library and ends with the foreign-module message, exit 1 and
    // no report; depth 3 finds the program close above it and reports.
    const QString inSystemLibrary = QStringLiteral("Exception: %1 in libc.so.6: ").arg(accessViolation);
    const struct
    {
        const char* command;
        const char* stderrPattern; // what the reporter says on stderr
        QStringList reported;      // in the error report; none written where empty
        int exitCode = 255;
    } cases[] = {
        // A failed assertion with the stack trace.
        {"DebugStackTrace",
         "testweise Stacktrace erzeugen",
         {"testweise Stacktrace erzeugen\n", "Fehlernummer -99999: in ", " in testausEventModel::doCommandNoWait()",
          "Call Stack"}},
        // The crash handler, with the exception's name and the function of the fault.
        {"DebugNullPointer",
         "Exception: ACCESS_VIOLATION in ",
         {QStringLiteral("Exception: %1 in ").arg(accessViolation), "writeThroughNullPointer",
          "Fehlernummer -1123", "Call Stack"}},
        {"DebugDevideByZero",
         "Exception: INTEGER_DIVIDE_BY_ZERO in ",
         {QStringLiteral("Exception: %1 in ").arg(divideByZero), "divideByZero", "Fehlernummer -1123",
          "Call Stack"}},
        // Uncaught: the handling of uncaught exceptions, with its own number.
        {"DebugThrowBadAlloc",
         "Exception: std::bad_alloc",
         {"Exception: std::bad_alloc", "Fehlernummer -329", "Call Stack"}},
        // The program's Qt message handler turns the fatal message into a failed assertion.
        {"DebugQFatal",
         "qFatal\\(\\) --> ASSERT\\(\\)",
         {"Bedingung nicht erfuellt\ntype != QtFatalMsg\n", "qFatal() --> ASSERT()", "Fehlernummer -6827",
          "Call Stack"}},
        {"DebugExceptionFremdDLL_2",
         "\nlibc\\.so\\.6\n\nACCESS_VIOLATION\n.*\n#2  [^\n]*libforeignmodule\\.so: foreignModuleFill\\(\\)\n",
         {},
         1},
        {"DebugExceptionFremdDLL_3",
         "Exception: ACCESS_VIOLATION in libc\\.so\\.6: ",
         {inSystemLibrary, "foreignModuleFill", "s3TestForeignModuleCrash", "Call Stack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QFile::remove(path + "/tmp/SYS.FEHL");
        EXPECT_EXIT(chooseInChild(path, c.command), ::testing::ExitedWithCode(c.exitCode), c.stderrPattern);
        // Non-fatal checks only: the child runs this loop too, up to its own case.
        const QString text = report();
        if (c.reported.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << "an error report for a foreign library's fault:\n"
                                        << text.toStdString();
            continue;
        }
        EXPECT_FALSE(text.isEmpty()) << "no error report";
        for (const QString& line : c.reported)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\nreport:\n"
                                             << text.toStdString();
        EXPECT_TRUE(text.contains("finished.\n")) << text.toStdString();
        // The recent events name the choice in the console's menu (cut to their column).
        const QString choice = (QStringLiteral("Menu-") + QLatin1String(c.command)).left(25);
        EXPECT_TRUE(text.contains(choice)) << text.toStdString();
        // The console never went on after the fault.
        EXPECT_FALSE(text.contains("Fehler! Es wurde keine Exception ausgeloest"));
    }
}

namespace {

class ConsoleCrashHandOver : public ConsoleFixture
{
protected:
    void TearDown() override
    {
        glob::testFlags()->remove(199);
        ConsoleFixture::TearDown();
    }
};

} // namespace

// The automatic run's hand-over takes the names of the "Debug" menu, but the
// crash tests only from the console's own window: handed over, each is a line.
TEST_P(ConsoleCrashHandOver, TheAutomaticRunNeverRaisesACrashTest)
{
    ASSERT_NE(m_console, nullptr);
    glob::testFlags()->insert(199);
    for (const char* command : {"DebugStackTrace", "DebugNullPointer", "DebugDevideByZero", "DebugThrowBadAlloc",
                                "DebugQFatal", "DebugExceptionFremdDLL_2", "DebugExceptionFremdDLL_3"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(s3TestDoAutotestCommand(s3String(command)));
        const QString line = QStringLiteral("%1: nicht ausgefuehrt, nur aus dem Menue der Testausgabe").arg(command);
        EXPECT_TRUE(shownText(m_console, line).contains(line));
    }
    EXPECT_NE(s3TestausConsolePtr().data(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsoleCrashHandOver, ::testing::Values(Look::Native, Look::Qt), lookTestName);
