/*
 * Sends requests and answers of the socket services from one in-memory endpoint to another and
 * checks what is read back. A macro turns each entry of the service lists into a table row that
 * runs roundTrip for that service, so a service added to a list is covered without a new test. The
 * golden tests pin exact body bytes, which a round trip cannot do, because a change made alike to
 * writer and reader would still pass there. The last group feeds in answers of the wrong form, cut
 * answers and a forged one, and expects the connection to be marked as failed.
 */
#include "servicetestsupport.h"

#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs request and answer of one service through a caller and a callee endpoint. The two fill
// functions set the fields of a message from the sampler. They also fill the objects that are
// about to receive, so a field the reader skips keeps a sample value and the comparison fails.
template <class Svc, class FillRequest, class FillAnswer>
void roundTrip(FillRequest fillRequest, FillAnswer fillAnswer)
{
    using Codec = s3ServiceCodec<Svc>;
    using Request = typename Svc::Request;
    using Answer = typename Svc::Answer;
    // The server calls the services it offers the client, and the other way round.
    const bool serverCalls = Svc::kind == s3ServiceKind::Immediate || Svc::kind == s3ServiceKind::Modal;
    // The two endpoints always take opposite sides. For an Immediate or Modal service the caller
    // is the ServerSide one, for the other kinds the ClientSide one.
    s3ServiceEndpoint caller(serverCalls ? s3CallNesting::ServerSide : s3CallNesting::ClientSide);
    s3ServiceEndpoint callee(serverCalls ? s3CallNesting::ClientSide : s3CallNesting::ServerSide);
    caller.setConnected(true);
    callee.setConnected(true);
    const auto pass = [&](s3ServiceEndpoint& from, s3ServiceEndpoint& to) {
        // InProcess services do not go through deliver: their packet is copied byte for byte. The
        // resize to 0 comes first because append adds to what the packet already holds, its header
        // included.
        if (Svc::kind != s3ServiceKind::InProcess)
            return deliver(from, to);
        to.packet().resize(0);
        to.packet().append(from.packet().constData(), from.packet().size());
        return true;
    };
    Sampler sampler;
    // Round 0 sends default-constructed messages and round 1 sampled ones. Both use the same pair
    // of endpoints, so the second round also shows that the first left nothing behind in them.
    for (int round = 0; round < 2; ++round) {
        Request request;
        if (round == 1)
            fillRequest(sampler, request);
        Codec::sendRequest(&caller, request);
        EXPECT_EQ(caller.serviceName(), Svc::serviceName());
        // Taken before the packet moves on, because the caller's packet is later replaced by the
        // answer.
        const QByteArray sent = bodyBytes(caller);
        ASSERT_TRUE(pass(caller, callee)) << callee.protocolErrorText().toStdString();
        Request got;
        fillRequest(sampler, got); // every field must be overwritten
        ASSERT_TRUE(Codec::recvRequest(&callee, got)) << callee.protocolErrorText().toStdString();
        EXPECT_TRUE(got == request);
        // Nothing was left unread: the request packs to the very same bytes.
        s3ServiceEndpoint again;
        Codec::pack(&again, got);
        EXPECT_EQ(bodyBytes(again), sent);

        Answer answer;
        if (round == 1)
            fillAnswer(sampler, answer);
        Codec::sendAnswer(&callee, answer);
        EXPECT_EQ(callee.serviceName(), Svc::serviceName());
        ASSERT_TRUE(pass(callee, caller)) << caller.protocolErrorText().toStdString();
        Answer back;
        fillAnswer(sampler, back);
        ASSERT_TRUE(Codec::recvAnswer(&caller, back)) << caller.protocolErrorText().toStdString();
        EXPECT_TRUE(back == answer);
    }
    // Each answer received must have closed the call its request opened, so after two rounds none
    // is left.
    EXPECT_EQ(caller.openCalls().depth(), 0);
}

