// A client connection against a small peer on loopback that plays the
// program-start daemon and the server program.

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionsetup.h"
#include "comm/s3filetransference.h"
#include "model/s3eventmodel.h"

#include <network/vyxdclient.h>
#include <shared/s3services.h>
#include <socket/so_pak.h>
#include <socket/socket.h>

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3tempdir.h>

#include "../../support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Each value marks the step of the set-up or of the later call at which TestPeer::serve leaves the
// regular conversation. Leaving serve does not close the socket, because run() holds it open
// afterwards. The Silent cases therefore look like a server that hangs, not like one that went
// away.
enum class Peer { Good,
                  GarbageDaemon,
                  NulDaemon,
                  SilentDaemon,
                  RefusedStart,
                  DropAfterDaemon,
                  SilentAtId,
                  WrongVersion,
                  HalfVersion,
                  SilentAtInit,
                  StallInInit,
                  MalformedReply,
                  SilentReply };

// Reads exactly n bytes in the peer's own thread; empty when the client went away.
QByteArray readN(QTcpSocket* s, int n)
{
    // The five seconds bound each wait for more bytes, not the whole read. Bytes that came before
    // a failed wait are dropped, so a caller gets either n bytes or none.
    QByteArray out;
    while (out.size() < n) {
        if (s->bytesAvailable() == 0 && !s->waitForReadyRead(5000))
            return QByteArray();
        out += s->read(n - out.size());
    }
    return out;
}

QByteArray readLine(QTcpSocket* s)
{
    // Reads byte by byte so that whatever follows the newline stays in the socket for the next
    // read. The newline is taken but not returned. A client that went away also ends the line,
    // with what had come so far.
    QByteArray line;
    for (;;) {
        const QByteArray c = readN(s, 1);
        if (c.isEmpty() || c == "\n")
            return line;
        line += c;
    }
}

void writeAll(QTcpSocket* s, const QByteArray& bytes)
{
    // The peer's thread runs no event loop, so write() alone would leave bytes in Qt's buffer.
    // Waiting here pushes them out. A failed or timed-out wait ends the loop without a report.
    s->write(bytes);
    while (s->bytesToWrite() > 0 && s->waitForBytesWritten(5000)) {
    }
}

QByteArray daemonAnswer(int version, int errorCode, const QByteArray& text)
{
    // Builds a header of four big-endian 32-bit fields: version, text length, error code, and a
    // last one left zero. The length counts the text alone: "Willkommen\n" gives 11, and 27 bytes
    // go out in all. In the requests read by readDaemonRequest the length includes the header.
    QByteArray head(16, '\0');
    qToBigEndian<qint32>(version, head.data());
    qToBigEndian<qint32>(text.size(), head.data() + 4);
    qToBigEndian<qint32>(errorCode, head.data() + 8);
    return head + text;
}

