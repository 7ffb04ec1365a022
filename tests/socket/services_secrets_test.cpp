/*
 * Sends known secret texts through logins, program starts, password dialogs and one-time passwords
 * while the traces are captured, then searches the captured text for them. Each secret has to
 * arrive intact at the other end and yet appear in no trace and not in the host's journal. Checks
 * for lines that must be present go with this, since an empty trace would pass the search as well.
 * The helper serve plays the server for a request of the client, and request sends one from the
 * server to the client. The last test repeats a login over a real loopback socket, which brings in
 * the traces of the transport.
 */
#include "servicetestsupport.h"

#include "sockettestpeer.h"
#include "sockettestsupport.h"
#include "../support/testsupport.h"

#include <socket/so_pak.h>
#include <socket/socket.h>

#include <gtest/gtest.h>

namespace {
// Each text is used for one kind of field and differs from the others, so the text named in a
// failure tells which field leaked. The tests refer to them by position, so new ones belong at the
// end.
const QStringList secrets = {"Pw#Login1", "Pn#Session2", "Tok#Access3", "Otp#Once4",
                             "Otp#Prog5", "Otp#Shell6", "Vorbel#7", "Eingabe#8"};

s3String secret(int i)
{
    return s3String(secrets[i]);
}

// Answers a password dialog with what the user typed.
class DialogHost : public RecordingHost
{
public:
    // Returns a model to stand for the open dialog. The input is handed over only in
    // SERVER_RETURN_readString, when the request is answered.
    s3EventModel* SERVER_DO_readString(s3ServiceEndpoint*, s3EventModel*, const s3Request_readString&) override
    {
        return fakeModel(9);
    }
    void SERVER_RETURN_readString(s3EventModel*, s3Answer_readString& answer) override
    {
        answer.ok = true;
        answer.eingabe = typed;
    }
    // Has to be set before the dialog request is answered, as it is copied into the answer at that
    // point.
    s3String typed;
};

// Searches for the whole list, not just the secrets a test has sent, and prints the full text on a
// hit so that the leaking line can be found.
void expectNoSecret(const QString& text)
{
    for (const QString& s : secrets)
        EXPECT_FALSE(text.contains(s)) << s.toStdString() << " in\n"
                                       << text.toStdString();
}

// The stand-in server's side of one request: the client's message in, its answer out.
template <class Svc>
typename Svc::Request serve(s3ServiceEndpoint& client, s3ServiceEndpoint& server,
                            const typename Svc::Answer& answer)
{
    // Reading the request comes before sendAnswer, which builds the answer in the same packet. The
    // checks are EXPECT and not ASSERT because ASSERT needs a function that returns void, and this
    // one returns the request.
    typename Svc::Request request;
    EXPECT_TRUE(deliver(client, server));
    EXPECT_TRUE(s3ServiceCodec<Svc>::recvRequest(&server, request));
    s3ServiceCodec<Svc>::sendAnswer(&server, answer);
    EXPECT_TRUE(deliver(server, client));
    return request;
}

// A server request to the client, answered by the client.
template <class Svc>
void request(s3ServiceEndpoint& server, s3ServiceEndpoint& client, const typename Svc::Request& r)
{
    // Covers both kinds of service: an immediate request is answered inside s3BeginServerRequest,
    // a modal one by the extra call.
    s3ServiceCodec<Svc>::sendRequest(&server, r);
    ASSERT_TRUE(deliver(server, client));
    const s3ServerRequest started = s3BeginServerRequest(&client, nullptr);
    if (started.modal)
        s3AnswerServerRequest(&client, Svc::serviceName(), started.model);
    ASSERT_TRUE(deliver(client, server));
    typename Svc::Answer answer;
    // The answer alone does not tell whether the dialog hid its input. The request knows, so its
    // hidesInput is passed on and the trace of the received answer can leave the text out.
    ASSERT_TRUE(s3ServiceCodec<Svc>::recvAnswer(&server, answer, r.hidesInput()));
}
} // namespace

