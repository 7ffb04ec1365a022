#include "servicetestsupport.h"

#include "../support/testsupport.h"

#include <core/s3exception.h>

#include <gtest/gtest.h>

namespace {
// A controller's connection and the stand-in server's end of it, joined in memory.
class CallPathTest : public ::testing::Test
{
protected:
    // The host's connection is what a call made with controller() goes out on; a model without one
    // cannot call.
    void SetUp() override
    {
        host.connection = &client;
        client.setConnected(true);
        server.setConnected(true);
    }
    s3EventModel* controller() { return host.controller; }

    RecordingHost host;
    s3ServiceEndpoint client;
    s3ServiceEndpoint server{s3CallNesting::ServerSide};
};

// A server request's operation that starts a model (a screen).
class ScreenHost : public RecordingHost
{
public:
    s3EventModel* SERVER_DO_showScreen(s3ServiceEndpoint*, s3EventModel* requesting,
                                       const s3Request_showScreen& request) override
    {
        // Keeps who asked and for which file, so that the test can see what the dispatch passed
        // on.
        requestingModels << requesting;
        screenFile = request.id.screenFileName();
        // A fixed model that the test can recognise when the request is opened, answered and
        // ended.
        return fakeModel(7);
    }
    void SERVER_RETURN_showScreen(s3EventModel* model, s3Answer_showScreen& answer) override
    {
        // A request for which no model was started is answered with ok = false.
        answer.ok = model != nullptr;
    }
    QList<s3EventModel*> requestingModels;
    s3String screenFile;
};
} // namespace

TEST_F(CallPathTest, ACallGoesOutAndItsAnswerIsReadByTheController)
{
    do_send_maskeFeldedit_v2(controller(), 42, s3String("ctx"), 3, 17, s3String("T"), s3String("neu"),
                             false, true, false, s3String(), s3String("ab:3:17"));
    EXPECT_EQ(host.calls, QStringList{"beginServiceUX 42"});
    EXPECT_EQ(host.journal, QStringList{"S_maskeFeldedit_v2"});
    EXPECT_EQ(client.serviceName(), "maskeFeldedit_v2");
    ASSERT_TRUE(deliver(client, server));

    s3Request_maskeFeldedit_v2 request;
    ASSERT_TRUE(s3ServiceCodec<s3Service_maskeFeldedit_v2>::recvRequest(&server, request));
    EXPECT_EQ(request.anwKontext, "ctx");
    EXPECT_EQ(request.row, 3);
    EXPECT_EQ(request.s3ID, 17);
    EXPECT_EQ(request.inhalt, "neu");
    EXPECT_TRUE(request.auswahlDialog);
    EXPECT_EQ(request.fulltextSearchScreenId, "ab:3:17");

    s3Answer_maskeFeldedit_v2 answer;
    answer.ok = true;
    answer.inhaltNeu.setValue(s3String("42,00")).setMandatory(true);
    answer.updateZeilen = {-1};
    answer.nextCursorPos = CP(3, 18);
    s3ServiceCodec<s3Service_maskeFeldedit_v2>::sendAnswer(&server, answer);
    ASSERT_TRUE(deliver(server, client));

    // The results start with values other than those the server sends, so that a read which fills
    // nothing in is noticed.
    bool ok = false, englvar = false, u1 = false, u2 = false, u3 = false, u4 = false;
    int rowOut = 0, s3IDOut = 0, endeButtonZnr = 0, updateAnzZeilen = 0;
    s3String s3TypeOut, endeButtonName, searchUrl, d1, d2, d3, d4, zub;
    ID_2 inhaltNeu;
    QVector<II> kopf, tab;
    QVector<int> zeilen;
    QVector<IRI> felder;
    CP next;
    EXPECT_TRUE(R_maskeFeldedit_v2(controller(), ok, rowOut, s3IDOut, s3TypeOut, inhaltNeu,
                                   endeButtonZnr, endeButtonName, searchUrl, d1, d2, d3, d4, kopf,
                                   tab, englvar, zub, u1, u2, u3, u4, zeilen, felder,
                                   updateAnzZeilen, next));
    EXPECT_TRUE(ok);
    EXPECT_EQ(inhaltNeu.value(), "42,00");
    EXPECT_TRUE(inhaltNeu.mandatory());
    EXPECT_EQ(zeilen, QVector<int>{-1});
    EXPECT_EQ(next, CP(3, 18));
    EXPECT_EQ(host.journal, (QStringList{"S_maskeFeldedit_v2", "R_maskeFeldedit_v2"}));
    // Reading the answer leaves no call open, so the next one may start.
    EXPECT_EQ(client.openCalls().depth(), 0);
}