// Plays the server in a thread of its own with blocking socket calls, while the test's main thread
// runs the client's event loop. Only the atomics may be read while the thread runs. Plain members
// and variables the script writes belong to the test after join().
class TestPeer
{
public:
    explicit TestPeer(Peer behaviour, std::function<bool(TestPeer&)> s = {}) : script(std::move(s)), m_behaviour(behaviour)
    {
        m_thread = std::thread([this] { run(); });
        // The port is picked by the system in run(), and zero means that it is not listening yet.
        // The constructor holds until then, so port() can be used as soon as the peer exists.
        while (m_port == 0)
            std::this_thread::yield();
    }
    // A std::thread destroyed while joinable terminates the program, so a test that returns early
    // on a failed assertion still needs this join. After an explicit join() it does nothing more.
    ~TestPeer() { join(); }
    // Ends the peer; what it wrote is the caller's to read after this.
    void join()
    {
        // The flag ends the loop in run() that keeps the socket. It does not interrupt serve() or
        // the wait for a client, which end by their own time limits or when the client
        // disconnects.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    // The daemon's login request; read it after join().
    QByteArray loginRequest;
    std::atomic<bool> testOutAnswered{false};
    // The client's anwendungFinish has arrived.
    std::atomic<bool> callArrived{false};
    // Runs in place of the nested testOut request while the client waits for
    // anwendungFinish; false drops the connection there.
    std::function<bool(TestPeer&)> script;

    // One server request and its answer.
    template <class Svc>
    bool call(const typename Svc::Request& request, typename Svc::Answer& answer)
    {
        // Usable from within a script, since m_ep and m_channel point at locals of serve(). False
        // means that sending or receiving failed or that another service answered. Whether the
        // service itself succeeded is in the answer's own fields, which the caller checks.
        s3ServiceCodec<Svc>::sendRequest(m_ep, request);
        if (!pak_send(m_channel, m_ep->serviceName(), &m_ep->packet()) || !receive(m_channel, m_ep) ||
            pak_getServiceName(m_channel) != Svc::serviceName())
            return false;
        return s3ServiceCodec<Svc>::recvAnswer(m_ep, answer);
    }

private:
    void run()
    {
        // Server and socket are created in this thread because Qt sockets must be used in the
        // thread they belong to.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        // The pending socket is a child of the server. Being declared after it, the pointer
        // deletes the socket first, which takes it off the server's list of children, so it is not
        // deleted twice.
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        serve(s.get());
        // Keep the socket until the test is done with it.
        while (!m_stop && s->state() == QAbstractSocket::ConnectedState)
            s->waitForReadyRead(50), s->readAll();
    }

    bool readDaemonRequest(QTcpSocket* s, QByteArray* whole)
    {
        // The second 32-bit field is the length of the whole request, these eight bytes included:
        // a total of 40 leaves 32 to read. If the rest does not come, the size differs from the
        // total and the request counts as unread.
        const QByteArray head = readN(s, 8);
        if (head.size() < 8)
            return false;
        const int total = qFromBigEndian<qint32>(head.constData() + 4);
        *whole = head + readN(s, total - 8);
        return whole->size() == total;
    }

    void serve(QTcpSocket* s)
    {
        if (m_behaviour == Peer::SilentDaemon)
            return;
        if (!readDaemonRequest(s, &loginRequest))
            return;
        if (m_behaviour == Peer::GarbageDaemon) {
            // These are 14 bytes, fewer than the 16 of a daemon header. The client goes on waiting
            // for the rest, which is why the expected text ends with the time-out reason.
            writeAll(s, "HTTP/1.0 400\r\n");
            return;
        }
        if (m_behaviour == Peer::NulDaemon) {
            // The length is given because the text holds a zero byte, at which a plain C string
            // would end after "VYX". With 13 bytes this too stays below the daemon's 16-byte
            // header.
            writeAll(s, QByteArray("VYX\0\1 n\xe4in \xff\n", 13));
            return;
        }
        writeAll(s, daemonAnswer(4, 0, "Willkommen\n"));
        QByteArray start;
        if (!readDaemonRequest(s, &start))
            return;
        // A refusal differs from a good start in the error code alone. The text is empty in both,
        // so the client has only its own message to show.
        writeAll(s, daemonAnswer(4, m_behaviour == Peer::RefusedStart ? 3 : 0, QByteArray()));
        if (m_behaviour == Peer::RefusedStart)
            return;
        if (m_behaviour == Peer::DropAfterDaemon) {
            s->disconnectFromHost();
            s->waitForDisconnected(5000);
            return;
        }
        if (m_behaviour == Peer::SilentAtId)
            return;
        // From here the order of reads and writes has to mirror the client's set-up exactly: two
        // lines echoed, a third answered by an empty line, one byte answered by "S", 15 bytes
        // echoed, then 30 bytes of version. readLine strips the newline, so the echo adds it
        // again. A step left out would shift all that follow.
        writeAll(s, readLine(s) + "\n");
        writeAll(s, readLine(s) + "\n");
        readLine(s);
        writeAll(s, "\n");
        readN(s, 1);
        writeAll(s, "S");
        writeAll(s, readN(s, 15));
        const QByteArray version = readN(s, 30);
        if (m_behaviour == Peer::WrongVersion) {
            // As long as the real version field, so the client gets a complete answer that differs
            // in content alone. HalfVersion below sends 12 of the 30 bytes and leaves the client
            // waiting for the other 18.
            writeAll(s, QByteArray(30, 'x'));
            return;
        }
        if (m_behaviour == Peer::HalfVersion) {
            writeAll(s, version.left(12));
            return;
        }
        writeAll(s, version);
        if (m_behaviour == Peer::SilentAtInit)
            return;
        if (m_behaviour == Peer::StallInInit) {
            // Taking the start of the client's first message puts the stall after the set-up's
            // plain bytes, inside the exchange of packets. The ten bytes sent then are less than a
            // packet header.
            readN(s, 64);
            writeAll(s, QByteArray(10, '\0'));
            return;
        }

        pakChannel channel;
        channel.socket = s;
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
        // The client learns from this list what the server offers. The first test asks for
        // anwendungInit_v4, so removing that name here breaks it.
        initAnswer.serviceNamesUX = {s3Literal("anwendungFinish"), s3Literal("anwendungInit_v4")};
        s3ServiceCodec<s3Service_communicationInit>::sendAnswer(&ep, initAnswer);
        pak_send(&channel, ep.serviceName(), &ep.packet());

        // One call: anwendungFinish, answered after a nested testOut request.
        if (!receive(&channel, &ep) || pak_getServiceName(&channel) != s3Literal("anwendungFinish"))
            return;
        // Set once the whole request is in and before the silent case returns, so a test that sees
        // it knows that the client's call is under way.
        callArrived = true;
        if (m_behaviour == Peer::SilentReply)
            return;
        // Lends the locals of serve() to call(). They stay valid for as long as the script runs,
        // so a script must not keep them for later use.
        m_channel = &channel;
        m_ep = &ep;
        if (script) {
            // A script that returns false cuts the connection with the client's call still open.
            // One that returns true lets anwendungFinish be answered, which ends the call on the
            // client's side.
            if (!script(*this)) {
                s->abort();
                return;
            }
            s3ServiceCodec<s3Service_anwendungFinish>::sendAnswer(&ep, s3Answer_anwendungFinish());
            pak_send(&channel, ep.serviceName(), &ep.packet());
            return;
        }
        if (m_behaviour == Peer::MalformedReply) {
            // The length field says 64 and 64 bytes are sent, so the packet is complete in itself.
            // What is wrong with it is the service name at offset 4, and the client's error is
            // expected to quote that name.
            QByteArray bogus(64, '\0');
            qToBigEndian<qint32>(64, bogus.data());
            memcpy(bogus.data() + 4, "keinDienst", 10);
            writeAll(s, bogus);
            return;
        }
        // The client is still waiting for anwendungFinish when this request arrives. It has to
        // answer testOut first and then go on waiting, since the outer answer is sent after the
        // nested one has come back.
        s3Request_testOut out;
        out.str = s3Literal("hallo");
        s3ServiceCodec<s3Service_testOut>::sendRequest(&ep, out);
        pak_send(&channel, ep.serviceName(), &ep.packet());
        if (!receive(&channel, &ep) || pak_getServiceName(&channel) != s3Literal("testOut"))
            return;
        testOutAnswered = true;
        s3ServiceCodec<s3Service_anwendungFinish>::sendAnswer(&ep, s3Answer_anwendungFinish());
        pak_send(&channel, ep.serviceName(), &ep.packet());
    }

    bool receive(pakChannel* channel, s3ServiceEndpoint* ep)
    {
        return pak_init_recv(channel, &ep->packet()).done() && pak_recv(channel, &ep->packet()).done();
    }

    Peer m_behaviour;
    pakChannel* m_channel = nullptr;
    s3ServiceEndpoint* m_ep = nullptr;
    std::thread m_thread;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_stop{false};
};

// Keeps the request codes whose ends have arrived. A test picks a code when it sends a request and
// waits until the same code shows up here.
class WaitingModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int requestCode) override { ends.append(requestCode); }
    QVector<int> ends;
};

class CommConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        // Short, so that the cases with a silent peer end quickly. The setting is static and
        // outlives the test, so TearDown sets it to 20000 again.
        s3CommHandlerSocketThread::setSetUpTimeoutMs(600);
        // The box of a broken connection goes to the trace instead of waiting for a click.
        glob::testFlags()->insert(199);
        glob::session()->setLoginName(s3Literal("anna"));
        glob::session()->setPassword(s3Literal("geheim"));
        glob::session()->setUserCode(s3String());
    }
    void TearDown() override
    {
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        glob::testFlags()->remove(199);
        s3SetServiceHost(nullptr);
    }

    // Connects and returns socket_connect's answer.
    bool connectTo(connection* con, WaitingModel* model, quint16 port, s3String* text)
    {
        do_send_socket_connect(model, 11, port, s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        // An ASSERT cannot be used in a function that returns a value. After a time-out the code
        // therefore goes on, and the failure is recorded here.
        EXPECT_TRUE(waitFor([&] { return model->ends.contains(11); }));
        bool ok = false;
        R_socket_connect(model, ok, *text);
        Q_UNUSED(con);
        return ok;
    }
};

} // namespace

TEST_F(CommConnection, ConnectsCallsWithNestedServerRequestAndCloses)
{
    // Peer, connection and model are declared in this order so that they are destroyed in reverse:
    // the model before its connection, and the connection before the peer.
    TestPeer peer(Peer::Good);
    connection con(1);
    WaitingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&con, &model, peer.port(), &text)) << qPrintable(text);
    EXPECT_TRUE(con.isConnected());
    EXPECT_TRUE(s3ServerFunctionAvailable(s3Literal("anwendungInit_v4")));

    do_send_anwendungFinish(&model, 12);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(12); }));
    EXPECT_TRUE(R_anwendungFinish(&model));
    EXPECT_TRUE(peer.testOutAnswered);
    // Both the call and the testOut request nested in it must have left the stack. An entry left
    // over would belong to a call that has already ended.
    EXPECT_TRUE(con.answerStack().isEmpty());

    do_send_socket_close(&model, 13);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(13); }));
    bool closeOk = false;
    EXPECT_TRUE(R_socket_close(&model, closeOk));
    EXPECT_TRUE(closeOk);
    EXPECT_FALSE(con.isConnected());
    // The password goes to the daemon's login and nowhere else.
    peer.join();
    EXPECT_TRUE(peer.loginRequest.contains("anna"));
    EXPECT_TRUE(peer.loginRequest.contains("geheim"));
}

