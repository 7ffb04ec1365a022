// The serving side of a conversation against peers that do not keep to the
// protocol, as a hostile program of the same user is one: bare local sockets
// that send a malformed first frame, send nothing, stop mid-frame, come in
// numbers, sit idle or send texts with a NUL inside. Each is closed or refused,
// so that no peer can take the client's open files, hold its places or make it
// read another text than the one sent; a well-behaved peer is served.
#include "ddefixture.h"
#include "ddewirepeer.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Answers requests with "echo:<item>" and notes what it takes; the request
// "BLOCK" is held until released.
class EchoTopic : public DDETopicServer
{
public:
    EchoTopic() : DDETopicServer(s3String("TEST")) {}
    HDDEDATA request(const DDERequestDservEvt& event) override
    {
        if (event.item() == "BLOCK" && !m_releasing) {
            m_blocked << event.conversation();
            return CBR_BLOCK;
        }
        return event.createReply(s3String("echo:") + event.item());
    }
    DWORD execute(const DDEExecuteDservEvt& event) override
    {
        taken << QStringLiteral("exec:") + event.command();
        return DDE_FACK;
    }
    DWORD poke(const DDEPokeDservEvt& event) override
    {
        taken << QStringLiteral("poke:%1=%2").arg(event.item(), event.data());
        return DDE_FACK;
    }
    void releaseAll()
    {
        m_releasing = true;
        for (const HCONV h : qAsConst(m_blocked))
            DdeEnableCallback(DDECore::instance()->idInst(), h, EC_ENABLEALL);
        m_blocked.clear();
        m_releasing = false;
    }
    int blockedCount() const { return m_blocked.size(); }
    QStringList taken;

private:
    QVector<HCONV> m_blocked;
    bool m_releasing = false;
};

int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

class DdeServingTest : public DdeTest
{
protected:
    void SetUp() override
    {
        DdeTest::SetUp();
        m_topic = std::make_unique<EchoTopic>();
        m_name = std::make_unique<DDEServerName>(s3String("Served"));
        m_path = DdeWirePeer::socketOf(QStringLiteral("Served"));
        ASSERT_FALSE(m_path.isEmpty());
    }
    void TearDown() override
    {
        DdeSetServedIdleTimeout(0);
        m_peers.clear();
        m_name.reset();
        m_topic.reset();
        DdeTest::TearDown();
    }

    // A peer as a bare socket, kept until the test ends.
    DdeWirePeer& connectPeer()
    {
        m_peers.push_back(std::make_unique<DdeWirePeer>(m_path));
        return *m_peers.back();
    }
    static QByteArray requestFrame(quint32 id, const QString& item)
    {
        ddewire::Frame ask;
        ask.kind = ddewire::Kind::Transaction;
        ask.id = id;
        ask.type = XTYP_REQUEST;
        ask.format = CF_UNICODETEXT;
        ask.item = item;
        return ddewire::encode(ask);
    }
    static bool allClosed(const std::vector<DdeWirePeer*>& peers)
    {
        return std::all_of(peers.begin(), peers.end(), [](DdeWirePeer* peer) { return peer->closedByServer(); });
    }
    // A peer that keeps to the protocol: connects and asks.
    void expectServed(DdeWirePeer& peer)
    {
        ASSERT_TRUE(peer.open(QStringLiteral("TEST")));
        ddewire::Frame result;
        ASSERT_TRUE(peer.transact(XTYP_REQUEST, QStringLiteral("x"), CF_UNICODETEXT, nullptr, &result));
        EXPECT_TRUE(result.hasData);
    }

    std::unique_ptr<EchoTopic> m_topic;
    std::unique_ptr<DDEServerName> m_name;
    QString m_path;
    std::vector<std::unique_ptr<DdeWirePeer>> m_peers;
};

