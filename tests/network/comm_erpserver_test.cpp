// The client's connection handling against the stand-in ERP server on loopback:
// daemon login, handshakes, calls with nested server requests, and faults.

#include "comm/connection.h"
#include "comm/s3answerreader.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "model/s3eventmodel.h"

#include <erpserver.h>

#include <shared/s3services.h>
#include <socket/socket.h>

#include <core/s3executeprogram.h>
#include <core/s3messagedictionary.h>
#include <core/s3recentevents.h>
#include <core/s3testausproxy.h>
#include <core/s3session.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "../support/erpserver_support.h"
#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the client's connection code against a scripted server that lives in the same test program.
// A test hands start() a scenario of expect, send, delay and fault lines, logs in through a model
// with connectTo(), then issues calls tagged with a request code. The end of a call reaches the
// model's endServiceUX, after which the matching R_ function fetches the answer. The server's side
// of the verdict lies in the shared object: pendingScripts() runs empty once the scenario is
// played, and failures() holds its mismatches. Test flags, the trace callback and the environment
// variables belong to the whole process, so tests that change them put them back.
class WaitingModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    // Only notes the code and leaves the answer unread, so the test itself chooses when to call
    // the R_ function.
    void endServiceUX(int requestCode) override { ends.append(requestCode); }
    // Codes are appended and not taken out again. Waiting for a code therefore works for the first
    // call with it on a model; a second call with the same code would find the old entry and not
    // wait at all.
    QVector<int> ends;
};

// Reads the reply as soon as it arrives, as a real screen does.
class ReadingModel : public WaitingModel
{
public:
    using WaitingModel::WaitingModel;
    // The base class records the code first, so a test can see that a call ended even when its
    // answer could not be read. The connect's 11 and the close's 13 pass through unread and stay
    // for the test.
    void endServiceUX(int requestCode) override
    {
        WaitingModel::endServiceUX(requestCode);
        // The request code alone decides how the answer is unpacked: 12 has to be sent with
        // anwendungFinish and 14 with dbObjektwahlFillTab2.
        if (requestCode == 12)
            answerRead = R_anwendungFinish(this);
        if (requestCode == 14)
            answerRead = s3RecvAnswer<s3Service_dbObjektwahlFillTab2>(this, portion);
    }
    s3Answer_dbObjektwahlFillTab2 portion;
    // True only when the R_ function accepted the answer, so waiting for it covers both the end of
    // the call and its success. It keeps its value until the next read, and a test that calls
    // twice has to reset it.
    bool answerRead = false;
};

// A screen that reads its one-time password as soon as it arrives.
class OtpModel : public WaitingModel
{
public:
    using WaitingModel::WaitingModel;
    // Whatever the code, the answer is taken for a one-time password. Such a model can carry
    // getOneTimePasswd calls but not the login, so the tests connect through another model of the
    // same connection.
    void endServiceUX(int requestCode) override
    {
        WaitingModel::endServiceUX(requestCode);
        s3String otp;
        answerRead = R_getOneTimePasswd(this, otp);
    }
    bool answerRead = false;
};

// Holds what the tests share: a directory, the state common to test and server, and the server
// itself. Connections and models belong to the test bodies, and those made as locals are gone
// before TearDown runs.
class CommErpServer : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on m_shared being
    // set.
    void SetUp() override
    {
        // The box of a broken connection goes to the trace instead of waiting for a click.
        glob::testFlags()->insert(199);
        QString error;
        m_shared = beginClerkSession(m_dir, kServerSetUpTestMs, &error);
        ASSERT_TRUE(m_shared) << qPrintable(error);
    }
    // Runs after a failed test too. Tests that need real programs or boxes have taken flag 199 out
    // themselves and arrive here without it.
    void TearDown() override
    {
        glob::testFlags()->remove(199);
        endClerkSession();
    }
    // The scenario is handed over whole before a client connects. Settings the server needs from
    // m_shared, such as the certificate in the TLS test, have to be in place before this call.
    void start(const char* scenario)
    {
        QString error;
        m_server = startScenarioServer(m_shared, QString::fromUtf8(scenario), &error);
        ASSERT_TRUE(m_server) << qPrintable(error);
    }
    // Logs in with request code 11 and returns the server's verdict; on a refusal the reason is in
    // text. Use it once per model, because the 11 stays in ends. A ReadingModel may be passed as
    // well, since it leaves code 11 unread.
    bool connectTo(WaitingModel* model, s3String* text, bool tls = false)
    {
        // The test certificate is issued for the name localhost, so a TLS login has to go by that
        // name, while a plain one can use the address.
        do_send_socket_connect(model, 11, m_server->port(), tls ? s3Literal("localhost") : s3Literal("127.0.0.1"),
                               tls, s3Literal("/mandant"));
        // An EXPECT lets the function go on after a timeout: ok then starts out false, and the
        // caller gets a failed login instead of an abort in the helper.
        EXPECT_TRUE(waitFor([&] { return model->ends.contains(11); }));
        bool ok = false;
        R_socket_connect(model, ok, *text);
        return ok;
    }

    // Reads the answer of the call the scenario nested its requests in, closes,
    // and checks that the scenario ran to its end without a mismatch.
    void finishThenClose(WaitingModel& model)
    {
        // The call must have ended already. A WaitingModel has left its answer unread, so this is
        // the first and only read of it.
        EXPECT_TRUE(R_anwendungFinish(&model));
        do_send_socket_close(&model, 13);
        // The scenarios used with this helper end in "expect close", so an empty list also shows
        // that the close arrived; waiting for code 13 is not needed.
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    }

    // Declared first and so destroyed last, after the server and the shared state.
    QTemporaryDir m_dir;
    // Carries the scenario and the TLS settings to the server, and brings the unplayed scripts and
    // the mismatches back to the test.
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
};

} // namespace

