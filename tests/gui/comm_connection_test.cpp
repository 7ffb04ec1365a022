// A client connection against a small peer on loopback that plays the
// program-start daemon and the server program.

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionsetup.h"
#include "model/s3eventmodel.h"

#include <network/vyxdclient.h>
#include <shared/s3services.h>
#include <socket/so_pak.h>
#include <socket/socket.h>

#include <core/s3session.h>

#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Runs the client's connection against a scripted server that lives in its own thread on a
// loopback port. The value handed to TestPeer picks the step at which serve() falls silent,
// answers wrongly or drops the socket; Good goes through the whole script. The tests start a
// request with a do_send_ call, pump Qt events in waitFor() until WaitingModel has noted its
// request code, and then fetch the result with the matching R_ call. The CommConnection fixture
// sets the service host, a short set-up timeout and the login data beforehand.
enum class Peer { Good, GarbageDaemon, SilentDaemon, DropAfterDaemon, WrongVersion, SilentAtInit,
                  MalformedReply, SilentReply };

// Reads exactly n bytes in the peer's own thread; empty when the client went away.
QByteArray readN(QTcpSocket* s, int n)
{
    QByteArray out;
    while (out.size() < n) {
        // Asks the socket to wait only when nothing is buffered, since waitForReadyRead() reports
        // new data and not bytes that are already there. The five seconds count for each wait, not
        // for the whole block, and a partial block is thrown away.
        if (s->bytesAvailable() == 0 && !s->waitForReadyRead(5000))
            return QByteArray();
        // Takes no more than is missing, so the next message stays in the socket. With n = 16 and
        // 10 bytes there, the next pass fetches the other 6.
        out += s->read(n - out.size());
    }
    return out;
}

// Reads byte by byte so that nothing behind the newline is swallowed: fixed-size blocks follow the
// lines on the same socket. The newline is left out of the result, so an empty result means an
// empty line or a client that went away.
QByteArray readLine(QTcpSocket* s)
{
    QByteArray line;
    for (;;) {
        const QByteArray c = readN(s, 1);
        if (c.isEmpty() || c == "\n")
            return line;
        line += c;
    }
}

// This thread runs no event loop, so the bytes have to be pushed out here; write() alone just
// queues them.
void writeAll(QTcpSocket* s, const QByteArray& bytes)
{
    s->write(bytes);
    while (s->bytesToWrite() > 0 && s->waitForBytesWritten(5000)) {
    }
}

// The head is 16 bytes: version, text length and error code as big-endian 32-bit numbers at
// offsets 0, 4 and 8, then four zero bytes. "Willkommen\n" puts 11 into the length field and makes
// 27 bytes in all.
QByteArray daemonAnswer(int version, int errorCode, const QByteArray& text)
{
    QByteArray head(16, '\0');
    qToBigEndian<qint32>(version, head.data());
    qToBigEndian<qint32>(text.size(), head.data() + 4);
    qToBigEndian<qint32>(errorCode, head.data() + 8);
    return head + text;
}

class TestPeer
{
public:
    explicit TestPeer(Peer behaviour) : m_behaviour(behaviour)
    {
        // Started in the body and not in the initialiser list, because m_port and m_stop are
        // declared after m_thread and have to exist before run() uses them.
        m_thread = std::thread([this] { run(); });
        while (m_port == 0)
            std::this_thread::yield();
    }
    ~TestPeer()
    {
        // Must come before the join: the last loop in run() otherwise goes on for as long as the
        // client keeps its socket open.
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    QByteArray loginRequest;
    std::atomic<bool> testOutAnswered{false};

private:
    void run()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, so two peers can run side by side. The port is
        // published after listen(), so a client may connect as soon as the constructor returns.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        // The socket is also a child of the server. Being declared later, it is destroyed first
        // and leaves the server's child list, so it is not deleted twice.
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        serve(s.get());
        // Keep the socket until the test is done with it.
        while (!m_stop && s->state() == QAbstractSocket::ConnectedState)
            s->waitForReadyRead(50), s->readAll();
    }

    bool readDaemonRequest(QTcpSocket* s, QByteArray* whole)
    {
        const QByteArray head = readN(s, 8);
        if (head.size() < 8)
            return false;
        // The length at offset 4 includes the 8-byte head: 20 leaves 12 bytes to read. A body that
        // stops early makes the sizes differ and gives false.
        const int total = qFromBigEndian<qint32>(head.constData() + 4);
        *whole = head + readN(s, total - 8);
        return whole->size() == total;
    }

