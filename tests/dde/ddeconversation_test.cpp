/*
 * Runs client conversations against a ddepeer process and judges them by what the peer prints and
 * by what completion callbacks record. A test starts its peer first, opens a conversation to it,
 * then creates transactions, which go out from their constructors. Answers come in only while
 * waitFor runs, so results are read after such a wait. The peer's output and the completions
 * travel separately, and having seen one says nothing about the other.
 */
#include "ddefixture.h"

#include <platform/localpeer.h>

#include <QDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using DdeConversationTest = DdeTest;

TEST_F(DdeConversationTest, RequestsAnswerInTheAskedFormat)
{
    // The peer registers "WinvyxPeer" and serves "TEST", while the conversation asks for both in
    // lower case, so connecting at all shows that names match without regard to case.
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    DDEConversation conversation(s3String("winvyxpeer"), s3String("test"));
    ASSERT_TRUE(conversation.hasLiveHandle());
    struct Case
    {
        UINT format;
        const char* item;
        const char* answer;
    };
    const Case cases[] = {
        {CF_UNICODETEXT, "Größe 言語", "echo:Größe 言語"},
        {CF_TEXT, "plain", "echo:plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<DdeCompletion> done;
        // The transaction is not kept or deleted here: unless setAutoDelete(false) is called, the
        // library owns it.
        new s3RequestTrans(new RecordingCallBack(&done), &conversation, s3String(c.item), c.format);
        ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
        EXPECT_TRUE(done[0].hasData);
        EXPECT_EQ(done[0].data, s3String(c.answer));
    }
}

TEST_F(DdeConversationTest, ExecutesAndPokesArriveInOrderAndTellWhetherTakenUp)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    DDEConversation conversation(s3String("WinvyxPeer"), s3String("TEST"));
    ASSERT_TRUE(conversation.hasLiveHandle());
    std::vector<DdeCompletion> done;
    // Five transactions are queued without waiting between them, so their order rests on the
    // conversation alone. The empty command must still reach the peer, which prints it as a bare
    // "exec:".
    new s3ExecuteTrans(new RecordingCallBack(&done), &conversation, s3String("first"));
    new s3ExecuteTrans(new RecordingCallBack(&done), &conversation, s3String());
    new s3PokeTrans(new RecordingCallBack(&done), &conversation, s3String("Field"), s3String("Wert ä"));
    new s3ExecuteTrans(new RecordingCallBack(&done), &conversation, s3String("REFUSE"));
    // Without a callback this one reports nothing, which is why five transactions give four
    // completions. Its line at the peer serves as the end mark: once "exec:last" is there, the
    // earlier ones must be there too.
    new s3ExecuteTrans(nullptr, &conversation, s3String("last"));
    ASSERT_TRUE(waitFor([&] { return peer->lines().contains(QStringLiteral("exec:last")); }));
    EXPECT_EQ(peer->lines(), (QStringList{QStringLiteral("ready"), QStringLiteral("exec:first"),
                                          QStringLiteral("exec:"), QStringLiteral("poke:Field=Wert ä"),
                                          QStringLiteral("exec:REFUSE"), QStringLiteral("exec:last")}));
    ASSERT_TRUE(waitFor([&] { return done.size() == 4; }));
    EXPECT_TRUE(done[0].hasData);
    EXPECT_TRUE(done[1].hasData);
    EXPECT_TRUE(done[2].hasData);
    // The peer answers REFUSE with DDE_FNOTPROCESSED, which reaches the callback as a completion
    // without data. For executes and pokes hasData thus means "taken up", not that there is text
    // to read.
    EXPECT_FALSE(done[3].hasData);
}

TEST_F(DdeConversationTest, NoServerMeansNoConversationAndTwoReports)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    struct Case
    {
        const char* service;
        const char* topic;
    };
    // One case has a running service with an unknown topic, the other a known topic with an
    // unknown service; both must fail alike.
    const Case cases[] = {{"WinvyxPeer", "NOSUCHTOPIC"}, {"NoSuchService", "TEST"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        // Cleared for each case, as the count of two below is per failed attempt and not for the
        // whole loop.
        traceLines().clear();
        EXPECT_EQ(GetValidConversation(nullptr, s3String(c.service), s3String(c.topic)), nullptr);
        EXPECT_EQ(traceLines().filter(QStringLiteral("Unable to create DDE conversation (")).size(), 2)
            << traceLines().join(QLatin1Char('\n')).toStdString();
    }
    // This service and topic are being served, yet a first argument of 0 gives no conversation;
    // ValidConversationIsKeptOrReplaced passes 1 and gets one.
    EXPECT_EQ(WaitForValidConversation(0, nullptr, s3String("WinvyxPeer"), s3String("TEST")), nullptr);
}

