#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {
QStringList g_lines;
void captureLine(const s3String& text, bool)
{
    g_lines << text;
}

// Captures the trace with the given flags set, and restores both afterwards.
class TraceCapture
{
public:
    explicit TraceCapture(std::initializer_list<int> flags) : m_saved(*glob::testFlags())
    {
        for (int flag : flags)
            glob::testFlags()->insert(flag);
        g_lines.clear();
        s3TestausProxy::instance()->setCallback(&captureLine);
    }
    ~TraceCapture()
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        *glob::testFlags() = m_saved;
    }

private:
    s3TestFlagSet m_saved;
};
} // namespace

TEST(s3SessionTest, VersionIsTheThirdBlankSeparatedWord)
{
    const struct
    {
        const char* buildInfo;
        const char* version;
    } cases[] = {
        {"a b 2017r4n16 c", "2017r4n16"},
        {"a b", ""},
        {"a  b 2017r4n16", "b"},
        {"", ""},
    };
    s3Session session;
    for (const auto& c : cases) {
        session.setServerBuildInfo(s3String(c.buildInfo));
        EXPECT_EQ(session.serverBuildInfo(), s3String(c.buildInfo));
        EXPECT_EQ(session.version(), s3String(c.version)) << c.buildInfo;
    }
}

TEST(s3SessionTest, UnreadableServerVersionIsReportedNotFatal)
{
    s3Session session;
    EXPECT_TRUE(session.setServerBuildInfo(s3String("VozuERP Server 2017r4n16p03 linux")));
    TraceCapture trace({});
    EXPECT_FALSE(session.setServerBuildInfo(s3String("VozuERP Server 2017r4n16p00 linux")));
    EXPECT_EQ(session.serverBuildInfo(), s3String("VozuERP Server 2017r4n16p00 linux"));
    ASSERT_EQ(g_lines.size(), 1);
    EXPECT_TRUE(g_lines[0].contains(QStringLiteral("serverBuildInfo = VozuERP Server 2017r4n16p00 linux, serverVersion = 2017r4n16p00")));
    EXPECT_FALSE(session.setServerBuildInfo(s3String("zu kurz")));
}

TEST(s3SessionTest, AccessTokenExpiry)
{
    s3Session session;
    EXPECT_TRUE(session.accessTokenExpired()); // never set
    session.setAccessToken(s3String("tok-0"), 0);
    EXPECT_TRUE(session.accessTokenExpired());
    {
        TraceCapture trace({314});
        session.setAccessToken(s3String("tok-1"), 3600);
        EXPECT_FALSE(session.accessTokenExpired());
        session.setAccessToken(s3String("tok-2"), -5);
        EXPECT_TRUE(session.accessTokenExpired());
    }
    ASSERT_EQ(g_lines.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^s3Session::accessTokenExpired\\(\\): noch gueltig: 3[56]\\d\\d s$"))
                    .match(g_lines[0])
                    .hasMatch())
        << g_lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^s3Session::accessTokenExpired\\(\\): abgelaufen seit: [5-7] s$"))
                    .match(g_lines[1])
                    .hasMatch())
        << g_lines[1].toStdString();
    // The token itself never reaches the trace.
    EXPECT_FALSE(g_lines.join(' ').contains(QStringLiteral("tok-")));
    EXPECT_EQ(session.accessToken(), s3String("tok-2"));
}

TEST(s3SessionTest, TokenReadOnAnotherThreadWhileTheMainThreadChangesIt)
{
    s3Session session;
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    QThread* reader = QThread::create([&] {
        while (!stop) {
            const s3String token = session.accessToken();
            if (!token.isEmpty() && !token.startsWith(QStringLiteral("token-")))
                ++badReads;
        }
    });
    reader->start();
    for (int i = 0; i < 2000; ++i) {
        session.setAccessToken(s3Literal("token-%1").arg(i), 60);
        if (i % 10 == 0)
            session.clear();
    }
    stop = true;
    ASSERT_TRUE(reader->wait(5000));
    delete reader;
    EXPECT_EQ(badReads, 0);
}

TEST(s3SessionTest, DefaultsAndClearKeepTheHtmlEditorUrl)
{
    s3Session session;
    EXPECT_FALSE(session.hasClientName());
    EXPECT_TRUE(session.verweisAuswahlButton());
    EXPECT_EQ(session.editZLge(), 65);
    EXPECT_EQ(session.refreshTokenLifetime(), -1);

    session.setHtmlEditorUrl(s3String("http://editor/"));
    session.setClientWinDir(s3String("\\\\host\\share\\client"));
    EXPECT_EQ(session.clientWinDir(), s3String("//host/share/client"));
    session.setClientName(s3String("Mandant 1"));
    EXPECT_TRUE(session.hasClientName());
    session.setPassword(s3String("geheim"));
    session.setRefreshToken(s3String("r"), 7200);
    session.setVerweisAuswahlButton(false);
    session.setEditZLge(80);
    session.setPortNr(4711);
    session.setBusinessAppServerLoginDone();
    session.setRemoteDebuggingPort(9222);

    session.clear();
    EXPECT_EQ(session.htmlEditorUrl(), s3String("http://editor/"));
    EXPECT_FALSE(session.hasClientName());
    EXPECT_TRUE(session.password().isEmpty());
    EXPECT_TRUE(session.refreshToken().isEmpty());
    EXPECT_EQ(session.refreshTokenLifetime(), -1);
    EXPECT_TRUE(session.verweisAuswahlButton());
    EXPECT_EQ(session.editZLge(), 65);
    EXPECT_EQ(session.portNr(), 0);
    EXPECT_FALSE(session.businessAppServerLoginDone());
    EXPECT_EQ(session.remoteDebuggingPort(), 0);
    EXPECT_TRUE(session.accessTokenExpired());
}

TEST(s3SessionTest, OneRecordPerProcess)
{
    EXPECT_NE(glob::session(), nullptr);
    EXPECT_EQ(glob::session(), glob::session());
}
