#include "buildpaths.h"
#include "erptestclient.h"

#include "erpdaemonrequest.h"
#include "erpscenario.h"
#include "erpusersfile.h"

#include <erpserver_support.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <thread>
#include <utility>

namespace {
const char* const Session = R"(# one command with one nested server request
expect anwendungInit_v4 userName=clerk start=true
send anwendungInit_v4
expect komInterpret kommando="ZEIGE KUNDE 4711" warten=true
  send dialogBox titel=Frage inhalt="Weiter?" buttons=BU_YES_NO
  expect dialogBox termButton=1
send komInterpret ok=true
expect anwendungFinish
send anwendungFinish
expect close
)";

// The login that opens a session. A further connection of the same session starts from this
// request too, but replaces the password with the `passnr` of the first login's answer and sets
// `start` to false.
s3Request_anwendungInit_v4 loginRequest(const char* password)
{
    s3Request_anwendungInit_v4 r;
    r.userName = "clerk";
    r.passwdnr = password;
    r.start = true;
    return r;
}

// Logs in on an open connection through anwendungInit_v4; the answer.
bool logIn(ErpTestClient& c, const s3Request_anwendungInit_v4& request, s3Answer_anwendungInit_v4* answer)
{
    // True means that a well-formed answer arrived, not that the login was accepted: a wrong
    // password also gives true, so callers check `angemeldet` themselves. Any other message that
    // arrives first, such as a nested server request, makes it false.
    return c.send<s3Service_anwendungInit_v4>(request) && c.receive() == "anwendungInit_v4" && s3ServiceCodec<s3Service_anwendungInit_v4>::recvAnswer(&c.ep, *answer);
}

// Only sends. The caller receives by itself, because the server may put its own requests between
// the command and its answer.
bool command(ErpTestClient& c, const char* text)
{
    s3Request_komInterpret r;
    r.kommando = text;
    r.warten = true;
    return c.send<s3Service_komInterpret>(r);
}
} // namespace

// The length counts everything. The head has five numbers of 4 bytes, 20 in all. Each string is a
// 4-byte length that includes the closing NUL, then its bytes: the empty directory takes 5, "demo"
// 9 and "pw" 7. With 4 bytes for each of the two counts the body has 29 bytes, and 20 + 29 = 49,
// or 0x31.
TEST(erpDaemonBytes, LoginRequestIsTheProtocolsForm)
{
    // version 4, total 49, request 13, 0, 0; empty directory; no environment; two arguments
    EXPECT_EQ(daemonRequest(13, "", {}, {"demo", "pw"}),
              fromHex("00 00 00 04 00 00 00 31 00 00 00 0d 00 00 00 00 00 00 00 00"
                      " 00 00 00 01 00  00 00 00 00  00 00 00 02"
                      " 00 00 00 05 64 65 6d 6f 00  00 00 00 03 70 77 00"));
}

TEST(erpDaemonBytes, RequestsAreReadWithinTheirLength)
{
    const QByteArray good = daemonRequest(8, "/d", {"A=1"}, {"duvide", "-x"});
    erpDaemonRequest r;
    // The parser takes the 20-byte head and the body separately, since the length in the head
    // tells how much body belongs to the request.
    ASSERT_TRUE(r.parse(good.left(20), good.mid(20)));
    EXPECT_EQ(r.id, 8);
    EXPECT_EQ(r.clientDir, "/d");
    EXPECT_EQ(r.env, QStringList{"A=1"});
    EXPECT_EQ(r.args, (QStringList{"duvide", "-x"}));

    QByteArray noNul = good;
    // The last byte of the request is the NUL that closes the argument "-x".
    noNul[good.size() - 1] = 'x';
    QByteArray hugeCount = good;
    // Behind the 20-byte head the directory takes 7 bytes, 4 for its length and 3 for "/d" with
    // its NUL, so the environment's count starts at offset 27.
    hugeCount.replace(20 + 7, 4, be32(100000)); // the environment's count
    // Each entry spoils one thing in the valid request. The smallest body is an empty directory (5
    // bytes) and two counts of zero (8), which makes 33 bytes with the head, so 32 is just too
    // short. In the last entry the announced length grows along with the extra byte; the two
    // agree, and only the leftover behind the arguments can be the reason to refuse.
    const struct
    {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"version 5", be32(5) + good.mid(4)},
        {"length beyond the limit", good.left(4) + be32(70000) + good.mid(8)},
        {"length below the smallest body", good.left(4) + be32(32) + good.mid(8)},
        {"string without its NUL", noNul},
        {"count beyond the limit", hugeCount},
        {"bytes after the arguments", good.left(4) + be32(good.size() + 1) + good.mid(8) + 'x'},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(r.parse(b.bytes.left(20), b.bytes.mid(20))) << b.what;
}