// Builds one table row: the service name as text and a function that runs its round trip. The
// field lists expand to one SAMPLE_SERVICE_FIELD per field and rely on the parameter names sampler
// and message. A service without fields expands to nothing, hence the casts to void against
// unused-parameter warnings.
#define ROUND_TRIP(name)                                       \
    {#name, [] {                                               \
         roundTrip<s3Service_##name>(                          \
             [](Sampler& sampler, s3Request_##name& message) { \
                 (void)sampler;                                \
                 (void)message;                                \
                 S3_REQ_##name(SAMPLE_SERVICE_FIELD)           \
             },                                                \
             [](Sampler& sampler, s3Answer_##name& message) {  \
                 (void)sampler;                                \
                 (void)message;                                \
                 S3_ANS_##name(SAMPLE_SERVICE_FIELD)           \
             });                                               \
     }},
// The modal list passes a second argument, which does not matter for packing and is dropped here.
#define ROUND_TRIP_MODAL(name, managed) ROUND_TRIP(name)

struct Case
{
    const char* service;
    std::function<void()> check;
};
const Case everyService[] = {
    S3_SERVICES_UX(ROUND_TRIP) S3_SERVICES_INPROCESS(ROUND_TRIP)
        S3_SERVICES_PC_IMMEDIATE(ROUND_TRIP) S3_SERVICES_PC_MODAL(ROUND_TRIP_MODAL)};
} // namespace

TEST(serviceCodecTest, EveryServiceRoundTripsBothHalvesFieldByField)
{
    // Guards against a list that shrinks unnoticed: 43 + 2 + 45 + 19 makes 109 rows, in the order
    // the lists stand in the table. Adding or removing a service means changing its number here.
    EXPECT_EQ(sizeof(everyService) / sizeof(everyService[0]), 43u + 2u + 45u + 19u);
    for (const Case& c : everyService) {
        SCOPED_TRACE(c.service);
        c.check();
    }
}

TEST(serviceCodecTest, GoldenBytesOfTheSocketServices)
{
    // This endpoint is never set connected and serves as both ends: what one stub packs, the next
    // one reads from the same packet.
    s3ServiceEndpoint con;
    CLIENT_SEND_socket_connect(&con, 22, s3String("abc"), false, s3String());
    EXPECT_EQ(con.serviceName(), "socket_connect");
    // Port 22 is the byte 16 in hex, "abc" follows its length 03, false is the digit 30, and the
    // empty string has length 00. The byte in front of each value marks its type.
    EXPECT_EQ(bodyBytes(con), fromHex("01 16  04 03 61 62 63  03 30  04 00"));
    // The start values all differ from what was sent, so an output the stub leaves alone shows up
    // below. The same goes for initOk, which starts as true and must come back false.
    int port = 0;
    s3String server, dir(QStringLiteral("old"));
    bool ssl = true;
    EXPECT_TRUE(SERVER_RECV_socket_connect(&con, port, server, ssl, dir));
    EXPECT_EQ(port, 22);
    EXPECT_EQ(server, "abc");
    EXPECT_FALSE(ssl);
    EXPECT_TRUE(dir.isEmpty());
    SERVER_SEND_socket_connect(&con, false, s3String("no"));
    bool initOk = true;
    s3String result;
    EXPECT_TRUE(CLIENT_RECV_socket_connect(&con, initOk, result));
    EXPECT_FALSE(initOk);
    EXPECT_EQ(result, "no");

    s3ServiceEndpoint close;
    CLIENT_SEND_socket_close(&close);
    // A request without fields is 64 bytes long, the size of the header alone.
    EXPECT_EQ(close.packet().size(), 64);
    EXPECT_TRUE(SERVER_RECV_socket_close(&close));
    SERVER_SEND_socket_close(&close, true);
    EXPECT_EQ(bodyBytes(close), fromHex("03 31"));
}

