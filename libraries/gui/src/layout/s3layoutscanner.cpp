/*
 * Cuts layout text into tokens, one per next() call, with a look-ahead of one through peek().
 * Characters come from the input that m_in points to: the main text, or the value of a variable
 * met outside a string, after which reading goes back to the main text. Inside strings
 * scanString() puts variable values in directly, without that switch. The first error sets
 * m_failed, and from then on scan() gives only Error tokens, so a caller has to stop at Error as
 * well as at EndOfInput.
 */
#include "layout/s3layoutscanner.h"

#include <core/s3char.h>

namespace {

bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f';
}

// Only ASCII letters and the underscore start a word; an umlaut outside a string ends in the
// "unexpected character" error.
bool isWordStart(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return isWordStart(c) || (u >= '0' && u <= '9');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Pads to four hexadecimal digits for messages: character 27 becomes "U+001B".
QString codeOf(QChar c)
{
    return QStringLiteral("U+") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}
} // namespace

s3LayoutScanner::s3LayoutScanner(const QString& text, const QStringList& variables)
    : m_variables(variables)
{
    m_main.text = text;
}

bool s3LayoutScanner::isAllowedInString(QChar c)
{
    return !s3Char(c).isForbiddenControl();
}

const s3LayoutToken& s3LayoutScanner::peek()
{
    if (!m_hasPeeked) {
        m_peeked = scan();
        m_hasPeeked = true;
    }
    return m_peeked;
}

s3LayoutToken s3LayoutScanner::next()
{
    // The token is moved out of m_peeked, so a reference obtained from peek() must not be read
    // after this call.
    if (m_hasPeeked) {
        m_hasPeeked = false;
        return std::move(m_peeked);
    }
    return scan();
}

s3LayoutToken s3LayoutScanner::error(int line, int column, const QString& message)
{
    m_failed = true;
    s3LayoutToken t;
    t.kind = s3LayoutToken::Error;
    t.line = line;
    t.column = column;
    t.text = message;
    return t;
}

bool s3LayoutScanner::skipBlanksAndComments()
{
    for (;;) {
        // A loop, because a spliced value may be empty or end in blanks. The main position already
        // stands behind the reference's closing brace, so reading goes on right there.
        while (atEnd()) {
            if (m_in == &m_main)
                return false;
            m_in = &m_main; // the spliced value is used up
        }
        const QChar c = current();
        if (isBlank(c)) {
            advance();
        } else if (c == QLatin1Char('#')) {
            // The comment ends with its input at the latest: a "#" in a spliced value hides the
            // rest of that value, not the rest of the main line.
            while (!atEnd() && current() != QLatin1Char('\n'))
                advance();
        } else {
            return true;
        }
    }
}

// Looks ahead with its own index and moves the input only once the whole form is confirmed. On -1
// the position is unchanged, which lets scanString() take the "$" as text.
int s3LayoutScanner::scanReference()
{
    // At "$": a reference is "${" digits "}".
    const QString& t = m_in->text;
    int p = m_in->pos + 1;
    if (p >= t.size() || t.at(p) != QLatin1Char('{'))
        return -1;
    ++p;
    const int digitsStart = p;
    qint64 n = 0;
    while (p < t.size() && isDigit(t.at(p))) {
        // Further digits are skipped once n reaches 1000000, so a long digit run cannot overflow;
        // n never exceeds 9999999.
        if (n < 1000000)
            n = n * 10 + (t.at(p).unicode() - '0');
        ++p;
    }
    if (p == digitsStart || p >= t.size() || t.at(p) != QLatin1Char('}'))
        return -1;
    while (m_in->pos <= p)
        advance();
    return int(n);
}