TEST(erpServerEndToEnd, ScriptedSessionWithNestedRequestPasses)
{
    ErpServerProcess server;
    ASSERT_EQ(server.addUserExit, 0);
    const QString report = server.folder.filePath("report");
    ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", Session), "--report", report}), 0);
    ErpTestClient c;
    ASSERT_TRUE(c.connect(server.port)) << c.lastError.toStdString();

    // Daemon: login answer is the bare head (version 4, no text, success, no continuation).
    so_send_bytearray(c.socket, daemonRequest(13, "", {}, {"clerk", "Secret-1"}));
    EXPECT_EQ(c.read(16), fromHex("00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00"));
    so_send_bytearray(c.socket, daemonRequest(8, "/srv/demo", {"HOST_MANDANTDIR=localhost", "DIR_MANDANTDIR=/srv/demo"},
                                              {"duvide", "-x"}));
    EXPECT_EQ(c.read(16), fromHex("00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00"));
    // Line handshake, then id character, ERP id and version.
    so_send_bytearray(c.socket, "VYXAPP01\n/srv/demo\nXXX\nC");
    // The reply has 21 bytes: the first line with 9, the directory line with 10, an empty third
    // line with 1, and the server's id character. The server repeats the first two lines, but not
    // the client's "XXX", and answers the client's "C" with "S".
    EXPECT_EQ(c.read(9 + 10 + 1 + 1), QByteArray("VYXAPP01\n/srv/demo\n\nS"));
    so_send_bytearray(c.socket, "VYX-ERP-CLIENT1"
                                "2.36.0------=----------------2");
    // The server sends the ERP id (15 characters) and the version (30 characters) back unchanged,
    // 45 in all, with no separator between them.
    EXPECT_EQ(c.read(45), QByteArray("VYX-ERP-CLIENT1"
                                     "2.36.0------=----------------2"));

    // communicationInit: 8192 as "8192" behind length byte 0x68, the flag as "1".
    s3Request_communicationInit ci;
    ci.maxPaketSize = 8192;
    ci.requestAvailableServicesUX = true;
    ASSERT_TRUE(c.send<s3Service_communicationInit>(ci));
    // The first four bytes of a packet are its total length: a header of 64 bytes and a body of 8
    // make 72, or 0x48. The offset 64 used throughout these tests skips that header.
    EXPECT_EQ(QByteArray(c.ep.packet().constData(), 4), fromHex("00 00 00 48"));
    EXPECT_EQ(QByteArray(c.ep.packet().constData() + 64, 8), fromHex("01 68 38 31 39 32 03 31"));
    ASSERT_EQ(c.receive(), "communicationInit");
    // The raw body is copied before the codec reads the packet, so the same answer is checked
    // twice: byte by byte against the expected wire form and then through the decoder.
    const QByteArray answer(c.ep.packet().constData() + 64, c.ep.packet().size() - 64);
    // The services offered: a list of 31 (0x1f) names, each behind its length byte.
    QByteArray offered = fromHex("06 01 53 1f");
    // The order counts, because the whole list is compared byte by byte. A service added to the
    // server's offer needs its name at the same place here and a new count in the 0x1f above.
    for (const char* name :
         {"communicationInit", "anwendungInit", "anwendungInit_v4", "anwendungFinish", "komInterpret", "getGuiResources",
          "getGuiResources_v2", "getUserFile", "showContextHelp", "getOneTimePasswd", "maskeInit", "maskeSatzbearbeiten",
          "maskeSatzbeenden", "maskeButton", "maskeButton_v2", "maskeFeldedit", "maskeFeldedit_v2", "maskeWerteSetzen",
          "maskeUpdateZeilen", "maskeUpdateZeilen_v2", "maskeUpdateFelder", "maskeUpdateFelder_v2", "maskeMarkTableRows",
          "maskeSortTable", "dbObjektwahlFillTab2", "dbObjektwahlDoTab2", "maskeSortObjektwahl",
          "objektwahlZeileToKommando", "readOnlyInfo", "dbMaskeInfo", "dbMaskeInfo_v2"})
        offered += char(qstrlen(name)) + QByteArray(name);
    // Checks the start against bytes written by hand, independent of the loop that built
    // `offered`: 5 bytes of list head and first length, 17 for "communicationInit" (0x11), the
    // next length 13 (0x0d) and two letters, 25 in all.
    EXPECT_EQ(answer.left(25), fromHex("06 01 53 1f 11") + "communicationInit" + fromHex("0d") + "an");
    EXPECT_EQ(answer, offered);
    s3Answer_communicationInit services;
    ASSERT_TRUE(s3ServiceCodec<s3Service_communicationInit>::recvAnswer(&c.ep, services));

    // anwendungInit_v4: the request opens with isOauth2 "0" and the user name;
    // the answer with angemeldet "1", no error, client name and id, user code, caller number 1.
    ASSERT_TRUE(c.send<s3Service_anwendungInit_v4>(loginRequest("Secret-1")));
    // The service name stands behind the 4-byte length. Its 16 characters and a closing NUL make
    // the 17 bytes compared here.
    EXPECT_EQ(QByteArray(c.ep.packet().constData() + 4, 17), QByteArray("anwendungInit_v4\0", 17));
    EXPECT_EQ(QByteArray(c.ep.packet().constData() + 64, 9), fromHex("03 30 04 05") + "clerk");
    ASSERT_EQ(c.receive(), "anwendungInit_v4");
    // The 31 bytes end just before the session's password number. The last one compared, 0x20, is
    // the length of that text, 32, which the decoded answer confirms below; the text itself is not
    // compared.
    const QByteArray login(c.ep.packet().constData() + 64, 31);
    EXPECT_EQ(login, fromHex("03 31 04 00 04 09") + "Demo GmbH" + fromHex("04 03") + "100" + fromHex("04 05") + "CLERK" + fromHex("01 01 04 20"));
    s3Answer_anwendungInit_v4 session;
    ASSERT_TRUE(s3ServiceCodec<s3Service_anwendungInit_v4>::recvAnswer(&c.ep, session));
    EXPECT_TRUE(session.angemeldet);
    EXPECT_EQ(session.passnr.size(), 32);
    EXPECT_EQ(session.serverVersion, "Vozu ERP 2017r4n16p03 demo");
    EXPECT_EQ(session.editZLge, 80);

    // A command, inside it the server's dialog, answered; then the command's answer.
    ASSERT_TRUE(command(c, "ZEIGE KUNDE 4711"));
    ASSERT_EQ(c.receive(), "dialogBox");
    s3Request_dialogBox box;
    ASSERT_TRUE(s3ServiceCodec<s3Service_dialogBox>::recvRequest(&c.ep, box));
    EXPECT_EQ(box.inhalt, "Weiter?");
    // Two calls are open at this point: the client's command and, inside it, the server's dialog.
    // They must be closed from the inside out, so the dialog is answered before the command's
    // answer can arrive.
    EXPECT_EQ(c.ep.openCalls().depth(), 2);
    s3Answer_dialogBox yes;
    yes.termButton = 1;
    ASSERT_TRUE(c.answer<s3Service_dialogBox>(yes));
    ASSERT_EQ(c.receive(), "komInterpret");
    s3Answer_komInterpret done;
    ASSERT_TRUE(s3ServiceCodec<s3Service_komInterpret>::recvAnswer(&c.ep, done));
    EXPECT_TRUE(done.ok);

    // Log out: anwendungFinish is the bare header both ways.
    ASSERT_TRUE(c.send<s3Service_anwendungFinish>({}));
    EXPECT_EQ(c.ep.packet().size(), 64);
    ASSERT_EQ(c.receive(), "anwendungFinish");
    EXPECT_EQ(c.ep.packet().size(), 64);
    // The script's last step expects the close, so the socket has to go before the verdict is
    // asked.
    s3SocketDelete(c.socket);

    EXPECT_EQ(server.verdict(), 0) << server.log.toStdString();
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), "PASS\n");
    // The password went over the wire twice, in the daemon login and in the application login, and
    // neither may leave it in the log.
    EXPECT_FALSE(server.log.contains("Secret-1"));
}

// A server request makes the client open a second connection while the first
// waits inside it: both are scripted, both are served at once.
TEST(erpServerEndToEnd, SecondConnectionRunsWhileTheFirstWaits)
{
    ErpServerProcess server;
    // The steps under `connection 1` and `connection 2` go to the clients in the order they
    // connect, so `first` must connect before `second`. Each connection plays its own steps with
    // its own turns.
    const char* script = R"(connection 1
expect anwendungInit_v4 start=true
send anwendungInit_v4
expect komInterpret
  send execVYXKommandoWarten kommandoText="DRUCKE" connectionID=c2
  expect execVYXKommandoWarten ok=true
send komInterpret
expect close
connection 2
expect anwendungInit_v4 start=false
send anwendungInit_v4
expect komInterpret kommando=DRUCKE
send komInterpret
expect anwendungFinish
send anwendungFinish
expect close
)";
    ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", script)}), 0);
    ErpTestClient first;
    ASSERT_TRUE(first.connect(server.port));
    ASSERT_EQ(first.setUp("clerk", "Secret-1"), QString());
    ASSERT_FALSE(first.communicationInit().isEmpty());
    s3Answer_anwendungInit_v4 a1;
    ASSERT_TRUE(logIn(first, loginRequest("Secret-1"), &a1));
    ASSERT_TRUE(command(first, "ZEIGE"));
    // From here on the first connection is inside the server's request and leaves it unanswered
    // until the second has finished. If the server handled one connection at a time, the second
    // could not get through its login.
    ASSERT_EQ(first.receive(), "execVYXKommandoWarten");
    s3Request_execVYXKommandoWarten call;
    ASSERT_TRUE(s3ServiceCodec<s3Service_execVYXKommandoWarten>::recvRequest(&first.ep, call));
    EXPECT_EQ(call.kommandoText, "DRUCKE");

    ErpTestClient second;
    ASSERT_TRUE(second.connect(server.port));
    ASSERT_EQ(second.setUp("clerk", "Secret-1"), QString());
    ASSERT_FALSE(second.communicationInit().isEmpty());
    // The second connection joins the session of the first: its application login carries the
    // password number the server handed out, and `start=false` is what the script expects there.
    // The daemon login before it still uses the real password.
    s3Request_anwendungInit_v4 follow = loginRequest("");
    follow.passwdnr = a1.passnr;
    follow.start = false;
    s3Answer_anwendungInit_v4 a2;
    ASSERT_TRUE(logIn(second, follow, &a2));
    EXPECT_TRUE(a2.angemeldet);
    ASSERT_TRUE(command(second, "DRUCKE"));
    ASSERT_EQ(second.receive(), "komInterpret");
    s3Answer_komInterpret printed;
    ASSERT_TRUE(s3ServiceCodec<s3Service_komInterpret>::recvAnswer(&second.ep, printed));
    ASSERT_TRUE(second.send<s3Service_anwendungFinish>({}));
    ASSERT_EQ(second.receive(), "anwendungFinish");
    s3SocketDelete(second.socket);

    // Only now does the first client answer, after the second has run the command and logged out.
    // The answer closes the inner call, the command's own answer closes the outer one, and no call
    // is left open.
    s3Answer_execVYXKommandoWarten ran;
    ran.ok = true;
    ASSERT_TRUE(first.answer<s3Service_execVYXKommandoWarten>(ran));
    ASSERT_EQ(first.receive(), "komInterpret");
    EXPECT_EQ(first.ep.openCalls().depth(), 0);
    s3SocketDelete(first.socket);
    EXPECT_EQ(server.verdict(), 0) << server.log.toStdString();
}

// A test that sets a new scenario on the same server state while a connection
// of the old one still plays must not pull the old steps from under it.
TEST(erpServerInProcess, ConnectionKeepsItsScenarioWhenANewOneIsSet)
{
    QTemporaryDir dir;
    QString error;
    std::shared_ptr<erpShared> shared = clerkServerState(dir, &error);
    ASSERT_TRUE(shared) << qPrintable(error);
    // The connection stops at `await go`, after the handshake and before the login. That holds it
    // in the middle of its scenario until the test has set another one and releases "go".
    std::unique_ptr<erpServer> first = startScenarioServer(shared, QStringLiteral(R"(await go
expect anwendungInit_v4 start=true
send anwendungInit_v4 angemeldet=true
expect close
)"),
                                                           &error);
    ASSERT_TRUE(first) << qPrintable(error);
    // Read before the thread starts, so that the thread needs nothing from the server object
    // itself.
    const quint16 port = first->port();

    std::atomic<bool> setUp{false}, done{false}, loggedIn{false};
    QString clientError;
    // The client needs a thread of its own because its login blocks until the test releases "go".
    // It reports through the flags and `clientError`, and the assertions stay in the test's
    // thread. `clientError` is written before a flag is set and read only after one was seen.
    std::thread client([&] {
        ErpTestClient c;
        if (!c.connect(port))
            clientError = c.lastError;
        else if (!(clientError = c.setUp("clerk", "Kennwort-1")).isEmpty())
            ;
        else {
            c.communicationInit(); // this state offers no services: the answer is empty
            setUp = true;
            s3Answer_anwendungInit_v4 answer;
            loggedIn = logIn(c, loginRequest("Kennwort-1"), &answer) && answer.angemeldet;
        }
        done = true;
    });
    // Waits for either flag: a client that fails on its way sets only `done`, and the test then
    // reports its error at once instead of waiting for a `setUp` that will not come.
    EXPECT_TRUE(waitFor([&] { return setUp || done; }));
    EXPECT_TRUE(setUp) << qPrintable(clientError);
    // The next test's scenario replaces this one while the connection waits.
    std::unique_ptr<erpServer> second =
        startScenarioServer(shared, QStringLiteral("expect anwendungFinish\nsend anwendungFinish\n"), &error);
    ASSERT_TRUE(second) << qPrintable(error);
    // The waiting connection goes on with the login its old steps expect. Had it changed to the
    // new scenario, the login would meet `expect anwendungFinish`, the client would not be logged
    // in and a failure would be recorded.
    shared->release(QStringLiteral("go"));
    // The conversion is needed: without it the lambda would return the atomic itself, which cannot
    // be copied.
    EXPECT_TRUE(waitFor([&] { return bool(done); }));
    client.join();
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(shared->failures(), QStringList());
}

TEST(erpServerEndToEnd, SecretsShowOnlyAsSetInTheReport)
{
    ErpServerProcess server;
    const QString report = server.folder.filePath("report");
    // The script expects a different password from the one the client sends, so the server has to
    // report a mismatch in a secret field. An ordinary field would appear there with both values.
    ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", "expect anwendungInit_v4 passwdnr=Other-2\n"),
                            "--report", report}),
              0);
    ErpTestClient c;
    ASSERT_TRUE(c.connect(server.port));
    ASSERT_EQ(c.setUp("clerk", "Secret-1"), QString());
    ASSERT_FALSE(c.communicationInit().isEmpty());
    ASSERT_TRUE(c.send<s3Service_anwendungInit_v4>(loginRequest("Secret-1")));
    // An empty name from `receive` means that no message came, since the server ends the
    // connection after a mismatch.
    EXPECT_EQ(c.receive(), QString());
    EXPECT_EQ(server.verdict(), 1);
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(r.readAll());
    // Both sides read "(set)": the report tells that the values differ without giving either. The
    // check below also covers the server's log, for the sent and for the expected password.
    EXPECT_TRUE(text.contains("anwendungInit_v4.passwdnr is (set), expected (set)")) << text.toStdString();
    EXPECT_FALSE(text.contains("Secret-1") || text.contains("Other-2") || server.log.contains("Secret-1") || server.log.contains("Other-2"));
}

TEST(erpServerEndToEnd, MismatchIsReportedWithItsLine)
{
    ErpServerProcess server;
    const QString report = server.folder.filePath("report");
    ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", Session), "--report", report}), 0);
    ErpTestClient c;
    ASSERT_TRUE(c.connect(server.port));
    ASSERT_EQ(c.setUp("clerk", "Secret-1"), QString());
    ASSERT_FALSE(c.communicationInit().isEmpty());
    s3Answer_anwendungInit_v4 a;
    ASSERT_TRUE(logIn(c, loginRequest("Secret-1"), &a));
    // Everything up to the login matches the script, so the command text is the first difference.
    // The report has to give the script's line, the field and both values.
    ASSERT_TRUE(command(c, "LOESCHE ALLES"));
    EXPECT_EQ(c.receive(), QString()); // the server ends the connection
    EXPECT_EQ(server.verdict(), 1);
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(r.readAll());
    EXPECT_TRUE(text.startsWith("FAIL\n"));
    EXPECT_TRUE(text.contains("line 4: komInterpret.kommando is \"LOESCHE ALLES\", expected \"ZEIGE KUNDE 4711\""))
        << text.toStdString();
}

// Each fault of a scenario reaches the client as an error in bounded time, never a hang.
TEST(erpServerEndToEnd, FaultsAreErrorsForTheClient)
{
    // The first three cases are faults the client must notice. The last one is the counterpart: an
    // answer that is only 300 ms late has to arrive as a normal one.
    struct Case
    {
        const char* steps;
        bool clientFails;
    } cases[] = {
        {"fault wrong-name noSuchService\nexpect close\n", true},
        {"fault malformed komInterpret\nexpect close\n", true},
        {"fault drop\n", true},
        {"delay 300\nsend komInterpret ok=true\nexpect close\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        ErpServerProcess server;
        const QString script = QStringLiteral("expect anwendungInit_v4\nsend anwendungInit_v4\nexpect komInterpret\n") + QString::fromLatin1(k.steps);
        ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", script)}), 0);
        ErpTestClient c;
        ASSERT_TRUE(c.connect(server.port));
        ASSERT_EQ(c.setUp("clerk", "Secret-1"), QString());
        ASSERT_FALSE(c.communicationInit().isEmpty());
        s3Answer_anwendungInit_v4 a;
        ASSERT_TRUE(logIn(c, loginRequest("Secret-1"), &a));
        ASSERT_TRUE(command(c, "X"));
        QElapsedTimer t;
        t.start();
        // Two checks, because the faults show in different places. A wrong name or a dropped
        // connection already fails in `receive`; the malformed answer has the right name and fails
        // only when it is decoded.
        bool failed = c.receive() != "komInterpret";
        s3Answer_komInterpret answer;
        if (!failed)
            failed = !s3ServiceCodec<s3Service_komInterpret>::recvAnswer(&c.ep, answer);
        EXPECT_EQ(failed, k.clientFails);
        // A client that merely ran into its waiting limit would also count as failed. The time
        // tells an error that was noticed from one that was waited out.
        EXPECT_LT(t.elapsed(), ErpTestClient::WaitMs);
        s3SocketDelete(c.socket);
        // The scenario itself passes, since a fault played as scripted is no mismatch.
        EXPECT_EQ(server.verdict(), 0) << server.log.toStdString();
    }
}

TEST(erpServerEndToEnd, DemoServesSeveralConnectionsAndSurvivesBadInput)
{
    ErpServerProcess server;
    // Started without a scenario, the server plays the demo, which takes several connections and
    // does not end after a script.
    ASSERT_NE(server.start(), 0);

    // Garbage in place of a daemon request, and a wrong password: refused, nothing more.
    {
        ErpTestClient bad;
        ASSERT_TRUE(bad.connect(server.port));
        // Forty bytes are more than the 20-byte head of a daemon request, so the server has a full
        // head to judge and is not just waiting for more. It sends no answer to it.
        so_send_bytearray(bad.socket, QByteArray(40, '\x7f'));
        EXPECT_TRUE(bad.read(16).isEmpty());
    }
    ErpTestClient wrong;
    ASSERT_TRUE(wrong.connect(server.port));
    // The password differs from the right one only in the case of its first letter. Unlike the
    // garbage, the request is well formed, so it gets a complete answer with an error code.
    const DaemonAnswer refused = wrong.daemon(daemonRequest(13, "", {}, {"clerk", "secret-1"}));
    EXPECT_TRUE(refused.complete);
    EXPECT_NE(refused.errorCode, 0);

    // The session's connection, and a second one at the same time that logs in
    // with the password number of the first.
    ErpTestClient first, second;
    // Both clients connect before either logs in, so their sessions overlap from the start.
    ASSERT_TRUE(first.connect(server.port));
    ASSERT_TRUE(second.connect(server.port));
    ASSERT_EQ(first.setUp("clerk", "Secret-1"), QString());
    ASSERT_EQ(second.setUp("clerk", "Secret-1"), QString());
    EXPECT_FALSE(first.communicationInit().isEmpty());
    EXPECT_FALSE(second.communicationInit().isEmpty());
    s3Answer_anwendungInit_v4 a1, a2;
    ASSERT_TRUE(logIn(first, loginRequest("Secret-1"), &a1));
    ASSERT_TRUE(a1.angemeldet);
    s3Request_anwendungInit_v4 follow = loginRequest("");
    follow.passwdnr = a1.passnr;
    follow.start = false;
    ASSERT_TRUE(logIn(second, follow, &a2));
    EXPECT_TRUE(a2.angemeldet);
    // Both connections belong to the same user, but each has a caller number of its own.
    EXPECT_NE(a1.aufruferNummer, a2.aufruferNummer);
    EXPECT_EQ(a2.benutzerZeichen, "CLERK");

    // A wrong application credential is an answer, not a dropped connection.
    // Its text is in the client's language.
    for (const auto& refusal : {std::make_pair("D", "Benutzer oder Kennwort falsch"),
                                std::make_pair("E", "Wrong user name or password")}) {
        SCOPED_TRACE(refusal.first);
        ErpTestClient third;
        ASSERT_TRUE(third.connect(server.port));
        ASSERT_EQ(third.setUp("clerk", "Secret-1"), QString());
        EXPECT_FALSE(third.communicationInit().isEmpty());
        // The daemon login of this connection used the right password; only the application login
        // is wrong. The two are checked separately, and the second refusal comes as an ordinary
        // answer with `angemeldet` false and a text chosen by `sprachePC`.
        s3Request_anwendungInit_v4 wrong = loginRequest("not-it");
        wrong.sprachePC = refusal.first;
        s3Answer_anwendungInit_v4 a3;
        ASSERT_TRUE(logIn(third, wrong, &a3));
        EXPECT_FALSE(a3.angemeldet);
        EXPECT_EQ(a3.errMsg, s3String(refusal.second));
    }

    // A server request name from the client breaks the nesting: that connection ends, the server goes on.
    second.ep.resetPacket();
    // Sends the bare name without the typed helper, because the client has no business calling
    // this service. The other connection is used right after it, to show that only the offending
    // one was ended.
    ASSERT_TRUE(pak_send(&second.channel, s3String("testOut"), &second.ep.packet()));
    EXPECT_EQ(second.receive(), QString());
    ASSERT_TRUE(command(first, "MENUE"));
    ASSERT_EQ(first.receive(), "komInterpret");
    EXPECT_EQ(server.process.state(), QProcess::Running);
}

TEST(erpServerEndToEnd, TlsWithTheServersCertificate)
{
    QTemporaryDir dir;
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start("openssl", args);
        p.waitForFinished(30000);
        return p.exitCode() == 0;
    };
    // The certificate is self-signed, so the same file serves the server as its certificate and
    // the client as its list of authorities. Its name "localhost" is the host it is valid for.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    ASSERT_TRUE(run(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "server.key", "-out", "server.pem", "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"}));
    ASSERT_TRUE(s3SocketSetCaCertificatesFile(dir.filePath("server.pem")));
    ErpServerProcess server;
    ASSERT_NE(server.start({"--tls-cert", dir.filePath("server.pem"), "--tls-key", dir.filePath("server.key")}), 0);
    ErpTestClient c;
    ASSERT_TRUE(c.connect(server.port, true)) << c.lastError.toStdString();
    EXPECT_EQ(c.setUp("clerk", "Secret-1"), QString());
    EXPECT_FALSE(c.communicationInit().isEmpty());
    // The authority file is set through a free function and not on one client, so it is taken back
    // here to keep the setting from reaching the tests that run later in the same process.
    s3SocketSetCaCertificatesFile(s3String());
}

