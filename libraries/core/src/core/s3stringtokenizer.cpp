/*
 * Cuts a text into tokens at single delimiter characters, a run of them counting as one gap. A
 * delimiter set is searched by plain character comparison, or by two regular expressions when it
 * holds bracket syntax. Every token is stored in m_token and returned by reference, so the next
 * call overwrites it. Without trimming, an empty token means that the text is used up.
 */
#include <core/s3stringtokenizer.h>

namespace {
// Characters with a meaning inside a bracket expression.
bool hasBracketSyntax(const QString& delimiters)
{
    // A set such as a-z is thus read as a range by the expressions, while .; is compared character
    // by character.
    for (QChar c : delimiters) {
        switch (c.unicode()) {
        case '\\':
        case '[':
        case ']':
        case '^':
        case '-':
            return true;
        default:
            break;
        }
    }
    return false;
}
} // namespace

s3StringTokenizer::Delimiters::Delimiters(const s3String& delimiters)
    : characters(delimiters), plain(!hasBracketSyntax(delimiters))
{
    if (!plain) {
        nonDelimiter = QRegularExpression(s3Literal("[^%1]").arg(delimiters));
        delimiter = QRegularExpression(s3Literal("[%1]").arg(delimiters));
    }
}

int s3StringTokenizer::Delimiters::firstNonDelimiter(const QString& text, int from) const
{
    if (!plain)
        return text.indexOf(nonDelimiter, from);
    for (int i = from; i < text.size(); ++i) {
        if (!characters.contains(text.at(i)))
            return i;
    }
    return -1;
}

int s3StringTokenizer::Delimiters::firstDelimiter(const QString& text, int from) const
{
    if (!plain)
        return text.indexOf(delimiter, from);
    for (int i = from; i < text.size(); ++i) {
        if (characters.contains(text.at(i)))
            return i;
    }
    return -1;
}

s3StringTokenizer::s3StringTokenizer(const s3String& text, const s3String& delimiters, bool trim)
    : m_text(text), m_trim(trim), m_delimiters(delimiters)
{
}

const s3String& s3StringTokenizer::nextToken()
{
    return next(m_delimiters, m_trim);
}

const s3String& s3StringTokenizer::nextTokenOf(const s3String& delimiters, bool trim)
{
    if (delimiters.isEmpty())
        return next(m_delimiters, trim);
    // The temporary set lives until next() returns, and the returned reference is to m_token, not
    // to it.
    return next(Delimiters(delimiters), trim);
}

const s3String& s3StringTokenizer::next(const Delimiters& delimiters, bool trim)
{
    m_token.clear();
    if (m_position >= m_text.size())
        return m_token;
    // For a;;b and the delimiter ; the second call begins at 1, finds start 3 and no further
    // delimiter, so end becomes 4.
    const int start = delimiters.firstNonDelimiter(m_text, m_position);
    int end = -1;
    if (start >= 0) {
        end = delimiters.firstDelimiter(m_text, start);
        if (end < 0)
            end = m_text.size();
    }
    if (start < 0 || end <= start) {
        m_position = m_text.size();
        return m_token;
    }
    m_token = m_text.mid(start, end - start);
    if (trim)
        m_token.trimBlanks();
    m_position = end;
    return m_token;
}

// Does not move m_position, so a later nextToken() still returns the same part piece by piece.
const s3String& s3StringTokenizer::remainder()
{
    m_token.clear();
    if (m_position < m_text.size()) {
        const int start = m_delimiters.firstNonDelimiter(m_text, m_position);
        if (start >= 0) {
            m_token = m_text.mid(start);
            if (m_trim)
                m_token.trimBlanks();
        }
    }
    return m_token;
}
