#pragma once

#include <core/s3literal.h>

#include <QString>
#include <QStringList>
#include <QVariant>

class QProcessEnvironment;
class QTextStream;

// The string type of every interface: a QString with a virtual destructor, so
// that derived text types (environment variables, for one) die correctly
// through an s3String pointer. Every QString operation applies unchanged.
class s3String : public QString
{
public:
    s3String() = default;
    s3String(const s3String&) = default;
    s3String(s3String&&) noexcept = default;
    s3String(const QString& text) : QString(text) {}
    s3String(QString&& text) noexcept : QString(std::move(text)) {}
    s3String(s3Literal literal) : QString(literal.toString()) {}
    s3String(const char* literal) : QString(QString::fromUtf8(literal)) {}
    explicit s3String(const QVariant& variant);
    s3String(QChar c) : QString(c) {}
    s3String(QChar::SpecialCharacter c) : QString(QChar(c)) {}
    s3String(int size, QChar c) : QString(size, c) {}
    virtual ~s3String() = default;

    s3String& operator=(const s3String& other);
    s3String& operator=(s3String&& other) noexcept = default;
    s3String& operator=(const QString& text);
    s3String& operator=(const QVariant& variant);
    s3String& operator=(s3Literal literal);
    s3String& operator=(const char* literal) { return operator=(s3Literal(literal)); }
    s3String& operator=(QChar c);

    s3String& operator+=(const QString& text)
    {
        QString::append(text);
        return *this;
    }
    s3String& operator+=(QChar c)
    {
        QString::append(c);
        return *this;
    }
    s3String& operator+=(QChar::SpecialCharacter c)
    {
        QString::append(QChar(c));
        return *this;
    }
    s3String& operator+=(s3Literal literal)
    {
        QString::append(literal.toString());
        return *this;
    }
    s3String& operator+=(const char* literal) { return operator+=(s3Literal(literal)); }

    bool operator==(const QString& other) const { return static_cast<const QString&>(*this) == other; }
    bool operator!=(const QString& other) const { return !operator==(other); }
    bool operator==(s3Literal literal) const { return s3LiteralEquals(literal, *this); }
    bool operator!=(s3Literal literal) const { return !s3LiteralEquals(literal, *this); }
    bool operator==(const char* literal) const { return s3LiteralEquals(literal, *this); }
    bool operator!=(const char* literal) const { return !s3LiteralEquals(literal, *this); }