TEST_F(CommErpServer, CallWithNestedServerRequestThenClose)
{
    // The indented lines are played while the client's call is still open: the server sends
    // testOut and gives its own answer only after the client's reply to it. The test has no code
    // for that reply, as the client produces it by itself.
    start("expect anwendungFinish\n"
          "  send testOut str=hallo\n"
          "  expect testOut\n"
          "send anwendungFinish\n"
          "expect close\n");
    connection con(1);
    WaitingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    do_send_anwendungFinish(&model, 12);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(12); }));
    EXPECT_TRUE(R_anwendungFinish(&model));
    do_send_socket_close(&model, 13);
    // The close is a call like the others and has an answer of its own, so its end is awaited
    // before it is read.
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(13); }));
    bool closeOk = false;
    EXPECT_TRUE(R_socket_close(&model, closeOk));
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
}

TEST_F(CommErpServer, WrongPasswordEndsTheConnectWithTheDaemonsText)
{
    start("expect close\n");
    // The password has to change before the connect, because the login is part of it. The refusal
    // then comes back as a normal connect answer with ok false and a text, not as a lost
    // connection.
    glob::session()->setPassword(s3Literal("falsch"));
    connection con(2);
    WaitingModel model(&con);
    s3String text;
    EXPECT_FALSE(connectTo(&model, &text));
    // The daemon's refusal; without a configured dictionary number it names none.
    EXPECT_EQ(QString(text), s3GetMessageText(3556) + QStringLiteral("\n\nAnmeldung abgelehnt\n"));
    EXPECT_FALSE(con.isConnected());
}

TEST_F(CommErpServer, ServerFaultsEndTheConnectionNotTheClient)
{
    // The expected texts are put together from the dictionary, so a new wording of a message does
    // not break the test. Each is the general message, a line break and the reason in brackets:
    // 11100 for a dropped connection, 10423 for data that cannot be read.
    const QString lost = s3GetMessageText(3548);
    const QString unreadable = lost + "\n(" + s3GetMessageText(10423) + ")";
    const struct
    {
        const char* fault;
        QString text;
        bool selection; // the client waits for a portion of search results
    } cases[] = {
        {"fault drop\n", lost + "\n(" + s3GetMessageText(11100) + ")", false},
        // One plain reason for the user; the protocol's own wording goes to the trace.
        {"fault malformed testOut\n", unreadable, false},
        {"fault wrong-name\n", unreadable, false},
        // Result rows are unpacked before the main thread sees them: a bad
        // batch or portion fails the connection all the same.
        {"fault malformed dbObjektwahlAddSearchResults\n", unreadable, true},
        {"fault malformed dbObjektwahlFillTab2\n", unreadable, true},
    };
    for (const auto& f : cases) {
        const char* fault = f.fault;
        // Each round gets a server with a two-line script, for example "expect anwendungFinish"
        // followed by "fault malformed testOut". The fault strikes after the call has arrived,
        // while the client waits for its answer.
        start((QByteArray(f.selection ? "expect dbObjektwahlFillTab2\n" : "expect anwendungFinish\n") + fault).constData());
        connection con(3);
        ReadingModel model(&con);
        s3String text;
        ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
        // Hides the outer text of the same name, which the table of cases has already copied.
        bool lost = false;
        // The handler is one object for all connections, so the signal's connection is compared
        // with this round's. The lambda refers to locals of the round, which is why it is
        // disconnected before the round ends.
        QMetaObject::Connection c = QObject::connect(
            s3CommHandlerMainThread::instance(), &s3CommHandlerMainThread::connectionLost,
            [&](connection* which, const s3String&) { lost = lost || which == &con; });
        // The request codes match what ReadingModel expects, so it would read an answer if one got
        // through. The answerRead check below rests on that.
        if (f.selection)
            do_send_dbObjektwahlFillTab2(&model, 14, s3Literal("KUNDE:1"), true, QByteArray(), 10);
        else
            do_send_anwendungFinish(&model, 12);
        EXPECT_TRUE(waitFor([&] { return lost; })) << fault;
        EXPECT_EQ(QString(con.lostText()), f.text) << fault;
        // Even if the model was told that its call ended, there must be no answer to read from it.
        EXPECT_FALSE(model.answerRead) << fault;
        QObject::disconnect(c);
        m_server.reset();
    }
}

