// What one large answer costs the client in memory, through the real path: a
// peer on loopback sends a full-size communicationInit answer of short texts,
// the framing receives it and the service codec reads it. The buffer it came
// in and its values together take at most the message's budget at any
// moment, a refusal names the values' memory as the reason, and a refused
// message leaves nothing resident behind it.
#include "sockettestpeer.h"

#include <shared/s3services.h>
#include <socket/so_pak.h>
#include <socket/so_vpk.h>
#include <socket/socket.h>

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Resident memory of this process, and its peak since the last reset, in bytes.
qint64 statusValue(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// The body of a communicationInit answer: the service names as one string
// array (with its header) of `count` texts of `text`.
QByteArray answerBody(int count, const QByteArray& text)
{
    const QByteArray digits = QByteArray::number(count);
    QByteArray body = QByteArray("\x06\x01S", 3) + char(100 + digits.size()) + digits;
    const QByteArray element = char(text.size()) + text;
    body.reserve(body.size() + count * element.size());
    for (int i = 0; i < count; ++i)
        body += element;
    return body;
}

struct Outcome
{
    bool read = false;
    int reason = 0;
    qint64 budget = 0;
    qint64 peakGrowth = 0;
    qint64 leftResident = 0;
};

// Receives the answer from a peer and reads it as the client does.
Outcome receiveAndRead(int count, const QByteArray& text)
{
    Outcome outcome;
    // The peer's bytes are in place before the count starts: only the client's side counts.
    const QByteArray body = answerBody(count, text);
    const QByteArray message = peerHeader(64 + body.size(), "communicationInit") + body;
    vpk_releaseMemory();
    const bool peak = resetPeak();
    const qint64 before = statusValue("VmRSS:");
    {
        TestPeer peer([&](QTcpSocket* s) { peerSendMessage(s, message, 1 << 16); });
        pakChannel channel;
        s3String error;
        channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
        EXPECT_NE(channel.socket, nullptr) << error.toStdString();
        if (channel.socket == nullptr)
            return outcome;
        channel.maxPaketSize = 1 << 16;
        s3ServiceEndpoint endpoint;
        endpoint.setConnected(true);
        EXPECT_TRUE(pak_init_recv(&channel, &endpoint.packet()).done());
        EXPECT_TRUE(pak_recv(&channel, &endpoint.packet()).done()) << channel.errorText.toStdString();
        peer.wait();
        s3SocketDelete(channel.socket);
        outcome.budget = vpk_budgetFor(endpoint.packet().size());
        s3Answer_communicationInit answer;
        outcome.read = s3ServiceCodec<s3Service_communicationInit>::recvAnswer(&endpoint, answer);
        outcome.reason = endpoint.protocolFailReason();
        outcome.peakGrowth = peak ? statusValue("VmHWM:") - before : -1;
    }
    vpk_releaseMemory();
    outcome.leftResident = statusValue("VmRSS:") - before;
    return outcome;
}

} // namespace

TEST(ServiceMemory, AFullSizeAnswerOfShortTextsStaysInItsBudgetAndARefusedOneGivesItsMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator neither reports heap use nor gives freed memory back at once";
#endif
    const int fullSize = pak_defaultMaxMessageLength - 1024;
    const struct
    {
        const char* text;
        int count;
        bool read;
    } cases[] = {
        {"a", fullSize / 2, false},  // shared one-byte texts: their slots alone pass four times the message
        {"ab", fullSize / 3, false}, // a heap block each
        {"a", 1 << 21, true},        // a smaller one stays within the allowance
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text(c.text);
        SCOPED_TRACE(c.count);
        const Outcome o = receiveAndRead(c.count, text);
        EXPECT_EQ(o.read, c.read);
        // The message is within the length the client takes: its values are what is too large.
        EXPECT_EQ(o.reason, c.read ? 0 : int(s3LossTooManyValues));
        if (o.peakGrowth >= 0) {
            EXPECT_LE(o.peakGrowth, o.budget + (qint64(8) << 20));
        }
        EXPECT_LE(o.leftResident, qint64(8) << 20) << "resident after the message is gone";
    }
}

// A connection keeps its receive buffer at the size of its largest message so
// far; what a later, smaller message may take is its own budget all the same.
// Three requests on one connection: a message of 500,000 two-character texts
// is read before and after an answer of nearly the largest size.
TEST(ServiceMemory, AMessageReadAfterALargeAnswerHasTheBudgetItHadBefore)
{
    const QByteArray twoCharacters = answerBody(500000, "ab");
    const int largeCount = (pak_defaultMaxMessageLength - 1024) / 91;
    const QByteArray large = answerBody(largeCount, QByteArray(90, 'v'));
    const QList<QByteArray> answers = {peerHeader(64 + twoCharacters.size(), "communicationInit") + twoCharacters,
                                       peerHeader(64 + large.size(), "communicationInit") + large,
                                       peerHeader(64 + twoCharacters.size(), "communicationInit") + twoCharacters};
    TestPeer peer([&](QTcpSocket* s) {
        for (const QByteArray& answer : answers) {
            // The client reads half a million values before it asks again: with
            // every trace on and under a sanitizer, far longer than a usual wait.
            if (peerReadMessage(s, 1 << 16, 300000).isEmpty())
                return;
            peerSendMessage(s, answer, 1 << 16);
        }
    });
    pakChannel channel;
    s3String error;
    channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
    ASSERT_NE(channel.socket, nullptr) << error.toStdString();
    channel.maxPaketSize = 1 << 16;
    s3ServiceEndpoint endpoint;
    endpoint.setConnected(true);
    const int counts[] = {500000, largeCount, 500000};
    qint64 budgets[3] = {};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        s3Request_communicationInit request;
        request.maxPaketSize = 1 << 16;
        s3ServiceCodec<s3Service_communicationInit>::sendRequest(&endpoint, request);
        ASSERT_TRUE(pak_send(&channel, s3String("communicationInit"), &endpoint.packet())) << channel.errorText.toStdString();
        ASSERT_TRUE(pak_init_recv(&channel, &endpoint.packet()).done()) << channel.errorText.toStdString();
        ASSERT_TRUE(pak_recv(&channel, &endpoint.packet()).done()) << channel.errorText.toStdString();
        ASSERT_EQ(endpoint.packet().size(), answers[i].size());
        vpk_cursor cursor;
        vpk_init(&cursor, &endpoint.packet());
        budgets[i] = cursor.budget;
        s3Answer_communicationInit answer;
        EXPECT_TRUE(s3ServiceCodec<s3Service_communicationInit>::recvAnswer(&endpoint, answer))
            << "budget " << cursor.budget << ": " << endpoint.protocolErrorText().toStdString();
        EXPECT_EQ(endpoint.protocolFailReason(), 0);
        EXPECT_EQ(answer.serviceNamesUX.size(), counts[i]);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(budgets[2], budgets[0]) << "the large answer before it takes nothing from the message's budget";
    s3SocketDelete(channel.socket);
    peer.wait();
}