TEST(erpUsersFile, StoresSaltedHashesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("users");
    QString error;
    ASSERT_TRUE(erpUsersFile::addUser(path, "anna", "Pferd-Batterie", &error)) << error.toStdString();
    ASSERT_TRUE(erpUsersFile::addUser(path, "bert", "Pferd-Batterie", &error));
    ASSERT_TRUE(erpUsersFile::addUser(path, "anna", "Neu-2", &error)); // a new password replaces the old
    // A colon separates the fields of a line in the users file, so a name containing one could not
    // be read back. An empty password is refused as well, and neither attempt may add a line.
    EXPECT_FALSE(erpUsersFile::addUser(path, "a:b", "x", &error));
    EXPECT_FALSE(erpUsersFile::addUser(path, "carl", "", &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("Pferd")) << text.constData();
    // Three additions succeeded, but one replaced the entry of "anna": two lines are left, and
    // only her new password passes the check below.
    EXPECT_EQ(text.count('\n'), 2);

    erpUsersFile users;
    ASSERT_TRUE(users.load(path, &error)) << error.toStdString();
    EXPECT_TRUE(users.verify("anna", "Neu-2"));
    EXPECT_FALSE(users.verify("anna", "Pferd-Batterie"));
    EXPECT_TRUE(users.verify("bert", "Pferd-Batterie"));
    EXPECT_FALSE(users.verify("nobody", "Pferd-Batterie"));
    // Same salt twice would give the same hash: two users with one password differ.
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_NE(lines[0].split(':').value(4), lines[1].split(':').value(4));
}

TEST(erpScenario, RefusesWhatCannotBePlayed)
{
    // The turn passes back and forth: the client has it at the start, `expect` gives it to the
    // server and `send` gives it back. A step out of turn is refused when the script is read,
    // before any client connects. The number in front of an error is the script's line.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"send komInterpret\n", "1: the client has the turn"},
        {"expect komInterpret\nexpect komInterpret\n", "2: the server has the turn"},
        {"expect noSuch\n", "1: \"noSuch\" is no service"},
        {"expect komInterpret\nsend komInterpret nope=1\n", "2: komInterpret has no field \"nope\""},
        {"expect komInterpret kommando=\"open\n", "1: a quote is not closed"},
        {"fault wrong-name komInterpret\n", "is a service"},
        {"delay soon\n", "milliseconds"},
    };
    for (const auto& k : cases) {
        erpScenario s;
        QString error;
        EXPECT_FALSE(s.parse(QString::fromUtf8(k.text), &error)) << k.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(k.error))) << error.toStdString();
    }
    erpScenario s;
    QString error;
    // Steps before a `connection` line belong to connection 1, so the script needs none for a
    // single client. The connections are counted from 1, and the comment line gives no step, which
    // leaves nine. The quotes around the command are gone from its value.
    ASSERT_TRUE(s.parse(QString::fromUtf8(Session) + "connection 2\nexpect anwendungInit\n", &error))
        << error.toStdString();
    ASSERT_EQ(s.connections.size(), 2);
    EXPECT_EQ(s.connections[1].size(), 9);
    EXPECT_EQ(s.connections[1][2].fields.value(0), qMakePair(QString("kommando"), QString("ZEIGE KUNDE 4711")));
}

TEST(erpServerProgram, HelpExplainsTheOptions)
{
    QProcess p;
    // Runs the built program only for its help text: it has to print the options on standard
    // output and end by itself within ten seconds.
    p.start(buildPath(ERPSERVER_PATH), {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* option : {"--scenario", "--port", "--tls-cert", "--tls-key", "--add-user", "--report", "--folder"})
        EXPECT_TRUE(help.contains(option)) << option;
}

namespace {
// Makes content in which a misplaced block shows. `i * 13` alone repeats every 256 bytes, so
// blocks that start at multiples of 256 would look alike; `i / 509` shifts the values by one every
// 509 bytes. Byte 0 is 0, while byte 524288, where the second block of the transfer test starts,
// is 6: the product ends in a zero byte and 524288 / 509 is 1030, which leaves 6.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 509) & 0xff);
    return bytes;
}

// Logs in and sends one command, inside which the scenario runs its transfers.
void openCommand(ErpServerProcess& server, ErpTestClient& c, const QString& inside)
{
    const QString script = "expect anwendungInit_v4\nsend anwendungInit_v4\nexpect komInterpret\n" + inside;
    ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", script), "--report",
                            server.folder.filePath("report")}),
              0);
    ASSERT_TRUE(c.connect(server.port));
    ASSERT_EQ(c.setUp("clerk", "Secret-1"), QString());
    ASSERT_FALSE(c.communicationInit().isEmpty());
    s3Answer_anwendungInit_v4 a;
    ASSERT_TRUE(logIn(c, loginRequest("Secret-1"), &a));
    ASSERT_TRUE(command(c, "HOLE DATEIEN"));
}

