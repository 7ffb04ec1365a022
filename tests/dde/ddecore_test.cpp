/*
 * Checks the library's building blocks inside the test process, with no peer: topic lookup,
 * reading and writing event data by format, string handles, and a core that could not start. The
 * first three groups work on the core that the fixture made. The last is a plain TEST because it
 * has to construct its own core on a spoiled runtime folder, and a second core beside the
 * fixture's would throw.
 */
#include "ddefixture.h"

#include <core/s3exception.h>

#include <QDir>
#include <QFile>

namespace {

using DdeCoreTest = DdeTest;

TEST_F(DdeCoreTest, TopicsAreFoundWithoutRegardToCase)
{
    // The fixture's core already exists, and a process may hold only one at a time.
    EXPECT_THROW(DDECore second, s3Exception);
    auto command = std::make_unique<DDETopicServer>(s3String("command"));
    // A topic without a name can exist but is not found by an empty name, which the "" case below
    // relies on.
    DDETopicServer empty{s3String()};
    struct Case
    {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"command", true}, {"COMMAND", true}, {"CoMmAnD", true}, {"", false}, {"other", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DDETopicServer::find(s3String(c.name)), c.found ? command.get() : nullptr);
    }
    // The later of two topics of one name is found; destroying either removes the name.
    DDETopicServer later{s3String("COMMAND")};
    EXPECT_EQ(DDETopicServer::find(s3String("command")), &later);
    // The topic destroyed is the earlier one, yet the name is gone although the later topic still
    // lives.
    command.reset();
    EXPECT_EQ(DDETopicServer::find(s3String("command")), nullptr);
}

TEST_F(DdeCoreTest, EventDataReadsAndRepliesByFormat)
{
    const DWORD inst = m_core->idInst();
    ASSERT_NE(inst, 0u);
    // The size is that of the QByteArray, without the hidden NUL it keeps after its data, so a
    // case decides itself whether its text is terminated. The handle is made as CF_TEXT
    // throughout; the format given to the event decides how it is read.
    auto handleOf = [inst](const QByteArray& bytes) {
        return DdeCreateDataHandle(inst, reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size()), 0, 0,
                                   CF_TEXT, 0);
    };
    // A text ends at its NUL; one with more than NULs after it is no text to
    // cut there: another reader would see more of it.
    struct Case
    {
        const char* label;
        QByteArray bytes;
        UINT format;
        const char* text;
        bool whole;
        quint32 dword;
    };
    // Lengths are written out because the literals contain NULs. The number comes from the first
    // four bytes, lowest first, whatever the format: 47 00 72 00 gives 0x00720047. Three bytes are
    // too few, so the fallback 7 is returned. A format that is not text reads as an empty string
    // but still counts as whole.
    const Case cases[] = {
        {"utf-16", QByteArray("G\0r\0\xf6\0\0\0", 8), CF_UNICODETEXT, "Grö", true, 0x00720047},
        {"utf-16 with a NUL inside", QByteArray("G\0r\0\xf6\0\0\0x\0", 10), CF_UNICODETEXT, "", false, 0x00720047},
        {"utf-16 padded with NULs", QByteArray("G\0r\0\0\0\0\0\0\0", 10), CF_UNICODETEXT, "Gr", true, 0x00720047},
        {"utf-16 without its NUL", QByteArray("G\0r\0", 4), CF_UNICODETEXT, "Gr", true, 0x00720047},
        {"utf-16 starting with a NUL", QByteArray("\0\0G\0\0\0", 6), CF_UNICODETEXT, "", false, 0x00470000},
        {"8-bit", QByteArray("abc\0", 4), CF_TEXT, "abc", true, 0x00636261},
        {"8-bit with a NUL inside", QByteArray("abc\0def", 7), CF_TEXT, "", false, 0x00636261},
        {"other format", QByteArray("ab\0d", 4), 2, "", true, 0x64006261},
        {"three bytes", QByteArray("ab\0", 3), CF_TEXT, "ab", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DDEEvent event(0, 0, 0, 0, handleOf(c.bytes), 0, XTYP_POKE, c.format);
        EXPECT_EQ(event.data(), s3String(c.text));
        EXPECT_EQ(event.textIsWhole(), c.whole);
        EXPECT_EQ(event.dataAsDword(7), c.dword);
    }
    // An event without any data handle reads as empty text.
    EXPECT_EQ(DDEEvent().data(), s3String());
    // An execute is read as UTF-16 whatever format the callback names.
    const DDEExecuteDservEvt execute(DDEEvent(0, 0, 0, 0, handleOf(QByteArray("o\0k\0\0\0", 6)), 0, XTYP_EXECUTE, CF_TEXT));
    EXPECT_EQ(execute.command(), s3String("ok"));

    struct Reply
    {
        UINT format;
        const char* text;
        QByteArray bytes;
    };
    // Replies carry their closing NUL: "ä" becomes e4 00 and two zero bytes, four in all, and "ab"
    // becomes three bytes. An empty text or a format that is not text yields no bytes.
    const Reply replies[] = {
        {CF_UNICODETEXT, "ä", QByteArray("\xe4\0\0\0", 4)},
        {CF_TEXT, "ab", QByteArray("ab\0", 3)},
        {CF_UNICODETEXT, "", QByteArray()},
        {2, "ab", QByteArray()},
    };
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.text);
        const HDDEDATA reply = DDEEvent(0, 0, 0, 0, 0, 0, XTYP_REQUEST, r.format).createReply(s3String(r.text));
        DWORD size = 0;
        // A reply may be 0, in which case nothing is accessed and the size stays 0, so the
        // comparison is with an empty array.
        const BYTE* bytes = reply ? DdeAccessData(reply, &size) : nullptr;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), int(size)), r.bytes);
    }
}