TEST_F(CallPathTest, AServerRequestNestsInsideTheCallAndAnswersFirst)
{
    // Made before the first send because its own journal is expected to hold the whole sequence
    // from S_maskeInit on, although controller() still comes from the fixture's host.
    ScreenHost screens;
    screens.connection = &client;
    do_send_maskeInit(controller(), 7, s3String("ctx"), 1, 2, false, {});
    ASSERT_TRUE(deliver(client, server));
    s3Request_maskeInit init;
    ASSERT_TRUE(s3ServiceCodec<s3Service_maskeInit>::recvRequest(&server, init));

    // The server opens a screen before it answers.
    s3Request_showScreen screen;
    screen.id.setScreenFileName(s3String("masken/kunde.lay"));
    s3ServiceCodec<s3Service_showScreen>::sendRequest(&server, screen);
    ASSERT_TRUE(deliver(server, client));
    // The unanswered maskeInit and, inside it, the server's showScreen.
    EXPECT_EQ(client.openCalls().depth(), 2);
    const s3ServerRequest opened = s3BeginServerRequest(&client, controller());
    // A modal request is not answered at once: the model runs first, and the answer is packed when
    // s3AnswerServerRequest is called for it.
    ASSERT_TRUE(opened.modal);
    EXPECT_EQ(opened.model, fakeModel(7));
    EXPECT_EQ(screens.screenFile, "masken/kunde.lay");
    EXPECT_EQ(screens.requestingModels, QList<s3EventModel*>{controller()});

    // The screen ends: its answer goes out under its own name, innermost first.
    ASSERT_TRUE(s3AnswerServerRequest(&client, s3String("showScreen"), opened.model));
    // Answering also ends the model. The call to maskeInit is still open at this point and gets
    // its answer below.
    EXPECT_EQ(screens.ended, QList<s3EventModel*>{fakeModel(7)});
    ASSERT_TRUE(deliver(client, server));
    s3Answer_showScreen shown;
    ASSERT_TRUE(s3ServiceCodec<s3Service_showScreen>::recvAnswer(&server, shown));
    EXPECT_TRUE(shown.ok);

    s3ServiceCodec<s3Service_maskeInit>::sendAnswer(&server, s3Answer_maskeInit{true, s3String("Kunde"), CP(), true, false, false});
    ASSERT_TRUE(deliver(server, client));
    bool append = false, sortErlaubt = false, k1 = true, k2 = true;
    s3String uebNeu;
    CP cursor;
    EXPECT_TRUE(R_maskeInit(controller(), append, uebNeu, cursor, sortErlaubt, k1, k2));
    EXPECT_TRUE(append);
    EXPECT_EQ(uebNeu, "Kunde");
    EXPECT_EQ(screens.journal, (QStringList{"S_maskeInit", "D_showScreen", "R_maskeInit"}));
    EXPECT_FALSE(client.protocolFailed());
}

TEST_F(CallPathTest, AnAnswerThatIsNotTheInnermostCallEndsTheConnection)
{
    do_send_maskeInit(controller(), 1, s3String("ctx"), 1, 2, false, {});
    ASSERT_TRUE(deliver(client, server));
    s3Request_maskeInit init;
    ASSERT_TRUE(s3ServiceCodec<s3Service_maskeInit>::recvRequest(&server, init));
    // A stand-in server that answers another call than the open one.
    s3ServiceEndpoint rogue(s3CallNesting::ServerSide);
    s3ServiceCodec<s3Service_maskeButton>::sendAnswer(&rogue, s3Answer_maskeButton());
    // Puts the wrong answer straight into the client's packet instead of using deliver(), so that
    // noteReceived() can be called by hand and its result checked.
    client.packet().resize(0);
    client.packet().append(rogue.packet().constData(), rogue.packet().size());
    EXPECT_FALSE(client.noteReceived(s3String("maskeButton")));
    EXPECT_TRUE(client.protocolFailed());
    EXPECT_FALSE(client.isUsable());
    EXPECT_TRUE(client.protocolErrorText().contains(QLatin1String("\"maskeInit\"")))
        << client.protocolErrorText().toStdString();

    // An answer with no call open, and a nested answer out of turn, fail the same way.
    s3CallNesting idle;
    EXPECT_FALSE(idle.received(s3String("maskeInit")));
    s3CallNesting nested;
    // The server's showScreen opens inside the running call, so the answer to maskeFeldedit_v2 is
    // refused until showScreen has been answered.
    EXPECT_TRUE(nested.sent(s3String("maskeFeldedit_v2")));
    EXPECT_TRUE(nested.received(s3String("showScreen")));
    EXPECT_FALSE(nested.received(s3String("maskeFeldedit_v2")));
}

TEST_F(CallPathTest, AnUnknownServiceNameFromTheServerEndsTheConnectionNotTheProgram)
{
    do_send_maskeInit(controller(), 1, s3String("ctx"), 1, 2, false, {});
    ASSERT_TRUE(deliver(client, server));
    // The name comes from the other end, so an unknown one is reported through the return value
    // and the connection's state, not by an exception.
    EXPECT_FALSE(client.noteReceived(s3String("formatHardDisk")));
    EXPECT_TRUE(client.protocolFailed());

    // Reaching the dispatch anyway (a name the socket side let pass) fails the same way.
    s3ServiceEndpoint other;
    // Setting the name directly skips noteReceived(), which would have stopped it.
    other.setConnected(true);
    other.setServiceName(s3String("formatHardDisk"));
    const s3ServerRequest r = s3BeginServerRequest(&other, controller());
    EXPECT_FALSE(r.known);
    EXPECT_TRUE(other.protocolFailed());
    EXPECT_FALSE(s3AnswerServerRequest(&other, s3String("formatHardDisk"), nullptr));
    EXPECT_FALSE(s3AnswerServerRequest(&other, s3String("testOut"), nullptr));
}

