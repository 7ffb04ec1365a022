#include "console_support.h"
#include "record_screen_support.h"

#include <core/s3testausproxy.h>

#include <QRegularExpression>

namespace {

// The console's server tests against the stand-in server, logged in as the
// clerk: each connection the test opens has the daemon start a server
// program and logs in before the next one opens.
class ConsoleServerTest : public RecordScreenTest
{
protected:
    void SetUp() override
    {
        RecordScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        glob::testFlags()->insert(400);
        ASSERT_NE(s3ShowTestausWindow(true), nullptr);
        m_console = s3TestausConsolePtr().data();
    }
    void TearDown() override
    {
        if (testausEventModel* console = s3TestausConsolePtr().data())
            delete console->aktFrame();
        glob::testFlags()->remove(400);
        RecordScreenTest::TearDown();
    }
    static int count(const QString& text, const char* pattern)
    {
        return text.count(
            QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption));
    }
    testausEventModel* m_console = nullptr;
};

// Every connection logs in at the stand-in server one after the other: on a
// busy machine twenty of them take far longer than one screen does.
constexpr int kPassesMs = 60000;

} // namespace

TEST_P(ConsoleServerTest, StressPassesCloseTheirConnectionsAndAServerStartKeepsThem)
{
    ASSERT_NE(m_console, nullptr);
    choose(m_console, "ServerStress");
    answer("ServerStress", QStringLiteral("2"));
    QString text = shownText(m_console, "Durchlauf Nr.:1 ", kPassesMs);
    // Two passes of ten connections, numbered 1 to 10 in each, summaries numbered 2 and then 1.
    EXPECT_EQ(count(text, "^\\d+   Dauer = \\d+ ms$"), 20) << text.toStdString();
    EXPECT_EQ(count(text, "^10   Dauer = \\d+ ms$"), 2);
    EXPECT_EQ(
        count(text, "^Durchlauf Nr.:2   Anwendungsserver 10 mal gestartet \\. Dauer = \\d+ s$"), 1);
    EXPECT_EQ(
        count(text, "^Durchlauf Nr.:1   Anwendungsserver 10 mal gestartet \\. Dauer = \\d+ s$"), 1);
    EXPECT_LT(text.indexOf("Durchlauf Nr.:2"), text.indexOf("Durchlauf Nr.:1"));
    EXPECT_FALSE(text.contains("konnte nicht gestartet werden"));
    // The passes end their connections.
    EXPECT_TRUE(waitFor([this] { return m_shared->runningSessions == 0; }, 10000));

    editorOf(m_console)->clear();
    choose(m_console, "ServerStart");
    answer("ServerStart", QStringLiteral("3"));
    // A second start while connections are pending would count their reports twice: refused.
    m_console->serverStressTest(0, 3, true);
    text = shownText(m_console, "Durchlauf Nr.:0 ", kPassesMs);
    EXPECT_TRUE(text.contains("Belastungstest laeuft noch")) << text.toStdString();
    EXPECT_EQ(count(text, "^\\d+   Dauer = \\d+ ms$"), 3) << text.toStdString();
    EXPECT_EQ(count(text, "^3   Dauer"), 1);
    EXPECT_EQ(
        count(text, "^Durchlauf Nr.:0   Anwendungsserver 3 mal gestartet \\. Dauer = \\d+ s$"), 1);
    EXPECT_FALSE(m_console->stressTestRunning());
    // A plain start leaves its connections open.
    QTest::qWait(200);
    EXPECT_EQ(m_shared->runningSessions, 3);

    // The last connection of a start that has not reported back yet still holds the test.
    editorOf(m_console)->clear();
    m_console->serverStressTest(0, 1, true);
    m_console->serverStressTest(0, 1, true);
    text = shownText(m_console, "Durchlauf Nr.:0 ", kPassesMs);
    EXPECT_TRUE(text.contains("Belastungstest laeuft noch: 1 Verbindungen ausstehend"))
        << text.toStdString();
    EXPECT_EQ(count(text, "^\\d+   Dauer = \\d+ ms$"), 1) << text.toStdString();
}

TEST_P(ConsoleServerTest, RefusedConnectionEndsItsPassAndTheRemainingPassesRun)
{
    ASSERT_NE(m_console, nullptr);
    // The server refuses the first connection of the first pass.
    m_shared->refuseLogins = 1;
    chooseFromMenu(m_console, "ServerStress");
    answer("ServerStress", QStringLiteral("2"));
    const QString text = shownText(m_console, "Durchlauf Nr.:1 ", kPassesMs);
    EXPECT_EQ(text.count("Anwendungsserver konnte nicht gestartet werden:\n"), 1) << text.toStdString();
    EXPECT_EQ(
        count(text, "^Durchlauf Nr.:2   Anwendungsserver 10 mal gestartet \\. Dauer = \\d+ s$"), 1);
    EXPECT_EQ(
        count(text, "^Durchlauf Nr.:1   Anwendungsserver 10 mal gestartet \\. Dauer = \\d+ s$"), 1);
    EXPECT_LT(text.indexOf("konnte nicht gestartet werden:"), text.indexOf("Durchlauf Nr.:2"));
    // Only the second pass connected: ten connections, numbered 1 to 10.
    EXPECT_EQ(count(text, "^\\d+   Dauer = \\d+ ms$"), 10) << text.toStdString();
    EXPECT_EQ(count(text, "^10   Dauer = \\d+ ms$"), 1);
    EXPECT_EQ(m_shared->refuseLogins, 0);
    EXPECT_FALSE(m_console->stressTestRunning());
    EXPECT_TRUE(waitFor([this] { return m_shared->runningSessions == 0; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsoleServerTest, ::testing::Values(Look::Native, Look::Qt),
                         recordLookName);
