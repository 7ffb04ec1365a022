// The list of connections: who frees a connection and when, the threads it
// stops, and the lookups over open connections.

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "comm/s3socketthread.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>

#include <core/s3assert.h>
#include <core/s3handoff.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"
#include "generator_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

class EndModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int requestCode) override { ends.append(requestCode); }
    QVector<int> ends;
};

// A server on loopback that either drops every client at once or keeps it
// without a word.
class LoopbackServer
{
public:
    explicit LoopbackServer(bool drop)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, drop] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++accepted;
                if (drop) {
                    s->abort();
                    s->deleteLater();
                } else {
                    m_kept.emplace_back(s);
                }
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool allClientsGone()
    {
        for (auto& s : m_kept)
            if (s->state() == QAbstractSocket::ConnectedState)
                return false;
        return true;
    }
    int accepted = 0;

private:
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_kept;
};

class CommConnectionList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(600);
        glob::session()->setLoginName(s3Literal("anna"));
        glob::session()->setPassword(s3Literal("geheim"));
    }
    void TearDown() override
    {
        s3ConnectionList::closeAllConnections();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        s3SetServiceHost(nullptr);
    }
    static void connectTo(EndModel* model, quint16 port)
    {
        do_send_socket_connect(model, 11, port, s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
    }
};

} // namespace

TEST_F(CommConnectionList, DroppedConnectionStaysWhileAModelUsesItAndGoesOnceNoneDoes)
{
    LoopbackServer server(true);
    connection* con = s3ConnectionList::createConnection();
    auto* model = new EndModel(con);
    connectTo(model, server.port());
    ASSERT_TRUE(waitFor([&] { return model->ends.contains(11); }));
    bool ok = true;
    s3String text;
    R_socket_connect(model, ok, text);
    EXPECT_FALSE(ok);
    // The model still works over it: the list keeps it, its thread is gone.
    ASSERT_TRUE(s3ConnectionList::contains(con));
    EXPECT_EQ(con->thread(), nullptr);
    EXPECT_FALSE(connection_is_ok(con));
    EXPECT_FALSE(s3ConnectionList::closeIfUnused(con));
    EXPECT_TRUE(s3ConnectionList::contains(con));

    delete model;
    EXPECT_TRUE(s3ConnectionList::closeIfUnused(con));
    EXPECT_FALSE(s3ConnectionList::contains(con));
    EXPECT_FALSE(s3ConnectionList::closeIfUnused(con));
}

TEST_F(CommConnectionList, ConnectionWhoseModelWentBeforeTheDropIsFreedByTheEnd)
{
    LoopbackServer server(true);
    connection* con = s3ConnectionList::createConnection();
    auto* model = new EndModel(con);
    connectTo(model, server.port());
    delete model;
    EXPECT_TRUE(waitFor([&] { return !s3ConnectionList::contains(con); }));
    EXPECT_EQ(s3ConnectionList::count(), 0);
}