TEST_F(DdeConversationTest, BlockedRequestHoldsItsConversationUntilAnswered)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    DDEConversation held(s3String("WinvyxPeer"), s3String("TEST"));
    DDEConversation other(s3String("WinvyxPeer"), s3String("TEST"));
    std::vector<DdeCompletion> heldDone;
    std::vector<DdeCompletion> otherDone;
    // The peer returns CBR_BLOCK for this item, which halts this conversation only. The execute
    // queued behind it must wait, while the second conversation to the same peer goes on.
    new s3RequestTrans(new RecordingCallBack(&heldDone), &held, s3String("BLOCK"), CF_UNICODETEXT);
    new s3ExecuteTrans(new RecordingCallBack(&heldDone), &held, s3String("behind"));
    new s3RequestTrans(new RecordingCallBack(&otherDone), &other, s3String("x"), CF_UNICODETEXT);
    // The answer on the other conversation proves that the peer is still working, so the empty
    // heldDone below means held back and not merely slow.
    ASSERT_TRUE(waitFor([&] { return !otherDone.empty(); }));
    EXPECT_EQ(otherDone[0].data, s3String("echo:x"));
    EXPECT_TRUE(heldDone.empty());
    EXPECT_FALSE(peer->lines().contains(QStringLiteral("exec:behind")));

    // The peer strips "release " and keeps "one-time 123" as the answer, then enables the
    // conversation again. The blocked request is thereby delivered a second time and answered, and
    // the execute follows, so the completions come in the order of sending.
    peer->write(QStringLiteral("release one-time 123"));
    ASSERT_TRUE(waitFor([&] { return heldDone.size() == 2; }));
    EXPECT_EQ(heldDone[0].data, s3String("one-time 123"));
    EXPECT_TRUE(heldDone[1].hasData);
    EXPECT_TRUE(peer->lines().contains(QStringLiteral("exec:behind")));
}

TEST_F(DdeConversationTest, PeerThatDiesEndsTheConversationWithoutAnswer)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    auto* conversation = new DDEConversation(s3String("WinvyxPeer"), s3String("TEST"));
    ASSERT_TRUE(conversation->hasLiveHandle());
    std::vector<DdeCompletion> done;
    // The peer exits inside its request handler, so no reply is ever sent. The callback must still
    // be called, once, without data; otherwise a caller would wait forever.
    new s3RequestTrans(new RecordingCallBack(&done), conversation, s3String("DIE"), CF_UNICODETEXT);
    ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
    EXPECT_FALSE(done[0].hasData);
    // Waited for separately, since the completion may be reported before the handle is seen as
    // dead.
    EXPECT_TRUE(waitFor([&] { return !conversation->hasLiveHandle(); }));
    // The dead conversation is replaced by nothing, as its server is gone.
    EXPECT_EQ(GetValidConversation(conversation, s3String("WinvyxPeer"), s3String("TEST")), nullptr);
}

// Notes its own end, so that a test sees a transaction go with it.
class EndNotingCallBack : public RecordingCallBack
{
public:
    // The flag is written from the destructor, so it must outlive the callback and the transaction
    // that owns it.
    EndNotingCallBack(std::vector<DdeCompletion>* out, bool* ended) : RecordingCallBack(out), m_ended(ended) {}
    ~EndNotingCallBack() override { *m_ended = true; }

private:
    bool* m_ended;
};

TEST_F(DdeConversationTest, AConversationsEndTakesItsPendingTransactionsAlong)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    // Held by pointer so that the test can end the conversation while both transactions are still
    // pending.
    auto conversation = std::make_unique<DDEConversation>(s3String("WinvyxPeer"), s3String("TEST"));
    ASSERT_TRUE(conversation->hasLiveHandle());
    std::vector<DdeCompletion> done;
    bool libraryOwnedEnded = false;
    bool ownedEnded = false;
    // Held by the partner: neither can complete before the conversation ends.
    new s3RequestTrans(new EndNotingCallBack(&done, &libraryOwnedEnded), conversation.get(), s3String("BLOCK"),
                       CF_UNICODETEXT);
    auto owned = std::make_unique<s3ExecuteTrans>(new EndNotingCallBack(&done, &ownedEnded), conversation.get(),
                                                  s3String("behind"));
    // Makes the unique_ptr the only owner. Left on, the library would delete the transaction along
    // with the conversation and the pointer would delete it again.
    owned->setAutoDelete(false);
    ASSERT_TRUE(owned->started());

    conversation.reset();
    EXPECT_TRUE(libraryOwnedEnded) << "the library's own transaction goes with its conversation";
    EXPECT_FALSE(ownedEnded) << "an owned one stays its owner's";
    // The link is cleared when the conversation ends, so a surviving transaction does not point at
    // a destroyed object.
    EXPECT_EQ(owned->conversation(), nullptr);
    owned.reset();
    EXPECT_TRUE(ownedEnded);
    EXPECT_TRUE(done.empty()) << "nobody is called for a conversation its owner ended";

    // The partner goes on serving others.
    DDEConversation other(s3String("WinvyxPeer"), s3String("TEST"));
    new s3RequestTrans(new RecordingCallBack(&done), &other, s3String("x"), CF_UNICODETEXT);
    ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
    EXPECT_EQ(done[0].data, s3String("echo:x"));
}