TEST(serviceCodecTest, GoldenBytesOfARecordField)
{
    s3ServiceEndpoint server(s3CallNesting::ServerSide);
    s3ServiceCodec<s3Service_setScreenField>::sendRequest(
        &server, s3Request_setScreenField{5, s3String("x"), 0, ID(s3String("v"), s3String(), -1, 255, true)});
    // The record starts with 06 and its type name "ID.5" with length 04. Its members follow
    // without type bytes of their own: 01 76 is "v", 00 the empty string, 66 2d 31 is -1, 67 32 35
    // 35 is 255 and 31 is true. In a number's text form the first byte is 100 plus the count of
    // characters: 0x67 is 103, so three digits follow.
    EXPECT_EQ(bodyBytes(server), fromHex("01 05  04 01 78  01 00  06 04 49 44 2e 35  01 76 00 66 2d 31 67 32 35 35 31"));
    s3ServiceEndpoint client;
    ASSERT_TRUE(deliver(server, client));
    // Row starts at 9 because the value sent is 0, which an untouched zero would hide.
    int s3ID = 0, row = 9;
    s3String s3Type;
    ID data;
    ASSERT_TRUE(SERVER_RECV_setScreenField(&client, s3ID, s3Type, row, data));
    EXPECT_EQ(s3ID, 5);
    EXPECT_EQ(s3Type, "x");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(data, ID(s3String("v"), s3String(), -1, 255, true));
    // An answer without fields is the bare header.
    SERVER_SEND_setScreenField(&client);
    EXPECT_EQ(client.packet().size(), 64);
}

TEST(serviceCodecTest, EmptyHalvesAreTheBareHeader)
{
    s3ServiceEndpoint con;
    CLIENT_SEND_anwendungFinish(&con);
    EXPECT_EQ(con.packet().size(), 64);
    EXPECT_EQ(con.serviceName(), "anwendungFinish");
    EXPECT_TRUE(CLIENT_RECV_anwendungFinish(&con));
    CLIENT_SEND_getOneTimePasswd(&con);
    EXPECT_EQ(con.packet().size(), 64);
}

TEST(serviceCodecTest, PredecessorAndNewerFormSendTheSameRequest)
{
    s3ServiceEndpoint a, b;
    const CP cursor(3, 17);
    CLIENT_SEND_maskeButton(&a, s3String("k"), s3String("Aktion"), 3, 17, s3String("T"), true, cursor);
    CLIENT_SEND_maskeButton_v2(&b, s3String("k"), s3String("Aktion"), 3, 17, s3String("T"), true, cursor);
    // Only the bodies can be equal. The service name is part of the header, and the next check
    // wants the names to differ.
    EXPECT_EQ(bodyBytes(a), bodyBytes(b));
    EXPECT_NE(a.serviceName(), b.serviceName());
}