TEST_F(CommConnectionList, ShutdownEndsModelsAndJoinsThreadsOfEveryConnection)
{
    LoopbackServer server(false);
    std::atomic<int> threadsEnded{0};
    QVector<QPointer<EndModel>> models;
    for (int i = 0; i < 2; ++i) {
        connection* con = s3ConnectionList::createConnection();
        auto* model = new EndModel(con);
        models.append(model);
        connectTo(model, server.port());
        ASSERT_NE(con->thread(), nullptr);
        // Called by the ending thread after its last hand-off to the joiner:
        // the functor hands over itself, whose slot object the join deletes.
        QObject::connect(con->thread(), &QThread::finished, s3HandOff([&threadsEnded] { ++threadsEnded; }));
    }
    // Both threads wait in the daemon handshake for a server that says nothing.
    ASSERT_TRUE(waitFor([&] { return server.accepted == 2; }));
    s3ConnectionList::closeAllConnections();
    EXPECT_EQ(threadsEnded.load(), 2);
    EXPECT_EQ(s3ConnectionList::count(), 0);
    for (const auto& m : models)
        EXPECT_TRUE(m.isNull());
    EXPECT_TRUE(waitFor([&] { return server.allClientsGone(); }));
    // The threads are joined: what they posted is queued now, and finds nobody.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

TEST_F(CommConnectionList, NewerModelsEndBeforeOlderOnes)
{
    connection* con = s3ConnectionList::createConnection();
    QVector<int> order;
    auto* older = new EndModel(con);
    auto* newer = new EndModel(con);
    QObject::connect(older, &QObject::destroyed, [&] { order.append(0); });
    QObject::connect(newer, &QObject::destroyed, [&] { order.append(1); });
    s3ConnectionList::closeConnectionAndWindows(con, false);
    EXPECT_EQ(order, (QVector<int>{1, 0}));
}

TEST_F(CommConnectionList, ClosingAConnectionOutsideTheListDeletesNothing)
{
    connection outside(7);
    EndModel model(&outside);
    EXPECT_THROW(s3ConnectionList::closeConnectionAndWindows(&outside, false), s3Exception);
    EXPECT_EQ(model.getConnection(), &outside);
    EXPECT_FALSE(s3ConnectionList::closeIfUnused(&outside));
}

TEST_F(CommConnectionList, LookupsSeeOnlyOpenConnections)
{
    struct Case
    {
        bool connected, socketError, reuse, single;
    };
    const Case cases[] = {{false, false, true, true}, {true, true, true, true}, {true, false, false, true}, {true, false, true, false}, {true, false, true, true}};
    QVector<connection*> cons;
    for (const Case& c : cases) {
        connection* con = s3ConnectionList::createConnection();
        con->setConnected(c.connected);
        if (c.socketError)
            con->setSocketError();
        con->setReuseWindows(c.reuse);
        con->setRequiresSingleUserMode(c.single);
        con->setAufruferNummer(s3Literal("n%1").arg(QString::number(cons.size() % 2)));
        cons.append(con);
    }
    // Numbers: n0 n1 n0 n1 n0.
    EXPECT_EQ(s3ConnectionList::openConnectionCount(), 3);
    EXPECT_EQ(s3ConnectionList::mainConnection(), cons[2]);
    EXPECT_EQ(s3ConnectionList::singleUserModeConnection(), cons[2]);
    EXPECT_EQ(s3ConnectionList::findByCallerNumber(s3Literal("n0")), cons[4]);
    EXPECT_EQ(s3ConnectionList::findByCallerNumber(s3Literal("n1")), cons[3]);
    EXPECT_EQ(s3ConnectionList::callerNumbers(), s3String("n1 n0"));

    cons[1]->setConnectionId(42);
    EXPECT_EQ(s3ConnectionList::connectionLine(cons[1]),
              s3String("   Aufrufer-Nummer=                  n1 connectionID=  42 serviceName="));
    EXPECT_TRUE(s3ConnectionList::connectionLines().startsWith(s3String("   0:    Aufrufer")));
    EXPECT_TRUE(s3ConnectionList::connectionLine(cons[2]).startsWith(s3String("OK ")));
}

namespace {

// A model that notes whether it was asked about a broken connection; one that
// handles the loss leaves the connection and answers true.
class KillModel : public EndModel
{
public:
    KillModel(connection* con, bool handles) : EndModel(con), m_handles(handles) {}
    bool connectionKilled() override
    {
        ++asked;
        EndModel::connectionKilled();
        if (m_handles)
            setConnection(nullptr);
        return m_handles;
    }
    int asked = 0;

private:
    bool m_handles;
};

class CommConnectionKill : public CommConnectionList
{
protected:
    void SetUp() override
    {
        CommConnectionList::SetUp();
        glob::testFlags()->insert(199);
        s_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& chunk, bool) { s_traced += chunk; });
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::testFlags()->remove(199);
        CommConnectionList::TearDown();
    }
    static QString s_traced;
};
QString CommConnectionKill::s_traced;

} // namespace

