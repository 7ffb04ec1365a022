/*
 * Finds out how text bytes are encoded, and gives the width and the codes of a text.
 * s3FindInvalidUtf8() walks the bytes sequence by sequence and returns the start of the first bad
 * one, or null when there is none. s3CodecForText() builds on that result when it picks a codec.
 * The width and code functions stand alone and count UTF-16 units or bytes.
 */
#include <core/s3textencoding.h>

#include <core/s3char.h>

#include <QStringList>
#include <QTextCodec>

#include <limits>

namespace {
inline bool isCont(unsigned char b) { return (b & 0xC0) == 0x80; }
} // namespace

const char* s3FindInvalidUtf8(const char* bytes, int size, bool allowNonCharacters)
{
    if (!bytes)
        return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    int i = 0;
    // Reading p[i + k] is only done after checking i + k < size; a NUL is no
    // continuation byte, so a sequence cut by the NUL is invalid as well.
    auto at = [&](int k) -> unsigned char { return i + k < size ? p[i + k] : 0; };
    while (i < size && p[i] != 0) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
        } else if ((b & 0xE0) == 0xC0) {
            // C0 and C1 could only start overlong forms of ASCII: C1 BF would be 7F.
            if (b < 0xC2 || !isCont(at(1)))
                return bytes + i;
            i += 2;
        } else if ((b & 0xF0) == 0xE0) {
            const unsigned char b1 = at(1);
            if (!isCont(b1) || !isCont(at(2)))
                return bytes + i;
            // E0 9F BF would be U+07FF, which fits in two bytes, so it is overlong.
            if (b == 0xE0 && b1 < 0xA0)
                return bytes + i;
            // ED A0 80 would be U+D800, the first surrogate, which UTF-8 does not allow.
            if (b == 0xED && b1 >= 0xA0)
                return bytes + i;
            if (!allowNonCharacters && b == 0xEF && b1 == 0xBF && (at(2) == 0xBE || at(2) == 0xBF))
                return bytes + i;
            i += 3;
        } else if ((b & 0xF8) == 0xF0) {
            const unsigned char b1 = at(1);
            if (b > 0xF4 || !isCont(b1) || !isCont(at(2)) || !isCont(at(3)))
                return bytes + i;
            if (b == 0xF0 && b1 < 0x90)
                return bytes + i;
            // F4 90 80 80 would be U+110000, just above the last code point.
            if (b == 0xF4 && b1 >= 0x90)
                return bytes + i;
            i += 4;
        } else {
            return bytes + i;
        }
    }
    return nullptr;
}

const char* s3FindInvalidUtf8(const char* bytes, bool allowNonCharacters)
{
    return s3FindInvalidUtf8(bytes, std::numeric_limits<int>::max(), allowNonCharacters);
}

QTextCodec* s3CodecForText(const QByteArray& data, const s3String& fallbackName)
{
    // A byte order mark decides first. Without one, valid UTF-8 wins over the fallback name, and
    // plain ASCII counts as valid.
    if (QTextCodec* codec = QTextCodec::codecForUtfText(data, nullptr))
        return codec;
    if (!s3FindInvalidUtf8(data.constData(), data.size(), true))
        return QTextCodec::codecForName("UTF-8");
    if (QTextCodec* codec = QTextCodec::codecForName(fallbackName.toLatin1()))
        return codec;
    return QTextCodec::codecForLocale();
}

int s3DisplayWidth(const s3String& text)
{
    int width = text.size();
    if (!s3UseWideChars())
        return width;
    for (const QChar c : text) {
        if (s3Char(c).isWide())
            ++width;
    }
    return width;
}

s3String s3CharCodes(const s3String& text)
{
    QStringList codes;
    codes.reserve(text.size());
    for (const QChar c : text)
        codes << QStringLiteral("0x%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return codes.join(QStringLiteral(", "));
}

// The cast to unsigned char keeps a byte such as E4 from being sign-extended to FFFFFFE4.
s3String s3ByteCodes(const QByteArray& bytes)
{
    QStringList codes;
    codes.reserve(bytes.size());
    for (const char b : bytes)
        codes << QStringLiteral("0x%1").arg(uint(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0'));
    return codes.join(QStringLiteral(", "));
}
