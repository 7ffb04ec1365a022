/*
 * Covers how the program reacts to a failed check: the exception text while unit tests run, the
 * end of the process otherwise, the trace of debugTryCatch() and the hooks of s3ImmediateExit().
 * Calls that throw run in this process and have their message compared. Calls that end the process
 * run as death tests in a child, judged by exit code and stderr.
 */
#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "fatalpathfixture.h"
#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Takes a plain function pointer, so the lambdas passed in cannot capture. A call that does not
// throw yields a text that matches no expected message.
s3String caught(void (*fn)())
{
    try {
        fn();
    } catch (const s3Exception& e) {
        return e.message();
    }
    return s3String("no exception");
}
} // namespace

TEST(s3AssertTest, ThrowsTheFullTextWhileUnitTestsRun)
{
    // The number is shown negated. Here no condition lines appear, and the empty message leaves an
    // empty last line; the next case shows the condition, and its empty function name drops the
    // "in f()" part.
    EXPECT_EQ(caught([] { s3AssertFailed(99999, "false", s3String(), "a", 12, "f"); }),
              QStringLiteral("\nFehlernummer -99999: in a:12 in f()\n\n"));
    EXPECT_EQ(caught([] { s3AssertFailed(1111, "x > 0", s3String("msg"), "b.cpp", 3, ""); }),
              QStringLiteral("\nBedingung nicht erfuellt\nx > 0\nFehlernummer -1111: in b.cpp:3\nmsg\n"));
}

TEST(s3AssertTest, MacroPassesConditionAndMessage)
{
    try {
        int x = 0;
        ASSERT(709, x == 1, s3Literal("x=%1").arg(x));
        // Reached only if ASSERT did not throw; otherwise the checks in the handler would be
        // skipped unnoticed.
        FAIL() << "no exception";
    } catch (const s3Exception& e) {
        const s3String text = e.message();
        EXPECT_TRUE(text.contains(QStringLiteral("Bedingung nicht erfuellt\nx == 1\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Fehlernummer -709: in ")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nx=0\n")));
    }
    EXPECT_NO_THROW(ASSERT(1111, true));
}

using s3AssertDeathTest = s3FatalPathDeathTest;

TEST_F(s3AssertDeathTest, WithoutUnitTestFlagTheProcessEndsWithMinusOne)
{
    // The exit code -1 arrives as 255, since only its low eight bits are kept. The report is read
    // in the parent after the child has ended.
    EXPECT_EXIT(
        {
            prepareChild(path);
            ASSERT(1111, 1 == 2, s3String("boom"));
        },
        ::testing::ExitedWithCode(255), "boom");
    EXPECT_TRUE(report().contains("boom"));
}

TEST(s3AssertTest, DebugTryCatchTracesOnlyUnderItsFlags)
{
    // Static, so that the lambda can use it without a capture.
    static QStringList lines;
    s3TestausProxy::instance()->setCallback([](const s3String& t, bool) { lines << t; });
    s3CrashHandler::instance()->debugTryCatch("f.cpp", 7, "g");
    EXPECT_TRUE(lines.isEmpty());
    glob::testFlags()->insert(400);
    s3CrashHandler::instance()->debugTryCatch("f.cpp", 7, "g");
    // Flag and callback are taken back before ASSERT_EQ, which leaves the test at once when it
    // fails.
    glob::testFlags()->remove(400);
    s3TestausProxy::instance()->setCallback(nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("DEBUG_TRYCATCH() f.cpp:7  g() = false"));
}

TEST(s3AssertTest, MessageTextsPassThroughUnchanged)
{
    // Placeholders and percent signs in a condition or message are no formats.
    EXPECT_EQ(caught([] { s3AssertFailed(1111, "a %1 b", s3String("50% %2"), "c", 1, "%1"); }),
              QStringLiteral("\nBedingung nicht erfuellt\na %1 b\nFehlernummer -1111: in c:1 in %1()\n50% %2\n"));
    EXPECT_EQ(caught([] { s3AssertFailed(709, "", s3String("m"), "", 0, nullptr); }),
              QStringLiteral("\nFehlernummer -709: in :0\nm\n"));
    EXPECT_EQ(s3Exception(s3String(QString::fromUtf8("\xC3\xA4"))).what(), std::string("\xC3\xA4"));
}

namespace {
// A static object of the program: its destructor says that the statics went.
struct StaticsAnnouncer
{
    ~StaticsAnnouncer() { std::fputs("the statics went\n", stderr); }
};

// The result endsItsThread() reports; false stands for a thread still running.
bool g_threadEnds = true;
bool endsItsThread()
{
    std::fputs("first hook\n", stderr);
    return g_threadEnds;
}
bool endsNothing()
{
    std::fputs("second hook\n", stderr);
    return true;
}
} // namespace

// The immediate end runs the hooks the latest first, then lets the statics go
// with the code; while a hook reports a thread still running, it ends with
// the code without them, as that thread may still use them.
TEST(s3ImmediateExitDeathTest, HooksRunFirstAndAThreadStillRunningKeepsTheStatics)
{
    for (const bool threadEnds : {true, false}) {
        SCOPED_TRACE(threadEnds);
        // The closing $ rules out the announcer's line after the hooks, while .* allows other
        // output before it.
        const char* const pattern = threadEnds ? "second hook\nfirst hook\n.*the statics went"
                                               : "second hook\nfirst hook\n$";
        EXPECT_EXIT(
            {
                static StaticsAnnouncer announcer;
                g_threadEnds = threadEnds;
                s3AddBeforeExitHook(endsItsThread);
                s3AddBeforeExitHook(endsNothing);
                s3AddBeforeExitHook(endsItsThread); // once is enough
                s3ImmediateExit(7);
            },
            ::testing::ExitedWithCode(7), pattern);
    }
}
