/*
 * Checks the string class, its tokenizer and the trace formatter s3FormatKeyValue against literal
 * texts. The larger groups walk a local table and stream the input into the failure message, so a
 * failing row names itself. S() turns the UTF-8 literals of the tables into strings. TraceCapture
 * and FlagOn change process-wide state, the trace callback and the test flags, and undo it in
 * their destructors, so they have to be local objects that enclose the calls they affect.
 */
#include <core/s3string.h>
#include <core/s3stringtokenizer.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {
// A NUL ends the literal, so texts that hold one are put together with QChar(0) instead. Non-ASCII
// characters are given as their UTF-8 bytes, such as \xC3\xA4 for one character.
s3String S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Collects trace lines while it lives.
struct TraceCapture
{
    // Static, so that the callback, a lambda without captures, can reach the list; the lines also
    // stay readable after the capture has ended.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    // Clears what an earlier capture left. Two captures must not overlap: they share the list, and
    // the end of either one sets the callback to null for both.
    TraceCapture()
    {
        lines().clear();
        s3TestausProxy::instance()->setCallback([](const s3String& t, bool) { lines() << t; });
    }
    ~TraceCapture() { s3TestausProxy::instance()->setCallback(nullptr); }
};

// Sets a test flag for one scope.
struct FlagOn
{
    int flag;
    // Expects the flag to be off on entry, since the destructor removes it without looking at an
    // earlier state.
    explicit FlagOn(int f) : flag(f) { glob::testFlags()->insert(f); }
    ~FlagOn() { glob::testFlags()->remove(flag); }
};
} // namespace