// Receives one message and decodes it as a request of the given service. Another name or a body
// that does not decode gives false, so tests use it where the next message is fixed; where the
// service is still open they call `receive` themselves.
template <class Svc>
bool nextRequest(ErpTestClient& c, typename Svc::Request* request)
{
    return c.receive() == Svc::serviceName() && s3ServiceCodec<Svc>::recvRequest(&c.ep, *request);
}

QByteArray body(const ErpTestClient& c)
{
    // The bytes behind the 64-byte header, for comparing the wire form itself and not what the
    // codec makes of it.
    return QByteArray(c.ep.packet().constData() + 64, c.ep.packet().size() - 64);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing file gives a marker instead of an empty array, so a test that expects an empty
    // file also proves that the file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

// The scenario's transfer step plays the server's side: blocks of the size the
// client answered (a million bytes at 524288 are 524288 and 475712), byte
// arrays on the wire as tag 6, "B", the count and the raw bytes, and fetched
// blocks written to the server's file until the announced size is reached.
TEST(erpServerEndToEnd, EachConnectionKeepsTheBlockSizeItsClientAnnounced)
{
    ErpServerProcess server;
    const char* script = R"(connection 1
expect komInterpret
send komInterpret
expect close
connection 2
expect komInterpret
send komInterpret
expect close
)";
    ASSERT_NE(server.start({"--scenario", server.writeFile("s.txt", script)}), 0);
    ErpTestClient small, large;
    // Both clients connect in this order, so `small` plays connection 1 and `large` connection 2.
    for (auto* c : {&small, &large}) {
        ASSERT_TRUE(c->connect(server.port));
        ASSERT_EQ(c->setUp("clerk", "Secret-1"), QString());
    }
    // Both sizes are announced before either command is sent. If the server kept one size for all
    // connections, the later 4096 would replace the 128 of the first client, and the two sides
    // would disagree about when a block is full.
    ASSERT_FALSE(small.communicationInit(128).isEmpty());
    ASSERT_FALSE(large.communicationInit(4096).isEmpty());
    // Messages of several blocks each: every full block waits for its acknowledgement.
    const QByteArray text(5000, 'k');
    // With the 64-byte header, 300 characters need at least three blocks of 128, and the 5000
    // below at least two blocks of 4096.
    ASSERT_TRUE(command(small, text.left(300).constData()));
    EXPECT_EQ(small.receive(), "komInterpret");
    ASSERT_TRUE(command(large, text.constData()));
    EXPECT_EQ(large.receive(), "komInterpret");
    s3SocketDelete(small.socket);
    s3SocketDelete(large.socket);
    EXPECT_EQ(server.verdict(), 0) << server.log.toStdString();
}

