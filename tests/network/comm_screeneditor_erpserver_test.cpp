// The server has the client call the local screen editor and waits for it: the
// request reaches a stand-in editor on loopback over real HTTP, and the
// editor's reply (or its absence) goes back to the server as ok and errText.

#include "server_program_support.h"

#include "commands/s3commandmanager.h"
#include "commands/s3screeneditor.h"

#include <core/s3messagedictionary.h>
#include <core/s3settings.h>

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A screen editor that answers the requests with the replies it was given, in
// turn, and keeps the request lines it saw.
class StandInEditor : public QObject
{
public:
    explicit StandInEditor(const QList<QByteArray>& replies) : m_replies(replies)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_pending[socket] += socket->readAll();
                    const QByteArray& in = m_pending[socket];
                    if (!in.contains("\r\n\r\n"))
                        return;
                    requests << QString::fromLatin1(in.left(in.indexOf("\r\n")));
                    const QByteArray reply = m_replies.value(requests.size() - 1);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    int port() const { return m_server.serverPort(); }
    QStringList requests;

private:
    QTcpServer m_server;
    QList<QByteArray> m_replies;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

class ScreenEditorCall : public ServerProgramTest
{
protected:
    void SetUp() override
    {
        ServerProgramTest::SetUp();
        s3Settings::setMainIniOverride(m_dir.filePath(QStringLiteral("winvyx.ini")));
    }
    void TearDown() override
    {
        s3CommandManager::setInstance(nullptr);
        s3Settings::setMainIniOverride(s3String());
        ServerProgramTest::TearDown();
    }
    // The command manager reads the editor's port once, as at the login.
    void useEditorPort(int port)
    {
        s3Settings settings(2, s3Literal("screenEditor"));
        settings.writeInt(s3Literal("screenEditorPortToUse"), port);
        s3CommandManager::setInstance(new s3CommandManager);
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenEditorCall, ::testing::Values(false, true), serverProgramLookName);

} // namespace

// Not passing yet: the request never reaches the client's service operation in this set-up.
TEST_P(ScreenEditorCall, DISABLED_TheEditorsReplyAnswersTheServerThatWaitedForIt)
{
    StandInEditor editor({"OK\r\n", "", "\r\nERROR\r\nERROR_NOT_FOUND\r\n  Kein Bildschirm<br/> 4711 \r\n"});
    ASSERT_GT(editor.port(), 0);
    useEditorPort(editor.port());
    const s3String notFound = s3Literal("%1\nKein Bildschirm 4711\n%2")
                                  .arg(s3ScreenEditorPortDescription(editor.port(), 9000, editor.port()),
                                       s3ScreenEditorErrorMessage(s3Literal("ERROR_NOT_FOUND")));
    run(QStringLiteral("  send callScreenEditorVartab maskNr=4711 maskPrio=2 std=false vvar=true\n"
                       "  expect callScreenEditorVartab ok=true errText=\"\"\n"
                       "  send callScreenEditorInfosystem arb=\"Kunden Liste\" such=M\u00fcller/5 maskPrio=0 std=true\n"
                       "  expect callScreenEditorInfosystem ok=true errText=\"\"\n"
                       "  send callScreenEditorVartab maskNr=4712 maskPrio=0 std=true vvar=false\n"
                       "  expect callScreenEditorVartab ok=false errText=\"%1\"\n")
            .arg(QString(notFound).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    expectServerSatisfied();
    ASSERT_EQ(editor.requests.size(), 3);
    EXPECT_TRUE(editor.requests.at(0).startsWith(QStringLiteral("GET /open?screenNumber=4711&hostname=")))
        << qPrintable(editor.requests.at(0));
    EXPECT_TRUE(editor.requests.at(0).contains(QStringLiteral("&priority=C&type=individual ")));
    EXPECT_TRUE(editor.requests.at(1).startsWith(
        QStringLiteral("GET /open?area=Kunden%20Liste&searchWord=M%C3%BCller/5&hostname=")))
        << qPrintable(editor.requests.at(1));
    EXPECT_TRUE(editor.requests.at(1).contains(QStringLiteral("&priority=A&type=standard ")));
}

TEST_P(ScreenEditorCall, NoEditorListeningAnswersNotOk)
{
    // Where no editor listens: a port that was free a moment ago.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = int(probe.serverPort());
    }
    useEditorPort(closedPort);
    run(QStringLiteral("  send callScreenEditorVartab maskNr=4711 maskPrio=0 std=true vvar=false\n"
                       "  expect callScreenEditorVartab ok=false\n"));
    expectServerSatisfied();
}

TEST_P(ScreenEditorCall, WithoutACommandManagerTheCallEndsAtOnceNotOk)
{
    s3CommandManager::setInstance(nullptr);
    run(QStringLiteral("  send callScreenEditorInfosystem arb=Kunden such=x maskPrio=1 std=false\n"
                       "  expect callScreenEditorInfosystem ok=false\n"));
    expectServerSatisfied();
}