TEST(s3StringUtilTest, TrimmingPrefixesAndQuotes)
{
    s3String t = S("\t  a b  ");
    t.trimBlanks();
    EXPECT_EQ(t, S("\t  a b")); // only blanks, so the leading tab stays
    t = S("xxaxx");
    // The whole run goes at both ends, not just one character: two x in front and two behind.
    t.trimChar(QLatin1Char('x'));
    EXPECT_EQ(t, S("a"));

    t = S("abc");
    // An empty prefix counts as no match: the result is false and the text stays.
    EXPECT_FALSE(t.removePrefix(QString()));
    EXPECT_EQ(t, S("abc"));
    // The match ignores case but takes as many characters as the prefix has, so "abc" without "AB"
    // leaves "c".
    EXPECT_TRUE(t.removePrefix(QStringLiteral("AB"), Qt::CaseInsensitive));
    EXPECT_EQ(t, S("c"));
    t = S("c:/x");
    EXPECT_TRUE(t.replacePrefix(QStringLiteral("C:"), QStringLiteral("D:"), Qt::CaseInsensitive));
    EXPECT_EQ(t, S("D:/x"));
    // The x in "D:/x" is not at the start, so nothing is replaced.
    EXPECT_FALSE(t.replacePrefix(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_TRUE(t.removeFirstChar(QLatin1Char('D')));
    EXPECT_FALSE(t.removeFirstChar(QChar::LineFeed));
    EXPECT_EQ(t, S(":/x"));

    // Quotes come off only as a pair. A single quote character cannot be both the opening and the
    // closing one, so it stays, while two of them leave an empty text.
    struct Case
    {
        const char* text;
        const char* unquoted;
    } cases[] = {{"\"", "\""}, {"\"\"", ""}, {"\"a b\"", "a b"}, {"\"a", "\"a"}, {"a\"", "a\""}};
    for (const Case& c : cases)
        EXPECT_EQ(S(c.text).unquoted(), S(c.unquoted)) << c.text;
    EXPECT_EQ(S("a").quoted(), S("\"a\""));
    EXPECT_EQ(S("a").inParentheses(), S("(a)"));

    EXPECT_TRUE(S("").isBlank());
    EXPECT_TRUE(S(" \t\n").isBlank());
    EXPECT_FALSE(S(" x").isBlank());
    EXPECT_TRUE((S(" ") + QChar(0) + S("x")).isBlank()); // the scan ends at NUL
    // A null pointer is accepted and counts as blank.
    EXPECT_TRUE(s3IsBlank(nullptr));
}

TEST(s3StringUtilTest, LineEndsAndLines)
{
    // An existing \r\n is taken as one line end, so its \r is not doubled; only the bare \n grows.
    EXPECT_EQ(S("a\r\nb\nc").withCrLf(), S("a\r\nb\r\nc"));
    // The lone \r at the end is dropped and does not become a line end of its own.
    EXPECT_EQ(S("a\r\nb\r").withLf(), S("a\nb"));
    EXPECT_EQ(S("a\r\nb\nc").withSemicolons(), S("a;b;c"));
    s3String t = S("a\r\nb");
    t.replaceLineEnds(s3String());
    EXPECT_EQ(t, S("ab"));

    // Just one line end goes, together with the blanks and tabs after it and the \r characters
    // before it: "a\r\r\n \t" becomes "a". "a\n\n" keeps its first \n, and in "a\n \n" the blank
    // before the last \n stays.
    struct Trailing
    {
        const char* text;
        const char* expected;
    } trailing[] = {
        {"a\r\r\n \t", "a"},
        {"a\n\n", "a\n"},
        {"a\n \n", "a\n "},
        {"a\nb", "a\nb"},
        {"a", "a"},
    };
    for (const Trailing& c : trailing) {
        s3String s = S(c.text);
        s.removeTrailingLineEnd();
        EXPECT_EQ(s, S(c.expected)) << c.text;
    }

    // An empty text has no lines; otherwise the count is one more than the line ends, so "a\n" has
    // 2.
    EXPECT_EQ(S("").lineCount(), 0);
    EXPECT_EQ(S("a\n").lineCount(), 2);
    EXPECT_EQ(S("ab\r\n\r\nabcd\nx").maxLineLength(), 4);
    EXPECT_EQ(S("\n\n").maxLineLength(), 0);

    // Lines count from 1 and both ends are included; lineEnd adds a \n after the last line taken.
    // The result uses \n even where the text has \r\n. A reversed range gives an empty text, to
    // which lineEnd adds nothing.
    struct Range
    {
        const char* text;
        int first, last;
        bool lineEnd;
        const char* expected;
    } ranges[] = {
        {"a\nb\nc\nd", 2, 3, true, "b\nc\n"},
        {"a\r\nb\r\nc", 2, 3, false, "b\nc"},
        {"a\nb\nc", 1, 1, false, "a"},
        {"a\nb\nc", 3, 2, true, ""},
        {"a\nb", 5, 6, false, "a\nb"}, // beyond the last line: from the beginning
        {"", 1, 1, true, ""},
    };
    for (const Range& c : ranges)
        EXPECT_EQ(S(c.text).lineRange(c.first, c.last, c.lineEnd), S(c.expected)) << c.text;
}

TEST(s3StringUtilTest, EscapingAndPercentCoding)
{
    // The escape is a backslash and the decimal code, padded to three digits: 1 gives \001, 127
    // gives \127, and 0x200B, which is 8203, gives \8203. A tab is left as it is.
    EXPECT_EQ(S("a\tb\x01").escapeNonPrintable(), S("a\tb\\001"));
    EXPECT_EQ((S("x") + QChar(7) + QChar(127) + QChar(0x200B)).escapeNonPrintable(),
              S("x\\007\\127\\8203"));
    EXPECT_EQ(S("plain \xC3\xA4").escapeNonPrintable(), S("plain \xC3\xA4"));
    EXPECT_EQ(S("a\\b").escapeBackslashes(), S("a\\\\b"));

    // percentEncoded leaves a % alone, so text that is already encoded is not encoded twice, and
    // it also keeps punctuation such as the slash and parentheses. percentEncodedAll encodes those
    // too and spares only - . _ ~ of the signs here. Both work on the UTF-8 bytes, so one umlaut
    // gives two escapes.
    struct Case
    {
        const char* text;
        const char* encoded;
        const char* encodedAll;
    } cases[] = {
        {"a/b(c)", "a/b(c)", "a%2Fb%28c%29"},
        {"a b", "a%20b", "a%20b"},
        {"\xC3\xA4", "%C3%A4", "%C3%A4"},
        {"!%*':-._~", "!%*':-._~", "%21%25%2A%27%3A-._~"},
        {"a+b&c", "a%2Bb%26c", "a%2Bb%26c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(c.text).percentEncoded(), S(c.encoded)) << c.text;
        EXPECT_EQ(S(c.text).percentEncodedAll(), S(c.encodedAll)) << c.text;
    }

    // An escape needs exactly two hex digits, else its % stays as text. "%414" is therefore %41,
    // an A, followed by a plain 4, and "%-1" is refused although a number parser would read -1. A
    // plus sign becomes a blank.
    struct Decode
    {
        const char* text;
        const char* decoded;
    } decodes[] = {
        {"a+b%41", "a bA"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%C3%A4", "\xC3\xA4"},
        {"%zz1", "%zz1"},
        {"%-1x", "%-1x"},
        {"%414", "A4"},
        {"x%4", "x%4"},
    };
    for (const Decode& c : decodes)
        EXPECT_EQ(S(c.text).percentDecoded(), S(c.decoded)) << c.text;
    // %00 decodes to a real NUL and the text goes on behind it, so the expected value cannot come
    // from S().
    EXPECT_EQ(S("a%00b").percentDecoded(), QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

TEST(s3StringUtilTest, SearchAndStructure)
{
    // Occurrences count from 1, positions from 0: the second comma of "a,b,c,d" is at 3. A search
    // from position 2 skips the comma at 1, so its second one is at 5. Asking for occurrence 0
    // gives -1.
    EXPECT_EQ(S("a,b,c,d").indexOfNth(QLatin1Char(','), 2), 3);
    EXPECT_EQ(S("a,b,c,d").indexOfNth(QLatin1Char(','), 2, 2), 5);
    EXPECT_EQ(S("a,b").indexOfNth(QLatin1Char(','), 2), -1);
    EXPECT_EQ(S("a,b").indexOfNth(QLatin1Char(','), 0), -1);
    EXPECT_EQ(S("aXbx").indexOfNth(QLatin1Char('x'), 2, 0, Qt::CaseInsensitive), 3);

    // Sections count from 0, and one number picks a single section. A text without separator is
    // its own section 0, a leading separator makes section 0 empty, and a number past the end
    // gives an empty text.
    struct Section
    {
        const char* text;
        int n;
        const char* expected;
    } sections[] = {
        {"x/y/z", 1, "y"},
        {"xyz", 0, "xyz"},
        {"x/y", 5, ""},
        {"x/y/z", 2, "z"},
        {"/a", 0, ""},
    };
    for (const Section& c : sections)
        EXPECT_EQ(S(c.text).section(QLatin1Char('/'), c.n), S(c.expected)) << c.text << c.n;
    // QString's forms stay reachable with an explicit end or a text separator.
    EXPECT_EQ(S("a/b/c/d").section(QLatin1Char('/'), 1, 2), S("b/c"));
    // Without an end, the form with a text separator runs to the end of the text, unlike the one
    // with a character above.
    EXPECT_EQ(S("a//b//c").section(QStringLiteral("//"), 1), S("b//c"));

    // A whole word must not touch another letter or an underscore. In "ab_x ab" the hit at 0 is
    // followed by _ and rejected, so the one at 5 is found; an umlaut in front rejects a hit as
    // well. An empty search word gives -1. The umlaut row is split into two literals because the
    // hex escape would otherwise swallow the a and b behind it.
    struct Word
    {
        const char* text;
        const char* word;
        int from;
        bool caseSensitive, wholeWord;
        int expected;
    } words[] = {
        {"cab ab", "ab", 0, true, true, 4},
        {"cab ab", "ab", 0, true, false, 1},
        {"abc AB", "ab", 0, false, true, 4},
        {"ab_x ab", "ab", 0, true, true, 5},
        {"xab", "ab", 0, true, true, -1},
        {"", "ab", 0, true, true, -1},
        {"ab", "", 0, true, true, -1},
        {"ab ab", "ab", 1, true, true, 3},
        {"\xC3\xA4"
         "ab",
         "ab", 0, true, true, -1},
    };
    for (const Word& c : words)
        EXPECT_EQ(S(c.text).indexOfWord(S(c.word), c.from, c.caseSensitive, c.wholeWord), c.expected)
            << c.text;

    s3String r = S("a--b--c");
    r.replace(QStringLiteral("--"), QLatin1Char('+'));
    EXPECT_EQ(r, S("a+b+c"));
    EXPECT_EQ(S("  a \t b\n").splitWords(), QStringList({"a", "b"}));

    // True is the word "true", in any case and with blanks around it, or a number other than 0;
    // "yes" is neither.
    struct Bool
    {
        const char* text;
        bool expected;
    } bools[] = {{" TRUE ", true}, {"2", true}, {"yes", false}, {"", false}, {"0", false}, {"true x", false}, {"-1", true}};
    for (const Bool& c : bools)
        EXPECT_EQ(S(c.text).toBool(), c.expected) << c.text;

    // The limit includes the three dots: 8 leaves five characters of "abcdefghijk". A path keeps
    // its root and its end, as in "C:/" plus "..." plus "xt", again 8. With a limit of 3 the text
    // is simply cut, and 0 means no limit.
    struct Elide
    {
        const char* text;
        int max;
        const char* expected;
    } elides[] = {
        {"abcdefghijk", 8, "abcde..."},
        {"C:/dir/sub/file.txt", 8, "C:/...xt"},
        {"C:\\dir\\sub\\file.txt", 8, "C:\\...xt"},
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abcdef", 0, "abcdef"},
    };
    for (const Elide& c : elides)
        EXPECT_EQ(S(c.text).elided(c.max), S(c.expected)) << c.text;

    EXPECT_EQ(S("a\\b/c").toSlashes(), S("a/b/c"));
    EXPECT_EQ(S("a\\b/c").toBackslashes(), S("a\\b\\c"));
}

TEST(s3StringUtilTest, ExpandsEnvironmentReferences)
{
    // Covers three states: set, set but empty, and not set. The empty variable expands to nothing,
    // while a reference to the missing one stays as written.
    qputenv("WINVYX_TEST_A", "alpha");
    qputenv("WINVYX_TEST_EMPTY", "");
    qunsetenv("WINVYX_TEST_NONE");
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"50% and 20%", "50% and 20%"},
        {"%WINVYX_TEST_A%/x/%WINVYX_TEST_A%", "alpha/x/alpha"},
        {"${WINVYX_TEST_A}-${WINVYX_TEST_NONE}", "alpha-${WINVYX_TEST_NONE}"},
        {"[%WINVYX_TEST_EMPTY%]", "[]"},
        {"%WINVYX_TEST_NONE%", "%WINVYX_TEST_NONE%"},
    };
    for (const Case& c : cases) {
        s3String t = S(c.text);
        t.expandEnvironmentStrings();
        EXPECT_EQ(t, S(c.expected)) << c.text;
    }
    {
        // Flag 277 switches the expansion off. The block ends its effect before the traced call
        // below.
        FlagOn off(277);
        s3String t = S("%WINVYX_TEST_A%");
        t.expandEnvironmentStrings();
        EXPECT_EQ(t, S("%WINVYX_TEST_A%"));
    }
    // Flag 276 traces the text before and after the expansion. Locals are destroyed in reverse
    // order, so the flag goes off before the callback is taken away.
    TraceCapture trace;
    FlagOn traced(276);
    s3String t = S("<%WINVYX_TEST_A%>");
    t.expandEnvironmentStrings();
    EXPECT_EQ(TraceCapture::lines(),
              QStringList({"s3String::expandEnvironmentStrings(1) str='<%WINVYX_TEST_A%>'",
                           "s3String::expandEnvironmentStrings(2) str='<alpha>'"}));
}

TEST(s3StringUtilTest, ReplacesMessageReferencesAndAlwaysTerminates)
{
    // The result counts the replacements. A reference needs the exact spelling "Xmsg(" and a
    // number above 0; what follows a comma is dropped. Two adjoining references give two adjoining
    // replacements, which is why six stars meet in the second row.
    struct Case
    {
        const char* text;
        int count;
        const char* expected;
    } cases[] = {
        {"a Xmsg(12) b", 1, "a *** 12 *** b"},
        {"Xmsg(3,extra)Xmsg(4)", 2, "*** 3 ****** 4 ***"},
        {"Xmsg(0) Xmsg(x)", 0, "Xmsg(0) Xmsg(x)"},
        {"Xmsg(-2)", 0, "Xmsg(-2)"},
        // A close before the reference must not send the scan backwards.
        {"a) Xmsg(12)", 1, "a) *** 12 ***"},
        // No close anywhere after the reference: the scan ends, the text stays.
        {"Xmsg(12", 0, "Xmsg(12"},
        {"Xmsg(1) Xmsg(5", 1, "*** 1 *** Xmsg(5"},
        {"xmsg(1)", 0, "xmsg(1)"},
    };
    for (const Case& c : cases) {
        s3String t = S(c.text);
        EXPECT_EQ(t.replaceMessageReferences(true), c.count) << c.text;
        EXPECT_EQ(t, S(c.expected)) << c.text;
    }
    s3String named = S("<Xmsg(7)>");
    EXPECT_EQ(named.replaceMessageReferences(false), 1);
    // With false, the reference becomes a text in parentheses; only this frame is checked, not the
    // wording inside.
    EXPECT_TRUE(named.startsWith(QStringLiteral("<(")) && named.endsWith(QStringLiteral(")>")))
        << named.toStdString();
}

TEST(s3StringUtilTest, FormatsTraceKeyValues)
{
    // The leading blank lets several pairs be strung together. A line end inside a string is
    // written as a backslash and an n, so the pair stays on one line.
    EXPECT_EQ(s3FormatKeyValue(S("name"), QVariant(QStringLiteral("a\r\nb"))), S(" name=\"a\\nb\""));
    EXPECT_EQ(s3FormatKeyValue(S("n"), QVariant(42)), S(" n=42"));
    EXPECT_EQ(s3FormatKeyValue(S("b"), QVariant(true)), S(" b=true"));
    EXPECT_EQ(s3FormatKeyValue(S("e"), QVariant(QString())), S(" e=\"\""));
}

TEST(s3StringTokenizerTest, SplitsAtRunsOfDelimiters)
{
    // Runs of delimiters count as one and those at either end are skipped, so an empty token means
    // the end, and it keeps coming on further calls.
    s3StringTokenizer commas(S(",,a,,b,"), S(","));
    EXPECT_EQ(commas.nextToken(), S("a"));
    EXPECT_EQ(commas.nextToken(), S("b"));
    EXPECT_EQ(commas.nextToken(), S(""));
    EXPECT_EQ(commas.nextToken(), S(""));

    s3StringTokenizer trimmed(S("a , b"), S(","), true);
    EXPECT_EQ(trimmed.nextToken(), S("a"));
    EXPECT_EQ(trimmed.nextToken(), S("b"));

    s3StringTokenizer words(S("12 ABC Some name\nsecond"), S(" \t\n"));
    EXPECT_EQ(words.nextToken(), S("12"));
    EXPECT_EQ(words.remainder(), S("ABC Some name\nsecond"));
    // token() gives the last result handed out, and that includes the one of remainder().
    EXPECT_EQ(words.token(), S("ABC Some name\nsecond"));
    EXPECT_EQ(words.nextToken(), S("ABC")); // remainder does not move
    // The position still stands on the blank after "ABC"; true takes that blank off the result.
    EXPECT_EQ(words.nextTokenOf(S("\n"), true), S("Some name"));
    EXPECT_EQ(words.nextToken(), S("second"));
    EXPECT_EQ(words.remainder(), S(""));

    s3StringTokenizer empty(S(""), S(","));
    EXPECT_EQ(empty.nextToken(), S(""));
    s3StringTokenizer onlyDelimiters(S(",,,"), S(","));
    EXPECT_EQ(onlyDelimiters.remainder(), S(""));
    EXPECT_EQ(onlyDelimiters.nextToken(), S(""));
}

TEST(s3StringTokenizerTest, DelimitersAreABracketExpression)
{
    // Plain characters and bracket syntax (a range here) split alike.
    s3StringTokenizer range(S("ab1cd22ef"), S("0-9"));
    EXPECT_EQ(range.nextToken(), S("ab"));
    EXPECT_EQ(range.nextToken(), S("cd"));
    EXPECT_EQ(range.nextToken(), S("ef"));
    s3StringTokenizer plain(S("a.b;c"), S(".;"));
    EXPECT_EQ(plain.nextToken(), S("a"));
    // With false the delimiter that ended the last token stays in front, here the dot.
    EXPECT_EQ(plain.nextTokenOf(S("0-9"), false), S(".b;c"));
}