s3LayoutToken s3LayoutScanner::scan()
{
    if (m_failed)
        return error(m_in->line, m_in->column, QStringLiteral("reading stopped at an earlier error"));
    for (;;) {
        if (!skipBlanksAndComments()) {
            s3LayoutToken t;
            t.line = m_main.line;
            t.column = m_main.column;
            return t;
        }
        // Taken before anything is consumed, so that a token or error points at its first
        // character, or at the reference when it comes from a value.
        const int line = m_in->spliced ? m_spliceLine : m_in->line;
        const int column = m_in->spliced ? m_spliceColumn : m_in->column;
        const QChar c = current();
        const ushort u = c.unicode();

        if (u == ';') {
            advance();
            s3LayoutToken t;
            t.kind = s3LayoutToken::Semicolon;
            t.line = line;
            t.column = column;
            return t;
        }
        if (u == '"') {
            advance();
            return scanString(false, line, column);
        }
        if (u == '\\') {
            if (m_in->pos + 1 < m_in->text.size() && m_in->text.at(m_in->pos + 1) == QLatin1Char('"')) {
                advance();
                advance();
                return scanString(true, line, column);
            }
            return error(line, column, QStringLiteral("unexpected character '\\'"));
        }
        if (u == '$') {
            // There is one splice slot, and it is being read at this moment. Refusing references
            // here keeps splicing one level deep, so a value cannot pull itself in again.
            if (m_in->spliced)
                return error(line, column,
                             QStringLiteral("a variable value may not refer to another variable"));
            const int n = scanReference();
            if (n < 0)
                return error(line, column, QStringLiteral("unexpected character '$'; expected \"${n}\""));
            // References count from 1: "${1}" is element 0 of the list. "${0}" or a number past
            // the end reads as empty and leaves a warning.
            const QString value = n >= 1 && n <= m_variables.size() ? m_variables.at(n - 1) : QString();
            if (n < 1 || n > m_variables.size())
                noteUnsetVariable(n);
            // A fresh Input sets pos back to 0 after an earlier splice. The loop then scans the
            // value like main text: "ID 5;" gives a word, a number and a semicolon, all at the
            // reference's position.
            m_splice = Input();
            m_splice.text = value;
            m_splice.spliced = true;
            m_spliceLine = line;
            m_spliceColumn = column;
            m_in = &m_splice;
            continue;
        }
        if (isWordStart(c)) {
            const int start = m_in->pos;
            // A word ends with its input, so AB${1} with the value CD gives the two words AB and
            // CD, never ABCD.
            while (!atEnd() && isWordChar(current()))
                advance();
            s3LayoutToken t;
            t.kind = s3LayoutToken::Word;
            t.line = line;
            t.column = column;
            t.text = m_in->text.mid(start, m_in->pos - start);
            for (int i = 0; i < t.text.size(); ++i) {
                const ushort wc = t.text.at(i).unicode();
                if (wc >= 'a' && wc <= 'z') {
                    // Copied at the first lower-case letter, before that letter is changed, so raw
                    // keeps the spelling: "Ok" gives text "OK" and raw "Ok", while "OK" leaves raw
                    // empty.
                    if (t.raw.isEmpty())
                        t.raw = t.text;
                    t.text[i] = QChar(wc - ('a' - 'A'));
                }
            }
            return t;
        }
        if (isDigit(c) || u == '-') {
            const bool negative = u == '-';
            if (negative) {
                advance();
                if (atEnd() || !isDigit(current()))
                    return error(line, column, QStringLiteral("unexpected character '-'"));
            }
            qint64 value = 0;
            while (!atEnd() && isDigit(current())) {
                value = value * 10 + (current().unicode() - '0');
                // Tested after each digit, so the value stays far inside qint64 and the result
                // fits an int with either sign: 999999999 passes, 1000000000 is refused.
                if (value > 999999999)
                    return error(line, column, QStringLiteral("number out of range"));
                advance();
            }
            // "10px" is an error instead of a number followed by a word.
            if (!atEnd() && isWordStart(current()))
                return error(line, column, QStringLiteral("a number may not run into a word"));
            s3LayoutToken t;
            t.kind = s3LayoutToken::Number;
            t.line = line;
            t.column = column;
            t.number = int(negative ? -value : value);
            return t;
        }
        if (u < 32 || u == 127)
            return error(line, column,
                         QStringLiteral("unexpected control character %1").arg(codeOf(c)));
        return error(line, column, QStringLiteral("unexpected character '%1'").arg(c));
    }
}

// The caller has already consumed the opening delimiter and passes its position for the token and
// the "missing" error. The string must end in the input where it began: a quote opened in a
// spliced value cannot be closed by the main text.
s3LayoutToken s3LayoutScanner::scanString(bool escaped, int line, int column)
{
    // Plain string:   \\ -> \, \" -> ", \$ -> $, other \x kept; " ends it.
    // Escaped string: \\ -> \, \$ -> $, " is text, \" ends it, other \x kept.
    QString value;
    for (;;) {
        if (atEnd()) {
            return error(line, column,
                         escaped ? QStringLiteral("missing \\\" at the end of the string")
                                 : QStringLiteral("missing \" at the end of the string"));
        }
        const QChar c = current();
        const ushort u = c.unicode();
        // A backslash before any other character, or as the last one of the input, falls through
        // to the plain run below and is kept.
        if (u == '\\' && m_in->pos + 1 < m_in->text.size()) {
            const QChar n = m_in->text.at(m_in->pos + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char('$')) {
                value += n;
                advance();
                advance();
                continue;
            }
            if (n == QLatin1Char('"')) {
                advance();
                advance();
                if (escaped)
                    break;
                value += n;
                continue;
            }
        }
        if (u == '"' && !escaped) {
            advance();
            break;
        }
        // In a spliced value "$" is plain text. In the main text it is too, when no complete
        // reference follows, as in "5 $".
        if (u == '$' && !m_in->spliced) {
            const int refLine = m_in->line;
            const int refColumn = m_in->column;
            const int n = scanReference();
            if (n >= 0) {
                if (n >= 1 && n <= m_variables.size()) {
                    const QString& v = m_variables.at(n - 1);
                    // The value is appended without being scanned, so its characters pass the
                    // control character check here, and the error names the variable.
                    for (QChar vc : v) {
                        if (!isAllowedInString(vc))
                            return error(refLine, refColumn,
                                         QStringLiteral("forbidden control character %1 in variable ${%2}")
                                             .arg(codeOf(vc))
                                             .arg(n));
                    }
                    value += v;
                } else {
                    noteUnsetVariable(n);
                }
                continue;
            }
        }
        if (!isAllowedInString(c)) {
            const int l = m_in->spliced ? m_spliceLine : m_in->line;
            const int col = m_in->spliced ? m_spliceColumn : m_in->column;
            return error(l, col, QStringLiteral("forbidden control character %1 in string").arg(codeOf(c)));
        }
        // Take the run of plain characters up to the next one that needs a look.
        const int runStart = m_in->pos;
        // The first character is taken untested: a backslash, "$" or quote that got this far is
        // text, and the loop below would stop at it again without moving on.
        advance();
        while (!atEnd()) {
            // Control characters end the run so that the outer loop checks each one.
            const ushort r = current().unicode();
            if (r == '"' || r == '\\' || r == '$' || r < 32)
                break;
            advance();
        }
        value += m_in->text.midRef(runStart, m_in->pos - runStart);
    }
    s3LayoutToken t;
    t.kind = s3LayoutToken::String;
    t.line = line;
    t.column = column;
    t.text = value;
    return t;
}

void s3LayoutScanner::noteUnsetVariable(int n)
{
    m_warnings.add(QStringLiteral("variable ${%1} not set").arg(n));
}