TEST_F(CommConnection, PasswordNeverReachesTheTrace)
{
    // Static because the trace callback captures nothing and can reach no local variable. It is
    // cleared since it would keep its content if the test ran again in the same process.
    static QString traced;
    traced.clear();
    // Tracing every step slows the set-up, an instrumented build's most of all:
    // its bound is not what this test looks at.
    s3CommHandlerSocketThread::setSetUpTimeoutMs(kServerSetUpTestMs);
    for (int flag : {102, 103, 104, 110, 314, 400})
        glob::testFlags()->insert(flag);
    s3TestausProxy::instance()->setCallback([](const s3String& chunk, bool) { traced += chunk; });
    {
        // Connection and peer end inside this block, before the callback is removed, so the trace
        // written while closing is searched for the password too.
        TestPeer peer(Peer::Good);
        {
            connection con(8);
            WaitingModel model(&con);
            s3String text;
            EXPECT_TRUE(connectTo(&con, &model, peer.port(), &text)) << qPrintable(text);
        }
        peer.join();
        EXPECT_TRUE(peer.loginRequest.contains("geheim"));
    }
    s3TestausProxy::instance()->setCallback(nullptr);
    for (int flag : {102, 103, 104, 110, 314, 400})
        glob::testFlags()->remove(flag);
    // These two finds show that the trace was running and covered the login. Without them the
    // missing password would prove nothing.
    EXPECT_TRUE(traced.contains(QLatin1String("vyxdClient::sendRequest")));
    EXPECT_TRUE(traced.contains(QLatin1String("anna")));
    EXPECT_FALSE(traced.contains(QLatin1String("geheim")));
}