    // Follows the order of the client's set-up step by step. A plain return leaves the socket open
    // in run(), which discards further input; that is how silence differs from the dropped
    // connection, which needs abort().
    void serve(QTcpSocket* s)
    {
        if (m_behaviour == Peer::SilentDaemon)
            return;
        if (!readDaemonRequest(s, &loginRequest))
            return;
        if (m_behaviour == Peer::GarbageDaemon) {
            // These 14 bytes stand where a 16-byte binary head is due, and nothing follows them.
            writeAll(s, "HTTP/1.0 400\r\n");
            return;
        }
        writeAll(s, daemonAnswer(4, 0, "Willkommen\n"));
        QByteArray start;
        if (!readDaemonRequest(s, &start))
            return;
        writeAll(s, daemonAnswer(4, 0, QByteArray()));
        if (m_behaviour == Peer::DropAfterDaemon) {
            s->abort();
            return;
        }
        writeAll(s, readLine(s) + "\n");
        writeAll(s, readLine(s) + "\n");
        readLine(s);
        writeAll(s, "\n");
        readN(s, 1);
        writeAll(s, "S");
        writeAll(s, readN(s, 15));
        const QByteArray version = readN(s, 30);
        if (m_behaviour == Peer::WrongVersion) {
            // As long as the real version block, so the fault lies in the content and not in a
            // short read.
            writeAll(s, QByteArray(30, 'x'));
            return;
        }
        writeAll(s, version);
        if (m_behaviour == Peer::SilentAtInit)
            return;

        pakChannel channel;
        channel.socket = s;
        // The same endpoint serves the whole exchange: receive() fills its packet and pak_send()
        // sends it, so a request has to be dealt with before the answer is written.
        s3ServiceEndpoint ep(s3CallNesting::ServerSide);
        if (!receive(&channel, &ep))
            return;
        int maxPaketSize = 0;
        bool requestAll = false;
        s3Request_communicationInit initRequest;
        s3ServiceCodec<s3Service_communicationInit>::recvRequest(&ep, initRequest);
        Q_UNUSED(maxPaketSize);
        Q_UNUSED(requestAll);
        s3Answer_communicationInit initAnswer;
        initAnswer.serviceNamesUX = {s3Literal("anwendungFinish"), s3Literal("anwendungInit_v4")};
        s3ServiceCodec<s3Service_communicationInit>::sendAnswer(&ep, initAnswer);
        pak_send(&channel, ep.serviceName(), &ep.packet());

        // One call: anwendungFinish, answered after a nested testOut request.
        if (!receive(&channel, &ep) || pak_getServiceName(&channel) != s3Literal("anwendungFinish"))
            return;
        if (m_behaviour == Peer::SilentReply)
            return;
        if (m_behaviour == Peer::MalformedReply) {
            QByteArray bogus(64, '\0');
            // The length field matches the 64 bytes sent, so the packet is complete and its
            // content is what is wrong.
            qToBigEndian<qint32>(64, bogus.data());
            memcpy(bogus.data() + 4, "keinDienst", 10);
            writeAll(s, bogus);
            return;
        }
        // The client still waits for anwendungFinish here. It has to answer this request first and
        // gets the answer to its own call afterwards.
        s3Request_testOut out;
        out.str = s3Literal("hallo");
        s3ServiceCodec<s3Service_testOut>::sendRequest(&ep, out);
        pak_send(&channel, ep.serviceName(), &ep.packet());
        if (!receive(&channel, &ep) || pak_getServiceName(&channel) != s3Literal("testOut"))
            return;
        // Set before the outer answer goes out, so a test that has seen anwendungFinish end can
        // rely on it.
        testOutAnswered = true;
        s3ServiceCodec<s3Service_anwendungFinish>::sendAnswer(&ep, s3Answer_anwendungFinish());
        pak_send(&channel, ep.serviceName(), &ep.packet());
    }

    bool receive(pakChannel* channel, s3ServiceEndpoint* ep)
    {
        return pak_init_recv(channel, &ep->packet()) > 0 && pak_recv(channel, &ep->packet()) > 0;
    }

    Peer m_behaviour;
    std::thread m_thread;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_stop{false};
};

class WaitingModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int requestCode) override { ends.append(requestCode); }
    QVector<int> ends;
};