// 300 such peers took the client from 15 to 315 open files: each was marked
// dead and kept.
TEST_F(DdeServingTest, APeerWhoseFirstFrameIsMalformedIsClosedAndLeavesNoOpenFile)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = openFiles();
    ddewire::Frame accept;
    accept.kind = ddewire::Kind::Accept;
    accept.service = QStringLiteral("Served");
    const QByteArray malformed[] = {
        QByteArray("\x01\x00\x00\x00\xff", 5), // an unknown kind
        QByteArray("\x00\x00\x00\x00", 4),     // an empty frame
        QByteArray("\xff\xff\xff\xff", 4),     // beyond the largest
        ddewire::encode(accept),               // a kind only a server sends
    };
    std::vector<DdeWirePeer*> peers;
    for (int i = 0; i < 100; ++i) {
        DdeWirePeer& peer = connectPeer();
        ASSERT_TRUE(peer.connected()) << i;
        ASSERT_TRUE(peer.send(malformed[i % 4]));
        peers.push_back(&peer);
    }
    EXPECT_TRUE(waitFor([&] { return allClosed(peers); })) << "every such peer is closed";
    m_peers.clear();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return openFiles() <= before;
    })) << openFiles()
        << " open files, " << before << " before";
    // Peers that leave before their first frame leave nothing either.
    for (int i = 0; i < 20; ++i)
        connectPeer().close();
    m_peers.clear();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return openFiles() <= before;
    })) << openFiles()
        << " open files, " << before << " before";
    expectServed(connectPeer());
}

// The places are bounded; a newcomer takes the place of the conversation idle
// longest, so that idle peers never keep out one that comes to ask. Only when
// every conversation has a transaction in hand is the newcomer turned away.
TEST_F(DdeServingTest, TheConversationsOneClientServesAreBoundedAndANewcomerTakesTheIdlestPlace)
{
    std::vector<DdeWirePeer*> held;
    for (int i = 0; i < 64; ++i) {
        DdeWirePeer& peer = connectPeer();
        ASSERT_TRUE(peer.open(QStringLiteral("TEST"))) << i;
        held.push_back(&peer);
    }
    // The first one asked something last of all: it is not the idlest any more.
    ddewire::Frame result;
    ASSERT_TRUE(held.front()->transact(XTYP_REQUEST, QStringLiteral("late"), CF_UNICODETEXT, nullptr, &result));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expectServed(connectPeer());
        EXPECT_TRUE(waitFor([&] { return held[size_t(i) + 1]->closedByServer(); })) << "the idlest made room";
    }
    EXPECT_FALSE(held.front()->closedByServer());
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](DdeWirePeer* peer) { return peer->closedByServer(); }), 6);

    // Every place with a request in hand: nobody is idle, the newcomer is closed.
    m_peers.clear();
    std::vector<DdeWirePeer*> busy;
    for (int i = 0; i < 64; ++i) {
        DdeWirePeer& peer = connectPeer();
        ASSERT_TRUE(peer.open(QStringLiteral("TEST"))) << i;
        ASSERT_TRUE(peer.send(requestFrame(1, QStringLiteral("BLOCK"))));
        busy.push_back(&peer);
    }
    ASSERT_TRUE(waitFor([&] { return m_topic->blockedCount() == 64; }));
    DdeWirePeer& turnedAway = connectPeer();
    EXPECT_TRUE(waitFor([&] { return turnedAway.closedByServer(); }));
    EXPECT_TRUE(std::none_of(busy.begin(), busy.end(), [](DdeWirePeer* peer) { return peer->closedByServer(); }));
    // Answered, they are idle again, and the next one is served.
    m_topic->releaseAll();
    expectServed(connectPeer());
}

TEST_F(DdeServingTest, APeerThatSendsNothingForTheStallTimeIsEnded)
{
    DdeWirePeer& silent = connectPeer();
    DdeWirePeer& halfFrame = connectPeer();
    DdeWirePeer& served = connectPeer();
    ASSERT_TRUE(silent.connected());
    ASSERT_TRUE(halfFrame.connected());
    // The length of a frame and a piece of it, then nothing.
    const QByteArray frame = DdeWirePeer::connectFrame(QStringLiteral("TEST"));
    ASSERT_TRUE(halfFrame.send(frame.left(frame.size() / 2)));
    ASSERT_TRUE(served.open(QStringLiteral("TEST")));
    EXPECT_TRUE(waitFor([&] { return silent.closedByServer() && halfFrame.closedByServer(); }, 15000));
    EXPECT_FALSE(served.closedByServer()) << "a conversation that owes nothing stays";
    // The well-behaved conversation is served after its idle time.
    ddewire::Frame result;
    ASSERT_TRUE(served.transact(XTYP_REQUEST, QStringLiteral("after"), CF_UNICODETEXT, nullptr, &result));
    EXPECT_TRUE(result.hasData);
}

