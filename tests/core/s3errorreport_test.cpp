#include <core/s3assert.h>
#include <core/s3errorreport.h>
#include <core/s3recentevents.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testflagset.h>
#include <core/s3universalexceptionhandler.h>

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// The child of a death test: fatal path for real, box as a trace line, the
// report in the fixture's folder.
void prepareChild(const QString& dir, bool withClientDir = true)
{
    glob::testFlags()->remove(191);
    glob::testFlags()->insert(199);
    QDir::setCurrent(dir);
    if (withClientDir)
        glob::session()->setClientDir(dir);
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// Death tests re-run the test in a new process: the child finds the parent's
// folder in the environment instead of making its own.
class s3ErrorReportDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = qEnvironmentVariable("WINVYX_DEATH_TEST_DIR");
        if (!path.isEmpty())
            return;
        dir.reset(new QTemporaryDir);
        ASSERT_TRUE(dir->isValid());
        path = dir->path();
        ASSERT_TRUE(QDir(path).mkpath(QStringLiteral("tmp")));
        qputenv("WINVYX_DEATH_TEST_DIR", path.toLocal8Bit());
    }
    void TearDown() override
    {
        if (dir)
            qunsetenv("WINVYX_DEATH_TEST_DIR");
    }
    QString report() const { return readFile(path + "/tmp/SYS.FEHL"); }
    QScopedPointer<QTemporaryDir> dir;
    QString path;
};

[[noreturn]] void nullWrite()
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
    EXPECT_TRUE(text.contains("-password=*** --otp ***"));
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
    EXPECT_EQ(masked, QStringList({"winvyx", "-user", "anna", "-password", "***", "--accessToken=***",
                                   "-otp=***", "-ini=a.ini"}));
}