TEST_F(CommConnection, SetUpFaultsEndTheConnectWithAText)
{
    auto msg = [](int number) { return QString(s3GetMessageText(number)); };
    const QString server = QStringLiteral("\n\n%1: 127.0.0.1\n%2: /mandant").arg(msg(3655), msg(9185));
    const QString daemon = msg(3556) + QStringLiteral("\n\n");
    // A step that waited out the set-up's time says what it saw, then the plain reason.
    const QString tooSlow = QStringLiteral("\n\n") + msg(10424);
    // The texts are compared whole. Cases that run into the time limit end with tooSlow, while
    // RefusedStart, DropAfterDaemon and WrongVersion end at once on what the peer did.
    const struct
    {
        Peer fault;
        QString text;
    } cases[] = {
        {Peer::GarbageDaemon, daemon + msg(3756) + QStringLiteral("\nHTTP/1.0 400\r\n") + tooSlow},
        // Every byte that came is shown, a zero byte and bytes past ASCII too, each by itself.
        {Peer::NulDaemon, daemon + msg(3756) + QStringLiteral("\nVYX\\000\\001 n\\228in \\255\n") + tooSlow},
        {Peer::SilentDaemon, daemon + msg(10387) + tooSlow},
        {Peer::RefusedStart, msg(3556)},
        // No application id at all is a failed connection with its reason,
        // not a server of another application.
        {Peer::DropAfterDaemon, msg(3534) + server + QStringLiteral("\n\n") + msg(11100)},
        {Peer::SilentAtId, msg(3534) + server + tooSlow},
        {Peer::WrongVersion, QStringLiteral("%1\n%2: %3\n%4: %5")
                                     .arg(msg(3545), msg(3547), QString(30, QLatin1Char('x')), msg(3546),
                                          s3ClientCommunicationVersion()) +
                                 server},
        // A version that stops halfway is a server too slow, not another version.
        {Peer::HalfVersion, msg(3534) + server + tooSlow},
        {Peer::SilentAtInit, msg(3534) + tooSlow},
        // A header that stops halfway is bounded like the rest of the message.
        {Peer::StallInInit, msg(3534) + tooSlow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        TestPeer peer(c.fault);
        connection con(2);
        WaitingModel model(&con);
        s3String text;
        EXPECT_FALSE(connectTo(&con, &model, peer.port(), &text));
        EXPECT_EQ(QString(text), c.text);
        EXPECT_FALSE(con.isConnected());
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
    ASSERT_TRUE(waitFor([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(lost.first(), &badCon);
    // One plain reason for the user; the protocol's own wording is the trace's.
    EXPECT_EQ(QString(badCon.lostText()), s3GetMessageText(3548) + "\n(" + s3GetMessageText(10423) + ")");
    EXPECT_EQ(QString(badCon.protocolErrorText()), QStringLiteral("unknown service \"keinDienst\" received"));
    EXPECT_FALSE(badCon.isConnected());

    // The call on the good connection is sent after the other one has broken, which shows that the
    // loss did not reach it.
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
    // The socket thread waits for the answer of a call the server has.
    ASSERT_TRUE(waitFor([&] { return peer.callArrived.load(); }));
    // The peer does not answer this call, so the delete can return in time only if the client
    // breaks off its own wait.
    QElapsedTimer timer;
    timer.start();
    con.reset();
    EXPECT_LT(timer.elapsed(), 5000);
    // The thread is joined: whatever it posted is queued now, and finds nobody.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_FALSE(model.ends.contains(12));
}

// --- Files moved in blocks ---------------------------------------------------------------

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    // The term i / 251 keeps the blocks apart. With i * 7 alone the bytes would repeat every 256,
    // and all blocks of 4096 would be equal, so a swapped block would go unnoticed. Here byte 0 is
    // 0, while byte 4096 is 16: 28672 & 0xff is 0, and 4096 / 251 is 16.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// The server's side of a copy to the client: pushes the content in the blocks the client asks for.
bool copyToClient(TestPeer& peer, const s3String& destination, const QByteArray& content,
                  const s3String& checksum, bool* fromCache, int blocksBeforeDrop = -1)
{
    s3Request_fileCopyToClient request;
    request.destination = destination;
    request.fileSize = content.size();
    request.fileChecksum = checksum;
    s3Answer_fileCopyToClient answer;
    if (!peer.call<s3Service_fileCopyToClient>(request, answer) || !answer.ok)
        return false;
    *fromCache = answer.fileContainedInCache;
    if (answer.fileContainedInCache)
        return true;
    int blocks = 0;
    // With blocks of 4096, a file of 12305 bytes goes out from positions 0, 4096, 8192 and 12288,
    // the last push holding 17 bytes because mid() stops at the end. An empty file pushes nothing,
    // so the opening request alone has to produce it.
    for (int pos = 0; pos < content.size(); pos += answer.blockSize, ++blocks) {
        // The default of -1 matches no count, so all blocks are sent. A value of 1 stops before
        // the second push.
        if (blocks == blocksBeforeDrop)
            return false;
        s3Request_pushFile push;
        push.block = content.mid(pos, answer.blockSize);
        s3Answer_pushFile pushed;
        if (!peer.call<s3Service_pushFile>(push, pushed) || !pushed.ok)
            return false;
    }
    return true;
}

class CommFileTransfer : public CommConnection
{
protected:
    void SetUp() override
    {
        CommConnection::SetUp();
        s3String error;
        // A name that comes back unchanged is taken to mean that there is no temporary folder yet.
        // It is created only then, and tests that run later in the same process find it in place.
        if (s3TempFilePath(s3Literal("x")) == s3Literal("x")) {
            ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        }
        s3FileTransference::setBlockSizeForTest(4096);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        s3FileTransference::setBlockSizeForTest(0);
        CommConnection::TearDown();
    }
    // Connects to the peer, makes one call during which the peer runs its script;
    // what the script wrote is the test's to read once the peer is joined.
    void runCall(TestPeer& peer)
    {
        // The connection lives for this call alone and is closed when the function returns, so the
        // caller can join the peer right after.
        connection con(7);
        WaitingModel model(&con);
        s3String text;
        ASSERT_TRUE(connectTo(&con, &model, peer.port(), &text)) << qPrintable(text);
        bool lost = false;
        // The signal comes from an object shared by all connections, hence the check for this one.
        // The connect names no context object, so it must be undone by hand below: the lambda
        // refers to locals that end with this function.
        QMetaObject::Connection c = QObject::connect(
            s3CommHandlerMainThread::instance(), &s3CommHandlerMainThread::connectionLost,
            [&](connection* which, const s3String&) { lost = lost || which == &con; });
        do_send_anwendungFinish(&model, 12);
        EXPECT_TRUE(waitFor([&] { return model.ends.contains(12) || lost; }));
        if (model.ends.contains(12)) {
            EXPECT_TRUE(R_anwendungFinish(&model));
        }
        QObject::disconnect(c);
    }
    s3String path(const char* name) const { return s3String(m_dir.filePath(QString::fromLatin1(name))); }
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one, which the transfer of size
    // 0 needs.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(CommFileTransfer, FilesReachTheClientWholeInAnySize)
{
    // No block, part of one, exactly one, and three with a rest of 17 bytes. All sizes go to the
    // same destination, so each later transfer also replaces an existing file.
    const int sizes[] = {0, 1000, 4096, 3 * 4096 + 17};
    for (int size : sizes) {
        const s3String target = path("ziel.bin");
        const QByteArray content = pattern(size);
        // Starts with the value the test does not expect, so the check below fails if the script
        // never got as far as setting it.
        bool fromCache = true;
        bool done = false;
        TestPeer peer(Peer::Good, [&](TestPeer& p) {
            done = copyToClient(p, target, content, s3String(), &fromCache);
            return true;
        });
        runCall(peer);
        peer.join();
        EXPECT_TRUE(done) << size;
        EXPECT_FALSE(fromCache);
        EXPECT_EQ(readFile(target), content) << size;
    }
}

TEST_F(CommFileTransfer, SecondTransferOfAChecksumComesFromTheCache)
{
    const QByteArray content = pattern(10000);
    const s3String checksum = s3Literal("c0ffee42");
    bool first = true;
    bool second = false;
    // The checksum is a fixed label, not computed from the content; using it twice is what makes
    // the second copy a repeat. That copy starts only after the first succeeded, and a failure of
    // either drops the connection.
    TestPeer peer(Peer::Good, [&](TestPeer& p) {
        return copyToClient(p, path("eins.bin"), content, checksum, &first) &&
               copyToClient(p, path("zwei.bin"), content, checksum, &second);
    });
    runCall(peer);
    peer.join();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(readFile(path("zwei.bin")), content);
}

TEST_F(CommFileTransfer, BrokenTransferLeavesTheDestinationAsItWas)
{
    const s3String target = path("alt.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alter Inhalt");
    }
    bool fromCache = false;
    TestPeer peer(Peer::Good, [&](TestPeer& p) {
        // Announces three blocks and sends one, so the client holds part of the content when the
        // connection goes.
        copyToClient(p, target, pattern(3 * 4096), s3String(), &fromCache, 1);
        return false; // the server goes away after the first block
    });
    runCall(peer);
    EXPECT_EQ(readFile(target), QByteArray("alter Inhalt"));
    // The old file must also be the only one in the folder: a partly written file left beside it
    // would show up here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList() << "alt.txt");
}

TEST_F(CommFileTransfer, LocalTemporaryNamesStayInsideTheTemporaryFolder)
{
    // An empty path is the refusal. The third name enters a folder first but resolves to
    // "../flucht.txt", so looking at the start of a name would not be enough.
    for (const char* name : {"../flucht.txt", "/etc/flucht.txt", "a/../../flucht.txt"})
        EXPECT_TRUE(s3FileTransference::localFilePath(s3String(QString::fromLatin1(name)), true).isEmpty()) << name;
    EXPECT_TRUE(s3FileTransference::localFilePath(s3Literal("var/x.txt"), true).endsWith(QLatin1String("/var/x.txt")));
}

TEST_F(CommFileTransfer, FilesReachTheServerAndTheSourceGoesOnlyAfterTheServerHasThem)
{
    struct Case
    {
        int size;
        bool confirm;
        bool expectSourceLeft;
    };
    // The last case delivers every byte and then drops the connection, and the source must survive
    // that. The empty file is expected to stay even when the server confirms.
    const Case cases[] = {{0, true, true}, {1000, true, false}, {4096, true, false}, {3 * 4096 + 17, true, false}, {3 * 4096 + 17, false, true}};
    for (const Case& c : cases) {
        const s3String source = path("quelle.bin");
        const QByteArray content = pattern(c.size);
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QByteArray received;
        TestPeer peer(Peer::Good, [&](TestPeer& p) {
            s3Request_fileCopyToServer request;
            request.source = source;
            request.deleteSourceFile = true;
            s3Answer_fileCopyToServer answer;
            if (!p.call<s3Service_fileCopyToServer>(request, answer) || !answer.ok)
                return false;
            // Asks at least once, so an empty file is fetched too and ends on its empty block.
            // Otherwise the loop stops when the announced size is reached, without another request
            // to find the end.
            do {
                s3Answer_fetchFile block;
                if (!p.call<s3Service_fetchFile>(s3Request_fetchFile(), block) || !block.ok)
                    return false;
                received += block.block;
                if (block.block.isEmpty())
                    break;
            } while (received.size() < answer.fileSize);
            return c.confirm;
        });
        runCall(peer);
        peer.join();
        EXPECT_EQ(received, content) << c.size;
        EXPECT_EQ(QFile::exists(source), c.expectSourceLeft) << c.size << " confirm " << c.confirm;
        QFile::remove(source);
    }
}