// 64 idle conversations of one peer were all still open after 35 s. One that
// asks nothing for the idle time is ended; asking restarts the time, and one
// with a request in hand is not idle.
TEST_F(DdeServingTest, AConversationIdlePastTheBoundIsEndedUnlessItHasARequestInHand)
{
    DdeSetServedIdleTimeout(600);
    DdeWirePeer& idle = connectPeer();
    DdeWirePeer& asking = connectPeer();
    DdeWirePeer& held = connectPeer();
    for (DdeWirePeer* peer : {&idle, &asking, &held})
        ASSERT_TRUE(peer->open(QStringLiteral("TEST")));
    ASSERT_TRUE(held.send(requestFrame(1, QStringLiteral("BLOCK"))));
    QElapsedTimer clock;
    clock.start();
    bool askingServed = true;
    while (!idle.closedByServer() && clock.elapsed() < 15000) {
        ddewire::Frame result;
        askingServed = askingServed && asking.transact(XTYP_REQUEST, QStringLiteral("still"), CF_UNICODETEXT, nullptr, &result);
        waitFor([&] { return idle.closedByServer(); }, 100);
    }
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_TRUE(askingServed);
    EXPECT_FALSE(asking.closedByServer()) << "asking keeps a conversation";
    EXPECT_FALSE(held.closedByServer()) << "a request in hand keeps it";
    // Its answer comes, then it is idle like the others.
    m_topic->releaseAll();
    ddewire::Frame answer;
    ASSERT_TRUE(held.readFrame(&answer));
    EXPECT_EQ(answer.data, DdeWirePeer::unicodeText(QStringLiteral("echo:BLOCK")));
    EXPECT_TRUE(waitFor([&] { return held.closedByServer() && asking.closedByServer(); }, 15000));
}