TEST_F(CommConnectionKill, BrokenIdleConnectionShowsTheBoxAndEndsAllItsModels)
{
    connection* con = s3ConnectionList::createConnection();
    con->setConnected(true);
    QPointer<KillModel> older = new KillModel(con, false);
    QPointer<KillModel> newer = new KillModel(con, false);
    connection* other = s3ConnectionList::createConnection();
    other->setConnected(true);
    QPointer<KillModel> otherModel = new KillModel(other, false);

    // A person sees the box: outside automatic-test mode it is a window.
    glob::testFlags()->remove(199);
    s3CommHandlerMainThread::instance()->killThread(con);
    // The box tells the user; the connection and its models go when it is confirmed.
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("APP_KILLTHREAD"))) != nullptr; }));
    EXPECT_TRUE(s3ConnectionList::contains(con));
    s3IWidget* text = widgetNamed(box, QStringLiteral("messageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(s3GetMessageText(3549))) << text->text().toStdString();
    EXPECT_TRUE(text->text().contains(s3GetMessageText(3548))) << text->text().toStdString();
    // A plain reason, and what to do next.
    EXPECT_TRUE(text->text().contains(QStringLiteral("(") + s3GetMessageText(11101) + QStringLiteral(")")))
        << text->text().toStdString();
    EXPECT_TRUE(text->text().endsWith(s3GetMessageText(11107))) << text->text().toStdString();
    ASSERT_TRUE(clickNamed(box, QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return !s3ConnectionList::contains(con); }));
    EXPECT_TRUE(older.isNull());
    EXPECT_TRUE(newer.isNull());
    // The other connection goes on.
    EXPECT_TRUE(s3ConnectionList::contains(other));
    EXPECT_FALSE(otherModel.isNull());
    EXPECT_EQ(otherModel->asked, 0);
    EXPECT_TRUE(connection_is_open(other));
}

TEST_F(CommConnectionKill, TheWaitingModelIsAskedBeforeTheNewest)
{
    connection* con = s3ConnectionList::createConnection();
    con->setConnected(true);
    auto* waiting = new KillModel(con, true);
    QPointer<KillModel> newest = new KillModel(con, false);
    con->answerStack().append({QPointer<s3EventModel>(waiting), 12, s3Literal("anwendungFinish")});

    s3CommHandlerMainThread::instance()->killThread(con);
    // Asked in the same turn that would have shown the box.
    ASSERT_TRUE(waitFor([&] { return waiting->asked == 1; }));
    // The waiting model dealt with the loss itself: no box, and the connection
    // stays while the newest model still uses it.
    EXPECT_FALSE(s_traced.contains(QLatin1String("APP_KILLTHREAD")));
    EXPECT_EQ(newest->asked, 0);
    EXPECT_TRUE(s3ConnectionList::contains(con));
    EXPECT_FALSE(connection_is_ok(con));
    delete newest.data();
    EXPECT_TRUE(s3ConnectionList::closeIfUnused(con));
    delete waiting;
}

TEST_F(CommConnectionKill, ModelHandlingTheLossLeavesNoBoxAndTheUnusedConnectionGoes)
{
    connection* con = s3ConnectionList::createConnection();
    con->setConnected(true);
    auto* model = new KillModel(con, true);
    s3CommHandlerMainThread::instance()->killThread(con);
    ASSERT_TRUE(waitFor([&] { return !s3ConnectionList::contains(con); }));
    EXPECT_EQ(model->asked, 1);
    EXPECT_FALSE(s_traced.contains(QLatin1String("APP_KILLTHREAD")));
    delete model;
}

TEST_F(CommConnectionKill, AServerRequestWhoseModelWentBeforeItsEndArrivedIsAnsweredAsTheConnectionAllows)
{
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected);
        connection* con = s3ConnectionList::createConnection();
        con->setConnected(connected);
        auto* waiting = new KillModel(con, true);
        con->answerStack().append({QPointer<s3EventModel>(waiting), 12, s3Literal("anwendungFinish")});
        con->answerStack().append({QPointer<s3EventModel>(), 0, s3Literal("starteProgrammWarten")});
        con->setServiceName(s3Literal("anwendungFinish"));
        con->resetPacket();
        // The program's model ended, then went (its connection was dropped) before its end arrived.
        EXPECT_NO_THROW(s3CommHandlerMainThread::instance()->endModalServicePC(
            QPointer<s3EventModel>(), con, con->serial(), s3Literal("starteProgrammWarten")));
        if (connected) {
            // A live connection gets the service's answer without a result.
            EXPECT_EQ(con->serviceName(), s3String("starteProgrammWarten"));
            s3ServiceEndpoint server(s3CallNesting::ServerSide);
            server.setConnected(true);
            server.packet().resize(0);
            server.packet().append(con->packet().constData(), con->packet().size());
            s3Answer_starteProgrammWarten answer;
            answer.ok = true;
            answer.retMsg = s3Literal("vorher");
            ASSERT_TRUE(s3ServiceCodec<s3Service_starteProgrammWarten>::recvAnswer(&server, answer));
            EXPECT_FALSE(answer.ok);
            EXPECT_EQ(answer.retMsg, s3String());
        } else {
            // A lost one, nothing.
            EXPECT_EQ(con->answerStack().size(), 2);
            EXPECT_EQ(con->packet().size(), SIZE_PAKET_HEADER);
        }
        delete waiting;
        s3ConnectionList::closeConnectionAndWindows(con, false);
    }
}

