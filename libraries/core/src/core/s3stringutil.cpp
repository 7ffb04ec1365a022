// The text operations shared by the whole system beyond what QString offers.
#include <core/s3messagedictionary.h>
#include <core/s3string.h>
#include <core/s3stringtokenizer.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace {

const s3String& crLf()
{
    static const s3String text(QStringLiteral("\r\n"));
    return text;
}

const s3String& lineFeed()
{
    static const s3String text(QChar::LineFeed);
    return text;
}

const s3String& semicolon()
{
    static const s3String text(QLatin1Char(';'));
    return text;
}

// A combining mark belongs to the letter before it, so a hit that ends just before one is not a
// whole word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Null counts as blank, and the scan ends at the first NUL, so the text must be NUL-terminated.
bool s3IsBlank(const ushort* text)
{
    if (!text)
        return true;
    for (const ushort* p = text; *p; ++p) {
        if (!QChar(*p).isSpace())
            return false;
    }
    return true;
}

bool s3String::isBlank() const
{
    return s3IsBlank(utf16());
}

void s3String::trimChar(QChar c)
{
    chopTrailing(c);
    removeLeading(c);
}

void s3String::removeLeading(QChar c)
{
    int n = 0;
    while (n < size() && at(n) == c)
        ++n;
    if (n > 0)
        remove(0, n);
}

void s3String::chopTrailing(QChar c)
{
    int n = size();
    while (n > 0 && at(n - 1) == c)
        --n;
    if (n < size())
        truncate(n);
}

bool s3String::replacePrefix(const QString& prefix, const QString& replacement,
                             Qt::CaseSensitivity cs)
{
    if (!QString::startsWith(prefix, cs))
        return false;
    QString::replace(0, prefix.size(), replacement);
    return true;
}

bool s3String::removePrefix(const QString& prefix, Qt::CaseSensitivity cs)
{
    // An empty prefix would match without removing anything; false keeps the result meaning that
    // the text has changed.
    if (prefix.isEmpty() || !QString::startsWith(prefix, cs))
        return false;
    remove(0, prefix.size());
    return true;
}

bool s3String::removeFirstChar(QChar c, Qt::CaseSensitivity cs)
{
    if (!QString::startsWith(c, cs))
        return false;
    remove(0, 1);
    return true;
}

s3String s3String::quoted() const
{
    return QLatin1Char('"') + *this + QLatin1Char('"');
}

s3String s3String::unquoted() const
{
    // A lone quote is both first and last character, so a size above 1 is needed before it counts
    // as a pair.
    if (size() > 1 && at(0) == QLatin1Char('"') && at(size() - 1) == QLatin1Char('"'))
        return mid(1, size() - 2);
    return *this;
}

s3String s3String::inParentheses() const
{
    return s3Literal("(%1)").arg(*this);
}

// Works in two steps: all CRs go, then each LF becomes lineEnd. CRLF and LF thus end up alike, and
// a CR without LF is dropped as well. An empty lineEnd joins the lines, and LF itself needs no
// second step.
void s3String::replaceLineEnds(const s3String& lineEnd)
{
    remove(QChar::CarriageReturn);
    if (!contains(QChar::LineFeed))
        return;
    if (lineEnd.isEmpty())
        remove(QChar::LineFeed);
    else if (lineEnd.size() == 1 && lineEnd.at(0) != QChar::LineFeed)
        QString::replace(QChar::LineFeed, lineEnd.at(0));
    else if (lineEnd.size() > 1)
        QString::replace(QChar::LineFeed, lineEnd);
}

s3String s3String::withCrLf() const
{
    s3String text(*this);
    text.replaceLineEnds(crLf());
    return text;
}

s3String s3String::withLf() const
{
    s3String text(*this);
    text.replaceLineEnds(lineFeed());
    return text;
}

s3String s3String::withSemicolons() const
{
    s3String text(*this);
    text.replaceLineEnds(semicolon());
    return text;
}