TEST_F(CommErpServer, LogsInAndCallsOverTls)
{
    // Runs openssl in the test's directory, so the plain file names in the arguments end up there
    // and are found again through m_dir. A crash and a nonzero exit code both count as failure.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("openssl"), args);
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // A self-signed certificate is its own issuer, so the one file server.pem serves as the
    // server's certificate and as the client's CA file. The alternative name localhost has to
    // match the host name that connectTo uses for TLS.
    ASSERT_TRUE(run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", "server.key", "-out", "server.pem", "-days", "2", "-subj", "/CN=localhost",
                     "-addext", "subjectAltName=DNS:localhost"}));
    QFile cert(m_dir.filePath("server.pem"));
    QFile key(m_dir.filePath("server.key"));
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    // Certificate, key and the TLS switch are set before start(), which brings up the server that
    // uses them. The key is read as an EC key because that is the kind generated above.
    m_shared->certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    m_shared->key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    m_shared->useTls = true;
    ASSERT_TRUE(s3SocketSetCaCertificatesFile(s3String(m_dir.filePath("server.pem"))));
    start("expect anwendungFinish\n"
          "send anwendungFinish\n"
          "expect close\n");
    {
        // The connection is not closed by a call here. Its destruction at the end of this block
        // has to produce the close that the scenario expects, and the wait for the empty script
        // list after the block checks it.
        connection con(4);
        WaitingModel model(&con);
        s3String text;
        // Checks in this block are EXPECTs, so a failed login still reaches the line that takes
        // back the CA file; an ASSERT would leave the setting to the tests that follow.
        EXPECT_TRUE(connectTo(&model, &text, true)) << qPrintable(text);
        if (con.isConnected()) {
            do_send_anwendungFinish(&model, 12);
            EXPECT_TRUE(waitFor([&] { return model.ends.contains(12); }));
            EXPECT_TRUE(R_anwendungFinish(&model));
        }
    }
    s3SocketSetCaCertificatesFile(s3String());
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
}

TEST_F(CommErpServer, SecondConnectionCallsWhileTheFirstWaits)
{
    // Scripts are assigned by the order of connecting, so first has to log in before second. The
    // delay holds back only the answer on connection 1.
    start("connection 1\n"
          "expect anwendungFinish\n"
          "delay 400\n"
          "send anwendungFinish\n"
          "connection 2\n"
          "expect anwendungFinish\n"
          "send anwendungFinish\n");
    connection first(5);
    connection second(6);
    WaitingModel firstModel(&first);
    WaitingModel secondModel(&second);
    s3String text;
    ASSERT_TRUE(connectTo(&firstModel, &text)) << qPrintable(text);
    glob::session()->setUserCode(s3Literal("U1"));
    ASSERT_TRUE(connectTo(&secondModel, &text)) << qPrintable(text);
    // Both calls may carry the code 12, because each model keeps its own list of ended calls.
    do_send_anwendungFinish(&firstModel, 12);
    do_send_anwendungFinish(&secondModel, 12);
    ASSERT_TRUE(waitFor([&] { return secondModel.ends.contains(12); }));
    // The second exchange has to finish within the 400 ms for which the first answer is held back.
    // If calls of different connections waited for one another, first would have ended by now.
    EXPECT_FALSE(firstModel.ends.contains(12));
    EXPECT_TRUE(R_anwendungFinish(&secondModel));
    ASSERT_TRUE(waitFor([&] { return firstModel.ends.contains(12); }));
    EXPECT_TRUE(R_anwendungFinish(&firstModel));
}

