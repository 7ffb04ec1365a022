// Command page files, vozuurl addresses and browser links, the "%" command
// line, command images, the command manager's decision order and the screen
// editor's port, address and replies.
#include "commands/s3browserurlhandler.h"
#include "commands/s3commandimages.h"
#include "commands/s3commandmanager.h"
#include "commands/s3commandpage.h"
#include "commands/s3screeneditor.h"
#include "commands/s3vozuurlparser.h"

#include <core/s3commandhistory.h>
#include <core/s3commandtext.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include "../../support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the expected file bytes by hand, low byte before high byte, so the result does not depend
// on the byte order of the machine running the test. For example, "ä" (U+00E4) becomes e4 00. The
// loop runs over UTF-16 units, so a character outside the basic plane goes through as its two
// surrogates.
QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A small page that still needs the format's special cases: quotes inside the title, a backslash
// in a value, umlauts, and a folder with a child beside a command at the top level. The tests
// compare against it with ==, so a change here also needs the literal file text in the round-trip
// test changed.
s3CommandPage samplePage()
{
    s3CommandPage page;
    page.title = s3String("Eigene \"Befehle\"");
    s3CommandItem folder;
    folder.isNode = true;
    folder.text = s3String("Verkauf");
    folder.help = s3String("Aufträge");
    s3CommandItem order;
    order.text = s3String("Aufträge");
    order.data = s3String("AUFTRAG ?offen");
    order.helpCust = s3String("C:\\doc");
    folder.children.append(order);
    s3CommandItem customer;
    customer.text = s3String("Kunde");
    customer.data = s3String("KUNDE");
    page.items = {folder, customer};
    return page;
}

// Shared by the trace callbacks and the tests that read it. Tests clear it before a step whose
// output they check, because text otherwise piles up from earlier steps.
QString g_traced;

// Routes the trace into g_traced for the lifetime of the object. The destructor removes whatever
// callback is then set instead of restoring an earlier one, so two captures must not be nested; a
// test may swap the callback in between and still leave none behind.
struct TraceCapture
{
    TraceCapture()
    {
        g_traced.clear();
        // One trace line can arrive in several pieces, so the line feed is added only with the
        // piece flagged as the end.
        s3TestausProxy::instance()->setCallback([](const s3String& text, bool end) {
            g_traced += text;
            if (end)
                g_traced += QLatin1Char('\n');
        });
    }
    ~TraceCapture() { s3TestausProxy::instance()->setCallback(nullptr); }
};

} // namespace

// The file's bytes: UTF-16LE with a mark, one statement a line, folders
// indented by three blanks and closed by END; it reads back as written.
TEST(CommandPageFile, WritesTheFormatAndReadsItBack)
{
    // The title holds quotes, so it is delimited by backslash-quote at both ends and its inner
    // quotes stay plain. The backslash in HELPCUST is doubled instead: the value C:\doc stands in
    // the file as C:\\doc.
    const s3CommandPage page = samplePage();
    const QString text = QStringLiteral("TITLE TEXT \\\"Eigene \"Befehle\"\\\";\n"
                                        "TREENODE TEXT \"Verkauf\" HELP \"Aufträge\";\n"
                                        "   ITEM TEXT \"Aufträge\" DATA \"AUFTRAG ?offen\" HELPCUST \"C:\\\\doc\";\n"
                                        "END\n"
                                        "ITEM TEXT \"Kunde\" DATA \"KUNDE\";\n");
    // Writer and reader are each held against the same fixed text. A round trip alone would miss a
    // mistake that both make in the same way.
    EXPECT_EQ(s3CommandPageBytes(page), utf16(text));
    s3CommandPage read;
    s3String error;
    ASSERT_TRUE(s3ParseCommandPageBytes(utf16(text), read, error)) << qPrintable(error);
    EXPECT_TRUE(read == page);
    // Folders are not counted: the page has three items, but only "Aufträge" and "Kunde" are
    // commands.
    EXPECT_EQ(read.commandCount(), 2);
    // A folder carries no command: a DATA on it is not kept, so the page writes back as it reads.
    ASSERT_TRUE(s3ParseCommandPage(s3String("TREENODE TEXT \"Verkauf\" DATA \"X\";\nEND\n"), read, error));
    ASSERT_EQ(read.items.size(), 1);
    EXPECT_TRUE(read.items[0].data.isEmpty());
    s3CommandPage again;
    ASSERT_TRUE(s3ParseCommandPageBytes(s3CommandPageBytes(read), again, error)) << qPrintable(error);
    EXPECT_TRUE(again == read);

    QTemporaryDir dir;
    const s3String path = dir.filePath("user.ucm");
    ASSERT_TRUE(s3WriteCommandPageFile(path, page, error)) << qPrintable(error);
    // At this point read still holds the one-folder page parsed above, so equality with page shows
    // that reading the file replaced the old content instead of adding to it.
    ASSERT_TRUE(s3ReadCommandPageFile(path, read, error)) << qPrintable(error);
    EXPECT_TRUE(read == page);
    // A folder that cannot be written to leaves nothing behind.
    EXPECT_FALSE(s3WriteCommandPageFile(dir.filePath("missing/user.ucm"), page, error));
    EXPECT_FALSE(error.isEmpty());
    // The one name left is that of the first, successful write; the failed write added no
    // temporary or error file next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"user.ucm"});
}

