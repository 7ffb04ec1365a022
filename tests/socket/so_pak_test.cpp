/*
 * Tests the framing of messages over local connections. A message is a 64-byte header, with a
 * length that counts the header too and a service name, followed by the body. The channel sends
 * with pak_send, or receives with pak_init_recv and then pak_recv, while a TestPeer plays a
 * scripted partner. After each full block the receiver returns "s3_ack" and the sender waits for
 * it. Further tests cover refused lengths, silent and slow peers, the name field and the packet
 * trace.
 */
#include <socket/so_pak.h>
#include <socket/so_vpk.h>
#include <socket/socket.h>

#include "sockettestpeer.h"
#include "sockettestsupport.h"
#include "../support/testsupport.h"

#include <core/s3exception.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

namespace {
// A client channel connected to a test peer, with a chosen block size.
class FramingTest : public ::testing::Test
{
protected:
    // Block size and message limit are settings outside the channel. Without the reset, a test
    // that chooses blocks of 128 would change the tests that run after it.
    void TearDown() override
    {
        s3SocketDelete(channel.socket);
        pak_setMaxPaketSize(8192);
        pak_setMaxMessageLength(pak_defaultMaxMessageLength);
    }
    void connect(TestPeer& peer)
    {
        s3String error;
        channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
        ASSERT_NE(channel.socket, nullptr) << error.toStdString();
    }
    // A message of `length` bytes whose values are the bytes 'a', 'b', ...
    void prepare(int length)
    {
        // The 64 header bytes are just reserved here; pak_send supplies length and name. The
        // length passed in includes them, so it must be at least 64, and exactly 64 gives an empty
        // body.
        buffer.resize(SIZE_PAKET_HEADER);
        QByteArray body(length - SIZE_PAKET_HEADER, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = char('a' + i % 26);
        buffer.append(body.constData(), body.size());
    }
    pakChannel channel;
    s3PacketBuffer buffer;
};
} // namespace

TEST_F(FramingTest, CommunicationInitRequestIsOneShortBlock)
{
    QByteArray received;
    TestPeer peer([&](QTcpSocket* s) { received = peerReadMessage(s, 8192); });
    connect(peer);
    buffer.resize(SIZE_PAKET_HEADER);
    vpk_cursor b;
    vpk_init(&b, &buffer);
    vpk_put_int(&b, 8192, true);
    vpk_put_bool(&b, true, true);
    EXPECT_TRUE(pak_send(&channel, s3String("communicationInit"), &buffer));
    peer.wait();
    // The length 0x48 is 72: 64 bytes of header and 8 of body. The 17 letters of the name and 43
    // zeros fill its 60-byte field. With 72 of 8192 bytes no block is full, so no acknowledgement
    // is due.
    EXPECT_EQ(received, fromHex("00 00 00 48") + QByteArray("communicationInit") + QByteArray(43, '\0') +
                            fromHex("01 68 38 31 39 32 03 31"));
}

TEST_F(FramingTest, SendAwaitsAnAcknowledgementAfterEveryFullBlock)
{
    // length, acknowledgements the peer sends
    const struct
    {
        // An acknowledgement is due per full block, so the number is length / 8192 rounded down.
        // 8192 needs one although nothing follows it; 20000 needs two, and its last 3616 bytes
        // need none.
        int length;
        int acks;
    } cases[] = {{64, 0}, {8192, 1}, {8193, 1}, {16384, 2}, {20000, 2}};
    for (const auto& c : cases) {
        QByteArray received;
        TestPeer peer([&](QTcpSocket* s) { received = peerReadMessage(s, 8192); });
        connect(peer);
        prepare(c.length);
        EXPECT_TRUE(pak_send(&channel, s3String("maskeInit"), &buffer)) << c.length;
        peer.wait();
        ASSERT_EQ(received.size(), c.length);
        EXPECT_EQ(received.mid(64), QByteArray(buffer.constData() + 64, c.length - 64));
        // These 14 bytes are the four of the length, high byte first, and the name with its
        // closing zero. The lengths used here fit into 16 bits, so the first two are zero: 20000
        // arrives as 00 00 4E 20.
        EXPECT_EQ(received.left(14), fromHex("00 00") + char(c.length >> 8) + char(c.length) + QByteArray("maskeInit", 10));
        s3SocketDelete(channel.socket);
    }
}

TEST_F(FramingTest, ReceiveAcknowledgesEveryFullBlockCountedFromTheMessageStart)
{
    pak_setMaxPaketSize(128);
    const struct
    {
        int length;
        int acks;
    } cases[] = {{64, 0}, {128, 1}, {129, 1}, {256, 2}, {300, 2}};
    for (const auto& c : cases) {
        QByteArray message = peerHeader(c.length, "showScreen");
        for (int i = 64; i < c.length; ++i)
            message += char(i);
        QList<QByteArray> acks;
        TestPeer peer([&](QTcpSocket* s) {
            // The first piece is shorter than a block: the client completes it.
            peerWrite(s, message.left(100));
            // The pause gives the first 100 bytes time to arrive apart from the rest, so that the
            // block of 128 has to be completed from a later piece.
            QThread::msleep(20);
            acks = peerSendMessage(s, message.mid(100), 128);
            // Acknowledgements come at 128 and 256 bytes of the message, not per piece.
            while (acks.size() < c.acks)
                acks.append(peerRead(s, 6, 2000));
        });
        connect(peer);
        // done() speaks for this first step, not for the whole message: of 300 bytes the remainder
        // comes with pak_recv. Service name and total length can already be asked for in between.
        const pakReceived first = pak_init_recv(&channel, &buffer);
        EXPECT_TRUE(first.done()) << c.length;
        EXPECT_GT(first.bytes, 0) << c.length;
        EXPECT_EQ(pak_getServiceName(&channel), QStringLiteral("showScreen"));
        EXPECT_EQ(pak_getPaketLength(&channel), c.length);
        EXPECT_TRUE(pak_recv(&channel, &buffer).done());
        EXPECT_EQ(QByteArray(buffer.constData(), buffer.size()), message);
        peer.wait();
        // The peer's loop also appends reads that brought too little, so the size of acks proves
        // nothing. Just the entries that spell s3_ack in full are counted.
        int real = 0;
        for (const QByteArray& a : acks)
            real += a == "s3_ack" ? 1 : 0;
        EXPECT_EQ(real, c.acks) << c.length;
        s3SocketDelete(channel.socket);
    }
}

TEST_F(FramingTest, WrongOrMissingAcknowledgementFailsTheSend)
{
    pak_setMaxPaketSize(128);
    // With blocks of 128, sending 300 bytes pauses for an acknowledgement after the first 128. One
    // peer then answers with six wrong bytes, the other with four of the six; either must fail the
    // send.
    for (const QByteArray& answer : {QByteArray("s3_nak"), QByteArray("s3_a")}) {
        TestPeer peer([&](QTcpSocket* s) {
            peerRead(s, 128);
            peerWrite(s, answer);
        });
        connect(peer);
        prepare(300);
        EXPECT_FALSE(pak_send(&channel, s3String("x"), &buffer));
        EXPECT_TRUE(channel.errorText.contains(QLatin1String("pak_recv_ack"))) << channel.errorText.toStdString();
        peer.wait();
        s3SocketDelete(channel.socket);
    }
}

TEST_F(FramingTest, AnnouncedLengthsOutsideTheMessageAreRefused)
{
    const struct
    {
        // The peer sends 100 bytes in each case, 64 of header and 36 of body, so an announced 70
        // is less than what has already come. The upper cases are the largest int and one byte
        // past a limit; a cap of 0 selects the default limit.
        int length;
        const char* text;
        int cap;
    } cases[] = {
        {70, "fewer than", 1 << 20}, {-5, "fewer than", 1 << 20}, {0x7fffffff, "more than", 1 << 20}, {(1 << 20) + 1, "more than", 1 << 20},
        // Without a setting no message beyond what real screens need is taken.
        {(16 << 20) + 1, "more than", 0}};
    for (const auto& c : cases) {
        pak_setMaxMessageLength(c.cap > 0 ? c.cap : pak_defaultMaxMessageLength);
        TestPeer peer([&](QTcpSocket* s) { peerWrite(s, peerHeader(c.length, "x") + QByteArray(36, 'y')); });
        connect(peer);
        EXPECT_EQ(pak_init_recv(&channel, &buffer).outcome, pakReceive::LengthRefused) << c.length;
        EXPECT_EQ(buffer.size(), 0);
        EXPECT_EQ(pak_getPaketLength(&channel), 0);
        // A refused length must not have been used to reserve memory: the capacity stays below 1
        // MiB even where more than 16 MiB were announced.
        EXPECT_LT(buffer.capacity(), 1 << 20);
        EXPECT_TRUE(channel.errorText.contains(QLatin1String(c.text))) << channel.errorText.toStdString();
        peer.wait();
        s3SocketDelete(channel.socket);
    }
}

TEST_F(FramingTest, PeerLeavingMidMessageOrStallingEndsTheExchange)
{
    TestPeer gone([&](QTcpSocket* s) { peerWrite(s, peerHeader(1000, "x") + QByteArray(100, 'y')); });
    connect(gone);
    // 164 is the header plus the 100 bytes sent. The other 836 of the announced 1000 do not come,
    // because the peer's script ends there.
    EXPECT_EQ(pak_init_recv(&channel, &buffer).bytes, 164);
    EXPECT_EQ(pak_recv(&channel, &buffer).outcome, pakReceive::NothingRead);
    EXPECT_EQ(pak_getPaketLength(&channel), 0);
    gone.wait();
    s3SocketDelete(channel.socket);

    // The promise keeps the second peer connected but silent, so the stall time has to end
    // pak_recv, not a closed connection. It must be fulfilled at the end, since the peer waits for
    // it without a limit.
    std::promise<void> done;
    TestPeer stalled([&](QTcpSocket* s) {
        peerWrite(s, peerHeader(1000, "x") + QByteArray(100, 'y'));
        done.get_future().wait();
    });
    connect(stalled);
    channel.stallTimeoutMs = 300;
    EXPECT_EQ(pak_init_recv(&channel, &buffer).bytes, 164);
    EXPECT_EQ(pak_recv(&channel, &buffer).outcome, pakReceive::NothingRead);
    EXPECT_TRUE(channel.errorText.contains(QLatin1String("300 ms")));
    done.set_value();
}

// A begun message must bring 64 KiB per stall time: a peer that keeps sending,
// only a byte now and then, is gone as a silent one is; one that sends steadily
// gets through, however long the whole message takes.
TEST_F(FramingTest, ABegunMessageMustProgressBy64KiBPerStallTime)
{
    pak_setMaxPaketSize(1 << 20); // one block: no acknowledgement paces the peer
    std::promise<void> done;
    TestPeer trickling([&](QTcpSocket* s) {
        // 70064 bytes come at once, more than the 65536 asked for per stall time, so the message
        // starts out well. After that a byte every 20 ms makes about 15 in 300 ms, far below the
        // rule.
        peerWrite(s, peerHeader(100000, "x") + QByteArray(70000, 'y'));
        // A few seconds at most, so that a reader without the rule ends too.
        auto stop = done.get_future();
        for (int i = 0; i < 200 && stop.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout; ++i)
            peerWrite(s, "z");
    });
    connect(trickling);
    channel.stallTimeoutMs = 300;
    ASSERT_TRUE(pak_init_recv(&channel, &buffer).done());
    EXPECT_EQ(pak_recv(&channel, &buffer).outcome, pakReceive::NothingRead);
    EXPECT_EQ(channel.errorText, s3String("pak_recv: the rest of the message \"x\" came slower than 64 KiB in 300 ms"));
    EXPECT_EQ(channel.errorReason, s3LossTooSlow);
    // Fulfilled before the wait below, because the peer's loop watches the promise and would
    // otherwise go on through its 200 rounds.
    done.set_value();
    s3SocketDelete(channel.socket);
    trickling.wait();

    // Six times 64 KiB is 393216 bytes, sent as 24 pieces of 16 KiB with 100 ms between them. That
    // takes about 2.4 s, but brings some 160 KiB in each stall time of 1000 ms, well above the 64
    // KiB needed.
    const int length = 6 * pak_minimumProgress;
    TestPeer steady([&](QTcpSocket* s) {
        const QByteArray message = peerHeader(length, "x") + QByteArray(length - 64, 'y');
        for (int sent = 0; sent < length; sent += 16 * 1024) {
            peerWrite(s, message.mid(sent, 16 * 1024));
            QThread::msleep(100);
        }
    });
    connect(steady);
    channel.stallTimeoutMs = 1000; // the message takes more than twice that
    ASSERT_TRUE(pak_init_recv(&channel, &buffer).done());
    EXPECT_TRUE(pak_recv(&channel, &buffer).done()) << channel.errorText.toStdString();
    EXPECT_EQ(buffer.size(), length);
}

TEST_F(FramingTest, HeaderThatStopsHalfwayEndsTheExchangeWithinTheStallTime)
{
    // The wait for a message's first byte has no bound; the rest of its header has.
    std::promise<void> done;
    TestPeer stalled([&](QTcpSocket* s) {
        // 400 ms of silence is longer than the stall time of 300 ms and must not end the wait for
        // the first byte. The ten header bytes sent next start the part that is bounded.
        QThread::msleep(400);
        peerWrite(s, peerHeader(1000, "x").left(10));
        // Long enough that only a bounded read ends before the peer leaves.
        done.get_future().wait_for(std::chrono::seconds(4));
    });
    connect(stalled);
    channel.stallTimeoutMs = 300;
    EXPECT_EQ(pak_init_recv(&channel, &buffer).outcome, pakReceive::NothingRead);
    EXPECT_EQ(channel.errorText, s3String("pak_init_recv: the header of the message did not arrive within 300 ms"));
    // The connection is still up, which shows that the time limit ended the read and not the
    // peer's leaving.
    EXPECT_EQ(channel.socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(pak_getPaketLength(&channel), 0);
    done.set_value();
}

TEST(pakHeaderTest, NamesAreCutTo59BytesAndReadUpToTheZero)
{
    char header[64];
    // The filling makes a byte that pak_put_header leaves untouched show up as 'q'. Of the 70
    // letters 59 are kept so that the last byte can be zero: 4 + 59 + 1 = 64. The length
    // 0x01020304 shows the byte order.
    std::memset(header, 'q', 64);
    pak_put_header(header, s3String(QString(70, QLatin1Char('n'))), 0x01020304);
    EXPECT_EQ(QByteArray(header, 64), fromHex("01 02 03 04") + QByteArray(59, 'n') + QByteArray(1, '\0'));
    // The buffer still holds the long name, so the zeros after "ab" show that old letters are
    // overwritten and not left behind a shorter name.
    pak_put_header(header, s3String("ab"), 64);
    EXPECT_EQ(QByteArray(header, 8), fromHex("00 00 00 40 61 62 00 00"));
}

TEST_F(FramingTest, NameFieldWithoutZeroGivesAllSixtyBytes)
{
    // The field is filled to its last byte, so the reader has to stop at 60 by itself instead of
    // searching on for a zero. A length of 64 means no body, and pak_recv has nothing left to
    // fetch.
    QByteArray header = peerHeader(64, QByteArray(60, 'z'));
    TestPeer peer([&](QTcpSocket* s) { peerWrite(s, header); });
    connect(peer);
    EXPECT_EQ(pak_init_recv(&channel, &buffer).bytes, 64);
    EXPECT_EQ(pak_getServiceName(&channel), QString(60, QLatin1Char('z')));
    EXPECT_TRUE(pak_recv(&channel, &buffer).done());
    peer.wait();
}

TEST(pakSizeTest, BlockSizeBelow128IsAProgramError)
{
    // 127 is the largest size refused and 128 the smallest accepted, so the pair fixes the limit
    // from both sides.
    EXPECT_THROW(pak_setMaxPaketSize(127), s3Exception);
    pak_setMaxPaketSize(128);
    EXPECT_EQ(pak_getMaxPaketSize(), 128);
    // This test runs without the fixture and its TearDown, so it puts the setting back itself.
    pak_setMaxPaketSize(8192);
}

TEST_F(FramingTest, PacketTraceNeverShowsTheDataOfSecretServices)
{
    TestPeer peer([&](QTcpSocket* s) {
        peerReadMessage(s, 8192);
        peerReadMessage(s, 8192);
        peerWrite(s, peerHeader(70, "anwendungInit") + "tokenA");
    });
    connect(peer);
    TraceCapture trace({103});
    buffer.resize(SIZE_PAKET_HEADER);
    vpk_cursor b;
    vpk_init(&b, &buffer);
    vpk_put_string(&b, s3String("Geheim1"), true);
    EXPECT_TRUE(pak_send(&channel, s3String("anwendungInit"), &buffer));
    // Cutting the buffer back to the header drops the body of the first message; the cursor is
    // then set up anew before the next value is written.
    buffer.resize(SIZE_PAKET_HEADER);
    vpk_init(&b, &buffer);
    vpk_put_string(&b, s3String("plain\n"), true);
    EXPECT_TRUE(pak_send(&channel, s3String("maskeInit"), &buffer));
    EXPECT_EQ(pak_init_recv(&channel, &buffer).bytes, 70);
    EXPECT_TRUE(pak_recv(&channel, &buffer).done());
    const QString text = trace.all();
    EXPECT_FALSE(text.contains(QLatin1String("Geheim1")));
    EXPECT_FALSE(text.contains(QLatin1String("tokenA")));
    // The sizes stay visible and just the data is replaced. 73 is the header plus 9 body bytes:
    // the seven letters of "Geheim1" and two bytes ahead of them.
    EXPECT_TRUE(text.contains(QLatin1String(
        "pak_send(): len_send=73 len_done=73 paketLength=73 serviceName=\"anwendungInit\" data=<9 bytes not shown>\n")))
        << text.toStdString();
    // The counterpart for a service that is not secret: its data is printed, with unprintable
    // bytes as hex in brackets. The (0x6) is the length of "plain" with its newline.
    EXPECT_TRUE(text.contains(QLatin1String(
        "pak_send(): len_send=72 len_done=72 paketLength=72 serviceName=\"maskeInit\" data='\n(0x4)(0x6)plain(0xa)\n'\n")));
    // The same rule holds when receiving, where the service name comes from the peer's header: the
    // 6 bytes of "tokenA" are counted but not shown.
    EXPECT_TRUE(text.contains(QLatin1String(
        "pak_init_recv(): len_recv=70 paketLength=70 serviceName=\"anwendungInit\" data=<6 bytes not shown>\n")));
    peer.wait();
}

TEST_F(FramingTest, FixedBlockSizeOfAConnectionOutlastsAChangeOfTheSetting)
{
    QByteArray message = peerHeader(300, "x") + QByteArray(236, 'v');
    QList<QByteArray> acks;
    TestPeer peer([&](QTcpSocket* s) { acks = peerSendMessage(s, message, 128); });
    connect(peer);
    // The channel's own 128 outranks the 4096 set next. The two acknowledgements expected below
    // fall at 128 and 256 of the 300 bytes; with blocks of 4096 none would be due.
    channel.maxPaketSize = 128;
    pak_setMaxPaketSize(4096);
    EXPECT_TRUE(pak_init_recv(&channel, &buffer).done());
    EXPECT_TRUE(pak_recv(&channel, &buffer).done());
    peer.wait();
    EXPECT_EQ(acks, (QList<QByteArray>{"s3_ack", "s3_ack"}));
    EXPECT_EQ(QByteArray(buffer.constData(), buffer.size()), message);
}