// Cuts one line end only, with the CRs before it and any blanks after it: "a CR LF blank" becomes
// "a", while "a LF LF" keeps its first LF.
void s3String::removeTrailingLineEnd()
{
    // \z, not $: the end of the text only, never before a last LF.
    static const QRegularExpression trailing(QStringLiteral("\\r*\\n[^\\S\\n]*\\z"));
    const QRegularExpressionMatch match = trailing.match(*this);
    if (match.hasMatch())
        truncate(match.capturedStart());
}

// A final LF opens another, empty line, so "a LF" counts as 2.
int s3String::lineCount() const
{
    return isEmpty() ? 0 : count(QChar::LineFeed) + 1;
}

int s3String::maxLineLength() const
{
    // Untrimmed tokens are never empty, so an empty one can only mean the end. Runs of CR and LF
    // are skipped as one gap, which leaves out empty lines without changing the maximum.
    s3StringTokenizer lines(*this, s3String(QStringLiteral("\r\n")), false);
    int longest = 0;
    for (;;) {
        const s3String& line = lines.nextToken();
        if (line.isEmpty())
            break;
        longest = qMax(longest, line.size());
    }
    return longest;
}

// Lines count from 1 and last is included. For "a LF b LF c" and the range 2 to 2, the LF at 1
// sets start to 2 and the LF at 3 sets end to 2, which gives b.
s3String s3String::lineRange(int first, int last, bool endWithLineEnd) const
{
    if (last < first)
        return s3String();
    int line = 1;
    int start = 0;
    int end = size() - 1;
    for (int i = 0; i < size(); ++i) {
        if (at(i) != QChar::LineFeed)
            continue;
        ++line;
        if (line > last) {
            end = i - 1;
            break;
        }
        if (line == first)
            start = i + 1;
    }
    if (end < start)
        return s3String();
    s3String range = mid(start, end - start + 1);
    // A range that reaches the end of the text can already hold its final LF, which must not be
    // doubled.
    if (endWithLineEnd && at(end) != QChar::LineFeed)
        range += QChar::LineFeed;
    return range.withLf();
}

// Writes a backslash and the decimal code with at least three digits: ESC, code 27, becomes \027.
// Tabs and line ends stay, and a backslash already in the text is not doubled.
s3String s3String::escapeNonPrintable() const
{
    auto keeps = [](QChar c) {
        return c.isPrint() || c == QChar::Tabulation || c == QChar::LineFeed || c == QChar::CarriageReturn;
    };
    int i = 0;
    while (i < size() && keeps(at(i)))
        ++i;
    if (i == size())
        return *this;
    s3String escaped = left(i);
    for (; i < size(); ++i) {
        const QChar c = at(i);
        if (keeps(c)) {
            escaped += c;
        } else {
            escaped += QLatin1Char('\\');
            escaped += QString::number(c.unicode()).rightJustified(3, QLatin1Char('0'));
        }
    }
    return escaped;
}

