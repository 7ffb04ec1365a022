// The server's DDE conversations through the client, against the stand-in
// server on loopback and DDE servers of the test's own (ddepeer) in a runtime
// folder of the test's own.

#include "comm/connection.h"
#include "comm/ddemodal.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "commands/s3commandmanager.h"
#include "dde/s3ddeserver.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>
#include <socket/socket.h>

#include <core/s3recentevents.h>
#include <core/s3session.h>
#include <core/s3testflagset.h>

#include "../dde/ddefixture.h"
#include "../../app/program_support.h"
#include "../../support/erpserver_support.h"
#include "../../support/testsupport.h"

#include <platform/localpeer.h>

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class DdeWaitingModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int requestCode) override { ends.append(requestCode); }
    QVector<int> ends;
};

// Another winvyx of the same user: the real program, offscreen, logged in to
// a server of its own (in this process), its DDE in the test's runtime folder.
class OtherWinvyx
{
public:
    explicit OtherWinvyx(const QString& runtime) : m_runtime(runtime) {}
    ~OtherWinvyx()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!waitFor([&] { return m_process.state() == QProcess::NotRunning; }, 20000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
        if (m_server)
            m_server->stop();
    }

    // Starts its server and the program; true once its DDE server answers
    // the user's own programs.
    bool start(QString* error)
    {
        for (const char* folder : {"data", "home", "tmp", "local", "reg"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
        for (const char* file : {"msg.dat", "messages.dic"})
            QFile::copy(buildPath("data/") + QString::fromLatin1(file), m_root.filePath(QStringLiteral("data/") + QString::fromLatin1(file)));
        m_shared = clerkServerState(m_root, error);
        if (!m_shared || !m_shared->config.load(sourcePath("data/demo/server.ini"), error))
            return false;
        m_shared->config.userFilesFolder = m_root.filePath(QStringLiteral("userfiles"));
        m_shared->config.answers.insert(QStringLiteral("komInterpret"), {{QStringLiteral("ok"), QStringLiteral("true")}});
        m_server = std::make_unique<erpServer>(m_shared);
        if (!m_server->listen(0, error))
            return false;
        QFile ini(m_root.filePath(QStringLiteral("vozugui.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n").arg(m_server->port()).toUtf8());
        ini.close();
        QProcessEnvironment env = programEnvironment(m_root.path(), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_root.path());
        m_process.start(buildPath(WINVYX_CLIENT_PROGRAM),
                        {"-ini", m_root.filePath(QStringLiteral("vozugui.ini")), "-dir", m_root.path(), "-localdata",
                         m_root.filePath(QStringLiteral("local")), "-errorlog", m_root.filePath(QStringLiteral("error.log")),
                         "-username", "clerk", "-password", "Kennwort-1"});
        const bool serving = waitFor([&] { return m_process.state() == QProcess::NotRunning || ask(QStringLiteral("CLIENT")) == QStringLiteral("Demo GmbH"); }, 60000);
        if (!serving || m_process.state() == QProcess::NotRunning)
            *error = QStringLiteral("the other winvyx does not serve: ") + QString::fromUtf8(m_process.readAll());
        return serving && m_process.state() == QProcess::Running;
    }

    // What its SYSTEM topic answers a program of the user's own.
    QString ask(const QString& item)
    {
        DDEConversation conversation(s3String("VYXDEMO"), s3String("SYSTEM"));
        if (!conversation.hasLiveHandle())
            return QStringLiteral("noconv");
        std::vector<DdeCompletion> done;
        new s3RequestTrans(new RecordingCallBack(&done), &conversation, s3String(item), CF_UNICODETEXT);
        waitFor([&] { return !done.empty(); }, 10000);
        return done.empty() ? QStringLiteral("late") : QString(done.front().data);
    }
    erpShared& server() { return *m_shared; }

private:
    QString m_runtime;
    QTemporaryDir m_root;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    QProcess m_process;
};

class CommDdeErpServer : public DdeTest
{
protected:
    void SetUp() override
    {
        DdeTest::SetUp();
        glob::testFlags()->insert(199);
        QString error;
        m_shared = beginClerkSession(m_dir, kServerSetUpTestMs, &error);
        ASSERT_TRUE(m_shared) << qPrintable(error);
    }
    void TearDown() override
    {
        DDEModal::setTimeoutMs(15000);
        SetConversationWaitBudgetMs(0);
        glob::testFlags()->remove(199);
        endClerkSession();
        DdeTest::TearDown();
    }

    // Plays the server's steps inside one call of the client, then closes;
    // the scenario must run to its end without a mismatch.
    void play(const QByteArray& steps)
    {
        QString error;
        m_server = startScenarioServer(
            m_shared, QString::fromUtf8("expect anwendungFinish\n" + steps + "send anwendungFinish\nexpect close\n"),
            &error);
        ASSERT_TRUE(m_server) << qPrintable(error);
        {
            connection con(1);
            DdeWaitingModel model(&con);
            do_send_socket_connect(&model, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
            ASSERT_TRUE(waitFor([&] { return model.ends.contains(11); }));
            bool ok = false;
            s3String text;
            R_socket_connect(&model, ok, text);
            ASSERT_TRUE(ok) << qPrintable(text);
            do_send_anwendungFinish(&model, 12);
            EXPECT_TRUE(waitFor([&] { return model.ends.contains(12); }, 60000));
            EXPECT_TRUE(R_anwendungFinish(&model));
            do_send_socket_close(&model, 13);
            EXPECT_TRUE(waitFor([&] { return model.ends.contains(13); }));
            m_slotsAtEnd = con.ddeConversationSlots();
        }
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    int m_slotsAtEnd = -1;
};

} // namespace

TEST_F(CommDdeErpServer, TheServerOpensUsesListsAndEndsConversations)
{
    auto first = startPeer({QStringLiteral("WinvyxPeer")});
    auto second = startPeer({QStringLiteral("WinvyxPeer")});
    s3ClearRecentEvents();
    play("  send DDEInit application=WinvyxPeer topic=TEST mehrfach=false\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDEInit application=winvyxpeer topic=test mehrfach=true\n"
         "  expect DDEInit kanalNr=1\n"
         "  send DDEInit application=NoSuchProgram topic=TEST mehrfach=false\n"
         "  expect DDEInit kanalNr=-1\n"
         // An emptied slot is taken again.
         "  send DDEExit kanalNr=0\n"
         "  expect DDEExit\n"
         "  send DDEInit application=WinvyxPeer topic=TEST\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDEInfo application=WinvyxPeer topic=TEST\n"
         "  expect DDEInfo ok=true data=\"WinvyxPeer, TEST\\tWinvyxPeer, TEST\"\n"
         "  send DDEInfo application=Nobody topic=TEST\n"
         "  expect DDEInfo ok=false data=\"\"\n"
         "  send DDEPoke kanalNr=0 item=Feld daten=\"Wert ä\"\n"
         "  expect DDEPoke ok=true\n"
         "  send DDEExec kanalNr=1 cmd=\"erster Befehl\"\n"
         "  expect DDEExec ok=true\n"
         "  send DDEExec kanalNr=1 cmd=REFUSE\n"
         "  expect DDEExec ok=false\n"
         "  send DDERequest kanalNr=0 item=Größe\n"
         "  expect DDERequest ok=true data=echo:Größe\n"
         // Asked in Unicode text first, then in plain text.
         "  send DDERequest kanalNr=1 item=TEXTONLY\n"
         "  expect DDERequest ok=true data=text:TEXTONLY\n"
         "  send DDEExit kanalNr=-1\n"
         "  expect DDEExit\n"
         "  send DDEPoke kanalNr=0 item=Feld daten=danach\n"
         "  expect DDEPoke ok=false\n");
    // The partners print what they take before they answer; their output may still be on its way.
    // Either partner may have served a conversation: what both took, in order of their texts.
    const QStringList expected{QStringLiteral("exec:REFUSE"), QStringLiteral("exec:erster Befehl"),
                               QStringLiteral("poke:Feld=Wert ä")};
    const auto seen = [&] {
        QStringList taken =
            (first->lines() + second->lines()).filter(QRegularExpression(QStringLiteral("^(poke|exec):")));
        taken.sort();
        return taken;
    };
    EXPECT_TRUE(waitFor([&] { return seen().size() >= expected.size(); }));
    EXPECT_EQ(seen(), expected);
    EXPECT_EQ(m_slotsAtEnd, 0);
    for (const char* name : {"D_DDEPoke", "D_DDERequest", "D_DDEExec"})
        EXPECT_TRUE(s3RecentServicesText().contains(QLatin1String(name))) << name;
}

TEST_F(CommDdeErpServer, UnknownChannelsVanishingPartnersAndOversizedDataAnswerNotDone)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    auto vanishing = startPeer({QStringLiteral("Vanishing")});
    const QByteArray tooLarge(DDETransaction::maxDataBytes / 2, 'x');
    play("  send DDEInit application=WinvyxPeer topic=TEST\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDEInit application=Vanishing topic=TEST\n"
         "  expect DDEInit kanalNr=1\n"
         // Numbers that name no conversation.
         "  send DDEPoke kanalNr=7 item=x daten=y\n"
         "  expect DDEPoke ok=false\n"
         "  send DDERequest kanalNr=-1 item=x\n"
         "  expect DDERequest ok=false data=\"\"\n"
         "  send DDEExec kanalNr=2 cmd=x\n"
         "  expect DDEExec ok=false\n"
         "  send DDEExit kanalNr=99\n"
         "  expect DDEExit\n"
         // More than a transaction carries, either way; the conversation goes on.
         "  send DDEPoke kanalNr=0 item=Feld daten=" +
         tooLarge + "\n"
                    "  expect DDEPoke ok=false\n"
                    "  send DDEExec kanalNr=0 cmd=" +
         tooLarge + "\n"
                    "  expect DDEExec ok=false\n"
                    "  send DDERequest kanalNr=0 item=BIG\n"
                    "  expect DDERequest ok=false data=\"\"\n"
                    "  send DDEPoke kanalNr=0 item=Feld daten=danach\n"
                    "  expect DDEPoke ok=true\n"
                    // The partner ends in the middle of a request, and is gone for the next one.
                    "  send DDERequest kanalNr=1 item=DIE\n"
                    "  expect DDERequest ok=false data=\"\"\n"
                    "  send DDEExec kanalNr=1 cmd=x\n"
                    "  expect DDEExec ok=false\n"
                    "  send DDERequest kanalNr=0 item=noch\n"
                    "  expect DDERequest ok=true data=echo:noch\n");
    // The one poke that went out; nothing oversized reached the partner.
    EXPECT_TRUE(waitFor([&] { return !peer->lines().filter(QStringLiteral("poke:")).isEmpty(); }));
    EXPECT_EQ(peer->lines().filter(QRegularExpression(QStringLiteral("^(poke|exec):"))),
              QStringList{QStringLiteral("poke:Feld=danach")});
}

TEST_F(CommDdeErpServer, APartnerThatNeverCompletesIsGivenUpAfterTheTimeOut)
{
    // Shortened so that the test does not wait 15 seconds; only the held request runs under it.
    DDEModal::setTimeoutMs(300);
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    play("  send DDEInit application=WinvyxPeer topic=TEST\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDERequest kanalNr=0 item=BLOCK\n"
         "  expect DDERequest ok=false data=\"\"\n"
         "  send DDEInit application=WinvyxPeer topic=TEST\n"
         "  expect DDEInit kanalNr=1\n");
}

// A program of the same user that takes the connection and never answers:
// each connect to it waits in vain, so many tries would hold the client for
// minutes. The tries stop once their time is up and the server hears "no
// conversation"; the next DDEInit opens one with a partner that answers.
TEST_F(CommDdeErpServer, APartnerThatNeverAnswersTheConnectEndsTheTriesInTime)
{
    const QString folder = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
    ASSERT_FALSE(folder.isEmpty());
    auto silent = startPeer({QStringLiteral("--silent"), folder + QStringLiteral("/silent.1.1")});
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    // Shortened from the 25 seconds of fifty pauses: the first try's connect
    // waits alone outlast it.
    SetConversationWaitBudgetMs(1000);
    play("  send DDEInit application=Silent topic=TEST mehrfach=true\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=WinvyxPeer topic=TEST mehrfach=true\n"
         "  expect DDEInit kanalNr=0\n");
    SetConversationWaitBudgetMs(0);
    EXPECT_EQ(silent->process().state(), QProcess::Running) << "the partner never went away";
}

// A conversation the server opens is the server's: it reaches no service of
// this client (by any of its names, in any case, or as "any service"), and no
// client's command topics, where a command would run as the user's own
// program's. Other programs' topics stay open to it.
TEST_F(CommDdeErpServer, TheServersConversationsReachNoServiceOfThisClientNorAClientsCommandTopics)
{
    auto other = startPeer({QStringLiteral("--topic"), QStringLiteral("COMMAND"), QStringLiteral("--topic"),
                            QStringLiteral("COMMANDFILE"), QStringLiteral("OtherClient")});
    s3Session* session = glob::session();
    const s3String name1 = session->ddeServerName();
    const s3String name2 = session->ddeServerClientName();
    session->setDdeServerName(s3String("ThisClient"));
    session->setDdeServerClientName(s3String("ThisClient_100"));
    s3CommandManager::setInstance(new s3CommandManager);
    auto own = std::make_unique<DDEServer>();
    own->start();
    const QString made = m_dir.filePath(QStringLiteral("made-by-server"));
    traceLines().clear();
    play("  send DDEInit application=ThisClient topic=COMMAND mehrfach=false\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEExec kanalNr=0 cmd=\"%/usr/bin/touch " +
         made.toUtf8() +
         "\"\n"
         "  expect DDEExec ok=false\n"
         "  send DDEInit application=thisclient_100 topic=SYSTEM\n"
         "  expect DDEInit kanalNr=-1\n"
         // Any service: only this client serves the topic HELP.
         "  send DDEInit application=\"\" topic=HELP\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=OtherClient topic=command\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=OtherClient topic=CommandFile\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=OtherClient topic=TEST\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDEExec kanalNr=0 cmd=\"erster Befehl\"\n"
         "  expect DDEExec ok=true\n");
    own.reset();
    s3CommandManager::setInstance(nullptr);
    session->setDdeServerName(name1);
    session->setDdeServerClientName(name2);
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_TRUE(waitFor([&] { return other->lines().contains(QStringLiteral("exec:erster Befehl")); }));
    EXPECT_EQ(other->lines().filter(QStringLiteral("exec:")), QStringList{QStringLiteral("exec:erster Befehl")});
    // This client's own services refuse what it opens for the server before it need leave them.
    EXPECT_EQ(traceLines().filter(QStringLiteral("SERVER_DO_DDEInit() refused")).size(), 4) << traceLines().join('\n').toStdString();
    EXPECT_TRUE(traceLines().contains(QStringLiteral("DDECore::ddeProc() refused a conversation opened on a server's behalf: topic 'HELP'")))
        << traceLines().join('\n').toStdString();
}

// A connection that ends takes its conversations along: whether the server
// dropped it in the middle of a call or the session ended it, the partners'
// conversations are over and their handles name nothing any more.
TEST_F(CommDdeErpServer, AConnectionEndsTheConversationsItHeldForTheServer)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    const auto alive = [](HCONV handle) {
        CONVINFO info{};
        info.cb = sizeof info;
        return DdeQueryConvInfo(handle, QID_SYNC, &info) != 0;
    };
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "the server dropped the connection" : "the session ended it");
        QString error;
        m_server = startScenarioServer(m_shared,
                                       QString::fromLatin1("expect anwendungFinish\n"
                                                           "  send DDEInit application=WinvyxPeer topic=TEST\n"
                                                           "  expect DDEInit kanalNr=0\n"
                                                           "  send DDEInit application=WinvyxPeer topic=TEST\n"
                                                           "  expect DDEInit kanalNr=1\n"
                                                           "  await counted\n") +
                                           QString::fromLatin1(dropped ? "  fault drop\n"
                                                                       : "send anwendungFinish\nexpect close\n"),
                                       &error);
        ASSERT_TRUE(m_server) << qPrintable(error);
        connection* con = s3ConnectionList::createConnection();
        QPointer<DdeWaitingModel> model = new DdeWaitingModel(con);
        do_send_socket_connect(model, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return model->ends.contains(11); }));
        bool connected = false;
        s3String text;
        R_socket_connect(model, connected, text);
        ASSERT_TRUE(connected) << qPrintable(text);
        do_send_anwendungFinish(model, 12);
        ASSERT_TRUE(waitFor([&] { return con->ddeConversation(0) != nullptr && con->ddeConversation(1) != nullptr; }));
        const HCONV handles[] = {con->ddeConversation(0)->handle(), con->ddeConversation(1)->handle()};
        for (HCONV h : handles)
            EXPECT_TRUE(alive(h));
        m_shared->release(QStringLiteral("counted"));
        if (dropped) {
            // The box that says the connection broke closes it (answered at once in the tests).
            EXPECT_TRUE(waitFor([&] { return !s3ConnectionList::contains(con); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return model->ends.contains(12); }));
            s3ConnectionList::closeConnectionAndWindows(con, true);
        }
        for (HCONV h : handles)
            EXPECT_FALSE(alive(h)) << "the conversation ended with its connection";
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        // The connection's end ended its models too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server.reset();
    }
}

