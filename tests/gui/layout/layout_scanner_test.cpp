/*
 * Checks how layout text is split into tokens, how variable values enter it, and how parsed
 * elements become grid data. tokensOf drives a scanner until the end of input or the first error
 * and renders the tokens as one string for the table tests. textsOf works one level higher: it
 * wraps statements in a DIALOG, parses them and returns the TEXT values, so a value that broke out
 * of its string would show as a parse failure or a wrong count. The grid test converts parsed
 * elements with fixed font metrics, so its pixel values can be worked out by hand.
 */
#include "layout_support.h"

#include "layout/s3griddata.h"
#include "layout/s3layoutscanner.h"
#include "layout/s3layouttext.h"

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Renders a token as line:column and its content, strings in angle brackets, joined with '|', so
// "X;" becomes "1:1 X|1:2 ;". An error token ends the list, and text after it is not scanned.
QString tokensOf(const QString& text, const QStringList& variables = QStringList())
{
    s3LayoutScanner scanner(text, variables);
    QStringList out;
    for (;;) {
        const s3LayoutToken t = scanner.next();
        const QString at = QStringLiteral("%1:%2 ").arg(t.line).arg(t.column);
        switch (t.kind) {
        case s3LayoutToken::EndOfInput:
            return out.join(QLatin1Char('|'));
        case s3LayoutToken::Word:
            out << at + t.text;
            break;
        case s3LayoutToken::Number:
            out << at + QString::number(t.number);
            break;
        case s3LayoutToken::String:
            out << at + QLatin1Char('<') + t.text + QLatin1Char('>');
            break;
        case s3LayoutToken::Semicolon:
            out << at + QLatin1Char(';');
            break;
        case s3LayoutToken::Error:
            out << at + QStringLiteral("error ") + t.text;
            return out.join(QLatin1Char('|'));
        }
    }
}

// The TEXT values of all elements of a layout with one DIALOG holding statements.
QStringList textsOf(const QString& body, const QStringList& variables, bool* ok, int* count)
{
    // The newline before END keeps a # comment at the end of body from swallowing END.
    maskParser parser(QStringLiteral("DIALOG;\n") + body + QStringLiteral("\nEND\n"), false);
    parser.setVariables(variables);
    s3LayoutElement document;
    *ok = parser.readLayout(document);
    QStringList texts;
    *count = 0;
    // After a failed parse the list stays empty and count is 0, so callers must test ok before
    // they take at(0).
    if (*ok) {
        for (const s3LayoutElement& e : document.children.at(0).children) {
            texts << e.text(s3LayoutAttr::TEXT);
            ++*count;
        }
    }
    return texts;
}

// Text from a small alphabet rich in what could break out of a string.
QString randomText(QRandomGenerator& random)
{
    // Characters are drawn one by one, so sequences such as ${1} or END arise by chance from
    // neighbours.
    static const QString alphabet = QStringLiteral("\"\\${}1;\n aZ\u00e4\u20ac#\x18\tEND");
    // Lengths run from 0 to 11, so the empty string is among the values; the NUL below can make it
    // 12.
    const int length = random.bounded(12);
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    if (random.bounded(8) == 0)
        text += QChar(0); // NUL is allowed in strings
    return text;
}

} // namespace