TEST(erpServerEndToEnd, TransfersMoveBlocksOfTheClientsSize)
{
    ErpServerProcess server;
    // Larger than one block of 524288 and not a multiple of it, so the transfer needs a full block
    // and a shorter last one.
    const QByteArray big = pattern(1000000);
    QFile f(server.folder.filePath("big.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(big) == big.size());
    // Closed before the server opens it, so that no part of the content is still in the buffer of
    // this process.
    f.close();
    server.writeFile("small.txt", "Inhalt");
    ErpTestClient c;
    openCommand(server, c,
                "  transfer fileCopyToClient big.bin destination=ziel.bin fileChecksum=abc blockSize=524288\n"
                "  transfer fileCopyToClient small.txt destination=klein.txt\n"
                "  transfer fileCopyToServer got.txt source=quelle.txt deleteSourceFile=true fileSize=6\n"
                "send komInterpret\n"
                "expect close\n");

    s3Request_fileCopyToClient copy;
    ASSERT_TRUE(nextRequest<s3Service_fileCopyToClient>(c, &copy));
    EXPECT_EQ(copy.destination, "ziel.bin");
    // The script gives no size: the server takes it from the file. Destination and checksum come
    // from the step as written, while `blockSize` in the same step is the value the client's
    // answer is checked against.
    EXPECT_EQ(copy.fileSize, 1000000);
    EXPECT_EQ(copy.fileChecksum, "abc");
    s3Answer_fileCopyToClient ready;
    ready.blockSize = 524288;
    ready.ok = true;
    ASSERT_TRUE(c.answer<s3Service_fileCopyToClient>(ready));
    // The first push holds bytes 0 to 524287. For the second, `mid` returns only what is left,
    // 475712 bytes, so the shorter last block is checked by the same line.
    for (int from : {0, 524288}) {
        s3Request_pushFile push;
        ASSERT_TRUE(nextRequest<s3Service_pushFile>(c, &push));
        EXPECT_EQ(push.block, big.mid(from, 524288)) << from;
        ASSERT_TRUE(c.answer<s3Service_pushFile>(s3Answer_pushFile{true, s3String()}));
    }

    ASSERT_TRUE(nextRequest<s3Service_fileCopyToClient>(c, &copy));
    EXPECT_EQ(copy.fileSize, 6);
    // `ready` still has `ok` set from the first transfer; only the size changes. At 4 bytes a
    // block, the six bytes of "Inhalt" travel as "Inha" and "lt", short enough to compare with the
    // exact bytes on the wire.
    ready.blockSize = 4;
    ASSERT_TRUE(c.answer<s3Service_fileCopyToClient>(ready));
    for (const QByteArray& golden : {fromHex("06 01 42 04") + "Inha", fromHex("06 01 42 02") + "lt"}) {
        ASSERT_EQ(c.receive(), "pushFile");
        EXPECT_EQ(body(c), golden);
        s3Request_pushFile push;
        ASSERT_TRUE(s3ServiceCodec<s3Service_pushFile>::recvRequest(&c.ep, push));
        ASSERT_TRUE(c.answer<s3Service_pushFile>(s3Answer_pushFile{true, s3String()}));
    }

    s3Request_fileCopyToServer fetch;
    ASSERT_TRUE(nextRequest<s3Service_fileCopyToServer>(c, &fetch));
    EXPECT_EQ(fetch.source, "quelle.txt");
    EXPECT_TRUE(fetch.deleteSourceFile);
    s3Answer_fileCopyToServer announced;
    // The announced size matches the check `fileSize=6` in the step, and it also tells the server
    // when to stop: after "Inh" and "alt" six bytes are there, and the next message is the
    // command's answer instead of a third `fetchFile`.
    announced.fileSize = 6;
    announced.ok = true;
    ASSERT_TRUE(c.answer<s3Service_fileCopyToServer>(announced));
    for (const char* block : {"Inh", "alt"}) {
        s3Request_fetchFile none;
        ASSERT_TRUE(nextRequest<s3Service_fetchFile>(c, &none));
        s3Answer_fetchFile answer;
        answer.block = block;
        answer.ok = true;
        ASSERT_TRUE(c.answer<s3Service_fetchFile>(answer));
    }
    ASSERT_EQ(c.receive(), "komInterpret");
    s3SocketDelete(c.socket);
    EXPECT_EQ(server.verdict(), 0) << server.log.toStdString();
    // Read only after the verdict, when the server has finished with the file. The two blocks must
    // have been joined in the order they were fetched.
    EXPECT_EQ(readAll(server.folder.filePath("got.txt")), QByteArray("Inhalt"));
    EXPECT_TRUE(server.log.contains("fileCopyToClient \"" + server.folder.filePath("big.bin") + "\": 1000000 of 1000000 bytes in 2 blocks"))
        << server.log.toStdString();
}

// What the client answers is bounded before the server reads or writes for it:
// each misfit ends the scenario with a mismatch, the server's file keeps at
// most what was announced.
TEST(erpServerEndToEnd, TransfersRefuseClientNumbersOutOfBounds)
{
    // `announced` is the file size in the three fetching cases and the block size in the sending
    // one. The first lies beyond the limit of 268435456 bytes. In the second, 5 bytes arrive for 2
    // announced, 3 too many. An empty block or a block size of 0 would never bring the transfer
    // nearer its end, so both are refused too.
    const struct
    {
        const char* step;
        int announced;
        QByteArray block;
        const char* report;
    } cases[] = {
        {"transfer fileCopyToServer got.txt source=q", 2147483647, QByteArray(),
         "line 4: the client announced 2147483647 bytes; this server takes 0 to 268435456"},
        {"transfer fileCopyToServer got.txt source=q", 2, "12345", "line 4: fetchFile sent 3 bytes more than announced"},
        {"transfer fileCopyToServer got.txt source=q", 2, QByteArray(), "line 4: fetchFile sent no bytes at byte 0 of 2"},
        {"transfer fileCopyToClient s.txt destination=d", 0, QByteArray(), "line 4: the client's block size 0 moves no bytes"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.step);
        ErpServerProcess server;
        ErpTestClient c;
        openCommand(server, c, QString::fromLatin1(k.step) + "\nsend komInterpret\n");
        // The name of the first request tells which direction the case tests, and with it which
        // answer carries the announced number.
        const QString name = c.receive();
        if (name == "fileCopyToClient") {
            s3Request_fileCopyToClient copy;
            ASSERT_TRUE(s3ServiceCodec<s3Service_fileCopyToClient>::recvRequest(&c.ep, copy));
            s3Answer_fileCopyToClient ready;
            ready.blockSize = k.announced;
            ready.ok = true;
            ASSERT_TRUE(c.answer<s3Service_fileCopyToClient>(ready));
        } else {
            ASSERT_EQ(name, "fileCopyToServer");
            s3Request_fileCopyToServer copy;
            ASSERT_TRUE(s3ServiceCodec<s3Service_fileCopyToServer>::recvRequest(&c.ep, copy));
            s3Answer_fileCopyToServer announced;
            announced.fileSize = k.announced;
            announced.ok = true;
            ASSERT_TRUE(c.answer<s3Service_fileCopyToServer>(announced));
            // The huge size is refused on the announcement itself, so no `fetchFile` follows it.
            // In the two cases with 2 bytes the server does ask for a block, and the block is what
            // it refuses.
            if (k.announced <= 2) {
                s3Request_fetchFile none;
                ASSERT_TRUE(nextRequest<s3Service_fetchFile>(c, &none));
                s3Answer_fetchFile answer;
                answer.block = k.block;
                answer.ok = true;
                ASSERT_TRUE(c.answer<s3Service_fetchFile>(answer));
            }
        }
        EXPECT_EQ(c.receive(), QString()); // the server ends the connection
        s3SocketDelete(c.socket);
        EXPECT_EQ(server.verdict(), 1);
        EXPECT_TRUE(readAll(server.folder.filePath("report")).contains(k.report)) << server.log.toStdString();
        if (name == "fileCopyToServer") {
            // Empty, but present: the target file was created and nothing of the refused block was
            // written, not even the two bytes that were within the announced size.
            EXPECT_EQ(readAll(server.folder.filePath("got.txt")), QByteArray());
        }
    }
}

TEST(erpScenario, TransferStepsSendRequestFieldsAndCheckAnswerFields)
{
    erpScenario s;
    // The folder has to be set before parsing, since relative paths are resolved while the script
    // is read: "got.bin" becomes a path in this folder, and "/abs/report" stays as it is.
    s.folder = QStringLiteral("/srv/szenario");
    QString error;
    // The parser sorts a transfer's values by where they belong: fields of the request are sent,
    // fields of the answer become checks, and `blocks` is neither but a limit of the step itself.
    // After the C++ literal is read, the script has two backslashes in the path, and the parser
    // turns them into one.
    ASSERT_TRUE(s.parse("expect komInterpret\n"
                        "transfer fileCopyToServer got.bin source=\"C:\\\\a b.txt\" deleteSourceFile=true ok=false "
                        "blocks=2\n"
                        "transfer errorReportsCopyToServer /abs/report fileSize=7\n"
                        "send pushFile block=\"hex:00 0A ff\"\n",
                        &error))
        << error.toStdString();
    const QVector<erpStep>& steps = s.connections[1];
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[1].kind, erpStep::Transfer);
    EXPECT_EQ(steps[1].path, "/srv/szenario/got.bin");
    EXPECT_EQ(steps[1].fields, (erpFieldValues{{"source", "C:\\a b.txt"}, {"deleteSourceFile", "true"}}));
    EXPECT_EQ(steps[1].checks, (erpFieldValues{{"ok", "false"}}));
    EXPECT_EQ(steps[1].maxBlocks, 2);
    EXPECT_EQ(steps[2].path, "/abs/report");
    EXPECT_EQ(steps[2].checks, (erpFieldValues{{"fileSize", "7"}}));

    QByteArray bytes;
    // Bytes are written as "hex:" and pairs of digits, with blanks and either case allowed. They
    // are always shown in one form, in lower case without blanks, and two texts are compared by
    // the bytes they stand for. Above `ErpBytesShown` bytes only the count is shown.
    ASSERT_TRUE(erpFieldSet(bytes, "hex:00 0A ff", &error));
    EXPECT_EQ(bytes, fromHex("00 0a ff"));
    EXPECT_EQ(erpFieldText(bytes), "hex:000aff");
    EXPECT_TRUE(erpFieldTextsEqual("hex:000aff", "hex:00 0A FF"));
    EXPECT_EQ(erpFieldText(QByteArray(ErpBytesShown + 1, 'x')), QString("{%1 bytes}").arg(ErpBytesShown + 1));

    // Mistakes a script can make with transfers and byte fields, all found while reading it.
    // `fileSize` is refused for a copy to the client because the server announces the real size of
    // its file.
    const struct
    {
        const char* text;
        const char* error;
    } bad[] = {
        {"transfer fileCopyToServer x\n", "the client has the turn"},
        {"expect komInterpret\ntransfer pushFile x\n", "starts no transfer"},
        {"expect komInterpret\ntransfer fileCopyToClient\n", "needs the server's file"},
        {"expect komInterpret\ntransfer fileCopyToClient x fileSize=3\n", "announced as it is"},
        {"expect komInterpret\ntransfer fileCopyToClient x nope=1\n", "fileCopyToClient has no field \"nope\""},
        {"expect komInterpret\ntransfer fileCopyToServer x blocks=-1\n", "count from 0"},
        {"expect komInterpret\ntransfer fileCopyToServer x deleteSourceFile=vielleicht\n", "is no bool"},
        {"expect komInterpret\nsend pushFile block=hex:0\n", "odd number"},
        {"expect komInterpret\nsend pushFile block=hex:zz\n", "no hexadecimal digit"},
        {"expect komInterpret\nsend pushFile block=41\n", "no byte value"},
    };
    for (const auto& k : bad) {
        erpScenario t;
        EXPECT_FALSE(t.parse(QString::fromUtf8(k.text), &error)) << k.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(k.error))) << error.toStdString();
    }
}