TEST_F(DdeCoreTest, StringHandlesAreSharedWithoutRegardToCase)
{
    const HSZ a = m_core->createStringHandle(s3String("Vozu Gui"));
    const HSZ b = m_core->createStringHandleAnsi(QByteArray("VOZU GUI"));
    EXPECT_EQ(a, b);
    // Both spellings share one handle, and the one that created it is the one given back.
    EXPECT_EQ(m_core->stringFromHandle(b), s3String("Vozu Gui"));
    // 300 characters outside Latin-1 must come back uncut and unchanged.
    const s3String longName(QString(300, QChar(0x8a9e)));
    const HSZ c = m_core->createStringHandle(longName);
    EXPECT_EQ(m_core->stringFromHandle(c), longName);
    // Each creation counts as one use, so the shared handle can be freed once for a and once for
    // b. The handle 0 is turned down.
    EXPECT_TRUE(m_core->freeStringHandle(a));
    EXPECT_TRUE(m_core->freeStringHandle(b));
    EXPECT_FALSE(m_core->freeStringHandle(0));
}

TEST(DdeCoreInert, WithoutAPrivateFolderTheLibraryStaysInert)
{
    QTemporaryDir runtime;
    // Another program's file where the private folder belongs.
    const QString place = privateFolderOf(runtime.path(), QStringLiteral("dde"));
    // The folder has to be removed first, as a file cannot be created under the name of an
    // existing directory.
    ASSERT_TRUE(QDir().rmdir(place));
    QFile blocker(place);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    {
        // The core is made after the variable is changed and ends with this block, before the
        // variable is put back.
        DDECore core;
        // An instance of 0 marks the inert state. The calls after it must then fail quietly, with
        // false or an empty string, and not throw.
        EXPECT_EQ(core.idInst(), 0u);
        DDEServerName name(s3String("Winvyx"));
        EXPECT_FALSE(core.nameService(name.handle(), true));
        EXPECT_EQ(core.stringFromHandle(name.handle()), s3String());
        DDEConversation conversation(s3String("Winvyx"), s3String("SYSTEM"));
        EXPECT_FALSE(conversation.hasLiveHandle());
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace
