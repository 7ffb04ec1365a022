/*
 * Drives server requests through the client's dispatch and checks the operation called, the
 * request it saw and the answer that goes back. EchoHost stands in for the client's operations,
 * recording each call and answering with samples from a fixed seed, which serveOnce repeats to
 * build the expected answer. An immediate request is answered within s3BeginServerRequest, while a
 * modal one only starts there and is answered by a later s3AnswerServerRequest. The modes cover a
 * host with a result, a host whose modal start gives no model, and no host at all. The last test
 * writes the "no result" answers out as bytes, independent of the field lists.
 */
#include "servicetestsupport.h"

#include "../support/testsupport.h"

#include <core/s3exception.h>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Every operation records its request and answers a sample; modal starts give
// `startModel`.
class EchoHost : public RecordingHost
{
public:
    // Keeps the request as packed bytes, so that one member can hold the request of any service
    // and be compared with the bytes sent. Packing goes into an endpoint of its own, which leaves
    // the packet of con alone.
    template <class Svc, class Request>
    void seen(s3ServiceEndpoint* con, s3EventModel* model, const Request& request)
    {
        s3ServiceEndpoint packed;
        s3ServiceCodec<Svc>::pack(&packed, request);
        lastRequest = bodyBytes(packed);
        lastConnection = con;
        lastModel = model;
        operations << Svc::serviceName();
    }

// Fills an answer from seed 500. serveOnce uses the same seed for the expected answer, so both
// places must change together. The field list expects the names sampler and message, hence the
// reference under that name.
#define ECHO_ANSWER(name, answer)           \
    {                                       \
        Sampler sampler;                    \
        sampler.seed = 500;                 \
        auto& message = answer;             \
        (void)sampler;                      \
        (void)message;                      \
        S3_ANS_##name(SAMPLE_SERVICE_FIELD) \
    }
// Generates the operation for one immediate service: record the request, then fill the answer at
// once. With override, an operation missing from the base class or declared differently there
// stops the build.
#define ECHO_IMMEDIATE(name)                                                                 \
    void SERVER_DO_##name(s3ServiceEndpoint* con, s3EventModel* model,                       \
                          const s3Request_##name& request, s3Answer_##name& answer) override \
    {                                                                                        \
        seen<s3Service_##name>(con, model, request);                                         \
        ECHO_ANSWER(name, answer)                                                            \
    }
// A modal service has two halves. SERVER_DO only starts and hands back startModel, and
// SERVER_RETURN fills the answer later. It notes the model even when that is null, but then leaves
// the answer at its defaults.
#define ECHO_MODAL(name, managed)                                                    \
    s3EventModel* SERVER_DO_##name(s3ServiceEndpoint* con, s3EventModel* model,      \
                                   const s3Request_##name& request) override         \
    {                                                                                \
        seen<s3Service_##name>(con, model, request);                                 \
        return startModel;                                                           \
    }                                                                                \
    void SERVER_RETURN_##name(s3EventModel* model, s3Answer_##name& answer) override \
    {                                                                                \
        returned << model;                                                           \
        if (model)                                                                   \
            ECHO_ANSWER(name, answer)                                                \
    }
    S3_SERVICES_PC_IMMEDIATE(ECHO_IMMEDIATE)
    S3_SERVICES_PC_MODAL(ECHO_MODAL)
#undef ECHO_IMMEDIATE
#undef ECHO_MODAL

    QByteArray lastRequest;
    s3ServiceEndpoint* lastConnection = nullptr;
    s3EventModel* lastModel = nullptr;
    // Null unless a test sets it, which is exactly the EchoNoModel case.
    s3EventModel* startModel = nullptr;
    QStringList operations;
    QList<s3EventModel*> returned;
};

// Echo gives modal starts a model, EchoNoModel leaves it null, and NoHost creates no host. For
// immediate services the first two behave alike, since these do not look at startModel.
enum class Mode { Echo,
                  EchoNoModel,
                  NoHost };