    using QString::startsWith;
    bool startsWith(s3Literal prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool startsWith(const char* prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return startsWith(s3Literal(prefix), cs);
    }

    // One argument: Qt's single substitution of the lowest placeholder. Two to
    // nine: one pass, so a "%1" inside an argument is never substituted again.
    s3String arg(const QString& a1) const;
    s3String arg(const QString& a1, const QString& a2) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                 const QString& a5) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                 const QString& a5, const QString& a6) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                 const QString& a5, const QString& a6, const QString& a7) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                 const QString& a5, const QString& a6, const QString& a7, const QString& a8) const;
    s3String arg(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                 const QString& a5, const QString& a6, const QString& a7, const QString& a8,
                 const QString& a9) const;
    // Numbers and single characters keep QString's formatting options.
    s3String arg(qlonglong a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(qulonglong a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(int a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(uint a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(long a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(ulong a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(short a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(ushort a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, base, fill);
    }
    s3String arg(double a, int fieldWidth = 0, char fmt = 'g', int prec = -1,
                 QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, fmt, prec, fill);
    }
    s3String arg(QChar a, int fieldWidth = 0, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, fill);
    }
    s3String arg(char a, int fieldWidth = 0, QChar fill = QLatin1Char(' ')) const
    {
        return QString::arg(a, fieldWidth, fill);
    }
    s3String arg(s3Literal a) const { return arg(a.toString()); }
    s3String arg(const char* a) const { return arg(QString::fromUtf8(a)); }

    static s3String number(int n, int base = 10) { return QString::number(n, base); }
    static s3String number(uint n, int base = 10) { return QString::number(n, base); }
    static s3String number(qlonglong n, int base = 10) { return QString::number(n, base); }
    static s3String number(qulonglong n, int base = 10) { return QString::number(n, base); }
    static s3String number(long n, int base = 10) { return QString::number(n, base); }
    static s3String number(ulong n, int base = 10) { return QString::number(n, base); }
    static s3String number(double n, char format = 'g', int precision = 6)
    {
        return QString::number(n, format, precision);
    }
    static s3String hex(unsigned value, int width, bool prefix);
    // "0x" and eight lower-case digits: the form of every "this=%1" in traces.
    static s3String hex(unsigned value) { return hex(value, 0, true); }
    // Pointers print as the low 32 bits, so trace lines keep one width everywhere.
    static s3String hex(const void* pointer) { return hex(static_cast<unsigned>(reinterpret_cast<quintptr>(pointer))); }
    static s3String fromBool(bool value) { return value ? s3String("true") : s3String("false"); }
    static s3String fromWCharArray(const wchar_t* text);

    void copyTo(wchar_t* buffer, int length) const;
    quint32 hashCode() const;

    // Trimming, prefixes and quoting. The in-place ones change this text.
    bool isBlank() const;
    void trimBlanks() { trimChar(QLatin1Char(' ')); }
    void trimChar(QChar c);
    void removeLeading(QChar c);
    void chopTrailing(QChar c);
    bool replacePrefix(const QString& prefix, const QString& replacement,
                       Qt::CaseSensitivity cs = Qt::CaseSensitive);
    bool removePrefix(const QString& prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    bool removeFirstChar(QChar c, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    bool removeFirstChar(QChar::SpecialCharacter c, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        return removeFirstChar(QChar(c), cs);
    }
    s3String quoted() const;
    s3String unquoted() const;
    s3String inParentheses() const;

    // Line ends and lines.
    void replaceLineEnds(const s3String& lineEnd);
    s3String withCrLf() const;
    s3String withLf() const;
    s3String withSemicolons() const;
    void removeTrailingLineEnd();
    int lineCount() const;
    int maxLineLength() const;
    // Lines first to last, counted from 1, with LF line ends.
    s3String lineRange(int first, int last, bool endWithLineEnd) const;

    // Escaping and encoding.
    s3String escapeNonPrintable() const;
    s3String escapeBackslashes() const;
    s3String percentEncoded() const;
    s3String percentEncodedAll() const;
    s3String percentDecoded() const;

    // Search and structure.
    int indexOfNth(QChar c, int n, int from = 0, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // Field n alone (not "from n to the end" as QString's two-argument form).
    s3String section(QChar separator, int n, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // QString's forms with an explicit end; this one hides QString's own
    // (QChar, int, int = -1) so that a two-argument call is never ambiguous.
    using QString::section;
    s3String section(QChar separator, int start, int end,
                     QString::SectionFlags flags = QString::SectionDefault) const
    {
        return QString::section(separator, start, end, flags);
    }
    int indexOfWord(const s3String& word, int from = 0, bool caseSensitive = true,
                    bool wholeWord = true) const;
    using QString::replace;
    s3String& replace(const QString& before, QChar after, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    QStringList splitWords() const;
    bool toBool() const;
    s3String elided(int maxLength) const;
    s3String toSlashes() const;
    // Backslashes for the Windows interfaces that want them.
    s3String toBackslashes() const;
    // The file system's own separator (stays "/" where that is native).
    s3String toNativeSeparators() const;

    // Substitutions.
    void expandEnvironmentStrings();
    // The same against the environment a started program gets, not the client's own.
    void expandEnvironmentStrings(const QProcessEnvironment& environment);
    int replaceMessageReferences(bool withText);
};

Q_DECLARE_METATYPE(s3String)

inline s3String operator+(const s3String& a, const s3String& b)
{
    s3String r(a);
    r += b;
    return r;
}
inline s3String operator+(const s3String& a, const QString& b)
{
    s3String r(a);
    r += b;
    return r;
}
inline s3String operator+(const QString& a, const s3String& b)
{
    s3String r(a);
    r += b;
    return r;
}
inline s3String operator+(const s3String& a, const char* b)
{
    s3String r(a);
    r += s3Literal(b);
    return r;
}
inline s3String operator+(const char* a, const s3String& b)
{
    s3String r{s3Literal(a)};
    r += b;
    return r;
}
inline s3String operator+(const s3String& a, QChar b)
{
    s3String r(a);
    r += b;
    return r;
}
inline s3String operator+(QChar a, const s3String& b)
{
    s3String r(a);
    r += b;
    return r;
}

template <typename T, typename>
s3String s3Literal::arg(T a) const
{
    return s3String(toString()).arg(a);
}

QTextStream& operator<<(QTextStream& stream, const wchar_t* text);

// Blank test on a NUL-terminated UTF-16 buffer; a null pointer is blank.
bool s3IsBlank(const ushort* text);

// One " key=value" item of a trace line; string values go in double quotes
// with their line ends written as \n.
s3String s3FormatKeyValue(const s3String& key, const QVariant& value);

inline uint qHash(const s3String& key, uint seed = 0) noexcept
{
    return qHash(static_cast<const QString&>(key), seed);
}