// Damaged files are refused whole: the page stays as it was, the text names
// the place, and a file's text is kept beside it as ".err".
TEST(CommandPageFile, RefusesMalformedPagesWhole)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    // Each text breaks one rule. In "string not closed" there are three quotes, so one of them has
    // no partner. "folder not closed" and "stray END" are opposite mismatches: a TREENODE without
    // its END, and an END without a TREENODE.
    const Case cases[] = {
        {"folder not closed", "TREENODE TEXT \"a\";\n   ITEM TEXT \"b\" DATA \"c\";\n"},
        {"statement without end", "ITEM TEXT \"b\" DATA \"c\"\n"},
        {"string not closed", "ITEM TEXT \"b DATA \"c\";\n"},
        {"no tree statement", "BUTTON TEXT \"x\";\n"},
        {"stray END", "END\nITEM TEXT \"b\";\n"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a filled page, so that a parser storing items as it goes would be caught. In
        // the first case, for instance, a folder and an item come before the point where the error
        // shows.
        s3CommandPage page = samplePage();
        s3String error;
        EXPECT_FALSE(s3ParseCommandPage(s3String(c.text), page, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(page == samplePage());
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(utf16(QString::fromLatin1(c.text)));
        // Closing flushes the buffered bytes; the read below opens the file by its path and would
        // otherwise find it incomplete.
        file.close();
        EXPECT_FALSE(s3ReadCommandPageFile(path, page, error));
        EXPECT_TRUE(QFile::exists(path + ".err"));
    }
    s3CommandPage page;
    s3String error;
    // A file that does not exist is a failure, unlike the blank text that follows, which succeeds
    // and empties the page.
    EXPECT_FALSE(s3ReadCommandPageFile(dir.filePath("none.acm"), page, error));
    EXPECT_TRUE(s3ParseCommandPage(s3String("  \n"), page, error)) << "an empty page is a page";
    EXPECT_TRUE(page.items.isEmpty());
}

TEST(VozuUrlParser, ReadsAddressesAsTheSchemeSays)
{
    struct Case
    {
        const char* url;
        bool ok;
        const char* dde;
        const char* client;
        const char* cmd;
        bool debug;
    };
    // Text before the first recognised key is the command and beats a cmd pair: "LEAD&cmd=LATER"
    // gives LEAD. A key counts only when whole and followed by an equal sign, so "ddeX=1" and a
    // bare "&DEBUG" stay in the command, while "debug=" with no value switches debug on. Keys
    // ignore case, dde and ddeserver fill the same field, and the first pair for a field wins.
    const Case cases[] = {
        {"vozuurl:KUNDE 4711?DDE=VYX&CLIENT=Demo", true, "VYX", "Demo", "KUNDE 4711", false},
        {"vozuurl:?CMD=AUFTRAG&ddeserver=X", true, "X", "", "AUFTRAG", false},
        {"vozuurl:LEAD&cmd=LATER", true, "", "", "LEAD", false},
        {"vozuurl:CMD=whole", true, "", "", "CMD=whole", false},
        {"vozuurl:A&B&client=C", true, "", "C", "A&B", false},
        {"vozuurl:x?debug=&Cmd=y", true, "", "", "x", true},
        {"vozuurl:x&DEBUG", true, "", "", "x&DEBUG", false},
        {"vozuurl:KUNDE%20SUCHEN", true, "", "", "KUNDE SUCHEN", false},
        {"VOZUURL:ab", true, "", "", "ab", false},
        {"vozuurl:x&client=A&client=B", true, "", "A", "x", false},
        {"vozuurl:a?dde=X?cmd=Y", true, "", "", "a?dde=X", false},
        {"vozuurl:a&dde=X?cmd=Y", true, "X?cmd=Y", "", "a", false},
        {"vozuurl:a&ddeX=1&DDESERVER=S&dde=T", true, "S", "", "a&ddeX=1", false},
        {"vozuurl:?dde=A?client=B", true, "", "B", "?dde=A", false},
        {"vozuurl:&cmd=A&cmd=B", true, "", "", "A", false},
        {"http://host/?cmd=x", false, "", "", "", false},
        {"vozu url:x", false, "", "", "", false},
        {"", false, "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Fresh for each row, so a field the address does not name must come out empty, and a
        // refused address must leave all the compared fields at their defaults.
        s3VozuUrlData data;
        s3String error;
        EXPECT_EQ(s3VozuUrlParser::parse(s3String(c.url), data, error), c.ok) << qPrintable(error);
        EXPECT_EQ(error.isEmpty(), c.ok);
        EXPECT_EQ(data.ddeServer, s3String(c.dde));
        EXPECT_EQ(data.client, s3String(c.client));
        EXPECT_EQ(data.cmd, s3String(c.cmd));
        EXPECT_EQ(data.debug, c.debug);
    }
    s3VozuUrlData data;
    s3String error;
    // An empty address gets the same text as a foreign scheme.
    for (const char* url : {"http://x", ""}) {
        s3VozuUrlParser::parse(s3String(url), data, error);
        EXPECT_EQ(error, s3String("Invalid protocol. Allowed protocols: vozuurl.")) << url;
    }
}

// A link comes from any page or mail: its length is bounded before it is
// read, and a long one is split in one pass (64 KiB of "&cmd=" pairs took
// 45 s with a rescan per pair; bench_gui_vozuurl weighs it).
TEST(VozuUrlParser, RefusesAddressesBeyondTheBoundAndSplitsLongOnesInOnePass)
{
    const int bound = s3VozuUrlParser::maxAddressLength;
    EXPECT_GE(bound, 4096) << "room for any real command";
    const QString head = QStringLiteral("vozuurl:KUNDE");
    s3VozuUrlData data;
    s3String error;
    // Exactly as long as the bound, the last length that is still accepted. The command then has
    // bound - 8 characters, because only the eight of "vozuurl:" are taken off and KUNDE belongs
    // to the command.
    const QString longest = head + QString(bound - head.size(), QLatin1Char('x'));
    EXPECT_TRUE(s3VozuUrlParser::parse(s3String(longest), data, error)) << qPrintable(error);
    EXPECT_EQ(data.cmd.size(), bound - 8);
    // One character too many, and then far too many with the scheme in capitals: 8 + 60000 gives a
    // length of 60008, which the error text must name together with the bound.
    for (const QString& url : {longest + QLatin1Char('x'), QStringLiteral("VOZUURL:") + QString(60000, QLatin1Char('a'))}) {
        // Clears the command left by the accepted address; without this the final comparison with
        // an empty result would fail even when the parser stored nothing.
        data = s3VozuUrlData();
        EXPECT_FALSE(s3VozuUrlParser::parse(s3String(url), data, error));
        EXPECT_EQ(error, s3VozuUrlParser::tooLongText(url.size()));
        EXPECT_TRUE(error.contains(QString::number(url.size()))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QString::number(bound))) << qPrintable(error);
        EXPECT_EQ(data, s3VozuUrlData()) << "nothing is read from it";
    }
    // Many pairs: the one nearest the start wins, as with few.
    QString pairs = QStringLiteral("vozuurl:?cmd=FIRST");
    // A pair is 11 characters long, so the condition keeps the address below the bound. It starts
    // at 18 characters, and the digit follows the length: LATER8, then LATER9 at 29, then LATER0
    // at 40. A wrong winner can thus be told from its neighbours.
    while (pairs.size() + 12 <= bound)
        pairs += QStringLiteral("&cmd=LATER%1").arg(pairs.size() % 10);
    EXPECT_TRUE(s3VozuUrlParser::parse(s3String(pairs), data, error)) << qPrintable(error);
    EXPECT_EQ(data.cmd, s3String("FIRST"));
    // splitUrl is given the text without a scheme. None of the 16384 leading ampersands starts a
    // known key, so they all remain as the command, and being leading text they win over cmd=C;
    // the ampersand before dde is a separator and is dropped.
    const s3VozuUrlData split = s3VozuUrlParser::splitUrl(s3String(QString(16384, QLatin1Char('&')) + QStringLiteral("&dde=D&cmd=C")));
    EXPECT_EQ(split.ddeServer, s3String("D"));
    EXPECT_EQ(split.cmd, s3String(QString(16384, QLatin1Char('&'))));
}

// The masker reads a link's pairs as the link reader does: what the reader
// takes as the password is what a trace shows masked, whole, and nothing else
// of the link changes. The masker once stopped at the first "&".
TEST(VozuUrlParser, ThePasswordItReadsIsThePasswordTheMaskerHides)
{
    // These links put ampersands inside the password, one of them encoded as %26, and spell some
    // keys with an encoded letter: %50 is P and %43 is C. Reader and masker must therefore decode
    // keys alike and agree on where the value ends. The last link also has a second password, and
    // the first one is the one that counts.
    for (const char* link : {"vozuurl:KUNDE?PASSWORD=ab&cd&CLIENT=100", "vozuurl:KUNDE?DDE=X&PASSWORD=se%26cr&et&DEBUG=1",
                             "vozuurl:KUNDE?%50ASSWORD=ab&cd", "VOZUURL:A?DDE=y?PASSWORD=x&DEBUG",
                             "vozuurl:K?CMD=A&password=a b\"c&%43LIENT=1&PASSWORD=second&x"}) {
        SCOPED_TRACE(link);
        const s3VozuUrlData read = s3VozuUrlParser::keysOf(s3String(link));
        // Ends the test here if no password was read, since the masking checks below would prove
        // nothing without one.
        ASSERT_FALSE(read.password.isEmpty());
        const s3String masked = s3MaskLinkPasswords(s3String(link));
        EXPECT_FALSE(masked.contains(read.password)) << masked.toStdString();
        s3VozuUrlData shown = s3VozuUrlParser::keysOf(masked);
        EXPECT_EQ(shown.password, s3String(s3SecretMask)) << masked.toStdString();
        // The mask has just been checked, so the real password is put back to let one comparison
        // cover the remaining fields.
        shown.password = read.password;
        EXPECT_TRUE(shown == read) << masked.toStdString();
    }
}

// Links: the first handler that knows the address decides; a link meant for
// another client or DDE server is refused.
TEST(BrowserLinks, HandlersClassifyAddresses)
{
    glob::session()->setClientName(s3String("Demo"));
    glob::session()->setDdeServerName(s3String("VYX"));
    s3BrowserPatternHandler patterns;
    patterns.setPatterns({s3String("/erp/run?")});
    s3BrowserProtocolHandler protocol;
    s3VozuUrlParser vozu;
    // Results as the rows use them: 0 the handler does not know the address, 1 accepted, 2 known
    // but without a command, 3 meant for another DDE server, 4 meant for another client, 5
    // refused. Types: 1 a command, 2 a help page, 3 a selection.
    struct Case
    {
        const char* url;
        int result;
        int type;
        const char* parameter;
    };
    // Keys must match whole: "xcmd=a&cmd=b" yields b, but "xcmd=a" alone has no known key and is
    // itself the command. The client name is compared with its case, so "demo" is not "Demo".
    // Commands are percent-decoded, while the help address keeps its %20. In a selection, %PARAM
    // is replaced by the second argument, here 42.
    const Case cases[] = {
        {"vyx:cmd=KUNDE&client=Demo", 1, 1, "KUNDE"},
        {"vyx:ddeserver=VYX&cmd=A%20B", 1, 1, "A B"},
        {"vyx:LIEFERANT&ddeserver=VYX", 1, 1, "LIEFERANT"},
        {"vyx:xcmd=a&cmd=b", 1, 1, "b"},
        {"vyx:cmd=a&xclient=B&client=Other", 4, 1, "a"},
        {"vyx:xcmd=a", 1, 1, "xcmd=a"},
        {"vyx:selection=%PARAM", 1, 3, "42"},
        {"vyx:cmd=X&client=demo", 4, 1, "X"},
        {"vyx:cmd=X&ddeserver=OTHER", 3, 1, "X"},
        {"vyx:", 2, 0, ""},
        {"vyxhelp:kap%201", 1, 2, "kap%201"},
        {"https://srv/erp/run?cmd=ARTIKEL", 1, 1, "ARTIKEL"},
        {"https://srv/erp/run?", 2, 0, ""},
        {"vozuurl:AUFTRAG?client=Demo", 1, 1, "AUFTRAG"},
        {"vozuurl:AUFTRAG?client=Andere", 4, 1, ""},
        {"VOZUURL:AUFTRAG", 1, 1, "AUFTRAG"},
        {"vozuurl://[x", 5, 0, ""},
        {"https://srv/other", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        int result = 0, type = 0;
        s3String parameter, error;
        for (s3BrowserURLHandler* handler : {static_cast<s3BrowserURLHandler*>(&protocol),
                                             static_cast<s3BrowserURLHandler*>(&patterns),
                                             static_cast<s3BrowserURLHandler*>(&vozu)}) {
            // Type and parameter are reset before each handler, but error is not. A handler that
            // passes an address on must therefore leave error untouched, or the check after the
            // loop fails for rows accepted by a later handler.
            type = 0;
            parameter.clear();
            result = handler->getAction(s3String(c.url), s3String("42"), type, parameter, error);
            if (result != 0)
                break;
        }
        EXPECT_EQ(result, c.result);
        // Type and parameter are compared only for accepted links; what the other rows list there
        // has no effect.
        if (c.result == 1) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(parameter, s3String(c.parameter));
        }
        EXPECT_EQ(error.isEmpty(), c.result != 4 && c.result != 5);
    }
    // A link beyond the bound is the scheme's, refused with its reason, never loaded.
    int type = 0;
    s3String parameter, error;
    const s3String tooLong(QStringLiteral("vozuurl:") + QString(s3VozuUrlParser::maxAddressLength, QLatin1Char('a')));
    EXPECT_EQ(vozu.getAction(tooLong, s3String(), type, parameter, error), int(s3BrowserURLHandler::Refused));
    EXPECT_EQ(error, s3VozuUrlParser::tooLongText(tooLong.size()));
    EXPECT_TRUE(parameter.isEmpty());
    // The session is global, so the client and server names set above would otherwise reach later
    // tests.
    glob::session()->clear();
}

// A "%" command line becomes a program and an argument list, never a shell line.
TEST(CommandManager, SplitsLocalProgramLines)
{
    struct Case
    {
        const char* line;
        bool ok;
        const char* program;
        QStringList arguments;
    };
    // Single and double quotes both group words, and a closing quote ends the program even without
    // a blank: "/opt/app"-x is a program and one argument. Shell signs such as ; | and $( ) stay
    // plain argument text. Blank lines and unclosed quotes fail with message 4780 and leave
    // program and arguments empty.
    const Case cases[] = {
        {"notepad", true, "notepad", {}},
        {"  /usr/bin/editor  a.txt  b  ", true, "/usr/bin/editor", {"a.txt", "b"}},
        {"\"/opt/my app/run\" -x \"two words\"", true, "/opt/my app/run", {"-x", "two words"}},
        {"\"/opt/app\"-x", true, "/opt/app", {"-x"}},
        {"prog 'a b' c;rm", true, "prog", {"a b", "c;rm"}},
        {"prog $(id) | cat", true, "prog", {"$(id)", "|", "cat"}},
        {"\"/opt/app -x", false, "", {}},
        {"prog \"open", false, "", {}},
        {"   ", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        s3String program;
        QStringList arguments;
        int message = 0;
        EXPECT_EQ(s3CommandManager::splitProgramLine(s3String(c.line), program, arguments, message), c.ok);
        EXPECT_EQ(program, s3String(c.program));
        EXPECT_EQ(arguments, c.arguments);
        EXPECT_EQ(message, c.ok ? 0 : 4780);
    }
}

// The decision order: internal words, "%" programs from allowed callers, and
// what reaches the history.
TEST(CommandManager, DecidesInItsOrder)
{
    glob::testFlags()->insert(199);
    TraceCapture trace;
    s3CommandManager manager;
    s3CommandHistory::instance()->setMaxSize(10);
    s3User::instance()->startSaving();
    s3CommandHistory::instance()->clear();
    struct Case
    {
        const char* command;
        s3CommandOrigin origin;
        const char* traced; // a box or trace line, empty for none
        bool inHistory;
    };
    // doWindowsKommando reports 1 for a line that cannot be split, 2 for a program that does not
    // start and 3 for a caller that may not start one. %25 decodes to %, so "vozuurl:%25/bin/true"
    // carries "%/bin/true"; it is refused even from the same user's caller, who may send "%true"
    // directly. Client-only words are recognised in any case and with blanks around them.
    const Case cases[] = {
        {"", s3CommandOrigin::UserInput, "s3EventModelHistory::doKommando", false},
        {"DumpConnections", s3CommandOrigin::UserInput, "", false},
        {"TestausgabeZeigen", s3CommandOrigin::UserInput, "no test console", false},
        {"showscreen:::kunde.lay", s3CommandOrigin::UserInput, "'kunde.lay'", false},
        {"%/bin/true -x", s3CommandOrigin::UserInput, "", true},
        {"%true", s3CommandOrigin::SameUserCaller, "", true},
        {"%/bin/true", s3CommandOrigin::Server, "doWindowsKommando 3", false},
        {"%/bin/true", s3CommandOrigin::OtherCaller, "doWindowsKommando 3", false},
        {"%\"/bin/true -x", s3CommandOrigin::UserInput, "doWindowsKommando 1", false},
        {"%/no/such/program", s3CommandOrigin::UserInput, "doWindowsKommando 2", false},
        // A link never starts a program, whoever hands it over and however it is written.
        {"%/bin/true", s3CommandOrigin::Link, "s3CommandManager::linkRefused", false},
        {" %/bin/true", s3CommandOrigin::Link, "s3CommandManager::linkRefused", false},
        {"vozuurl:%25/bin/true", s3CommandOrigin::SameUserCaller, "s3CommandManager::linkRefused", false},
        {"VOZUURL:%25/bin/true", s3CommandOrigin::SameUserCaller, "s3CommandManager::linkRefused", false},
        {"vozuurl:?cmd=%25/bin/true&dde=X", s3CommandOrigin::UserInput, "s3CommandManager::linkRefused", false},
        {"vozuurl:%25", s3CommandOrigin::SameUserCaller, "s3CommandManager::linkRefused", false},
        // The client's diagnostic and test commands come only from the user's own input.
        {"vozuurl:JetztDiagnosemeldungAusgeben", s3CommandOrigin::SameUserCaller,
         "s3CommandManager::clientOnlyCommand", false},
        {"JetztDiagnosemeldungAusgeben", s3CommandOrigin::SameUserCaller, "s3CommandManager::clientOnlyCommand", false},
        {"jetztdiagnosemeldungausgeben", s3CommandOrigin::Link, "s3CommandManager::clientOnlyCommand", false},
        {"ShowScreen:::kunde.lay", s3CommandOrigin::Link, "s3CommandManager::clientOnlyCommand", false},
        {"TestausgabeZeigen", s3CommandOrigin::Server, "s3CommandManager::clientOnlyCommand", false},
        {"PrintMemoryStatus", s3CommandOrigin::OtherCaller, "s3CommandManager::clientOnlyCommand", false},
        {" DumpConnections ", s3CommandOrigin::SameUserCaller, "s3CommandManager::clientOnlyCommand", false},
        {"Autotest::standardKommandos", s3CommandOrigin::Link, "s3CommandManager::clientOnlyCommand", false},
        {"vozuurl:?client=X", s3CommandOrigin::SameUserCaller, "the link names no command", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_traced.clear();
        // Puts a known entry at the front before each row, so the check below finds the row's
        // command there only if this very call recorded it.
        s3CommandHistory::instance()->prepend(s3String("before"), s3String("x"), false);
        manager.doKommandoNoResult(nullptr, s3String(c.command), s3String("Text"), c.origin);
        // An empty expectation means that no message box was traced; other trace lines are
        // allowed.
        if (*c.traced)
            EXPECT_TRUE(g_traced.contains(QString::fromLatin1(c.traced))) << qPrintable(g_traced);
        else
            EXPECT_FALSE(g_traced.contains("s3MessageBox")) << qPrintable(g_traced);
        EXPECT_EQ(s3CommandHistory::instance()->size().first == s3String(c.command), c.inHistory);
    }
    // A link beyond the bound: refused with the reason, its text cut in the box.
    g_traced.clear();
    // The length named in the refusal is that of the address as handed over, 8 + 3 + 60000 =
    // 60011, counted before %25 is decoded.
    const s3String tooLong(QStringLiteral("vozuurl:%25") + QString(60000, QLatin1Char('a')));
    manager.doKommandoNoResult(nullptr, tooLong, tooLong, s3CommandOrigin::SameUserCaller);
    EXPECT_TRUE(g_traced.contains(QLatin1String("s3CommandManager::linkRefused"))) << qPrintable(g_traced.left(2000));
    EXPECT_TRUE(g_traced.contains(s3VozuUrlParser::tooLongText(tooLong.size()))) << qPrintable(g_traced.left(2000));
    EXPECT_LT(g_traced.size(), 4000) << "the link is shown cut";
    s3String text;
    EXPECT_TRUE(s3MemoryStatusText(text));
    EXPECT_TRUE(text.startsWith("Memory usage: ")) << qPrintable(text);
    // History, saving state and test flag are global, so they are put back for the tests that
    // follow.
    s3CommandHistory::instance()->clear();
    s3User::instance()->endSaving();
    glob::testFlags()->remove(199);
}

TEST(CommandImages, FirstRuleByPriorityWhoseWordsAllMatch)
{
    TraceCapture trace;
    s3CommandImageRules rules;
    // A pattern is P, a priority digit, a blank and words joined by &&; a leading ^ ties a word to
    // the start of the command. The higher digit is tried first, so P9 comes before P5. Empty
    // words are dropped, as in the P9 rule, but a pattern with no word left is ignored.
    rules.add(s3String("P5 ALLCMDS"), s3String("icon:ball_grey"), true);
    rules.add(s3String("P7 ^kunde"), s3String("icon:user"), true);
    rules.add(s3String("P8 auftrag&&offen"), s3String("icon:flag_red"), true);
    rules.add(s3String("P9 ^info&&  &&umsatz"), s3String("icon:infosystem"), true);
    rules.add(s3String("P0 kunde"), s3String("icon:stop"), true);
    rules.add(s3String("Px kunde"), s3String("icon:stop"), true);
    rules.add(s3String("P3kunde"), s3String("icon:stop"), true);
    rules.add(s3String("P4   &&  "), s3String("icon:stop"), true);
    rules.add(s3String("P7 ^KUNDE"), s3String("icon:user2"), true);
    // The rules were added out of priority order, so sorting has to come before the first lookup.
    rules.sort();
    // Nine rules were added. P0, Px, P3kunde and the wordless P4 are ignored, and "P7 ^KUNDE"
    // replaces "P7 ^kunde" because patterns are compared without case: 9 - 4 - 1 = 4.
    EXPECT_EQ(rules.rules().size(), 4);
    EXPECT_TRUE(g_traced.contains("ignored (invalid priority), pattern=P0 kunde"));
    struct Case
    {
        const char* command;
        const char* image;
    };
    // The search parameter does not take part in matching: "AUFTRAG ?offen" lacks the word offen
    // and falls to ALLCMDS, while "AUFTRAG offen" gets the flag. A leading * does not stop ^ from
    // matching, so "*Kunde" counts as starting with kunde. An empty command has no image, not even
    // that of ALLCMDS.
    const Case cases[] = {
        {"KUNDE 4711", "icon:user2"},
        {"*Kunde", "icon:user2"},
        {"KUNDE ?meier", "icon:user2"},
        {"ZEIGE KUNDE", "icon:ball_grey"},
        {"AUFTRAG ?offen", "icon:ball_grey"},
        {"AUFTRAG offen", "icon:flag_red"},
        {"INFOSYSTEM UMSATZ", "icon:infosystem"},
        {"KUNDE?", "icon:user2"},
        {"", ""},
    };
    // The same images whether the trace is written or not.
    const s3TestausProxy::Callback collect = [](const s3String& text, bool) { g_traced += text; };
    for (bool tracing : {true, false}) {
        s3TestausProxy::instance()->setCallback(tracing ? collect : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            SCOPED_TRACE(tracing ? "tracing" : "not tracing");
            EXPECT_EQ(rules.imageFor(s3String(c.command)), s3String(c.image));
        }
    }
    // A command no rule matches is traced with its folded form, the search
    // parameter stripped.
    s3TestausProxy::instance()->setCallback(collect);
    // With no rules at all, the lookup is certain to reach the trace for unmatched commands. The
    // folded form loses " ?a" including the blank, but keeps the star.
    s3CommandImageRules none;
    g_traced.clear();
    EXPECT_EQ(none.imageFor(s3String("*Nix ?a")), s3String());
    EXPECT_TRUE(g_traced.contains("kein Pattern passt auf dieses Kommando, command=*Nix ?a "
                                  "commandWithoutCommandParameterCaseFolded=*nix"))
        << qPrintable(g_traced);
}

TEST(ScreenEditor, PortFollowsTheTerminalSession)
{
    struct Case
    {
        const char* sessionName;
        int base;
        int fixed;
        int port;
    };
    // The number after the last # is added to the base: "a#b#7" gives 9007. No number, or one too
    // large to read, counts as 0. For 70000 the expected 22464 is 79000 less 56536, the distance
    // from base 9000 to 65536. A fixed port replaces the calculation, with -1 meaning none is set,
    // and base 0 stays 0 whatever the session.
    const Case cases[] = {
        {"RDP-Tcp#12", 9000, -1, 9012},
        {"Console", 9000, -1, 9000},
        {"RDP-Tcp#70000", 9000, -1, 22464},
        {"RDP-Tcp#12", 9000, 8123, 8123},
        {"a#b#7", 9000, -1, 9007},
        {"#99999999999999", 9000, -1, 9000},
        {"RDP-Tcp#5", 0, -1, 0},
        {"RDP-Tcp#7", 65535, -1, 65542},
    };
    const QByteArray saved = qgetenv("SESSIONNAME");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right one of the two.
    const bool had = qEnvironmentVariableIsSet("SESSIONNAME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sessionName);
        qputenv("SESSIONNAME", c.sessionName);
        EXPECT_EQ(s3ScreenEditorPort(c.fixed, c.base, s3TerminalSessionNumber()), c.port);
    }
    if (had)
        qputenv("SESSIONNAME", saved);
    else
        qunsetenv("SESSIONNAME");
}

TEST(ScreenEditor, AddressAndReplies)
{
    s3Session* session = glob::session();
    // Copies of the global session's values, taken before they are overwritten and written back
    // once both addresses are checked.
    const s3String host = session->serverHostName(), id = session->clientId(), dir = session->clientDir();
    glob::session()->setServerHostName(s3String("erp.example"));
    glob::session()->setClientId(s3String("100"));
    glob::session()->setClientDir(s3String("/home/c d"));
    // The caller's query comes first and the session's values follow. Slashes in the client
    // directory become backslashes before encoding, so "/home/c d" turns into %5Chome%5Cc%20d.
    // Priority 0 is sent as A and 2 as C; the last argument chooses between individual and
    // standard.
    EXPECT_EQ(s3ScreenEditorUrl(9012, s3String("screenNumber=42"), 0, false),
              "http://127.0.0.1:9012/open?screenNumber=42&hostname=erp.example&clientid=100&"
              "clientdir=%5Chome%5Cc%20d&priority=A&type=individual");
    EXPECT_EQ(s3ScreenEditorUrl(9000, s3String("area=V&searchWord=x"), 2, true),
              "http://127.0.0.1:9000/open?area=V&searchWord=x&hostname=erp.example&clientid=100&"
              "clientdir=%5Chome%5Cc%20d&priority=C&type=standard");
    session->setServerHostName(host);
    session->setClientId(id);
    session->setClientDir(dir);

    struct Case
    {
        const char* reply;
        const char* error; // after the port description and a line feed; null: success
    };
    // A reply is an error only if its first non-blank line, trimmed, is exactly ERROR; "ERRORS" is
    // a success. The next non-blank line is the code and the rest is the text, and the result puts
    // the text before the code. A bare ERROR has neither, which leaves just the line feed between
    // them.
    const Case cases[] = {
        {"", nullptr},
        {"OK\r\n", nullptr},
        {"\r\n  ERRORS\n", nullptr},
        {"ERROR\r\nERROR_SOMETHING_NEW\r\n  screen 42<br/>locked  \r\n", "screen 42locked\nERROR_SOMETHING_NEW"},
        {"\n  ERROR \n\nERROR_X\nfirst\nsecond\n", "first\nsecond\nERROR_X"},
        {"ERROR", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const s3String error = s3ScreenEditorReplyError(s3String(c.reply), s3String("Port: 9000"));
        // Null and "" differ here: null expects no error at all, whereas any string, even an empty
        // one, would expect a text beginning with the port description.
        if (c.error == nullptr) {
            EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        } else {
            EXPECT_EQ(error, s3String("Port: 9000\n") + QString::fromUtf8(c.error));
        }
    }
}