TEST_F(CommErpServer, JournalNamesEveryCallAndAnswerButNoSecret)
{
    start("expect getOneTimePasswd\n"
          "send getOneTimePasswd einmalPasswd=Otp-4711-geheim\n"
          "expect close\n");
    // The journal is shared by the whole process. Clearing it before the connect makes sure that
    // the entries checked below come from this connection.
    s3ClearRecentEvents();
    connection con(7);
    WaitingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    do_send_getOneTimePasswd(&model, 12);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(12); }));
    s3String otp;
    EXPECT_TRUE(R_getOneTimePasswd(&model, otp));
    // Shows that the password really arrived in the client; without this its absence from the
    // journal would prove nothing.
    EXPECT_EQ(otp, s3String("Otp-4711-geheim"));

    const s3String journal = s3RecentServicesText();
    for (const char* entry : {"S_socket_connect", "R_socket_connect", "S_getOneTimePasswd", "R_getOneTimePasswd"})
        EXPECT_TRUE(journal.contains(QLatin1String(entry))) << entry << "\n"
                                                            << qPrintable(journal);
    // indexOf gives -1 for a missing entry, which would pass as "earlier". The loop above has
    // already checked that both entries exist.
    EXPECT_LT(journal.indexOf(QLatin1String("S_getOneTimePasswd")), journal.indexOf(QLatin1String("R_getOneTimePasswd")));
    EXPECT_FALSE(journal.contains(QLatin1String("Otp-4711-geheim")));
    EXPECT_FALSE(journal.contains(QLatin1String("Kennwort-1")));
}

namespace {
// A scenario value in double quotes.
QByteArray quoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The backslash goes first. Otherwise the backslashes put in for quotes and line breaks would
    // be doubled again: a quote would become two backslashes and a quote, and end the value early.
    // Line breaks have to be escaped because a scenario is read by lines.
    bytes.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n").replace("\t", "\\t");
    return "\"" + bytes + "\"";
}

// The tests' own program when it was built beside this one, else the system's "true".
QString testProgram()
{
    // The path starts from the directory of the running test binary, not from the current
    // directory. The fallback takes any arguments and succeeds at once, but neither sleeps nor
    // writes a record, so tests that need those skip themselves or leave out the check.
    const QString own = QCoreApplication::applicationDirPath() + QStringLiteral("/../core/testprog/winvyx_testprog");
    return QFile::exists(own) ? QDir::cleanPath(own) : QStringLiteral("/bin/true");
}
} // namespace

TEST_F(CommErpServer, ServerWaitsForProgramsAndHearsWhyOneDidNotStart)
{
    // Programs start for real only outside automatic-test mode.
    glob::testFlags()->remove(199);
    const QString program = testProgram();
    const QString missing = m_dir.filePath(QStringLiteral("no-such-program"));
    s3String expectedError;
    // Starts the missing program directly to learn the error text, which the scenario then demands
    // word for word from the client. This keeps the system's wording out of the test, and it has
    // to come after flag 199 is taken out.
    ASSERT_FALSE(s3ExecuteProgram(s3String(missing), s3Literal("x"), s3String(), true, &expectedError));
    ASSERT_FALSE(expectedError.isEmpty());
    const QString out = m_dir.filePath(QStringLiteral("testprog.out"));
    // The child process inherits this variable and writes its arguments and the password to the
    // file it names.
    qputenv("WINVYX_TESTPROG_OUT", out.toLocal8Bit());

    // Two requests within one call: the server sends the second only after the first program has
    // ended and been answered. The first must report success with an empty message, the second the
    // error text obtained above, and after both the outer call still ends normally.
    const QByteArray scenario = "expect anwendungFinish\n"
                                "  send starteProgrammWarten progName=" +
                                quoted(program) +
                                " progArgs=\"eins zwei\" einmalPw=Otp-geheim-99\n"
                                "  expect starteProgrammWarten ok=true retMsg=\"\"\n"
                                "  send starteProgrammWarten progName=" +
                                quoted(missing) + " progArgs=x\n"
                                                  "  expect starteProgrammWarten ok=false retMsg=" +
                                quoted(expectedError) + "\n"
                                                        "send anwendungFinish\n"
                                                        "expect close\n";
    start(scenario.constData());
    // Static, so the callback can reach it without a capture. It outlives the test, hence the
    // clear before use.
    static QString traced;
    traced.clear();
    for (int flag : {104, 110, 123, 141, 281})
        glob::testFlags()->insert(flag);
    s3TestausProxy::instance()->setCallback([](const s3String& chunk, bool) { traced += chunk; });
    s3ClearRecentEvents();
    {
        connection con(8);
        ReadingModel model(&con);
        s3String text;
        ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
        do_send_anwendungFinish(&model, 12);
        // Real processes are started during this call, so the bound is longer than the default.
        EXPECT_TRUE(waitFor([&] { return model.answerRead; }, 20000));
        do_send_socket_close(&model, 13);
        EXPECT_TRUE(waitFor([&] { return model.ends.contains(13); }));
        // The programs' models went with their answers.
        EXPECT_TRUE(waitFor([&] { return con.eventModelList().count() == 1; }));
    }
    // Taken out before the collected text is examined and before another test can write to it.
    s3TestausProxy::instance()->setCallback(nullptr);
    // Has to be the same list as the one inserted above, or a flag stays set for later tests.
    for (int flag : {104, 110, 123, 141, 281})
        glob::testFlags()->remove(flag);
    qunsetenv("WINVYX_TESTPROG_OUT");
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    // Requests that come from the server are entered with D_, unlike the S_ and R_ entries of the
    // client's own calls.
    EXPECT_TRUE(s3RecentServicesText().contains(QLatin1String("D_starteProgrammWarten")));
    // The one-time password reaches the program and nothing else.
    EXPECT_FALSE(traced.contains(QLatin1String("Otp-geheim-99")));
    EXPECT_FALSE(s3RecentServicesText().contains(QLatin1String("Otp-geheim-99")));
    // The fallback program writes no record, so there is a file to check only with the tests' own
    // one. The argument string "eins zwei" must have been split at the blank into two arguments,
    // and the password must have arrived under the name DVEDEP.
    if (program != QLatin1String("/bin/true")) {
        QFile record(out);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        const QByteArray recorded = record.readAll();
        EXPECT_TRUE(recorded.contains("arg=eins\narg=zwei\n")) << recorded.constData();
        EXPECT_TRUE(recorded.contains("DVEDEP=Otp-geheim-99\n")) << recorded.constData();
    }
}

