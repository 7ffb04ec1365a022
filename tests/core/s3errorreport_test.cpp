#include <core/s3assert.h>
#include <core/s3crashcontext.h>
#include <core/s3errorreport.h>
#include <core/s3recentevents.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include "buildpaths.h"
#include "fatalpathfixture.h"
#include "../support/testsupport.h"

#include <platform/windef.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <malloc.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

// An integer division in a function of the program itself (a real fault,
// also in the sanitizer build).
// Kept out of line and unoptimised, so that no compiler folds the zero in.
#if defined(__clang__)
#define KEPT_AS_WRITTEN [[clang::optnone]] [[gnu::noinline]]
#else
#define KEPT_AS_WRITTEN [[gnu::noipa]]
#endif
KEPT_AS_WRITTEN __attribute__((no_sanitize("undefined"))) static int divideBy(int divisor)
{
    volatile int dividend = 7;
    return dividend / divisor;
}

namespace {

using s3ErrorReportDeathTest = s3FatalPathDeathTest;

[[noreturn]] __attribute__((no_sanitize("undefined"))) void nullWrite()
{
    volatile int* p = nullptr;
    *p = 1;
    std::abort();
}

// An exception that nothing catches reaches std::terminate (gtest would catch
// one thrown straight out of the death statement).
template <typename E>
[[gnu::noinline]] void throwIt()
{
    throw E("x");
}
template <>
[[gnu::noinline]] void throwIt<std::bad_alloc>()
{
    throw std::bad_alloc();
}
template <typename E>
void throwOutOfNoexcept() noexcept
{
    throwIt<E>();
}

} // namespace

// What a call of a pure virtual function ends in (the compiler sees through
// any such call written in a test).
extern "C" void __cxa_pure_virtual();

namespace {

[[noreturn]] void pureCall()
{
    __cxa_pure_virtual();
    std::exit(0);
}

// A thread that wrote the first piece of a trace line and never the rest:
// it holds the trace's line lock until the process ends.
void holdTraceLine()
{
    glob::testFlags()->insert(202); // trace lines go to the debugger output
    std::promise<void> holding;
    std::thread([&holding] {
        s3TestausProxy::instance()->write(QStringLiteral("a line that never ends"), false);
        holding.set_value();
        for (;;)
            pause();
    }).detach();
    holding.get_future().wait();
}

#if !defined(__SANITIZE_ADDRESS__)
ssize_t crashingWrite(void*, const char*, size_t)
{
    nullWrite();
}

// A signal from outside that lands while this thread is inside the allocator.
ssize_t abortingWrite(void*, const char*, size_t)
{
    raise(SIGABRT);
    return 0;
}

// Fails while the C library holds the main heap's lock: malloc_stats()
// prints each heap's figures to stderr with that heap locked.
void failWithMallocLockHeld(cookie_write_function_t* fail)
{
    FILE* failing = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, fail, nullptr, nullptr});
    setvbuf(failing, nullptr, _IONBF, 0);
    stderr = failing;
    malloc_stats();
}

void crashWithMallocLockHeld()
{
    failWithMallocLockHeld(crashingWrite);
}
#endif

// A fatal path that hangs is killed by the alarm and fails the test.
constexpr unsigned hangLimitSeconds = 60;

} // namespace

TEST_F(s3ErrorReportDeathTest, FailedAssertionWritesBothFallbackFilesAndExitsMinusOne)
{
    EXPECT_EXIT(
        {
            prepareChild(path);
            glob::session()->setPassword(QStringLiteral("Geheim123"));
            s3SetProgramArguments({QStringLiteral("winvyx"), QStringLiteral("-password=Geheim123"),
                                   QStringLiteral("--otp"), QStringLiteral("Geheim123")});
            s3RecordService(QString(), QStringLiteral("S_login"), QStringLiteral("user=anna"));
            ASSERT(1111, 1 == 2, s3String("broken invariant"));
        },
        ::testing::ExitedWithCode(255), "broken invariant");
    const QString text = report();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text, readFile(path + "/tmp/winsysflog"));
    EXPECT_TRUE(text.contains("Bedingung nicht erfuellt\n1 == 2\nbroken invariant\n"));
    EXPECT_TRUE(text.contains("Fehlernummer -1111: in "));
    EXPECT_TRUE(text.contains("S_login"));
    EXPECT_TRUE(text.contains("ErrorAndExit"));
    EXPECT_TRUE(text.contains("Message                zWindow  hWnd"));
    EXPECT_TRUE(text.contains("Call Stack"));
    EXPECT_TRUE(text.contains("finished.\n"));