TEST(CommServiceOrder, MistakesOfTheClientsOwnCodeAreAssertions)
{
    connection con(3);
    con.setConnected(true);
    EndModel model(&con);
    // A request under the name of a server-to-client service.
    con.setServiceName(s3Literal("testOut"));
    EXPECT_THROW(s3CommHandlerMainThread::instance()->beginServiceUX(&con, &model, 1), s3Exception);
    EXPECT_TRUE(con.answerStack().isEmpty());
    // A screen that still takes input while its request is sent.
    con.setServiceName(s3Literal("anwendungFinish"));
    auto* screen = new EndModel(&con);
    auto* frame = new s3DocWindow(screen);
    EXPECT_THROW(s3CommHandlerMainThread::instance()->beginServiceUX(&con, screen, 1), s3Exception);
    EXPECT_TRUE(con.answerStack().isEmpty());
    delete frame;
    // The end of a server request that is not open.
    EXPECT_THROW(s3CommHandlerMainThread::instance()->endServicePC(&con, s3Literal("dialogBox")), s3Exception);
    // On a connection that ended, a request is dropped without a word.
    con.setConnected(false);
    con.setServiceName(s3Literal("anwendungFinish"));
    s3CommHandlerMainThread::instance()->beginServiceUX(&con, &model, 1);
    EXPECT_TRUE(con.answerStack().isEmpty());
}

TEST(CommServiceOrder, AppMessagesHaveTheirNamesAndOthersTheirNumber)
{
    EXPECT_EQ(s3AppMessageTypeName(APP_CONNECT_SYNC), s3String("APP_CONNECT_SYNC"));
    EXPECT_EQ(s3AppMessageTypeName(306), s3String("APP_KILLTHREAD"));
    EXPECT_EQ(s3AppMessageTypeName(999), s3String("999"));
}

TEST(CommEventModel, ABrokenConnectionEndsTheWaitCursorHoweverOftenItWasEntered)
{
    struct Waiting : s3EventModel
    {
        void enterWait(int times) { m_waitCursorCount += times; }
    } model;
    model.enterWait(3);
    ASSERT_NE(model.waitCursor(), nullptr);
    EXPECT_FALSE(model.connectionKilled());
    EXPECT_EQ(model.waitCursor(), nullptr);
}

TEST(CommCallerNumber, ProcessIdRandomAndARunningCounter)
{
    const QStringList first = connection().aufruferNummer().split(QStringLiteral("::"));
    const QStringList second = connection().aufruferNummer().split(QStringLiteral("::"));
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(first[0], QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ((first[2].toInt() + 1) % 1000, second[2].toInt());
    EXPECT_FALSE(first.join(QString()).contains(QLatin1Char('-')));
}

TEST_F(CommConnectionList, ClosingAConnectionInTheMiddleOfItsSetUpDoesNotWaitOutTheSetUp)
{
    // The full bound of a set-up: a close must cut it short, not sit it out.
    s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
    for (bool tls : {false, true}) {
        auto server = std::make_unique<LoopbackServer>(false);
        connection* con = s3ConnectionList::createConnection();
        auto* model = new EndModel(con);
        // Without TLS the thread waits for the daemon's answer; with TLS for the
        // server's part of the handshake. The server says nothing.
        do_send_socket_connect(model, 11, server->port(), s3Literal("localhost"), tls, s3Literal("/mandant"));
        QPointer<s3SocketThread> thread = con->thread();
        ASSERT_TRUE(waitFor([&] { return server->accepted == 1; })) << tls;
        waitFor([] { return false; }, 100);
        QElapsedTimer timer;
        timer.start();
        s3ConnectionList::closeConnectionAndWindows(con, false);
        EXPECT_LT(timer.elapsed(), 5000) << tls;
        EXPECT_FALSE(s3ConnectionList::contains(con));
        // The thread has ended with the close, while the server still holds on:
        // no thread of a closed connection lives on to the program's end.
        EXPECT_TRUE(thread.isNull() || thread->isFinished()) << tls;
        EXPECT_EQ(server->accepted, 1);
    }
}