// One server request from the stand-in server's side through the client's table,
// stubs and operation, and its answer back.
template <class Svc, class FillRequest, class FillAnswer>
void serveOnce(Mode mode, FillRequest fillRequest, FillAnswer fillAnswer)
{
    using Codec = s3ServiceCodec<Svc>;
    // The host is not passed to the dispatch calls below. That the object exists is enough for
    // them to find it, so it must live until the request has been answered.
    std::unique_ptr<EchoHost> host(mode == Mode::NoHost ? nullptr : new EchoHost);
    // The started model gets another number than the requesting one, so that a mix-up of the two
    // shows in the checks.
    if (host && mode == Mode::Echo)
        host->startModel = fakeModel(5);
    s3ServiceEndpoint server(s3CallNesting::ServerSide), client;
    server.setConnected(true);
    client.setConnected(true);
    s3EventModel* const requesting = fakeModel(1);

    typename Svc::Request request;
    Sampler sampler;
    fillRequest(sampler, request);
    Codec::sendRequest(&server, request);
    // Saved now because this endpoint's packet is later overwritten by the answer.
    const QByteArray sent = bodyBytes(server);
    ASSERT_TRUE(deliver(server, client));
    const s3ServerRequest started = s3BeginServerRequest(&client, requesting);
    ASSERT_TRUE(started.known);
    EXPECT_EQ(started.modal, Svc::kind == s3ServiceKind::Modal);
    // An immediate request already has its answer in the client's packet here. A modal one needs
    // this second call, also when no model was started, because the server waits for an answer
    // either way.
    if (started.modal) {
        EXPECT_EQ(started.model, host ? host->startModel : nullptr);
        EXPECT_TRUE(s3AnswerServerRequest(&client, Svc::serviceName(), started.model));
    }
    typename Svc::Answer expected;
    if (host) {
        EXPECT_EQ(host->operations, QStringList{Svc::serviceName()});
        EXPECT_EQ(host->lastRequest, sent);
        EXPECT_EQ(host->lastModel, requesting);
        EXPECT_EQ(host->lastConnection, &client);
        if (started.modal) {
            EXPECT_EQ(host->returned, QList<s3EventModel*>{started.model});
            // Only a service with a managed model reports one as ended. This holds for a null
            // model too, as EchoNoModel runs through the same check.
            EXPECT_EQ(host->ended.size(), Svc::managedModel ? 1 : 0);
            EXPECT_EQ(host->journal, QStringList{s3String("D_") + Svc::serviceName()});
        }
        // Decides which answer to expect. An immediate operation has always echoed samples, a
        // modal one only if it had a model. Otherwise, and without a host, expected stays at the
        // defaults of the answer type.
        if (!started.modal || started.model) {
            Sampler echo;
            echo.seed = 500;
            fillAnswer(echo, expected);
        }
    }
    ASSERT_TRUE(deliver(client, server)) << server.protocolErrorText().toStdString();
    typename Svc::Answer back;
    // Filled with samples first, so that an answer of defaults has to overwrite something to
    // compare equal.
    fillAnswer(sampler, back);
    ASSERT_TRUE(Codec::recvAnswer(&server, back));
    EXPECT_TRUE(back == expected);
    // Both sides have to close the call: the server on receiving the answer, the client on giving
    // it.
    EXPECT_EQ(server.openCalls().depth(), 0);
    EXPECT_EQ(client.openCalls().depth(), 0);
    EXPECT_FALSE(client.protocolFailed() || server.protocolFailed());
}

// One table row per service. The mode is an argument of the row's function rather than part of the
// row, so the same table serves both tests below.
#define SERVE(name)                                            \
    {#name, [](Mode mode) {                                    \
         serveOnce<s3Service_##name>(                          \
             mode,                                             \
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
#define SERVE_MODAL(name, managed) SERVE(name)

struct Case
{
    const char* service;
    std::function<void(Mode)> serve;
};
const Case serverRequests[] = {S3_SERVICES_PC_IMMEDIATE(SERVE) S3_SERVICES_PC_MODAL(SERVE_MODAL)};
} // namespace