// The same user runs two clients, each on a server of its own. The other
// client's DDE server answers this user's programs (its session facts, a
// one-time password for its server), so a conversation this client opened for
// its server must reach it on no topic and under no name, in any letter case,
// nor through "any service" or the server list: else one server reads
// another's session and logs in to it as the user. Other programs stay open
// to the server.
TEST_F(CommDdeErpServer, TheServersConversationsReachNoOtherRunningWinvyxOnAnyTopicOrName)
{
    OtherWinvyx other(runtime());
    QString error;
    ASSERT_TRUE(other.start(&error)) << qPrintable(error);
    auto program = startPeer({QStringLiteral("--topic"), QStringLiteral("SYSTEM"), QStringLiteral("OtherProgram")});
    const int issued = other.server().oneTimePasswordsIssued();
    const QString made = m_dir.filePath(QStringLiteral("made-by-server"));
    const char* const forms[][2] = {
        {"VYXDEMO", "SYSTEM"},
        {"vyxdemo", "system"},
        {"VyxDemo", "SyStEm"},
        {"VYXDEMO_Demo GmbH", "SYSTEM"},
        {"vyxdemo_demo gmbh", "System"},
        {"VYXDEMO", "HELP"},
        {"vyxdemo", "help"},
        {"VYXDEMO", "Help"},
        {"VYXDEMO", "COMMAND"},
        {"vyxdemo", "command"},
        {"VYXDEMO", "CommandFile"},
        {"", "HELP"},
        {"", "help"},
    };
    QByteArray steps;
    for (const auto& form : forms) {
        steps += QStringLiteral("  send DDEInit application=\"%1\" topic=%2\n"
                                "  expect DDEInit kanalNr=-1\n"
                                "  send DDERequest kanalNr=0 item=ONETIMEPASSWD\n"
                                "  expect DDERequest ok=false data=\"\"\n"
                                "  send DDERequest kanalNr=0 item=CLIENTDIR\n"
                                "  expect DDERequest ok=false data=\"\"\n"
                                "  send DDEExec kanalNr=0 cmd=\"\\\"%/usr/bin/touch %3\\\"\"\n"
                                "  expect DDEExec ok=false\n")
                     .arg(QLatin1String(form[0]), QLatin1String(form[1]), made)
                     .toUtf8();
    }
    // Any service with the topic SYSTEM: the other program answers, never the client.
    steps += "  send DDEInit application=\"\" topic=SYSTEM\n"
             "  expect DDEInit kanalNr=0\n"
             "  send DDERequest kanalNr=0 item=ONETIMEPASSWD\n"
             "  expect DDERequest ok=true data=echo:ONETIMEPASSWD\n"
             "  send DDEInfo application=\"\" topic=SYSTEM\n"
             "  expect DDEInfo ok=true data=\"OtherProgram, SYSTEM\"\n"
             "  send DDEInfo application=VYXDEMO topic=SYSTEM\n"
             "  expect DDEInfo ok=false data=\"\"\n"
             "  send DDEInfo application=\"\" topic=HELP\n"
             "  expect DDEInfo ok=false data=\"\"\n";
    play(steps);
    EXPECT_EQ(other.server().oneTimePasswordsIssued(), issued) << "no one-time password was fetched";
    EXPECT_FALSE(QFile::exists(made));
    // The other client serves its user's own programs as before.
    EXPECT_EQ(other.ask(QStringLiteral("CLIENT")), QStringLiteral("Demo GmbH"));
}