TEST_F(CommErpServer, TestToolModeAnswersTheRequestInsteadOfStartingIt)
{
    glob::testFlags()->insert(516);
    // The exact text the client has to return: the request's name and parameters between two
    // marker lines, without the password that was sent along.
    const QByteArray testText = "=== T_SQUISH_TEST ===\nSERVER_DO_starteProgramm()\nprogName=rechner\n"
                                "progArgs=-x 1\n=== T_SQUISH_TEST ===\n";
    // The three requests differ in their answers. The one without a wait returns its description
    // in errText. The two the server waits for return a SERVER_RETURN line with ok=false, and
    // their description goes to the trace, where it is checked below.
    const QByteArray scenario =
        "expect anwendungFinish\n"
        "  send starteProgramm progName=rechner progArgs=\"-x 1\" einmalPw=Otp-geheim-7\n"
        "  expect starteProgramm ok=false errText=" +
        quoted(QString::fromUtf8(testText)) + "\n"
                                              "  send starteProgrammWarten progName=rechner progArgs=y einmalPw=Otp-geheim-7\n"
                                              "  expect starteProgrammWarten ok=false retMsg=\"SERVER_RETURN_starteProgrammWarten ok=false\"\n"
                                              "  send shellOpen fileName=brief.txt aktion=open vyxdatei=true einmalPw=Otp-geheim-7\n"
                                              "  expect shellOpen ok=false retMsg=\"SERVER_RETURN_shellOpen ok=false\"\n"
                                              "send anwendungFinish\n";
    start(scenario.constData());
    static QString traced;
    traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& chunk, bool) { traced += chunk; });
    {
        connection con(9);
        ReadingModel model(&con);
        s3String text;
        ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
        do_send_anwendungFinish(&model, 12);
        EXPECT_TRUE(waitFor([&] { return model.answerRead; }));
    }
    s3TestausProxy::instance()->setCallback(nullptr);
    glob::testFlags()->remove(516);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    // The test tool reads the waiting requests from their boxes.
    EXPECT_TRUE(traced.contains(QLatin1String("SERVER_DO_shellOpen()\nfileName=brief.txt\naktion=open\nparam=\nvyxdatei=true\n")))
        << qPrintable(traced);
    // The argument y occurs only in the second request, so this finds the description of the
    // waiting program and not that of the first one.
    EXPECT_TRUE(traced.contains(QLatin1String("progArgs=y\n")));
    EXPECT_FALSE(traced.contains(QLatin1String("Otp-geheim-7")));
}