// An execute or a poke whose text holds a NUL inside reaches no topic: cut at
// the NUL it would be another text than the one sent. The terminating NUL, and
// NULs after it, end a text; a text without one is whole too.
TEST_F(DdeServingTest, ExecutesAndPokesWithANulInsideAreRefusedNeverCut)
{
    DdeWirePeer& peer = connectPeer();
    ASSERT_TRUE(peer.open(QStringLiteral("TEST")));
    const QByteArray nul(2, '\0');
    struct Case
    {
        const char* label;
        quint32 type;
        quint32 format;
        QByteArray data;
        const char* taken; // null: refused
    };
    const Case cases[] = {
        {"execute", XTYP_EXECUTE, CF_UNICODETEXT, DdeWirePeer::unicodeText(QStringLiteral("run")), "exec:run"},
        {"execute, NUL inside", XTYP_EXECUTE, CF_UNICODETEXT, DdeWirePeer::unicodeText(QStringLiteral("run")) + DdeWirePeer::unicodeText(QStringLiteral("more")), nullptr},
        {"execute, NUL first", XTYP_EXECUTE, CF_UNICODETEXT, nul + DdeWirePeer::unicodeText(QStringLiteral("more")), nullptr},
        {"execute, NULs after its end", XTYP_EXECUTE, CF_UNICODETEXT, DdeWirePeer::unicodeText(QStringLiteral("pad")) + nul + nul, "exec:pad"},
        {"execute without its NUL", XTYP_EXECUTE, CF_UNICODETEXT, DdeWirePeer::unicodeText(QStringLiteral("bare")).chopped(2), "exec:bare"},
        {"execute named 8-bit, NUL inside", XTYP_EXECUTE, CF_TEXT, DdeWirePeer::unicodeText(QStringLiteral("a")) + DdeWirePeer::unicodeText(QStringLiteral("b")), nullptr},
        {"poke", XTYP_POKE, CF_UNICODETEXT, DdeWirePeer::unicodeText(QStringLiteral("v")), "poke:F=v"},
        {"poke, NUL inside", XTYP_POKE, CF_UNICODETEXT, DdeWirePeer::unicodeText(QStringLiteral("v")) + DdeWirePeer::unicodeText(QStringLiteral("w")), nullptr},
        {"8-bit poke, NUL inside", XTYP_POKE, CF_TEXT, QByteArray("v\0w\0", 4), nullptr},
        {"8-bit poke", XTYP_POKE, CF_TEXT, QByteArray("v8\0", 3), "poke:F=v8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_topic->taken.clear();
        traceLines().clear();
        ddewire::Frame result;
        ASSERT_TRUE(peer.transact(c.type, c.type == XTYP_POKE ? QStringLiteral("F") : QString(), c.format, &c.data, &result));
        EXPECT_EQ(result.result, c.taken ? DDE_FACK : DDE_FNOTPROCESSED);
        EXPECT_EQ(m_topic->taken, c.taken ? QStringList{QString::fromUtf8(c.taken)} : QStringList());
        EXPECT_EQ(traceLines().contains(QStringLiteral("DDECore::ddeProc() refused data with a NUL inside: topic 'TEST'")), !c.taken);
    }
    // A name with a NUL inside is no name: the conversation ends.
    ddewire::Frame ask;
    ask.kind = ddewire::Kind::Transaction;
    ask.id = 99;
    ask.type = XTYP_REQUEST;
    ask.format = CF_UNICODETEXT;
    ask.item = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
    ASSERT_TRUE(peer.send(ddewire::encode(ask)));
    ddewire::Frame none;
    EXPECT_FALSE(peer.readFrame(&none));
    EXPECT_TRUE(peer.closedByServer());
}

// What each side says of a conversation reaches the other: the opener's
// flags in the connect callback, the service's in the opener's information.
// What is opened on a server's behalf is never made with a service that says
// it is a winvyx client's own, even when that service takes it.
TEST_F(DdeServingTest, EachSideHearsWhatTheOtherSaysOfTheConversation)
{
    static UINT heard = 0;
    DWORD instance = 0;
    ASSERT_EQ(DdeInitializeW(
                  &instance,
                  [](UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR data1, ULONG_PTR) -> HDDEDATA {
                      if (type == XTYP_CONNECT)
                          heard = reinterpret_cast<const CONVCONTEXT*>(data1)->wFlags;
                      return type == XTYP_CONNECT ? TRUE : 0;
                  },
                  0, 0),
              DMLERR_NO_ERROR);
    const HSZ marked = DdeCreateStringHandleW(instance, L"Marked", CP_WINUNICODE);
    const HSZ plain = DdeCreateStringHandleW(instance, L"Plain", CP_WINUNICODE);
    ASSERT_TRUE(DdeNameService(instance, marked, 0, DNS_REGISTER | DNS_WINVYXSERVICE));
    ASSERT_TRUE(DdeNameService(instance, plain, 0, DNS_REGISTER));
    const HSZ topic = DdeCreateStringHandleW(instance, L"ANY", CP_WINUNICODE);
    struct Case
    {
        HSZ service;
        UINT opener;
        UINT says;
        bool made;
    };
    const Case cases[] = {
        {marked, 0, CCF_WINVYXSERVICE, true},
        {marked, CCF_ONSERVERSBEHALF, CCF_WINVYXSERVICE, false},
        {plain, 0, 0, true},
        {plain, CCF_ONSERVERSBEHALF, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener + 10 * c.says);
        heard = 0xffff;
        CONVCONTEXT context{};
        context.cb = sizeof context;
        context.wFlags = c.opener;
        const HCONV conversation = DdeConnect(m_core->idInst(), c.service, topic, &context);
        EXPECT_EQ(heard, c.opener);
        EXPECT_EQ(conversation != 0, c.made);
        if (!conversation)
            continue;
        CONVINFO info{};
        info.cb = sizeof info;
        ASSERT_NE(DdeQueryConvInfo(conversation, QID_SYNC, &info), 0u);
        EXPECT_EQ(info.ConvCtxt.wFlags, c.says);
        DdeDisconnect(conversation);
    }
    DdeUninitialize(instance);
}

} // namespace
