// The server has the client call the local screen editor and waits for it: the
// request reaches a stand-in editor on loopback over real HTTP, and the
// editor's reply (or its absence) goes back to the server as ok and errText.

#include "server_program_support.h"

#include "commands/s3commandmanager.h"
#include "commands/s3screeneditor.h"

#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>

#include <QRegularExpression>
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
                    // One request a connection: what comes after its head is not read.
                    if (m_answered.contains(socket))
                        return;
                    m_pending[socket] += socket->readAll();
                    const QByteArray in = m_pending[socket];
                    if (!in.contains("\r\n\r\n"))
                        return;
                    m_answered.insert(socket);
                    m_pending.remove(socket);
                    requests << QString::fromLatin1(in.left(in.indexOf("\r\n")));
                    const QByteArray reply = m_replies.value(requests.size() - 1);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QObject::destroyed, this, [this, socket] { m_answered.remove(socket); });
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
    QSet<QTcpSocket*> m_answered;
};

// A text as a value of the server's scenario: in double quotes, escaped.
QString scenarioText(const s3String& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList& traced()
{
    static QStringList lines;
    return lines;
}

class ScreenEditorCall : public ServerProgramTest
{
protected:
    void SetUp() override
    {
        ServerProgramTest::SetUp();
        // The life of the call model and the address it called, as traced.
        traced().clear();
        m_traceWasOn = glob::testFlags()->contains(123);
        glob::testFlags()->insert(123);
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool) {
            if (line.startsWith(QLatin1String("s3ModalCallScreenEditorEventModel::")) ||
                line.startsWith(QLatin1String("s3CommandManager::callScreenEditor()")))
                traced() << QString(line).remove(QRegularExpression(QStringLiteral("\\(this=[0-9a-fA-Fx]+\\)")));
        });
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        if (!m_traceWasOn)
            glob::testFlags()->remove(123);
        s3CommandManager::setInstance(nullptr);
        s3Settings::setMainIniOverride(s3String());
        ServerProgramTest::TearDown();
    }
    // The command manager reads the editor's port once, as at the login, from
    // the main settings file the administrator wrote. The program reads that
    // file through a working copy made once, so each port has a file of its own.
    void useEditorPort(int port)
    {
        QFile ini(m_dir.filePath(QStringLiteral("winvyx-%1.ini").arg(port)));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[version]\nformat=2\n[screenEditor]\nscreenEditorPortToUse=" + QByteArray::number(port) + "\n");
        ini.close();
        s3Settings::setMainIniOverride(s3String(ini.fileName()));
        s3String error;
        ASSERT_TRUE(s3TestTempDir(&error)) << qPrintable(error); // made at the program's start
        s3CommandManager::setInstance(new s3CommandManager);
        ASSERT_EQ(s3CommandManager::instance()->screenEditorPort(), port);
    }
    bool m_traceWasOn = false;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenEditorCall, ::testing::Values(false, true), serverProgramLookName);

} // namespace

TEST_P(ScreenEditorCall, TheEditorsReplyAnswersTheServerThatWaitedForIt)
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
                       "  expect callScreenEditorVartab ok=false errText=%1\n")
            .arg(scenarioText(notFound)));
    expectServerSatisfied();
    ASSERT_EQ(editor.requests.size(), 3);
    EXPECT_TRUE(editor.requests.at(0).startsWith(QStringLiteral("GET /open?screenNumber=4711&hostname=")))
        << qPrintable(editor.requests.at(0));
    EXPECT_TRUE(editor.requests.at(0).contains(QStringLiteral("&priority=C&type=individual ")));
    EXPECT_TRUE(editor.requests.at(1).startsWith(
        QStringLiteral("GET /open?area=Kunden%20Liste&searchWord=M%C3%BCller/5&hostname=")))
        << qPrintable(editor.requests.at(1));
    EXPECT_TRUE(editor.requests.at(1).contains(QStringLiteral("&priority=A&type=standard ")));
    EXPECT_TRUE(editor.requests.at(2).startsWith(QStringLiteral("GET /open?screenNumber=4712&")));
    EXPECT_EQ(traced().count(QStringLiteral("s3ModalCallScreenEditorEventModel::~s3ModalCallScreenEditorEventModel")), 3)
        << "each answered call's model is gone: " << qPrintable(traced().join(QLatin1Char('\n')));
}

TEST_P(ScreenEditorCall, NoEditorListeningAnswersNotOkWithTheRefusal)
{
    // Where no editor listens: a port that was free a moment ago.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = int(probe.serverPort());
    }
    useEditorPort(closedPort);
    const s3String refused = s3ScreenEditorTransportErrorText(
        s3ScreenEditorPortDescription(closedPort, 9000, closedPort), s3Literal("Connection refused"));
    run(QStringLiteral("  send callScreenEditorVartab maskNr=4711 maskPrio=0 std=true vvar=false\n"
                       "  expect callScreenEditorVartab ok=false errText=%1\n")
            .arg(scenarioText(refused)));
    expectServerSatisfied();
    // The call went out to that port and its model ended with the refusal.
    const QString called = QStringLiteral("s3CommandManager::callScreenEditor() http://127.0.0.1:%1/open?screenNumber=4711&")
                               .arg(closedPort);
    EXPECT_EQ(traced().value(0), QStringLiteral("s3ModalCallScreenEditorEventModel::s3ModalCallScreenEditorEventModel"));
    EXPECT_TRUE(traced().value(1).startsWith(called)) << qPrintable(traced().join(QLatin1Char('\n')));
    EXPECT_EQ(traced().value(2), QStringLiteral("s3ModalCallScreenEditorEventModel::~s3ModalCallScreenEditorEventModel"));
}

TEST_P(ScreenEditorCall, WithoutACommandManagerTheCallEndsAtOnceNotOk)
{
    s3CommandManager::setInstance(nullptr);
    run(QStringLiteral("  send callScreenEditorInfosystem arb=Kunden such=x maskPrio=1 std=false\n"
                       "  expect callScreenEditorInfosystem ok=false errText=%1\n")
            .arg(scenarioText(s3GetMessageText(7159))));
    expectServerSatisfied();
    // No call went out: the model was made and ended, nothing else.
    EXPECT_EQ(traced(), QStringList({QStringLiteral("s3ModalCallScreenEditorEventModel::s3ModalCallScreenEditorEventModel"),
                                     QStringLiteral("s3ModalCallScreenEditorEventModel::~s3ModalCallScreenEditorEventModel")}));
}