#if defined(__x86_64__)
    EXPECT_TRUE(text.contains("RIP=")) << text.toStdString();
#endif
    EXPECT_FALSE(text.contains("Geheim123"));
    EXPECT_TRUE(text.contains("-password=******** --otp ********"));
}

TEST_F(s3ErrorReportDeathTest, SignalsAndTerminateGoThroughTheFatalPath)
{
    struct Case
    {
        const char* name;
        void (*crash)();
        const char* expected;
    };
    const Case cases[] = {
        {"null write", nullWrite, "Exception: ACCESS_VIOLATION"},
        {"abort", [] { std::abort(); }, "Exception: ABORT"},
        {"uncaught", [] { throwOutOfNoexcept<std::runtime_error>(); }, "Exception: std::runtime_error"},
        {"bad_alloc", [] { throwOutOfNoexcept<std::bad_alloc>(); }, "Exception: std::bad_alloc"},
        {"pure call", pureCall, "Exception: ACCESS_VIOLATION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path + "/tmp/SYS.FEHL");
        EXPECT_EXIT(
            {
                prepareChild(path);
                static s3UniversalExceptionHandler handler;
                c.crash();
            },
            ::testing::ExitedWithCode(255), c.expected);
        const QString text = report();
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        EXPECT_TRUE(text.contains("Call Stack"));
    }
    EXPECT_TRUE(report().contains("Fehlernummer -1123"));
}

// Outside the autotest mode the reporter of a widget program shows its box;
// on a platform with no desktop it must not wait on a box nobody sees.
TEST_F(s3ErrorReportDeathTest, WithoutADesktopTheReporterShowsNoBoxAndWritesItsReport)
{
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "on a desktop the reporter shows its box, which nobody here closes";
    EXPECT_EXIT(
        {
            prepareChild(path);
            glob::testFlags()->remove(199);
            alarm(hangLimitSeconds);
            static s3UniversalExceptionHandler handler;
            std::abort();
        },
        ::testing::ExitedWithCode(255), "Exception: ABORT");
    const QString text = report();
    EXPECT_TRUE(text.contains("Exception: ABORT")) << text.toStdString();
    EXPECT_TRUE(text.contains("finished.\n")) << text.toStdString();
}

TEST_F(s3ErrorReportDeathTest, BadAllocUsesItsOwnNumber)
{
    EXPECT_EXIT(
        {
            prepareChild(path);
            static s3UniversalExceptionHandler handler;
            throwOutOfNoexcept<std::bad_alloc>();
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(report().contains("Fehlernummer -329"));
}

TEST_F(s3ErrorReportDeathTest, LocalInstallWritesIntoTheErrorReportsFolderOnly)
{
    EXPECT_EXIT(
        {
            prepareChild(path, false);
            bool fatal = false;
            s3String error;
            s3Settings::initLocalSettingsDir(path + "/local", &fatal, &error);
            ASSERT_FAIL(99999, s3String("dispatcher"));
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(readFile(path + "/local/errorReports/SYS.FEHL").contains("dispatcher"));
    EXPECT_TRUE(report().isEmpty());
}

TEST_F(s3ErrorReportDeathTest, AFolderThatCannotBeCreatedIsSaidAndTheFallbackTakesTheReport)
{
    QDir(path).mkpath("local");
    QFile blocker(path + "/local/errorReports");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EXIT(
        {
            prepareChild(path, false);
            bool fatal = false;
            s3String error;
            s3Settings::initLocalSettingsDir(path + "/local", &fatal, &error);
            ASSERT_FAIL(1111, s3String("no folder"));
        },
        ::testing::ExitedWithCode(255), "error report folder cannot be created");
    EXPECT_TRUE(report().contains("no folder"));
}

namespace {
int checkNamedKeys(const QString& local)
{
    bool fatal = false;
    s3String error;
    s3Settings::initLocalSettingsDir(local, &fatal, &error);
    const QString folder = local + "/errorReports/";
    glob::session()->setServerHostName("srv.1");
    glob::session()->setClientDir("/erp/a.b");
    if (!s3ErrorReportPath(true).isEmpty())
        return 1; // not fetchable yet and not a local client directory
    s3ErrorReportSetFetchable();
    if (s3ErrorReportPath(true) != folder + "srv_1_erp_a_b")
        return 2;
    glob::session()->setClientDir("/" + QString(400, 'x'));
    const QString longPath = s3ErrorReportPath(true);
    if (longPath.length() != 250 || !longPath.startsWith(folder) || !longPath.endsWith("xxx"))
        return 3;
    return 0;
}
} // namespace

TEST(s3ErrorReportTest, NamedReportFileKeys)
{
    // The fetch mark lasts for the whole run, so the check runs in a process of its own.
    EXPECT_EXIT(
        {
            QTemporaryDir local;
            const int result = checkNamedKeys(local.path());
            local.remove();
            std::exit(result);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(s3ErrorReportTest, SecretArgumentsAreMasked)
{
    const QStringList masked = s3MaskedArguments(
        {"winvyx", "-user", "anna", "-password", "pw1", "--accessToken=t0k", "-otp=123456", "-ini=a.ini"});
    // The one mask every trace and report shows.
    EXPECT_EQ(masked, QStringList({"winvyx", "-user", "anna", "-password", "********", "--accessToken=********",
                                   "-otp=********", "-ini=a.ini"}));
}

TEST_F(s3ErrorReportDeathTest, TheReportAppearsWhateverLockTheFailingProcessHolds)
{
    struct Case
    {
        const char* name;
        void (*fail)();
        const char* expected; // in the box and in the report
        const char* reportOnly;
    };
    const Case cases[] = {
        {"crash while another thread holds the trace line",
         [] {
             holdTraceLine();
             nullWrite();
         },
         "Exception: ACCESS_VIOLATION", "ErrorAndExit"},
        {"assertion while another thread holds the trace line",
         [] {
             holdTraceLine();
             ASSERT(1111, 1 == 2, s3String("checked while tracing"));
         },
         "checked while tracing", "ErrorAndExit"},
#if !defined(__SANITIZE_ADDRESS__) // the address sanitizer brings its own malloc
        {"crash inside malloc with its lock held", crashWithMallocLockHeld, "Exception: ACCESS_VIOLATION",
         "finished.\n"},
#endif
        // The process cannot tell its part: the report goes without it.
        {"crash while the open screens' lock is held by the crashing thread",
         [] {
             static std::mutex screens;
             screens.lock();
             s3SetErrorReportHook([] {
                 const std::lock_guard<std::mutex> lock(screens);
                 return s3String();
             });
             nullWrite();
         },
         "Exception: ACCESS_VIOLATION", "The program did not tell its recent services, messages and open screens.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path + "/tmp/SYS.FEHL");
        EXPECT_EXIT(
            {
                prepareChild(path);
                alarm(hangLimitSeconds);
                static s3UniversalExceptionHandler handler;
                c.fail();
            },
            ::testing::ExitedWithCode(255), c.expected);
        const QString text = report();
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reportOnly)) << text.toStdString();
        EXPECT_TRUE(text.contains("finished.\n"));
    }
}

TEST_F(s3ErrorReportDeathTest, AFaultInTheProgramNamesItsFunctionAndTheStackShowsItsSourceLine)
{
    EXPECT_EXIT(
        {
            prepareChild(path);
            static s3UniversalExceptionHandler handler;
            volatile int zero = 0;
            std::exit(divideBy(zero));
        },
        ::testing::ExitedWithCode(255), "Exception: INTEGER_DIVIDE_BY_ZERO in divideBy\\(\\)");
    const QString text = report();
    EXPECT_TRUE(text.contains("Exception: INTEGER_DIVIDE_BY_ZERO in divideBy()\n*** 1123 ***\n")) << text.toStdString();
    const int stack = text.indexOf("\nCall Stack (TraceStack_ME):\n");
    ASSERT_GE(stack, 0) << text.toStdString();
    EXPECT_TRUE(text.contains("ImageHlpApiVersion: "));
    // The failing frame: module, function with displacement, source line; then
    // the addresses indented by 19 blanks.
    const QRegularExpression frame(QStringLiteral(
                                       "\\n\\(test_core\\) divideBy\\+\\d+ at core/s3errorreport_test\\.cpp:\\d+\\n {19}"
                                       "%1=[0-9a-f]{16}, %2=[0-9a-f]{16}\\n")
                                       .arg(s3InstructionPointerName(), s3StackPointerName()));
    EXPECT_TRUE(frame.match(text, stack).hasMatch()) << text.mid(stack).toStdString();
    EXPECT_TRUE(text.endsWith(QString(90, '-') + "\nfinished.\n\n"));
}

// The fault lies in the C library, called by a foreign library, called by
// the program a frame above it. The depth says how far the rule looks past
// the faulting library: up to 2, it sees only foreign libraries (their fault:
// the foreign-module message, exit 1, no report); at 3, the program close
// above the foreign library (ours: the fatal path and its report).
TEST_F(s3ErrorReportDeathTest, AFaultInAForeignLibraryEndsWithItsOwnMessageUnlessOursCalledIt)
{
    const char* foreignMessage = "\\*\\*\\* 9231 \\*\\*\\*\n\n\\*\\*\\* 9232 \\*\\*\\*\n\nlibc\\.so\\.6\n\nACCESS_VIOLATION\n"
                                 ".*\n#2  [^\n]*libforeignmodule\\.so: foreignModuleFill\\(\\)\n";
    const char* reported = "Exception: ACCESS_VIOLATION in libc\\.so\\.6: ";
    struct Case
    {
        const char* name;
        int depth;
        bool alwaysReport;
        int exitCode;
        const char* expected;
    };
    const Case cases[] = {
        {"the faulting library alone", 1, false, 1, foreignMessage},
        {"a foreign library called it", 2, false, 1, foreignMessage},
        {"the program called that library", 3, false, 255, reported},
        {"the default depth", 0, false, 255, reported},
        {"test flag 370", 1, true, 255, reported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path + "/tmp/SYS.FEHL");
        EXPECT_EXIT(
            {
                prepareChild(path);
                SetDllDirectoryW(buildPath(WINVYX_PROGRAM_DIR).toStdWString().c_str());
                if (c.alwaysReport)
                    glob::testFlags()->insert(370);
                static s3UniversalExceptionHandler handler;
                s3TestForeignModuleCrash(c.depth);
            },
            ::testing::ExitedWithCode(c.exitCode), c.expected);
        EXPECT_EQ(report().isEmpty(), c.exitCode == 1) << report().toStdString();
    }
}

// The failing thread holds the heap's lock and the process has only that one
// heap, so its helper thread cannot allocate and never tells its part. The
// reporter still writes the report where the process would have written it
// and removes the process's temporary folder.
TEST_F(s3ErrorReportDeathTest, ASignalInsideTheAllocatorStillWritesTheReportWhereItBelongs)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#else
    struct Case
    {
        const char* name;
        bool fetchable;
        const char* file; // in the folder "errorReports"
    };
    const Case cases[] = {
        {"local installation", false, "SYS.FEHL"},
        {"reports fetched by the server", true, "srv_1_erp_a_b"},
    };
    // Read by the C library when the child starts: one heap for all its threads.
    struct OneHeap
    {
        const QByteArray before = qgetenv("GLIBC_TUNABLES");
        OneHeap()
        {
            qputenv("GLIBC_TUNABLES", (before.isEmpty() ? QByteArray() : before + ':') + "glibc.malloc.arena_max=1");
        }
        ~OneHeap()
        {
            if (before.isEmpty())
                qunsetenv("GLIBC_TUNABLES");
            else
                qputenv("GLIBC_TUNABLES", before);
        }
    } oneHeap;
    const QString temp = path + "/temp";
    ASSERT_TRUE(QDir(path).mkpath("temp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path + "/local").removeRecursively();
        EXPECT_EXIT(
            {
                prepareChild(path, false);
                alarm(hangLimitSeconds);
                bool fatal = false;
                s3String error;
                s3Settings::initLocalSettingsDir(path + "/local", &fatal, &error);
                if (c.fetchable) {
                    glob::session()->setServerHostName("srv.1");
                    glob::session()->setClientDir("/erp/a.b");
                    s3ErrorReportSetFetchable();
                }
                qputenv("TMPDIR", QFile::encodeName(temp));
                if (!s3TempDirCreate(&error))
                    std::exit(1);
                static s3UniversalExceptionHandler handler;
                failWithMallocLockHeld(abortingWrite);
            },
            ::testing::ExitedWithCode(255), "Exception: ABORT");
        const QString text = readFile(path + "/local/errorReports/" + c.file);
        EXPECT_TRUE(text.contains("Exception: ABORT")) << text.toStdString();
        EXPECT_TRUE(text.contains("The program did not tell its recent services")) << text.toStdString();
        EXPECT_TRUE(text.contains("finished.\n"));
        EXPECT_TRUE(report().isEmpty()) << report().toStdString();
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
#endif
}