TEST_F(CallPathTest, AControllerWithoutConnectionCannotCall)
{
    client.setServiceName(s3String("before"));
    EXPECT_THROW(do_send_showContextHelp(fakeModel(3), 1, s3String(), s3String("HELP_CONTEXT_MASK"),
                                         s3String(), s3String("12"), s3String(), s3String(), false),
                 s3Exception);
    // The exception comes before anything is touched: the connection keeps its service name, the
    // packet its size, and the host hears of no call.
    EXPECT_EQ(client.serviceName(), "before");
    EXPECT_EQ(client.packet().size(), 64);
    EXPECT_TRUE(host.calls.isEmpty());
    // Reading without a connection reads nothing and says so.
    s3String password;
    // Unlike sending, reading without a connection does not throw; the return value has to be
    // checked.
    EXPECT_FALSE(R_getOneTimePasswd(fakeModel(3), password));
}

TEST_F(CallPathTest, SendsAndReceivesAlternate)
{
    do_send_anwendungFinish(controller(), 5);
    try {
        // The first call's answer has not been read, so its packet is still in use and a second
        // send throws.
        do_send_anwendungFinish(controller(), 6);
        FAIL() << "a second send before the answer was read";
    } catch (const s3Exception& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("send/recv-Reihenfolge verletzt")))
            << e.message().toStdString();
    }
    // Continues on a new connection, since the first one still waits for its answer.
    s3ServiceEndpoint fresh;
    fresh.setConnected(true);
    host.connection = &fresh;
    do_send_anwendungFinish(controller(), 5);
    // An answer without fields is still read: the next call is allowed.
    EXPECT_TRUE(R_anwendungFinish(controller()));
    do_send_getGuiResources(controller(), 6);
    // Compares just the last three entries, as the journal already holds those of the first
    // connection.
    EXPECT_EQ(host.journal.mid(host.journal.size() - 3),
              (QStringList{"S_anwendungFinish", "R_anwendungFinish", "S_getGuiResources"}));
}

TEST_F(CallPathTest, SocketServicesTravelBetweenTheThreadsThroughTheBuffer)
{
    s3ServiceEndpoint con; // not connected yet
    host.connection = &con;
    // The port travels as a full int and is not cut on the way: 65536 + 22 arrives as 65558, and
    // the cast to quint16 below makes 22 of it.
    do_send_socket_connect(controller(), 2000, 65536 + 22, s3String("erp"), true, s3String("/m"));
    EXPECT_EQ(host.calls, QStringList{"beginConnect 2000"});
    EXPECT_FALSE(s3SoServiceIsUX(con.serviceName()));
    int port = 0;
    s3String name, dir;
    bool ssl = false;
    // No deliver() here: the socket side reads the request from the same endpoint the controller
    // wrote to, and puts its answer back there.
    ASSERT_TRUE(SERVER_RECV_socket_connect(&con, port, name, ssl, dir));
    EXPECT_EQ(quint16(port), 22);
    SERVER_SEND_socket_connect(&con, false, s3String("Verbindung abgelehnt"));
    // Starts as true so that the refusal must come from the answer.
    bool initOk = true;
    s3String result;
    EXPECT_TRUE(R_socket_connect(controller(), initOk, result));
    EXPECT_FALSE(initOk);
    EXPECT_EQ(result, "Verbindung abgelehnt");

    do_send_socket_close(controller(), 2007);
    ASSERT_TRUE(SERVER_RECV_socket_close(&con));
    SERVER_SEND_socket_close(&con, true);
    bool closeOk = false;
    EXPECT_TRUE(R_socket_close(controller(), closeOk));
    EXPECT_TRUE(closeOk);
    EXPECT_EQ(host.calls, (QStringList{"beginConnect 2000", "beginClose 2007"}));
    EXPECT_EQ(host.journal, (QStringList{"S_socket_connect", "R_socket_connect", "S_socket_close",
                                         "R_socket_close"}));
}

TEST_F(CallPathTest, AnImmediateRequestOnABrokenConnectionIsNotAnswered)
{
    s3ServiceCodec<s3Service_testOut>::sendRequest(&server, s3Request_testOut{s3String("x")});
    ASSERT_TRUE(deliver(server, client));
    // The connection breaks after the request has arrived but before it is handled. The request is
    // still recognised, but no answer is packed over it.
    client.setConnected(false);
    const s3ServerRequest r = s3BeginServerRequest(&client, nullptr);
    EXPECT_TRUE(r.known);
    EXPECT_EQ(client.serviceName(), "testOut");
    EXPECT_EQ(bodyBytes(client), bodyBytes(server)); // the request still lies there: nothing packed
}
