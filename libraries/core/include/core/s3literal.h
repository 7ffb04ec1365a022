#pragma once

#include <QString>

#include <type_traits>

class s3String;

// A source-code literal on its way into the string world. It is one pointer and
// does no work until its text is needed, because it is built in thousands of
// trace blocks that usually never run.
class s3Literal
{
public:
    constexpr s3Literal(const char* text) : m_text(text) {}

    constexpr const char* data() const { return m_text; }
    bool isAscii() const;
    QString toString() const { return QString::fromUtf8(m_text, -1); }

    s3String arg(const QString& a1) const;
    // Numbers with QString's default formatting.
    template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
    s3String arg(T a) const;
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

private:
    const char* m_text;
};

bool s3LiteralEquals(s3Literal literal, const QString& text);
inline bool s3LiteralNotEquals(s3Literal literal, const QString& text)
{
    return !s3LiteralEquals(literal, text);
}