s3String s3String::escapeBackslashes() const
{
    return QString(*this).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// The percent sign is among the characters left alone, so sequences that are already encoded are
// not encoded twice.
s3String s3String::percentEncoded() const
{
    return QString::fromUtf8(QUrl::toPercentEncoding(*this, QByteArrayLiteral("!%/()*':")));
}

s3String s3String::percentEncodedAll() const
{
    return QString::fromUtf8(QUrl::toPercentEncoding(*this));
}

s3String s3String::percentDecoded() const
{
    // Decoding works on UTF-8 bytes, because one character may be spread over several escapes:
    // %C3%A4 gives two bytes that only together form one letter.
    const QByteArray input = toUtf8();
    QByteArray output;
    output.reserve(input.size());
    for (int i = 0; i < input.size(); ++i) {
        const char c = input.at(i);
        if (c == '+') {
            output += ' ';
        } else if (c == '%' && i + 2 < input.size() && isHexDigit(input.at(i + 1)) && isHexDigit(input.at(i + 2))) {
            // Both digits are checked before, since toInt() alone would accept a sign. The output
            // is not scanned again, so %2B stays a plus; an incomplete %4 at the end is copied as
            // it is.
            output += char(input.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            output += c;
        }
    }
    if (output == input)
        return *this;
    // With the size: a decoded %00 must not cut the text short.
    return QString::fromUtf8(output.constData(), output.size());
}

// Counts hits from 1: in a.b.c the second dot, searched from 0, is at 3. Fewer than n hits give
// -1.
int s3String::indexOfNth(QChar c, int n, int from, Qt::CaseSensitivity cs) const
{
    if (n < 1)
        return -1;
    int index = from - 1;
    for (int k = 0; k < n; ++k) {
        index = indexOf(c, index + 1, cs);
        if (index < 0)
            return -1;
    }
    return index;
}

s3String s3String::section(QChar separator, int n, Qt::CaseSensitivity cs) const
{
    if (n < 0)
        return s3String();
    // indexOfNth() gives -1 for too few separators, which the + 1 turns into 0; a real hit gives
    // at least 1. In a;b;c with n = 1, start is 2 and end is 3, so the result is b.
    const int start = n == 0 ? 0 : indexOfNth(separator, n, 0, cs) + 1;
    if (n > 0 && start == 0)
        return s3String();
    const int end = indexOf(separator, start, cs);
    return mid(start, end < 0 ? -1 : end - start);
}

int s3String::indexOfWord(const s3String& word, int from, bool caseSensitive, bool wholeWord) const
{
    if (isEmpty() || word.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (from < size()) {
        const int i = indexOf(word, from, cs);
        if (i < 0)
            return -1;
        if (!wholeWord)
            return i;
        const int after = i + word.size();
        const bool wordBefore = i > 0 && isWordChar(at(i - 1));
        const bool wordAfter = after < size() && isWordChar(at(after));
        if (!wordBefore && !wordAfter)
            return i;
        // Moves on by one character only, so overlapping hits are not missed. When cat is searched
        // in "concat cat", the hit at 3 has an n before it, and the search goes on from 4 to the
        // one at 7.
        from = i + 1;
    }
    return -1;
}

s3String& s3String::replace(const QString& before, QChar after, Qt::CaseSensitivity cs)
{
    QString::replace(before, QString(after), cs);
    return *this;
}

QStringList s3String::splitWords() const
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return split(whiteSpace, Qt::SkipEmptyParts);
}

bool s3String::toBool() const
{
    static const QRegularExpression trueWord(QStringLiteral("^\\s*true\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (trueWord.match(*this).hasMatch())
        return true;
    // toInt() gives 0 for text that is no number, so yes is false, while 2 and -1 are true.
    return toInt() != 0;
}

s3String s3String::elided(int maxLength) const
{
    // A limit below 1 means no limit.
    if (maxLength < 1 || size() <= maxLength)
        return *this;
    if (maxLength < 4)
        return left(maxLength);
    const int n = maxLength - 3;
    const QString dots = QStringLiteral("...");
    // A bare file name is cut at its end; a path is cut in the middle, so that its start and its
    // end both show. With maxLength 10, n is 7, and 4 characters, the dots and 3 characters make
    // up the result.
    if (QFileInfo(toSlashes()).fileName() == *this)
        return left(n) + dots;
    return left((n + 1) / 2) + dots + right(n / 2);
}

s3String s3String::toSlashes() const
{
    return QString(*this).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

s3String s3String::toBackslashes() const
{
    return QString(*this).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

s3String s3String::toNativeSeparators() const
{
    return QDir::toNativeSeparators(*this);
}

namespace {
// %NAME% and ${NAME} references replaced by the values `lookup` knows; the others stay.
void expandReferences(s3String& text, const std::function<bool(const QString&, QString*)>& lookup)
{
    if (glob::testFlags()->contains(277))
        return;
    const bool trace = glob::testFlags()->contains(276);
    if (trace)
        s3TestausProxy::instance()->write(s3Literal("s3String::expandEnvironmentStrings") + s3Literal("(1) str='%1'").arg(text));
    static const QRegularExpression percentForm(QStringLiteral("(\\%([^\\%]+)\\%)"));
    static const QRegularExpression braceForm(QStringLiteral("(\\$\\{([^\\}]+)\\})"));
    // The percent form runs first, so a ${NAME} brought in by one of its values is still resolved
    // by the second pass.
    for (const QRegularExpression* expression : {&percentForm, &braceForm}) {
        // All matches come from the text as it stood before this form's replacements.
        QStringList references;
        QStringList names;
        QRegularExpressionMatchIterator it = expression->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            references << match.captured(1);
            names << match.captured(2);
        }
        for (int i = 0; i < references.size(); ++i) {
            QString value;
            if (lookup(names.at(i), &value))
                text.QString::replace(references.at(i), value, Qt::CaseSensitive);
        }
    }
    if (trace)
        s3TestausProxy::instance()->write(s3Literal("s3String::expandEnvironmentStrings") + s3Literal("(2) str='%1'").arg(text));
}
} // namespace

void s3String::expandEnvironmentStrings()
{
    // Read one variable, not a copy of the whole environment per text.
    expandReferences(*this, [](const QString& name, QString* value) {
        const QByteArray key = name.toLocal8Bit();
        // A variable that is set but empty is replaced by nothing; only an unset one leaves its
        // reference in place.
        if (!qEnvironmentVariableIsSet(key.constData()))
            return false;
        *value = qEnvironmentVariable(key.constData());
        return true;
    });
}

void s3String::expandEnvironmentStrings(const QProcessEnvironment& environment)
{
    expandReferences(*this, [&environment](const QString& name, QString* value) {
        if (!environment.contains(name))
            return false;
        *value = environment.value(name);
        return true;
    });
}

// Replaces Xmsg(number) and Xmsg(number,...) by the message text or by its name in parentheses,
// and returns how many were replaced. In Xmsg(12,abc) the number starts at 5, the comma is at 7
// and the close at 11.
int s3String::replaceMessageReferences(bool withText)
{
    static const QString reference = QStringLiteral("Xmsg(");
    int count = 0;
    int position = 0;
    for (;;) {
        const int begin = indexOf(reference, position, Qt::CaseSensitive);
        if (begin < 0)
            break;
        // Close and comma belong to this reference: search from it, never from
        // an earlier position, so the scan always moves forward.
        const int numberStart = begin + reference.size();
        const int close = indexOf(QLatin1Char(')'), numberStart);
        if (close < 0)
            break;
        int comma = indexOf(QLatin1Char(','), numberStart);
        if (comma < 0 || comma > close)
            comma = close;
        bool ok = false;
        const int number = mid(numberStart, comma - numberStart).toInt(&ok, 10);
        if (!ok || number <= 0) {
            position = close;
            continue;
        }
        const s3String replacement =
            withText ? s3GetMessageText(number) : s3GetMessageName(number).inParentheses();
        QString::replace(begin, close - begin + 1, replacement);
        ++count;
        // The inserted text is passed over, so a message that itself contains Xmsg( cannot be
        // expanded endlessly.
        position = begin + replacement.size();
    }
    return count;
}

s3String s3FormatKeyValue(const s3String& key, const QVariant& value)
{
    s3String text = value.toString();
    // Only strings are quoted, and their line ends become a backslash and an n, which keeps the
    // pair on one line.
    if (value.type() == QVariant::String) {
        text.replaceLineEnds(s3String(QStringLiteral("\\n")));
        return s3Literal(" %1=\"%2\"").arg(key, text);
    }
    return s3Literal(" %1=%2").arg(key, text);
}