// A service that says it is a winvyx client's own, though it takes the
// server's conversation (as a client would that does not refuse it): the
// client makes no conversation with it, looks for the next service, and the
// server list leaves it out.
TEST_F(CommDdeErpServer, AServiceThatSaysItIsAWinvyxClientsIsLeftAndNotListed)
{
    auto taking = startPeer({QStringLiteral("--winvyx-service"), QStringLiteral("TakingClient")});
    auto program = startPeer({QStringLiteral("OtherProgram")});
    play("  send DDEInit application=TakingClient topic=TEST\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=\"\" topic=TEST\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDERequest kanalNr=0 item=x\n"
         "  expect DDERequest ok=true data=echo:x\n"
         "  send DDEInfo application=\"\" topic=TEST\n"
         "  expect DDEInfo ok=true data=\"OtherProgram, TEST\"\n"
         "  send DDEInfo application=TakingClient topic=TEST\n"
         "  expect DDEInfo ok=false data=\"\"\n");
    // The user's own programs still reach it.
    DDEConversation own(s3String("TakingClient"), s3String("TEST"));
    EXPECT_TRUE(own.hasLiveHandle());
}

// A text the server hands over with a NUL inside would reach the partner only
// up to the NUL: the partner would act on another text than the server's. It
// never goes out; the server hears "not done", and whole texts still go.
TEST_F(CommDdeErpServer, TextsWithANulInsideNeverGoOutToAPartner)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    play("  send DDEInit application=\"WinvyxPeer\\0junk\" topic=TEST\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=WinvyxPeer topic=\"TEST\\0COMMAND\"\n"
         "  expect DDEInit kanalNr=-1\n"
         "  send DDEInit application=WinvyxPeer topic=TEST\n"
         "  expect DDEInit kanalNr=0\n"
         "  send DDEExec kanalNr=0 cmd=\"erster\\0zweiter\"\n"
         "  expect DDEExec ok=false\n"
         "  send DDEExec kanalNr=0 cmd=\"\\0zweiter\"\n"
         "  expect DDEExec ok=false\n"
         "  send DDEPoke kanalNr=0 item=Feld daten=\"Wert\\0danach\"\n"
         "  expect DDEPoke ok=false\n"
         "  send DDEPoke kanalNr=0 item=\"Feld\\0Anderes\" daten=Wert\n"
         "  expect DDEPoke ok=false\n"
         "  send DDERequest kanalNr=0 item=\"Größe\\0x\"\n"
         "  expect DDERequest ok=false data=\"\"\n"
         "  send DDEExec kanalNr=0 cmd=ganz\n"
         "  expect DDEExec ok=true\n"
         "  send DDEPoke kanalNr=0 item=Feld daten=ganz\n"
         "  expect DDEPoke ok=true\n");
    EXPECT_TRUE(waitFor([&] { return peer->lines().contains(QStringLiteral("poke:Feld=ganz")); }));
    EXPECT_EQ(peer->lines().filter(QRegularExpression(QStringLiteral("^(poke|exec):"))),
              (QStringList{QStringLiteral("exec:ganz"), QStringLiteral("poke:Feld=ganz")}));
}
