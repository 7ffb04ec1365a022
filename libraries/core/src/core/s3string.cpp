/*
 * Implements the QString-based s3String and the s3Literal for constant texts. Comparisons and
 * prefix tests with an ASCII literal work on its bytes directly, while others go through
 * toString(). Each s3Literal::arg() builds an s3String and hands over to the s3String::arg() with
 * as many arguments, which calls QString's. The rest covers assignment, hex output, wchar_t
 * conversion and a hash.
 */
#include <core/s3string.h>

#include <QTextStream>

#include <cstring>
#include <cwchar>

bool s3Literal::isAscii() const
{
    for (const char* p = m_text; *p; ++p) {
        // The cast matters where char is signed: a byte such as 0xE4 would be negative there and
        // pass as ASCII.
        if (static_cast<unsigned char>(*p) >= 128)
            return false;
    }
    return true;
}

bool s3LiteralEquals(s3Literal literal, const QString& text)
{
    // ASCII bytes mean the same in Latin-1, so the comparison needs no temporary QString.
    if (literal.isAscii())
        return text == QLatin1String(literal.data(), int(std::strlen(literal.data())));
    return text == literal.toString();
}

// The multi-argument forms all reduce to QString's one-pass substitution.
#define S3_LITERAL_ARG(...) return s3String(toString()).arg(__VA_ARGS__)

s3String s3Literal::arg(const QString& a1) const
{
    S3_LITERAL_ARG(a1);
}
s3String s3Literal::arg(const QString& a1, const QString& a2) const { S3_LITERAL_ARG(a1, a2); }
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3) const
{
    S3_LITERAL_ARG(a1, a2, a3);
}
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3,
                        const QString& a4) const
{
    S3_LITERAL_ARG(a1, a2, a3, a4);
}
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                        const QString& a5) const
{
    S3_LITERAL_ARG(a1, a2, a3, a4, a5);
}
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                        const QString& a5, const QString& a6) const
{
    S3_LITERAL_ARG(a1, a2, a3, a4, a5, a6);
}
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                        const QString& a5, const QString& a6, const QString& a7) const
{
    S3_LITERAL_ARG(a1, a2, a3, a4, a5, a6, a7);
}
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                        const QString& a5, const QString& a6, const QString& a7,
                        const QString& a8) const
{
    S3_LITERAL_ARG(a1, a2, a3, a4, a5, a6, a7, a8);
}
s3String s3Literal::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                        const QString& a5, const QString& a6, const QString& a7, const QString& a8,
                        const QString& a9) const
{
    S3_LITERAL_ARG(a1, a2, a3, a4, a5, a6, a7, a8, a9);
}
#undef S3_LITERAL_ARG

// Only a variant that holds a string is taken over; an int 5 gives an empty string, not "5".
s3String::s3String(const QVariant& variant)
{
    if (variant.type() == QVariant::String)
        QString::operator=(variant.toString());
}

s3String& s3String::operator=(const s3String& other)
{
    if (this != &other)
        QString::operator=(other);
    return *this;
}

// The qualified call is needed: a plain assignment of a QString would pick this operator again and
// never end.
s3String& s3String::operator=(const QString& text)
{
    if (static_cast<const QString*>(this) != &text)
        QString::operator=(text);
    return *this;
}

s3String& s3String::operator=(const QVariant& variant)
{
    if (variant.type() == QVariant::String)
        QString::operator=(variant.toString());
    else
        clear();
    return *this;
}

s3String& s3String::operator=(s3Literal literal)
{
    QString::operator=(literal.toString());
    return *this;
}

s3String& s3String::operator=(QChar c)
{
    QString::operator=(QString(c));
    return *this;
}

bool s3String::startsWith(s3Literal prefix, Qt::CaseSensitivity cs) const
{
    if (prefix.isAscii())
        return QString::startsWith(QLatin1String(prefix.data(), int(std::strlen(prefix.data()))), cs);
    return QString::startsWith(prefix.toString(), cs);
}

s3String s3String::arg(const QString& a1) const
{
    return QString::arg(a1, 0, QLatin1Char(' '));
}
// The forms with several arguments replace all places in one pass. For "%1: %2" with "50%2" and
// "x" the result is "50%2: x", whereas chained single calls would also replace the %2 that came in
// with the first argument.
s3String s3String::arg(const QString& a1, const QString& a2) const { return QString::arg(a1, a2); }
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3) const
{
    return QString::arg(a1, a2, a3);
}
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3,
                       const QString& a4) const
{
    return QString::arg(a1, a2, a3, a4);
}
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                       const QString& a5) const
{
    return QString::arg(a1, a2, a3, a4, a5);
}
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                       const QString& a5, const QString& a6) const
{
    return QString::arg(a1, a2, a3, a4, a5, a6);
}
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                       const QString& a5, const QString& a6, const QString& a7) const
{
    return QString::arg(a1, a2, a3, a4, a5, a6, a7);
}
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                       const QString& a5, const QString& a6, const QString& a7,
                       const QString& a8) const
{
    return QString::arg(a1, a2, a3, a4, a5, a6, a7, a8);
}
s3String s3String::arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                       const QString& a5, const QString& a6, const QString& a7, const QString& a8,
                       const QString& a9) const
{
    return QString::arg(a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

// Width 0 stands for 8 digits. The width is a minimum and leaves out the prefix: 255 with width 4
// and prefix gives "0x00ff", while 0x1234 with width 2 still shows all four digits.
s3String s3String::hex(unsigned value, int width, bool prefix)
{
    if (width == 0)
        width = 8;
    s3String digits = QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
    if (prefix)
        digits.prepend(QLatin1String("0x"));
    return digits;
}

s3String s3String::fromWCharArray(const wchar_t* text)
{
    if (!text)
        return s3String();
    return QString::fromWCharArray(text, int(std::wcslen(text)));
}

// length counts wchar_t elements including the final NUL, so at most length - 1 characters arrive:
// "hello" with length 4 becomes "hel".
void s3String::copyTo(wchar_t* buffer, int length) const
{
    if (!buffer || length < 1)
        return;
    // wchar_t is 32 bits here: copy the text as UTF-32 code points, then pad with
    // zeros like wcsncpy, always ending in a NUL.
    const std::wstring wide = toStdWString();
    std::wcsncpy(buffer, wide.c_str(), size_t(length));
    // wcsncpy writes no NUL when the text fills the buffer.
    buffer[length - 1] = 0;
}

// Starts with the length and mixes in two UTF-16 units at a time, the first in the low half. For
// "ab" the start value 2 is rotated to 0x40 and combined with 0x00620061, giving 0x00620021. An
// empty string gives 0.
quint32 s3String::hashCode() const
{
    const int n = size();
    const ushort* units = utf16();
    quint32 h = quint32(n);
    // Rotates left by five bits, so the top bits come back in at the bottom, before the XOR.
    auto mix = [&h](quint32 w) { h = ((h << 5) | (h >> 27)) ^ w; };
    const int pairs = n / 2;
    for (int i = 0; i < pairs; ++i)
        mix(quint32(units[2 * i]) | (quint32(units[2 * i + 1]) << 16));
    // An odd last unit is mixed alone, followed by a zero word that rotates once more: "a" goes
    // from 1 to 0x41 and ends as 0x820.
    if (n % 2) {
        mix(units[n - 1]);
        mix(0);
    }
    return h;
}

// Without this overload the stream would take the pointer as const void* and print its address.
// Null writes nothing.
QTextStream& operator<<(QTextStream& stream, const wchar_t* text)
{
    stream << s3String::fromWCharArray(text);
    return stream;
}