TEST(serviceCodecTest, AnAnswerOfTheOtherFormIsAProtocolErrorAtThatField)
{
    // maskeButton_v2 answers ID_2 in field 5; maskeButton expects ID.
    s3ServiceEndpoint server(s3CallNesting::ServerSide);
    s3Answer_maskeButton_v2 answer;
    answer.ok = true;
    answer.rowOut = 2;
    s3ServiceCodec<s3Service_maskeButton_v2>::sendAnswer(&server, answer);
    s3ServiceEndpoint client;
    client.setConnected(true);
    // The server's packet is copied over whole, under the _v2 name, and then read with the older
    // stub. The stub does not stop at the name: the failure comes from the field that does not
    // fit.
    client.packet().resize(0);
    client.packet().append(server.packet().constData(), server.packet().size());
    bool ok = false;
    int rowOut = 0, s3IDOut = 0, endeButtonZnr = 0, updateAnzZeilen = 0;
    s3String s3TypeOut, endeButtonName, d1, d2, d3, d4, zub, screenID;
    ID inhaltNeu;
    QVector<II> kopf, tab;
    bool englvar = false, u1 = false, u2 = false, u3 = false, u4 = false;
    QVector<int> zeilen;
    QVector<IRI> felder;
    CP next;
    MI menu;
    EXPECT_FALSE(CLIENT_RECV_maskeButton(&client, ok, rowOut, s3IDOut, s3TypeOut, inhaltNeu,
                                         endeButtonZnr, endeButtonName, d1, d2, d3, d4, kopf, tab,
                                         englvar, zub, u1, u2, u3, u4, zeilen, felder,
                                         updateAnzZeilen, next, screenID, menu));
    // The text names the field's record; what was read before it is dropped
    // with the rest, so that a refused message keeps no memory.
    EXPECT_TRUE(client.protocolFailed());
    // The error text carries the name of the service the reader asked for, not that of the _v2
    // sender.
    EXPECT_TRUE(client.protocolErrorText().startsWith(QLatin1String("maskeButton: ")))
        << client.protocolErrorText().toStdString();
    EXPECT_TRUE(client.protocolErrorText().contains(QLatin1String("typeName=\"ID_2.6\" typeNameExpected=\"ID.5\"")))
        << client.protocolErrorText().toStdString();
    // The answer was sent with ok = true and rowOut = 2, both ahead of the field that fails. The
    // caller's variables still hold their start values, so a failed receive hands out no partial
    // result.
    EXPECT_FALSE(ok);
    EXPECT_EQ(rowOut, 0);
    // The failure is not confined to this one message: the endpoint cannot be used for further
    // calls.
    EXPECT_FALSE(client.isUsable());
}

TEST(serviceCodecTest, ATruncatedOrForgedMessageFailsTheConnectionNotTheProgram)
{
    s3ServiceEndpoint server(s3CallNesting::ServerSide);
    s3Answer_dbObjektwahlFillTab2 answer;
    Sampler sampler;
    sampler.fill(answer.searchResults);
    s3ServiceCodec<s3Service_dbObjektwahlFillTab2>::sendAnswer(&server, answer);
    const QByteArray bytes = packetBytes(server);
    // Every cut of the message, and a count that claims far more elements than follow.
    QByteArray forged = bytes;
    // The header takes 64 bytes and five more stand before the count, so the byte changed is at
    // index 69. The length of the message stays as it was.
    forged[64 + 5 + 0] = char(0x7f);
    // Ten bytes are less than the header itself, a case the loop below does not reach.
    QList<QByteArray> inputs{forged, bytes.left(10)};
    // The first cut at 64 leaves the header with no body, then come 67, 70 and so on. The bound is
    // exclusive, so the complete message, which would be read without error, is never among the
    // inputs.
    for (int cut = 64; cut < bytes.size(); cut += 3)
        inputs.append(bytes.left(cut));
    for (const QByteArray& input : inputs) {
        // Each input gets its own endpoint. A failed one stays failed, and on a shared one the
        // first bad input would make the later checks pass by themselves.
        s3ServiceEndpoint client;
        client.setConnected(true);
        client.packet().resize(0);
        client.packet().append(input.constData(), input.size());
        s3Answer_dbObjektwahlFillTab2 back;
        EXPECT_FALSE(s3ServiceCodec<s3Service_dbObjektwahlFillTab2>::recvAnswer(&client, back));
        EXPECT_TRUE(client.protocolFailed());
    }
}

TEST(serviceCodecTest, GoldenBytesOfTheSetUpRequest)
{
    s3ServiceEndpoint con;
    CLIENT_SEND_communicationInit(&con, 8192, true);
    EXPECT_EQ(con.serviceName(), "communicationInit");
    // 8192 is written as text: 68 in hex is 104, that is 100 plus four digits, and 38 31 39 32 are
    // those digits. Port 22 in the socket_connect test fits into a single byte instead.
    EXPECT_EQ(bodyBytes(con), fromHex("01 68 38 31 39 32  03 31"));
}