// Results arrive through the event loop, so a plain sleep would not see them. The predicate is
// asked once more at the end; one that stays false turns this into a timed event pump.
template <class Pred>
bool waitFor(Pred pred, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

class CommConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        // Keeps the cases with a silent peer short. The setting is static and would outlast the
        // test, so TearDown() sets 20000.
        s3CommHandlerSocketThread::setSetUpTimeoutMs(600);
        glob::session()->setLoginName(s3Literal("anna"));
        glob::session()->setPassword(s3Literal("geheim"));
        glob::session()->setUserCode(s3String());
    }
    void TearDown() override
    {
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        s3SetServiceHost(nullptr);
    }

    // Connects and returns socket_connect's answer.
    bool connectTo(connection* con, WaitingModel* model, quint16 port, s3String* text)
    {
        do_send_socket_connect(model, 11, port, s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        EXPECT_TRUE(waitFor([&] { return model->ends.contains(11); }));
        // Starts as false, so a result that is not filled in counts as a failed connect.
        bool ok = false;
        R_socket_connect(model, ok, *text);
        Q_UNUSED(con);
        return ok;
    }
};

} // namespace

TEST_F(CommConnection, ConnectsCallsWithNestedServerRequestAndCloses)
{
    TestPeer peer(Peer::Good);
    connection con(1);
    WaitingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&con, &model, peer.port(), &text)) << qPrintable(text);
    EXPECT_TRUE(con.isConnected());
    EXPECT_TRUE(s3ServerFunctionAvailable(s3Literal("anwendungInit_v4")));
    // The password goes to the daemon's login and nowhere else.
    EXPECT_TRUE(peer.loginRequest.contains("anna"));
    EXPECT_TRUE(peer.loginRequest.contains("geheim"));

    do_send_anwendungFinish(&model, 12);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(12); }));
    EXPECT_TRUE(R_anwendungFinish(&model));
    EXPECT_TRUE(peer.testOutAnswered);
    EXPECT_TRUE(con.answerStack().isEmpty());

    do_send_socket_close(&model, 13);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(13); }));
    bool closeOk = false;
    EXPECT_TRUE(R_socket_close(&model, closeOk));
    EXPECT_TRUE(closeOk);
    EXPECT_FALSE(con.isConnected());
}

TEST_F(CommConnection, SetUpFaultsEndTheConnectWithAText)
{
    // The faults that strike before the connect is complete. MalformedReply and SilentReply pass
    // the set-up and have tests of their own.
    const Peer faults[] = {Peer::GarbageDaemon, Peer::SilentDaemon, Peer::DropAfterDaemon,
                           Peer::WrongVersion, Peer::SilentAtInit};
    for (Peer fault : faults) {
        TestPeer peer(fault);
        connection con(2);
        WaitingModel model(&con);
        s3String text;
        EXPECT_FALSE(connectTo(&con, &model, peer.port(), &text)) << int(fault);
        EXPECT_FALSE(text.isEmpty()) << int(fault);
        EXPECT_FALSE(con.isConnected());
        EXPECT_FALSE(text.contains(QLatin1String("geheim")));
    }
}

TEST_F(CommConnection, MalformedReplyEndsOnlyThatConnection)
{
    TestPeer bad(Peer::MalformedReply);
    TestPeer good(Peer::Good);
    connection badCon(3);
    connection goodCon(4);
    WaitingModel badModel(&badCon);
    WaitingModel goodModel(&goodCon);
    s3String text;
    ASSERT_TRUE(connectTo(&badCon, &badModel, bad.port(), &text)) << qPrintable(text);
    ASSERT_TRUE(connectTo(&goodCon, &goodModel, good.port(), &text)) << qPrintable(text);

    QVector<connection*> lost;
    QObject::connect(s3CommHandlerMainThread::instance(), &s3CommHandlerMainThread::connectionLost,
                     &badModel, [&](connection* c, const s3String&) { lost.append(c); });
    do_send_anwendungFinish(&badModel, 12);
    // Waits for the signal and not for request code 12, since no valid reply to that call comes.
    ASSERT_TRUE(waitFor([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(lost.first(), &badCon);
    EXPECT_FALSE(badCon.lostText().isEmpty());
    EXPECT_FALSE(badCon.isConnected());

    // Called only after the other connection has broken, to show that the handler both share still
    // works.
    do_send_anwendungFinish(&goodModel, 12);
    ASSERT_TRUE(waitFor([&] { return goodModel.ends.contains(12); }));
    EXPECT_TRUE(R_anwendungFinish(&goodModel));
}

TEST_F(CommConnection, DeletingAConnectionThatWaitsForASilentServerDoesNotHang)
{
    TestPeer peer(Peer::SilentReply);
    auto con = std::make_unique<connection>(5);
    WaitingModel model(con.get());
    s3String text;
    ASSERT_TRUE(connectTo(con.get(), &model, peer.port(), &text)) << qPrintable(text);
    do_send_anwendungFinish(&model, 12);
    QElapsedTimer timer;
    timer.start();
    // Gives the call 200 ms to go out and be waiting before the connection is deleted.
    waitFor([] { return false; }, 200);
    con.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    // Messages of the deleted connection find nobody.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(model.ends.contains(12));
}
