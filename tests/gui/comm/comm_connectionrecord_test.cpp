// What a connection keeps for the server besides its traffic: the table of DDE
// conversations, the server's open file, the scripting modes, and the order in
// which all of it goes with the connection.

#include "comm/connection.h"
#include "comm/s3connectionlist.h"
#include "dde/ddeconversation.h"
#include "model/s3eventmodel.h"

#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A conversation that notes its end in a shared log.
class LoggedConversation : public DDEConversation
{
public:
    // The log stays the caller's and is written to from the destructor, so it must outlive the
    // conversation. A test therefore declares its log before the connection that holds the
    // conversations.
    LoggedConversation(QStringList* log, const QString& name, bool live = true) : m_log(log), m_name(name), live(live) {}
    ~LoggedConversation() override { m_log->append(QStringLiteral("dde ") + m_name); }
    bool hasLiveHandle() const override { return live; }

private:
    QStringList* m_log;
    QString m_name;

public:
    // Answers hasLiveHandle(), so a test can present a dead conversation without any partner
    // program.
    bool live;
};

// Notes its own end in the same log as the conversations, so that one list shows the order in
// which both kinds were destroyed.
class LoggedModel : public s3EventModel
{
public:
    LoggedModel(connection* con, QStringList* log) : s3EventModel(con), m_log(log) {}
    ~LoggedModel() override { m_log->append(QStringLiteral("model")); }

private:
    QStringList* m_log;
};

} // namespace

TEST(CommConnectionRecord, DdeSlotsAreReusedAndOnlyLiveConversationsAreHandedOut)
{
    QStringList log;
    connection con(1);
    // A null conversation takes no slot: the next one added still gets 0.
    EXPECT_EQ(con.addDDEConversation(nullptr), -1);
    auto a = std::make_unique<LoggedConversation>(&log, "a");
    auto b = std::make_unique<LoggedConversation>(&log, "b");
    auto c = std::make_unique<LoggedConversation>(&log, "c", false);
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
    DDEConversation* const first = a.get();
    EXPECT_EQ(con.addDDEConversation(std::move(a)), 0);
    EXPECT_EQ(con.addDDEConversation(std::move(b)), 1);
    // A dead conversation still occupies a slot; only the lookup hides it.
    EXPECT_EQ(con.addDDEConversation(std::move(c)), 2);
    EXPECT_EQ(con.ddeConversation(0), first);
    // A conversation whose handle died is no conversation for the server.
    EXPECT_EQ(con.ddeConversation(2), nullptr);

    // Removal destroys the conversation at once but does not shift the others: slot 2 is still
    // taken, so the table keeps its length of 3 and slot 1 becomes the gap that "d" fills.
    con.removeDDEConversation(1);
    EXPECT_EQ(log, QStringList{"dde b"});
    EXPECT_EQ(con.ddeConversation(1), nullptr);
    EXPECT_EQ(con.ddeConversationSlots(), 3);
    auto d = std::make_unique<LoggedConversation>(&log, "d");
    DDEConversation* const fourth = d.get();
    EXPECT_EQ(con.addDDEConversation(std::move(d)), 1);
    EXPECT_EQ(con.ddeConversation(1), fourth);

    // Numbers outside the table change nothing.
    for (int slot : {-2, 3, 99}) {
        con.removeDDEConversation(slot);
        EXPECT_EQ(con.ddeConversation(slot), nullptr) << slot;
    }
    EXPECT_EQ(log.size(), 1);

    // Here -1 means all slots: a, d and the dead c end, which adds three entries to the one of b.
    // The table shrinks to length 0, so numbering starts at 0 again.
    con.removeDDEConversation(-1);
    EXPECT_EQ(log.size(), 4);
    EXPECT_EQ(con.ddeConversationSlots(), 0);
    EXPECT_EQ(con.ddeConversation(0), nullptr);
    EXPECT_EQ(con.addDDEConversation(std::make_unique<LoggedConversation>(&log, "e")), 0);
}

TEST(CommConnectionRecord, TheServerOpensOnlySoManyConversations)
{
    QStringList log;
    connection con(1);
    // The table is filled without gaps, so each conversation's slot equals the loop counter.
    for (int i = 0; i < connection::maxDDEConversations; ++i)
        ASSERT_EQ(con.addDDEConversation(std::make_unique<LoggedConversation>(&log, "n")), i);
    EXPECT_FALSE(con.hasDDEConversationRoom());
    // The connection owns what it is handed even when it answers -1, so the refused conversation
    // is destroyed and logged by the time the next line looks.
    EXPECT_EQ(con.addDDEConversation(std::make_unique<LoggedConversation>(&log, "over")), -1);
    EXPECT_EQ(log.last(), QStringLiteral("dde over")) << "a conversation that finds no room ends at once";
    // An emptied slot makes room again.
    con.removeDDEConversation(7);
    EXPECT_TRUE(con.hasDDEConversationRoom());
    EXPECT_EQ(con.addDDEConversation(std::make_unique<LoggedConversation>(&log, "again")), 7);
}

TEST(CommConnectionRecord, ModelsEndBeforeConversationsAndTheServerFileIsWrittenOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("server.txt"));
    QStringList log;
    // Created through the list rather than on the stack, because closing it below also ends the
    // object; con must not be used after that.
    connection* con = s3ConnectionList::createConnection();
    // The test never deletes the model; it ends with its connection.
    new LoggedModel(con, &log);
    con->addDDEConversation(std::make_unique<LoggedConversation>(&log, "a"));
    con->serverFile().setFileName(path);
    ASSERT_TRUE(con->serverFile().open(QIODevice::WriteOnly));
    con->serverStream().setDevice(&con->serverFile());
    // With no flush or close here, the text can only be complete in the file if closing the
    // connection writes out the stream's buffer.
    con->serverStream() << "Zeile ohne flush";

    s3ConnectionList::closeConnectionAndWindows(con, false);
    EXPECT_EQ(log, (QStringList{"model", "dde a"}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Zeile ohne flush"));
}

TEST(CommConnectionRecord, ScriptingModesKeepTheirAnswerOrder)
{
    connection con(2);
    EXPECT_FALSE(con.zubEventTrace() || con.zubTrace() || con.selectionProtocol() || con.zubDebug() ||
                 con.zubDisabled());
    // The answer of zubMode: event trace, trace, selection protocol, debug, disabled.
    con.setZubModes(true, false, true, false, false);
    EXPECT_TRUE(con.zubEventTrace());
    EXPECT_FALSE(con.zubTrace());
    EXPECT_TRUE(con.selectionProtocol());
    EXPECT_FALSE(con.zubDebug());
    // Flips all five values, so modes switched on by the first call must also go off again.
    con.setZubModes(false, true, false, true, true);
    EXPECT_TRUE(con.zubTrace() && con.zubDebug() && con.zubDisabled());
    EXPECT_FALSE(con.zubEventTrace() || con.selectionProtocol());
}