TEST_F(CommErpServer, ServerDroppingAnIdleConnectionEndsItsScreensButNotTheOtherConnection)
{
    start("connection 1\n"
          "expect anwendungFinish\n"
          "send anwendungFinish\n"
          "fault drop\n"
          "connection 2\n"
          "expect anwendungFinish\n"
          "send anwendungFinish\n");
    static QString traced;
    traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& chunk, bool) { traced += chunk; });
    // Made through the list because the test is about the list letting go of a dropped connection.
    // That also destroys it, so it cannot be a local variable.
    connection* dropped = s3ConnectionList::createConnection();
    connection* other = s3ConnectionList::createConnection();
    // The models are made with new and not deleted here, since they go with their connection.
    auto* first = new ReadingModel(dropped);
    // Has no call of its own. It stands for a further open screen that must disappear with the
    // connection as well.
    QPointer<WaitingModel> screen = new WaitingModel(dropped);
    auto* otherModel = new ReadingModel(other);
    s3String text;
    ASSERT_TRUE(connectTo(first, &text)) << qPrintable(text);
    glob::session()->setUserCode(s3Literal("U1"));
    ASSERT_TRUE(connectTo(otherModel, &text)) << qPrintable(text);
    // Taken while the model still exists. After the drop the plain pointer is no longer valid, and
    // only the guard may be asked.
    QPointer<ReadingModel> firstGuard = first;
    do_send_anwendungFinish(first, 12);
    // The answer comes, then the server drops the idle connection.
    ASSERT_TRUE(waitFor([&] { return !s3ConnectionList::contains(dropped); }));
    EXPECT_TRUE(firstGuard.isNull());
    EXPECT_TRUE(screen.isNull());
    // Waited for separately, as the trace may come later than the removal from the list.
    EXPECT_TRUE(waitFor([&] { return traced.contains(QLatin1String("APP_KILLTHREAD")); }));

    // The call comes after the first connection is gone, so its answer shows that the loss did not
    // touch the other one.
    do_send_anwendungFinish(otherModel, 12);
    EXPECT_TRUE(waitFor([&] { return otherModel->answerRead; }));
    EXPECT_TRUE(connection_is_open(other));
    s3TestausProxy::instance()->setCallback(nullptr);
    // Ends the remaining connection, and otherModel with it.
    s3ConnectionList::closeAllConnections();
}

TEST_F(CommErpServer, ARequestOnAnIdleConnectionLeavesWithoutATurnOfTheMainThread)
{
    // The second call gets no answer. Its script is finished as soon as the request has arrived
    // and the drop is played, so the empty list is proof that the request got out.
    start("expect anwendungFinish\n"
          "send anwendungFinish\n"
          "expect anwendungFinish\n"
          "fault drop\n");
    connection con(4);
    ReadingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    do_send_anwendungFinish(&model, 12);
    ASSERT_TRUE(waitFor([&] { return model.answerRead; }));
    // Idle: both threads wait in their event loops.
    QEventLoop idle;
    // Lets the event loop run on for 50 ms, so that work still queued after the first answer is
    // done and the next request starts from a quiet state.
    QTimer::singleShot(50, &idle, &QEventLoop::quit);
    idle.exec();
    model.answerRead = false;
    do_send_anwendungFinish(&model, 12);
    // The socket thread alone carries the request to the server: this thread
    // runs no event loop until the server has it.
    QDeadlineTimer deadline(10000);
    // Polls with a plain sleep and not with waitFor, since a running event loop on this thread
    // could help the request along and hide what the test looks for.
    while (!m_shared->pendingScripts().isEmpty() && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_TRUE(m_shared->pendingScripts().isEmpty()) << "the request did not leave without the main thread";
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    // Here events are processed again, and the main thread learns of the drop.
    EXPECT_TRUE(waitFor([&] { return !con.isConnected(); }));
}

TEST_F(CommErpServer, ProgramEndingWhileAnotherScreensCallIsOpenIsAnsweredAfterThatCall)
{
    glob::testFlags()->remove(199);
    const QString program = testProgram();
    // The fallback ends at once, but this test needs a program that runs for a set time.
    if (program == QLatin1String("/bin/true"))
        GTEST_SKIP() << "the tests' own program is not built";
    qputenv("WINVYX_TESTPROG_SLEEP_MS", "200");
    // The program ends after about 200 ms, while the password call stays open for 600 ms after
    // reaching the server. The client must hold back the program's result until then: in the
    // script the answer to starteProgrammWarten comes after the password's, and an earlier one
    // would be a mismatch.
    const QByteArray scenario = "expect anwendungFinish\n"
                                "  send starteProgrammWarten progName=" +
                                quoted(program) + "\n"
                                                  "    expect getOneTimePasswd\n"
                                                  "    delay 600\n"
                                                  "    send getOneTimePasswd einmalPasswd=x\n"
                                                  "  expect starteProgrammWarten ok=true\n"
                                                  "send anwendungFinish\n";
    start(scenario.constData());
    connection con(10);
    ReadingModel model(&con);
    OtpModel otherScreen(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    do_send_anwendungFinish(&model, 12);
    // While the program runs, another screen of the connection asks the server something.
    ASSERT_TRUE(waitFor([&] {
        return !con.answerStack().isEmpty() && con.answerStack().last().serviceName == QLatin1String("starteProgrammWarten");
    }));
    // Sent only after the request shows on top of the answer stack, so the call lies inside the
    // server's request, as the script's indentation says.
    do_send_getOneTimePasswd(&otherScreen, 14);
    EXPECT_TRUE(waitFor([&] { return model.answerRead; }));
    // Needs no wait of its own, because the script answers this call before it answers the outer
    // one.
    EXPECT_TRUE(otherScreen.answerRead);
    EXPECT_TRUE(con.isConnected());
    qunsetenv("WINVYX_TESTPROG_SLEEP_MS");
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
}

namespace {
// Deletes a model just before the main thread's handler takes the next queued
// call once armed: the end of the model is then on its way while the model is gone.
class DeleteBeforeQueuedCall : public QObject
{
public:
    // Turns null when the model is deleted, whoever does it. Deleting through a null pointer does
    // nothing, so a model that went earlier is no problem.
    QPointer<s3EventModel> model;
    bool armed = false;

protected:
    // Queued signals and invocations reach an object as MetaCall events, so the filter can act
    // just before the handler runs its queued slot.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && event->type() == QEvent::MetaCall) {
            // Disarmed first, so the deletion happens once and later queued calls pass untouched.
            armed = false;
            delete model.data();
        }
        // The event is let through: the handler has to run its call and find the model gone.
        return false;
    }
};
} // namespace