TEST(serviceDispatchTest, EveryServerRequestReachesItsOperationAndAnswers)
{
    for (const Case& c : serverRequests) {
        SCOPED_TRACE(c.service);
        c.serve(Mode::Echo);
    }
}

TEST(serviceDispatchTest, WithoutResultEveryServerRequestAnswersItsDefaults)
{
    for (const Case& c : serverRequests) {
        SCOPED_TRACE(c.service);
        c.serve(Mode::NoHost);
        // With a host but no model, modal services answer their defaults and immediate ones still
        // echo. serveOnce works out the expected answer for each case.
        c.serve(Mode::EchoNoModel);
    }
}

// The "no result" answers, written out apart from the description.
TEST(serviceDispatchTest, NoResultAnswersAsTheProtocolFixesThem)
{
    // Puts the client into the state after receiving a request without using a server: the name
    // goes into the header, the body is appended behind it, and noteReceived opens the call. No
    // host exists in this test, so the answer returned is the one for "no result".
    const auto answerOf = [](const char* service, const QByteArray& requestBody) {
        s3ServiceEndpoint client;
        client.setConnected(true);
        client.setServiceName(s3String(QString::fromLatin1(service)));
        client.packet().append(requestBody.constData(), requestBody.size());
        EXPECT_TRUE(client.noteReceived(client.serviceName()));
        const s3ServerRequest r = s3BeginServerRequest(&client, nullptr);
        EXPECT_TRUE(r.known);
        if (r.modal)
            s3AnswerServerRequest(&client, client.serviceName(), r.model);
        // The answer must go out under the name of the request it belongs to.
        EXPECT_EQ(client.serviceName(), QString::fromLatin1(service));
        return bodyBytes(client);
    };
    // The answer is the number -1: 66 in hex is 102, so two characters follow, 2d 31.
    EXPECT_EQ(answerOf("dialogBox", fromHex("04 00 04 00 04 00")), fromHex("01 66 2d 31"));
    // Here the request bytes come from the codec itself, packed from a default request. Only the
    // answer is written out by hand.
    s3ServiceEndpoint packed;
    s3ServiceCodec<s3Service_showScreen>::pack(&packed, s3Request_showScreen());
    EXPECT_EQ(answerOf("showScreen", bodyBytes(packed)), fromHex("03 30"));
    EXPECT_EQ(answerOf("popupMenu", fromHex("06 04 4d 49 2e 33 30 00 00")), fromHex("01 66 2d 31 04 00"));
    // Reads as false, -1 and a record of type "I" with no elements: an empty array still carries
    // its type name.
    EXPECT_EQ(answerOf("listboxDialog", fromHex("04 00 06 04 4c 42 43 49 00 06 04 4c 42 49 49 00 03 30 03 30")),
              fromHex("03 30 01 66 2d 31 06 01 49 00"));
    EXPECT_EQ(answerOf("fileCopyToClient", fromHex("04 00 04 00 01 00 04 00 03 30")),
              fromHex("01 66 2d 31 03 30 03 30 04 00"));
    // This answer has no fields, so its body is empty, yet the call is still answered under its
    // name.
    EXPECT_EQ(answerOf("errorMessage", fromHex("04 00 04 00")), QByteArray());
    // Defaults are not always false or -1: the second field here is true, as is the only one of
    // dbObjektwahlAddSearchResults below.
    EXPECT_EQ(answerOf("lg_lineout", fromHex("01 00 04 00 03 30")), fromHex("03 30 03 31"));
    EXPECT_EQ(answerOf("DDEInit", fromHex("04 00 04 00 03 30")), fromHex("01 66 2d 31"));
    EXPECT_EQ(answerOf("dbObjektwahlAddSearchResults", fromHex("06 03 44 53 52 00")), fromHex("03 31"));
    EXPECT_EQ(answerOf("listConnectionIDs", QByteArray()), fromHex("04 00"));
}