// The demo's command pages go to the folder of the language the client logged
// in with, where the client reads them: German in the main folder; a
// language without pages of its own (American English) gets the English ones.
TEST(erpServerEndToEnd, DemoResourcesLandInTheClientsLanguageFolder)
{
    // The destination follows the language the client names, not the folder the pages come from:
    // "A" gets a folder of its own although the server has pages only for German and English.
    const struct
    {
        const char* language;
        const char* destination;
    } cases[] = {{"D", "var/w32lay/standard.acm"}, {"E", "var/w32lay/E/standard.acm"}, {"A", "var/w32lay/A/standard.acm"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.language);
        ErpServerProcess server;
        // Creates both `w32lay` and `w32lay/E`, but no folder for "A", which is what makes that
        // case fall back on the English pages.
        ASSERT_TRUE(QDir(server.folder.path()).mkpath("w32lay/E"));
        server.writeFile("w32lay/standard.acm", "[Standard]\n");
        server.writeFile("w32lay/processes.acm", "[Prozesse]\n");
        server.writeFile("w32lay/E/standard.acm", "[Standard]\n");
        server.writeFile("w32lay/E/processes.acm", "[Processes]\n");
        server.writeFile("w32lay/commandoverview.lay", "FRAME;\nEND\n");
        server.writeFile("w32lay/E/commandoverview.lay", "FRAME;\nEND\n");
        ASSERT_NE(server.start(), 0);
        ErpTestClient c;
        ASSERT_TRUE(c.connect(server.port));
        ASSERT_EQ(c.setUp("clerk", "Secret-1"), QString());
        ASSERT_FALSE(c.communicationInit().isEmpty());
        s3Request_anwendungInit_v4 login = loginRequest("Secret-1");
        login.sprachePC = row.language;
        s3Answer_anwendungInit_v4 a;
        ASSERT_TRUE(logIn(c, login, &a));
        ASSERT_TRUE(c.send<s3Service_getGuiResources_v2>(s3Request_getGuiResources_v2{}));
        s3Request_fileCopyToClient copy;
        // The server sends the pages as nested transfers inside the client's request. The first
        // one already shows the folder, so the test stops there and leaves the rest unanswered.
        ASSERT_TRUE(nextRequest<s3Service_fileCopyToClient>(c, &copy));
        EXPECT_EQ(copy.destination, row.destination);
    }
}

// A server that goes while its sessions still run cuts their connections and
// joins their threads, wherever they wait: in the daemon login, in a
// scenario's await or delay, or for the client's next message. Nothing of a
// session outlives it, and a cut session reports no mismatch.
TEST(erpServerInProcess, DestroyingTheServerEndsEverySessionStillConnected)
{
    // Each case stops the sessions at a different place. Without `setUp` the client connects and
    // sends nothing, which leaves the server in the daemon login. The delay of 600000 ms is ten
    // minutes, so the case can only pass in reasonable time if the destructor interrupts it.
    const struct
    {
        const char* where;
        const char* scenario; // null: the demo, no scenario
        bool setUp;
    } cases[] = {
        {"the daemon login", nullptr, false},
        {"an await nobody releases", "await never\nexpect close\n", true},
        {"a long delay", "delay 600000\nexpect close\n", true},
        {"the client's next message", "expect anwendungFinish\nsend anwendungFinish\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QTemporaryDir dir;
        QString error;
        // The state is held here as well as by the server, so its counters and failures can still
        // be read after the server is gone.
        std::shared_ptr<erpShared> shared = clerkServerState(dir, &error);
        ASSERT_TRUE(shared) << qPrintable(error);
        std::unique_ptr<erpServer> server;
        if (c.scenario) {
            server = startScenarioServer(shared, QString::fromLatin1(c.scenario), &error);
        } else {
            server = std::make_unique<erpServer>(shared);
            // Port 0 lets the system choose a free one, so the real number is asked from the
            // server afterwards.
            if (!server->listen(0, &error))
                server.reset();
        }
        ASSERT_TRUE(server) << qPrintable(error);
        const quint16 port = server->port();

        // Two clients: the server has sessions in the same state to cut.
        std::atomic<int> ready{0};
        std::atomic<int> cut{0};
        // The threads capture the counters and the case by reference, so they must all be joined
        // before this round of the loop ends.
        std::vector<std::thread> clients;
        for (int i = 0; i < 2; ++i)
            clients.emplace_back([&] {
                ErpTestClient client;
                if (!client.connect(port))
                    return;
                if (c.setUp) {
                    if (!client.setUp("clerk", "Kennwort-1").isEmpty())
                        return;
                    client.communicationInit(); // this state offers no services
                }
                // Counted only when the client has got as far as the case wants. An empty read
                // alone would not prove the cut, since it could also be a wait that ran out; the
                // socket's state tells the two apart.
                ++ready;
                // Nothing comes until the server goes, which closes the connection.
                if (client.read(1).isEmpty() && client.socket->state() == QAbstractSocket::UnconnectedState)
                    ++cut;
            });
        // Both sides have to be ready: the clients through their steps and the server with two
        // sessions counted. Destroying it earlier could meet a connection that has no session yet,
        // and the case would test something else.
        EXPECT_TRUE(waitFor([&] { return ready == 2 && shared->runningSessions == 2; }));
        server.reset();
        // Checked at once and without waiting, because the destructor itself has to join the
        // session threads. A zero that came only a moment later would mean that a session outlived
        // its server.
        EXPECT_EQ(shared->runningSessions, 0) << "the destructor returned before its sessions ended";
        // After the joins both clients have seen their connection end, so `cut` is final. The
        // failures must stay empty, although the scenarios were stopped in the middle.
        for (std::thread& t : clients)
            t.join();
        EXPECT_EQ(cut, 2);
        EXPECT_EQ(shared->failures(), QStringList());
    }
}