TEST_F(CommErpServer, ProgramModelGoneBeforeItsEndArrivesIsAnsweredWithoutAResult)
{
    glob::testFlags()->remove(199);
    const QString program = testProgram();
    if (program == QLatin1String("/bin/true"))
        GTEST_SKIP() << "the tests' own program is not built";
    // The program runs for 300 ms, which leaves time to find its model and install the filter
    // before it ends.
    qputenv("WINVYX_TESTPROG_SLEEP_MS", "300");
    const QByteArray scenario = "expect anwendungFinish\n"
                                "  send starteProgrammWarten progName=" +
                                quoted(program) + "\n"
                                                  "  expect starteProgrammWarten ok=false retMsg=\"\"\n"
                                                  "send anwendungFinish\n";
    start(scenario.constData());
    connection con(12);
    ReadingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    do_send_anwendungFinish(&model, 12);
    // The stack entry alone is not enough, as the test needs the model that belongs to it; so both
    // are awaited.
    ASSERT_TRUE(waitFor([&] {
        return !con.answerStack().isEmpty() && con.answerStack().last().serviceName == QLatin1String("starteProgrammWarten") &&
               !con.answerStack().last().model.isNull();
    }));
    DeleteBeforeQueuedCall deleter;
    deleter.model = con.answerStack().last().model;
    // The handler's queued answer was connected first: it is posted before this runs.
    QObject::connect(deleter.model.data(), &s3EventModel::finished, &deleter, [&] { deleter.armed = true; });
    // The handler lives longer than this test, so the filter is taken out again below before the
    // deleter goes out of scope.
    s3CommHandlerMainThread::instance()->installEventFilter(&deleter);
    EXPECT_TRUE(waitFor([&] { return model.answerRead; }));
    s3CommHandlerMainThread::instance()->removeEventFilter(&deleter);
    qunsetenv("WINVYX_TESTPROG_SLEEP_MS");
    // Confirms that the deletion took place. Without it the test could pass without having met its
    // case.
    EXPECT_TRUE(deleter.model.isNull());
    EXPECT_TRUE(con.isConnected());
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
}

TEST_F(CommErpServer, AnswerForAScreenClosedMeanwhileIsDroppedAndTheConnectionGoesOn)
{
    // The 300 ms delay keeps the first call unanswered while its screen is deleted. The password
    // exchange that follows shows that the connection still works.
    start("expect anwendungFinish\n"
          "delay 300\n"
          "send anwendungFinish\n"
          "expect getOneTimePasswd\n"
          "send getOneTimePasswd einmalPasswd=x\n");
    connection con(11);
    WaitingModel login(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&login, &text)) << qPrintable(text);
    // Made with new so that it can be deleted in the middle of its call. The login runs over a
    // separate model that stays alive.
    auto* closed = new ReadingModel(&con);
    do_send_anwendungFinish(closed, 12);
    delete closed;
    // An empty stack means that the late answer was taken off although no model was left to
    // receive it. Only then is the next call sent.
    ASSERT_TRUE(waitFor([&] { return con.answerStack().isEmpty(); }));
    OtpModel next(&con);
    do_send_getOneTimePasswd(&next, 14);
    EXPECT_TRUE(waitFor([&] { return next.answerRead; }));
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
}

