// The DDE way of showing an address: Internet Explorer's three topics, played
// by the tests' own DDE program (ddepeer --browser) in a runtime folder of the
// test's own, running already or started by the way.
#include "buildpaths.h"
#include "commands/s3activatebrowser.h"

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include "../dde/ddefixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>

namespace {

// Notes which of its requests ended, in order.
class RecordingExplorer : public s3ActivateBrowserDDE
{
public:
    explicit RecordingExplorer(const QString& program)
        : s3ActivateBrowserDDE(s3ActivateBrowserID::IEXPLORER, s3String(program))
    {
    }
    int ddeEvent(const DDECompleteDcliEvt& event, int number) override
    {
        const int result = s3ActivateBrowserDDE::ddeEvent(event, number);
        ends << number;
        return result;
    }
    QVector<int> ends;
};

class BrowserDde : public DdeTest
{
protected:
    void SetUp() override
    {
        DdeTest::SetUp();
        // Error boxes go to the trace.
        glob::testFlags()->insert(199);
    }
    void TearDown() override
    {
        glob::testFlags()->remove(199);
        if (m_startedBrowser > 0)
            ::kill(m_startedBrowser, SIGTERM);
        DdeTest::TearDown();
    }
    QString errors() const { return traceLines().filter(QStringLiteral("browserError")).join(QLatin1Char('\n')); }

    pid_t m_startedBrowser = 0;
};

} // namespace

TEST_F(BrowserDde, ARunningBrowserOpensTheAddressAndIsBroughtUpWhenItAsks)
{
    auto browser = startPeer({QStringLiteral("--browser")});
    RecordingExplorer way(QStringLiteral("iexplore.exe"));
    way.loadURL(s3String(), s3Literal("https://example.org/plain"), false);
    ASSERT_TRUE(waitFor([&] { return way.ends.size() == 1; }));
    way.loadURL(s3String(), s3Literal("\"https://example.org/front\""), false);
    ASSERT_TRUE(waitFor([&] { return way.ends.size() == 3; }));
    // Only the answer -2 asks for the window: one WWW_Activate, after the second address.
    EXPECT_EQ(way.ends, (QVector<int>{0, 0, 1}));
    // The browser writes its line as it answers: it may reach us after the answer.
    const QRegularExpression asked(QStringLiteral("^(open|activate):"));
    EXPECT_TRUE(waitFor([&] { return browser->lines().filter(asked).size() >= 3; }));
    EXPECT_EQ(browser->lines().filter(asked),
              (QStringList{QStringLiteral("open:https://example.org/plain"),
                           QStringLiteral("open:https://example.org/front"),
                           QStringLiteral("activate:0xFFFFFFFF,0x0")}));
    EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors());
}

TEST_F(BrowserDde, ABrowserThatIsNotRunningIsStartedAndWaitedFor)
{
    const QString log = runtime() + QStringLiteral("/browser.log");
    const QString program = runtime() + QStringLiteral("/iexplore");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec '" + QFile::encodeName(buildPath(WINVYX_DDEPEER)) + "' --browser > '" + QFile::encodeName(log) + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Programs start for real only outside automatic-test mode.
    glob::testFlags()->remove(199);
    RecordingExplorer way(program);
    way.loadURL(s3String(), s3Literal("https://example.org/start"), false);
    const auto logged = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    };
    ASSERT_TRUE(waitFor([&] { return logged().value(0).startsWith(QLatin1String("pid:")); }));
    m_startedBrowser = pid_t(logged().value(0).mid(4).toInt());
    ASSERT_TRUE(waitFor([&] { return way.ends.size() == 1; }));
    EXPECT_TRUE(logged().contains(QStringLiteral("open:https://example.org/start")));
}

TEST_F(BrowserDde, LoadsThatCannotReachTheBrowserSaySo)
{
    const QString missing = runtime() + QStringLiteral("/no-such-browser");
    const s3String tooLong = s3Literal("https://example.org/") + s3String(QString(236, QLatin1Char('a')));
    const struct
    {
        const char* name;
        QString program;
        s3String url;
        int message; // 0: no box
    } cases[] = {
        {"no program named", QString(), s3Literal("https://example.org/"), 0},
        {"an address too long for DDE", missing, tooLong, 18},
        // In automatic-test mode no program starts: the way hears a failed start.
        {"a browser that cannot start", missing, s3Literal("https://example.org/"), 3674},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        traceLines().clear();
        RecordingExplorer way(c.program);
        way.loadURL(s3String(), c.url, false);
        if (c.message == 0)
            EXPECT_TRUE(errors().isEmpty()) << qPrintable(errors());
        else
            EXPECT_TRUE(errors().contains(s3GetMessageText(c.message))) << qPrintable(errors());
    }
}