TEST(serviceSecretsTest, TracesAndJournalShowSecretsOnlyAsSetOrNot)
{
    // Capturing starts before the first message, so that nothing sent below escapes the search.
    TraceCapture trace({103, 104, 105});
    DialogHost host;
    host.typed = secret(7);
    s3ServiceEndpoint client, server(s3CallNesting::ServerSide);
    client.setConnected(true);
    server.setConnected(true);
    // Calls made through host.controller, such as the one-time password request further down, go
    // out on this endpoint.
    host.connection = &client;

    s3Request_anwendungInit_v4 login;
    login.userName = s3String("meier");
    login.passwdnr = secret(0);
    // This secret is not in a field of its own but a value in a map of extra parameters, so hiding
    // password fields alone would not cover it.
    login.extraParametersIn.insert(s3String("access_token"), V(secret(2), 0, false));
    s3ServiceCodec<s3Service_anwendungInit_v4>::sendRequest(&client, login);
    s3Answer_anwendungInit_v4 accepted;
    accepted.angemeldet = true;
    accepted.passnr = secret(1);
    const s3Request_anwendungInit_v4 arrived = serve<s3Service_anwendungInit_v4>(client, server, accepted);
    EXPECT_EQ(arrived.passwdnr, secret(0)); // the wire carries it, the traces do not
    s3Answer_anwendungInit_v4 answer;
    ASSERT_TRUE(s3ServiceCodec<s3Service_anwendungInit_v4>::recvAnswer(&client, answer));
    EXPECT_EQ(answer.passnr, secret(1));

    // The older login has its own message types with the same two secrets, so it is checked
    // separately from the _v4 form.
    s3Request_anwendungInit older;
    older.passwdnr = secret(0);
    s3ServiceCodec<s3Service_anwendungInit>::sendRequest(&client, older);
    s3Answer_anwendungInit olderAnswer;
    olderAnswer.passnr = secret(1);
    serve<s3Service_anwendungInit>(client, server, olderAnswer);
    ASSERT_TRUE(s3ServiceCodec<s3Service_anwendungInit>::recvAnswer(&client, olderAnswer));

    // The server calls the client while the client waits for its one-time password.
    do_send_getOneTimePasswd(host.controller, 3);
    ASSERT_TRUE(deliver(client, server));
    s3Request_getOneTimePasswd asked;
    // From here on the client's call is open on both sides and gets no answer yet. The server
    // requests that follow are nested inside it.
    ASSERT_TRUE(s3ServiceCodec<s3Service_getOneTimePasswd>::recvRequest(&server, asked));
    request<s3Service_starteProgramm>(server, client, {s3String("prog"), s3String("-a"), secret(4)});
    request<s3Service_starteProgrammWarten>(server, client, {s3String("prog"), s3String("-a"), secret(4)});
    request<s3Service_shellOpen>(server, client, {s3String("a.pdf"), s3String("open"), s3String(), false, secret(5)});
    // The dialog's preset text is a secret as well when passwdHide is set. Both this text and what
    // the user types must stay out of the traces.
    s3Request_readString password;
    password.vorbel = secret(6);
    password.passwdHide = true;
    request<s3Service_readString>(server, client, password);
    // The outer call is answered last, after the nested ones have each been closed.
    s3ServiceCodec<s3Service_getOneTimePasswd>::sendAnswer(&server, s3Answer_getOneTimePasswd{secret(3)});
    ASSERT_TRUE(deliver(server, client));
    s3String once;
    ASSERT_TRUE(R_getOneTimePasswd(host.controller, once));
    EXPECT_EQ(once, secret(3));

    const QString text = trace.all();
    expectNoSecret(text);
    expectNoSecret(host.journal.join(QLatin1Char('\n')));
    // These lines prove that the calls were traced at all. A secret that is set shows as T in
    // place of its text.
    EXPECT_TRUE(text.contains(QLatin1String(" CLIENT_SEND_anwendungInit_v4(\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("   passwdnr               = T\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("   einmalPasswd = T\n")));
    EXPECT_TRUE(text.contains(QLatin1String("   eingabe = T\n")));
    EXPECT_TRUE(text.contains(QLatin1String(" SERVER_RECV_shellOpen(\n")));
}

TEST(serviceSecretsTest, APasswordDialogShowsItsTextOnlyWhenItHidesNothing)
{
    // The counterpart of the test above: without passwdHide the same dialog has to show its texts,
    // so hiding must depend on the request and not on the service.
    TraceCapture trace({104});
    DialogHost host;
    host.typed = s3String("sichtbar");
    s3ServiceEndpoint client, server(s3CallNesting::ServerSide);
    client.setConnected(true);
    server.setConnected(true);
    // Opens a client call first, so that the dialog request arrives while the client waits, as in
    // the test before. It is left unanswered here.
    s3ServiceCodec<s3Service_zubInfo>::sendRequest(&client, s3Request_zubInfo());
    ASSERT_TRUE(deliver(client, server));
    s3Request_zubInfo open;
    ASSERT_TRUE(s3ServiceCodec<s3Service_zubInfo>::recvRequest(&server, open));
    s3Request_readString plain;
    plain.vorbel = s3String("vorgabe");
    request<s3Service_readString>(server, client, plain);
    const QString text = trace.all();
    // Preset text and typed text are both expected in clear.
    EXPECT_TRUE(text.contains(QLatin1String("vorgabe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("sichtbar")));
    EXPECT_TRUE(text.contains(QLatin1String(" SERVER_SEND_readString(\n   ok      = T\n")))
        << text.toStdString();
    // A separate endpoint, because the first one still has its call open. A call without fields is
    // traced with nothing between its brackets.
    s3ServiceEndpoint empty;
    CLIENT_SEND_anwendungFinish(&empty);
    EXPECT_TRUE(trace.all().contains(QLatin1String(" CLIENT_SEND_anwendungFinish(\n)\n")));
}

// The client's login request over a real socket: the stand-in server's side reads
// every field with the same description, while no trace shows a secret.
TEST(serviceSecretsTest, ALoginCrossesARealSocketWithItsSecretsOutOfEveryTrace)
{
    s3Request_anwendungInit_v4 login;
    login.isOauth2 = true;
    login.userName = s3String("meier");
    login.passwdnr = secret(0);
    login.serverFlag = {425};
    login.upgradedServiceNamesPC = QVector<s3String>::fromList(s3SoUpgradedServiceNamesPC());
    login.extraParametersIn.insert(s3String("access_token"), V(secret(2), 0, false));

    // The peer's handler writes these two by reference. They are declared before the peer so that
    // they outlive it, and are read only after peer.wait().
    s3Request_anwendungInit_v4 received;
    bool decoded = false;
    TestPeer peer([&](QTcpSocket* s) {
        const QByteArray message = peerReadMessage(s, 8192);
        s3ServiceEndpoint server(s3CallNesting::ServerSide);
        server.setConnected(true);
        server.packet().resize(0);
        server.packet().append(message.constData(), message.size());
        // The service name takes bytes 4 to 63 of the 64-byte header and ends at the first zero
        // byte. If noteReceived refuses the name, the request is not decoded and decoded stays
        // false.
        decoded = server.noteReceived(s3String(message.mid(4, 60).constData())) &&
                  s3ServiceCodec<s3Service_anwendungInit_v4>::recvRequest(&server, received);
        s3Answer_anwendungInit_v4 answer;
        answer.angemeldet = true;
        answer.passnr = secret(1);
        s3ServiceCodec<s3Service_anwendungInit_v4>::sendAnswer(&server, answer);
        // Only the body is taken from the endpoint. The header is built anew by peerHeader, whose
        // length counts the 64 header bytes too.
        const QByteArray body = bodyBytes(server);
        peerSendMessage(s, peerHeader(64 + body.size(), "anwendungInit_v4") + body, 8192);
    });
    TraceCapture trace({103, 104, 105});
    s3String error;
    pakChannel channel;
    channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
    ASSERT_NE(channel.socket, nullptr) << error.toStdString();
    s3ServiceEndpoint client;
    client.setConnected(true);
    s3ServiceCodec<s3Service_anwendungInit_v4>::sendRequest(&client, login);
    // This test does not use deliver, so the sent and received calls are noted by hand around the
    // transfer.
    ASSERT_TRUE(client.noteSent(client.serviceName()));
    ASSERT_TRUE(pak_send(&channel, client.serviceName(), &client.packet()));
    ASSERT_TRUE(pak_init_recv(&channel, &client.packet()).done());
    ASSERT_TRUE(pak_recv(&channel, &client.packet()).done());
    // The name comes from the message that arrived, not from the request, so noteReceived can
    // compare it with the open call.
    const s3String name = pak_getServiceName(&channel);
    ASSERT_TRUE(client.noteReceived(name));
    s3Answer_anwendungInit_v4 answer;
    ASSERT_TRUE(s3ServiceCodec<s3Service_anwendungInit_v4>::recvAnswer(&client, answer));
    // Waits for the handler before the socket is deleted and before its results are read.
    peer.wait();
    s3SocketDelete(channel.socket);

    EXPECT_TRUE(decoded);
    // The peer got the login complete, secrets included, so the search below is about the traces
    // and not about data missing from the message.
    EXPECT_TRUE(received == login);
    EXPECT_TRUE(answer.angemeldet);
    EXPECT_EQ(answer.passnr, secret(1));
    const QString text = trace.all();
    expectNoSecret(text);
    // Shows that the trace did reach the raw bytes of a message and left them out, rather than
    // having nothing to report.
    EXPECT_TRUE(text.contains(QLatin1String("bytes not shown"))) << text.toStdString();
}