TEST_F(CommErpServer, ShellOpensAClientFileUnderTheClientDirectory)
{
    glob::testFlags()->remove(199);
    // No wait for the opened document.
    glob::testFlags()->insert(293);
    const QString program = testProgram();
    if (program == QLatin1String("/bin/true"))
        GTEST_SKIP() << "the tests' own program is not built";
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("mandant")));
    // The server names only brief.txt. The client has to look for it under its client directory,
    // so the file is put there; it may be empty, since only its path is checked.
    const QString document = m_dir.filePath(QStringLiteral("mandant/brief.txt"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const s3String oldClientDir = glob::session()->clientDir();
    glob::session()->setClientDir(s3String(m_dir.filePath(QStringLiteral("mandant"))));
    const QString out = m_dir.filePath(QStringLiteral("opener.out"));
    qputenv("WINVYX_TESTPROG_OUT", out.toLocal8Bit());
    // Names the program that opens documents. The tests' own program takes that place and records
    // the path it was given.
    qputenv("WINVYX_SHELL_OPENER", program.toLocal8Bit());
    start("expect anwendungFinish\n"
          "  send shellOpen fileName=brief.txt aktion=open vyxdatei=true einmalPw=Otp-shell-3\n"
          "  expect shellOpen ok=true\n"
          "send anwendungFinish\n");
    {
        connection con(12);
        ReadingModel model(&con);
        s3String text;
        ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
        do_send_anwendungFinish(&model, 12);
        EXPECT_TRUE(waitFor([&] { return model.answerRead; }));
    }
    qunsetenv("WINVYX_SHELL_OPENER");
    glob::session()->setClientDir(oldClientDir);
    glob::testFlags()->remove(293);
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    QFile record(out);
    // The client does not wait for the opener, so the record may appear after the call has ended.
    // A size above zero is awaited because the file may exist before it has content.
    EXPECT_TRUE(waitFor([&] { return record.exists() && record.size() > 0; }));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray recorded = record.readAll();
    qunsetenv("WINVYX_TESTPROG_OUT");
    // The relative name from the scenario must have arrived as the full path below the mandant
    // folder.
    EXPECT_TRUE(recorded.contains(("arg=" + document + "\n").toUtf8())) << recorded.constData();
    EXPECT_TRUE(recorded.contains("DVEDEP=Otp-shell-3\n")) << recorded.constData();
}

// A screen the client cannot build is answered "not ok" at once; the box with
// the layout's error comes after that answer, so the server never waits on a
// person reading it.
TEST_F(CommErpServer, AScreenThatCannotBeBuiltIsRefusedBeforeItsBoxShows)
{
    start("expect anwendungFinish\n"
          "  send showScreen id=\"1|0|false|keine-maske.lay||false\"\n"
          "  expect showScreen ok=false\n"
          "send anwendungFinish\n"
          "expect close\n");
    glob::testFlags()->remove(199); // a real box, which waits for its click
    connection con(12);
    WaitingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    bool boxShown = false;
    bool answeredWhileShown = false;
    QTimer watch;
    // The modal box runs an event loop of its own inside the test's wait. The timer still fires
    // there, which lets the test act while the box is open.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The second condition also stops the timer's further ticks from entering again, as the
        // wait below runs the event loop with the box still open.
        if (box == nullptr || boxShown)
            return;
        boxShown = true;
        // Waits for the end of the whole call before the box is closed. That can only happen if
        // the refusal of showScreen has already reached the server.
        answeredWhileShown = waitFor([&] { return model.ends.contains(12); }, 5000);
        box->close();
    });
    watch.start(20);
    do_send_anwendungFinish(&model, 12);
    // The outer bound of 15 s leaves room for the 5 s that the timer's handler may spend inside
    // this wait.
    ASSERT_TRUE(waitFor([&] { return boxShown && model.ends.contains(12); }, 15000));
    EXPECT_TRUE(answeredWhileShown) << "the server waited for the box";
    finishThenClose(model);
}

// In automatic-test mode a box is a trace line and nobody clicks: the two
// questions the automatic test knows are answered as preset (No to the exit
// question, Yes to the other), any other box as cancelled.
TEST_F(CommErpServer, AutomaticTestModeAnswersThePresetQuestions)
{
    // The first and third box carry the same text but different buttons: with BU_YES_NO_CANCEL it
    // counts as the known question and gets 0, with BU_YES_NO it is cancelled with -1. So text and
    // buttons must both match. The two-argument arg() fills both places in one pass, so a percent
    // sign in the first message is not taken for a place.
    const QString script = QStringLiteral("expect anwendungFinish\n"
                                          "  send dialogBox buttons=BU_YES_NO_CANCEL inhalt=\"%1\"\n"
                                          "  expect dialogBox termButton=0\n"
                                          "  send dialogBox buttons=BU_YES_NO inhalt=\"%2\"\n"
                                          "  expect dialogBox termButton=1\n"
                                          "  send dialogBox buttons=BU_YES_NO inhalt=\"%1\"\n"
                                          "  expect dialogBox termButton=-1\n"
                                          "send anwendungFinish\n"
                                          "expect close\n")
                               .arg(s3GetMessageText(2378), s3GetMessageText(6888));
    start(script.toUtf8().constData());
    connection con(13);
    WaitingModel model(&con);
    s3String text;
    ASSERT_TRUE(connectTo(&model, &text)) << qPrintable(text);
    do_send_anwendungFinish(&model, 12);
    ASSERT_TRUE(waitFor([&] { return model.ends.contains(12); }));
    finishThenClose(model);
}
