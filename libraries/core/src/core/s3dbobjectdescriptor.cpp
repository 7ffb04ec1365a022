/*
 * Holds a database object as a text plus an optional descriptor in parentheses, and converts
 * between the two parts and one joined string. Both constructors end in parseText, which splits
 * the text into number, word and rest. key() and the comparison then work on these parts, treating
 * a leading "+" as a mark in front of the actual name.
 */
#include <core/s3dbobjectdescriptor.h>
#include <core/s3stringtokenizer.h>

namespace {
const s3String& wordDelimiters()
{
    static const s3String delimiters(QStringLiteral(" \t\n"));
    return delimiters;
}

s3String firstWord(const s3String& text)
{
    s3StringTokenizer words(text, wordDelimiters(), false);
    return words.nextToken();
}

s3String withoutPlus(const s3String& text)
{
    return text.startsWith(QLatin1Char('+')) ? s3String(text.mid(1)) : text;
}
} // namespace

s3DbObjectDescriptor::s3DbObjectDescriptor(const s3String& joined)
{
    // Split at the first separator only: a text that itself holds the
    // character is kept whole rather than cut off there.
    const int split = joined.indexOf(QChar(separator));
    // The part before the separator must be in parentheses; otherwise the separator is ordinary
    // text and nothing is split off.
    if (split >= 0 && isDescriptor(joined.left(split))) {
        m_descriptor = joined.left(split);
        m_text = joined.mid(split + 1);
    } else {
        m_text = joined;
    }
    parseText();
}

s3DbObjectDescriptor::s3DbObjectDescriptor(const s3String& text, const s3String& descriptor)
    : m_text(text)
{
    // A descriptor without parentheses is dropped silently.
    if (isDescriptor(descriptor))
        m_descriptor = descriptor;
    parseText();
}

// The parts fill strictly in order: without an object number all three stay empty, and without a
// word there is no rest.
void s3DbObjectDescriptor::parseText()
{
    s3StringTokenizer tokens(m_text, wordDelimiters(), false);
    const s3String number = tokens.nextToken();
    if (!isObjectNumber(number))
        return;
    m_number = number;
    m_word = tokens.nextToken();
    if (m_word.isEmpty())
        return;
    m_rest = tokens.nextTokenOf(s3String(QChar::LineFeed), true);
}

s3String s3DbObjectDescriptor::joined() const
{
    if (m_descriptor.isEmpty())
        return m_text;
    if (m_text.isEmpty())
        return m_descriptor;
    return m_descriptor + QChar(separator) + m_text;
}

// The short name of the object: "{12} AB" gives "AB", "+{12} AB" gives "+AB" and "12 AB" gives
// "12". A text that starts with no number gives its first word, and an empty text falls back to
// the descriptor.
s3String s3DbObjectDescriptor::key() const
{
    if (m_text.isEmpty())
        return m_descriptor;
    if (hasNumber()) {
        if (hasWord() && isBracedNumber(m_number))
            return m_number.startsWith(QLatin1Char('+')) ? QLatin1Char('+') + m_word : m_word;
        return m_number;
    }
    const QStringList words = m_text.splitWords();
    return words.isEmpty() ? s3String() : s3String(words.first());
}

bool s3DbObjectDescriptor::operator==(const s3DbObjectDescriptor& other) const
{
    // When both sides have a descriptor it alone decides, and the texts are not looked at.
    if (hasDescriptor() && other.hasDescriptor())
        return m_descriptor == other.m_descriptor;
    const s3String a = firstWord(m_text);
    const s3String b = firstWord(other.m_text);
    if (a == b)
        return true;
    // One leading "+" on either side is ignored, so "+12 A" equals "12 B": only the first words
    // take part.
    return a == QLatin1Char('+') + b || QLatin1Char('+') + a == b;
}

bool s3DbObjectDescriptor::isDescriptor(const s3String& text)
{
    return text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'));
}

bool s3DbObjectDescriptor::isBracedNumber(const s3String& text)
{
    const s3String s = withoutPlus(text);
    // Only the first character inside the braces has to be a digit. "{}" fails because its second
    // character is the closing brace, and the size test must come before at(1).
    return s.size() >= 2 && s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}')) && s.at(1).isDigit();
}

bool s3DbObjectDescriptor::isObjectNumber(const s3String& text)
{
    const s3String s = withoutPlus(text);
    if (s.isEmpty())
        return false;
    return isBracedNumber(s) || s.at(0).isDigit();
}