TEST_F(DdeConversationTest, OversizedTransactionsAreRefusedBeforeTheyGoOut)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    DDEConversation conversation(s3String("WinvyxPeer"), s3String("TEST"));
    ASSERT_TRUE(conversation.hasLiveHandle());
    // UTF-16 takes two bytes a character and two more for the closing NUL. With a limit of 100
    // bytes this gives 49 characters: 49 * 2 + 2 = 100, whereas 50 would need 102.
    const int largestText = (DDETransaction::maxDataBytes - 2) / 2;
    std::vector<DdeCompletion> done;
    struct Case
    {
        const char* name;
        int itemLength;
        int dataLength;
        bool goesOut;
    };
    // Each limit is tried at its exact value and one above it. The refused cases stand between the
    // accepted ones, so the last also shows that a refusal leaves the conversation usable.
    const Case cases[] = {
        {"data as large as allowed", 4, largestText, true},
        {"one character more", 4, largestText + 1, false},
        {"an item the wire would cut", DDETransaction::maxItemLength + 1, 1, false},
        {"the longest item", DDETransaction::maxItemLength, 1, true},
    };
    int expectedCompletions = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const s3String item(QString(c.itemLength, QLatin1Char('i')));
        auto poke = std::make_unique<s3PokeTrans>(new RecordingCallBack(&done), &conversation, item,
                                                  s3String(QString(c.dataLength, QLatin1Char('d'))));
        EXPECT_EQ(poke->started(), c.goesOut);
        // A started transaction is handed over to the library, which deletes it after completion.
        // A refused one stays with the unique_ptr and is not counted, so two completions are
        // expected from four cases.
        if (poke->started()) {
            poke.release();
            ++expectedCompletions;
        }
    }
    ASSERT_TRUE(waitFor([&] { return int(done.size()) == expectedCompletions; }));
    for (const DdeCompletion& completion : done)
        EXPECT_TRUE(completion.hasData) << "taken up: the conversation never broke";
    EXPECT_TRUE(conversation.hasLiveHandle());
}

TEST_F(DdeConversationTest, ValidConversationIsKeptOrReplaced)
{
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    auto* first = GetValidConversation(nullptr, s3String("WinvyxPeer"), s3String("TEST"));
    ASSERT_NE(first, nullptr);
    // A conversation that is still live comes back as the same object, not as a new one to the
    // same server.
    EXPECT_EQ(GetValidConversation(first, s3String("WinvyxPeer"), s3String("TEST")), first);
    peer.reset();
    // The peer's process is already gone here, but the client learns of it only while events are
    // handled. Going on earlier could find the old handle still looking live.
    ASSERT_TRUE(waitFor([&] { return !first->hasLiveHandle(); }));
    auto again = startPeer({QStringLiteral("WinvyxPeer")});
    // The dead conversation is handed in to be replaced and is not used by the test afterwards;
    // only the result is owned here.
    std::unique_ptr<DDEConversation> second(
        WaitForValidConversation(1, first, s3String("WinvyxPeer"), s3String("TEST")));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->hasLiveHandle());
}

TEST_F(DdeConversationTest, ServerListNamesEveryRunningServer)
{
    auto a = startPeer({QStringLiteral("WinvyxPeer")});
    auto b = startPeer({QStringLiteral("WinvyxPeer"), QStringLiteral("Second")});
    // Starts with text in it to show that entries are appended. A tab goes before an entry only if
    // the list already holds something, as the single "Second, TEST" below shows.
    s3String list("kept");
    EXPECT_TRUE(GetDdeServerList(s3String("WinvyxPeer"), s3String("TEST"), list));
    // Two processes offer the same service, and each gives its own entry; duplicates are not
    // merged.
    EXPECT_EQ(list, s3String("kept\tWinvyxPeer, TEST\tWinvyxPeer, TEST"));
    s3String none;
    EXPECT_FALSE(GetDdeServerList(s3String("Nobody"), s3String("TEST"), none));
    EXPECT_TRUE(none.isEmpty());
    s3String second;
    EXPECT_TRUE(GetDdeServerList(s3String("Second"), s3String("TEST"), second));
    EXPECT_EQ(second, s3String("Second, TEST"));
}

TEST_F(DdeConversationTest, ProcessOfAnotherUserCannotReachAServer)
{
    // Only root may change to another user id, which the child below has to do.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs a second user";
    auto peer = startPeer({QStringLiteral("WinvyxPeer")});
    const QDir folder(winvyx::privateRuntimeFolder(QStringLiteral("dde")));
    // QDir::System is needed for sockets to be listed at all. Just one is expected, the peer's, as
    // the test itself registers no service.
    const QStringList sockets = folder.entryList(QDir::System);
    ASSERT_EQ(sockets.size(), 1);
    const QByteArray path = QFile::encodeName(folder.filePath(sockets[0]));
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: after setuid the process would no longer have the right to change
        // it. Exit code 2 keeps a failed change apart from the results of the connect, 1 for
        // connected and 0 for turned away.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