// Columns count from 1 and restart on each line: in the TEXT case the string runs over a newline,
// and NAME lands at 2:4 after b, the quote and a space. A string opened with \" is closed by \",
// so plain quotes inside it are content. A forbidden character is reported at its own place, 1:3,
// not at the opening quote.
TEST(s3LayoutScannerTest, TokensCarryLineAndColumn)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"DIALOG id 0;", "1:1 DIALOG|1:8 ID|1:11 0|1:12 ;"},
        {"  # comment \"x\n HSPAN -2 END;", "2:2 HSPAN|2:8 -2|2:11 END|2:14 ;"},
        {"TEXT \"a\nb\" NAME", "1:1 TEXT|1:6 <a\nb>|2:4 NAME"},
        {"\"a\\\\b\\\"c\\d\\$e\"", "1:1 <a\\b\"c\\d$e>"},
        {"\\\"say \"hi\" \\\\ \\\"x", "1:1 <say \"hi\" \\ >|1:17 X"},
        {"\"\t\x18\x1f\x10\x13\x0b\r\"", "1:1 <\t\x18\x1f\x10\x13\x0b\r>"},
        {"\"a\x1b\"", "1:3 error forbidden control character U+001B in string"},
        {"\"a\x01\"", "1:3 error forbidden control character U+0001 in string"},
        {"12ab", "1:1 error a number may not run into a word"},
        {"- 1", "1:1 error unexpected character '-'"},
        {"\\x", "1:1 error unexpected character '\\'"},
        {"\x01", "1:1 error unexpected control character U+0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokensOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

// A token from a spliced value carries the position of its reference: in A${1}B the words from
// ${1} all stand at 1:2, and B follows at 1:6. A string opened inside a value must also close
// there. A reference inside a value is an error outside quotes and plain text within them.
TEST(s3LayoutScannerTest, VariablesFillStringsLiterallyAndSpliceOutsideThem)
{
    struct Case
    {
        const char* text;
        // Entry 0 fills ${1}, entry 1 fills ${2}.
        QStringList variables;
        const char* tokens;
    } cases[] = {
        {"TEXT \"<${1}>\"", {"a\" ; END"}, "1:1 TEXT|1:6 <<a\" ; END>>"},
        {"TEXT \"${1}${2}\"", {"x"}, "1:1 TEXT|1:6 <x>"},
        {"TEXT \"$1 ${x} $\"", {}, "1:1 TEXT|1:6 <$1 ${x} $>"},
        {"A${1}B", {" COLOR 1 2 3 "}, "1:1 A|1:2 COLOR|1:2 1|1:2 2|1:2 3|1:6 B"},
        {"X ${1};", {"ITEM TEXT \"${1}\";"}, "1:1 X|1:3 ITEM|1:3 TEXT|1:3 <${1}>|1:3 ;|1:7 ;"},
        {"${1}", {"${1}"}, "1:1 error a variable value may not refer to another variable"},
        {"${1} Z", {"TEXT \"open"}, "1:1 TEXT|1:1 error missing \" at the end of the string"},
        {"TEXT \"${1}\"", {"\x02"}, "1:1 TEXT|1:7 error forbidden control character U+0002 in variable ${1}"},
        {"${3} Y", {}, "1:6 Y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokensOf(QString::fromUtf8(c.text), c.variables), QString::fromUtf8(c.tokens)) << c.text;

    // An unset variable yields no token and no error, just a warning, which is read here after the
    // scan has reached the end.
    s3LayoutScanner scanner(QStringLiteral("${3}"));
    EXPECT_EQ(scanner.next().kind, s3LayoutToken::EndOfInput);
    EXPECT_EQ(scanner.warnings(), QStringList{QStringLiteral("variable ${3} not set")});
}

TEST(s3LayoutScannerTest, AllowedStringCharactersFollowTheForbiddenControlRule)
{
    for (int code = 0; code < 0x300; ++code) {
        // Nine of the 32 codes below the space are allowed; form feed, 12, is among the refused
        // ones.
        const bool expected = code >= 32 || code == 0 || code == 9 || code == 10 || code == 11 || code == 13 ||
                              code == 16 || code == 19 || code == 24 || code == 31;
        EXPECT_EQ(s3LayoutScanner::isAllowedInString(QChar(code)), expected) << code;
    }
}

// Whatever a value holds, addQuoted and the scanner give it back unchanged, and a
// value spliced into a quoted variable or written by addQuoted adds no statement.
TEST(s3LayoutScannerTest, QuotedValuesRoundTripAndNeverAddStatements)
{
    const QStringList fixed = {"", "\"", "\\", "\\\"", "a\"b\\", "${1}",
                               "\\${1}", "$", "x\ny", "\";END;", "END\n\"", "\\\\\"\"",
                               "#comment", "\x18", "tab\there", "\\$\\{", "ends with \\"};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator random(20261214);
    QStringList values = fixed;
    for (int i = 0; i < 3000; ++i)
        values << randomText(random);

    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // The first layout sets ${1} to ONE, so a value "${1}" would come back as ONE if addQuoted
        // left the reference unescaped.
        bool ok = false;
        int count = 0;
        // Written with addQuoted, in a layout that has variables.
        QStringList texts = textsOf(s3LayoutText().add("STATIC").addQuoted("TEXT", value).endStatement(),
                                    {QStringLiteral("ONE")}, &ok, &count);
        // These assertions end the test at the first bad value, since at(0) below needs a parsed
        // element.
        ASSERT_TRUE(ok);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(texts.at(0), value);

        // Raw outside text in a quoted variable position.
        texts = textsOf(QStringLiteral("STATIC TEXT \"${1}\";"), {value}, &ok, &count);
        ASSERT_TRUE(ok);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(texts.at(0), value);

        // Rows built with addQuoted and spliced outside quotes, as the page rows are.
        const QString rows = s3LayoutText().add("STATIC").addQuoted("TEXT", value).endStatement();
        texts = textsOf(QStringLiteral("${1}"), {rows + rows}, &ok, &count);
        ASSERT_TRUE(ok);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(texts, QStringList({value, value}));
    }
}

// RIGHT is read by context: after HSPAN it is the span's end, while after HINDENT 40 it is the
// alignment. The PANE needs its own END before the STATIC can follow as its sibling.
TEST(s3GridDataTest, RecordTakesCellSizeAlignmentAndIndentsFromTheElement)
{
    maskParser parser(QStringLiteral("DIALOG GRID_LAYOUT 3;\n"
                                     "EDIT DIM 10 2 ENLARGE FILL_HORIZONTAL VINDENT 3 SCOPE \" ok \";\n"
                                     "GROUPLINE HSPAN RIGHT VALIGN TOP HINDENT SMALL;\n"
                                     "PANE FILL_BOTH INVISIBLE; END\n"
                                     "STATIC DIM 0 1 HINDENT 40 RIGHT;\n"
                                     "END\n"),
                      false);
    s3LayoutElement document;
    ASSERT_TRUE(parser.readLayout(document)) << parser.errorText().toStdString();
    const auto& c = document.children.at(0).children;
    s3LayoutMetrics metrics;
    metrics.widthOfM = 10;
    metrics.averageWidth100 = 650;
    metrics.lineSpacing = 15;

    const auto edit = s3GridData::fromElement(c.at(0), metrics);
    EXPECT_EQ(edit->row, 0);
    EXPECT_EQ(edit->column, 0);
    // The first 3 of 10 characters count as wide ones, 30 pixels, and the other 7 at 6.50 give 45
    // after integer division; with the extra 8 that is 83.
    EXPECT_EQ(edit->widthHint, 3 * 10 + (7 * 650) / 100 + 8);
    EXPECT_EQ(edit->heightHint, 2 * 15 + 5);
    EXPECT_EQ(edit->hAlign, s3GridData::Fill);
    EXPECT_TRUE(edit->grabH);
    EXPECT_FALSE(edit->grabV);
    EXPECT_EQ(edit->margins, QMargins(8, 3, 0, 0));
    EXPECT_EQ(edit->scope, "ok");

    const auto line = s3GridData::fromElement(c.at(1), metrics);
    EXPECT_EQ(line->column, 1);
    // The line starts in column 1 of 3, so reaching the right edge takes 2 columns, which fills
    // row 0 and sends the pane to row 1.
    EXPECT_EQ(line->hSpan, 2);
    EXPECT_TRUE(line->spanToRightEdge);
    EXPECT_EQ(line->vAlign, s3GridData::Begin);
    EXPECT_EQ(line->margins.left(), 4);

    const auto pane = s3GridData::fromElement(c.at(2), metrics);
    EXPECT_EQ(pane->row, 1);
    EXPECT_EQ(pane->margins.left(), 0);
    EXPECT_TRUE(pane->invisible);
    EXPECT_EQ(pane->hAlign, s3GridData::Fill);
    EXPECT_EQ(pane->vAlign, s3GridData::Fill);

    const auto label = s3GridData::fromElement(c.at(3), metrics);
    // A DIM width of 0 gives -1, no hint, rather than a width of zero pixels.
    EXPECT_EQ(label->widthHint, -1);
    EXPECT_EQ(label->heightHint, 15);
    EXPECT_EQ(label->hAlign, s3GridData::End);
    EXPECT_EQ(label->margins.left(), 40);

    EXPECT_EQ(metrics.charsToPixels(0), 0);
    EXPECT_EQ(metrics.charsToPixels(3), 30);
}
