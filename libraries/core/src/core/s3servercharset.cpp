/*
 * Converts between Unicode text and a one-byte server character set. Bytes below 0x80 are ASCII,
 * 0x80 to 0xFE come from the table, and 0xFF is an escape followed by raw UTF-8 for characters the
 * table lacks. tables() builds the lookups for both directions once from that one list.
 * s3ToServerCharset() asks s3ServerCharsetByte() about each sequence, and s3FromServerCharset()
 * undoes the result, using the same s3Utf8SequenceLength() so that both sides agree on how much an
 * escape covers.
 */
#include <core/s3servercharset.h>

#include <core/s3textencoding.h>

#include <array>
#include <cstring>

namespace {

// Characters of the bytes 0x80 to 0xFE, in byte order.
constexpr char16_t kUpperHalf[127] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x0130, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x0151, 0x0171, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x011E, 0x011F, 0x015E, 0x015F, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x0106, 0x0141, 0x0143, 0x015A, 0x0179, 0x017B, 0x017C, 0x00A4,
    0x0105, 0x0107, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x0119, 0x0142, 0x0104, 0x00CC, 0x0144,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x015B, 0x017A, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x0150, 0x00B1, 0x0170, 0x0118, 0x00B6, 0x00A7, 0x0153, 0x0152, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x20AC};

struct Entry
{
    char utf8[7]; // at most six bytes and the NUL
    unsigned char length;
};

struct Tables
{
    std::array<Entry, 256> toUtf8{};
    std::array<unsigned char, 0x10000> fromCodePoint{}; // 0: no byte
};

// Three bytes are enough for one char16_t. 0x20AC gives E2 82 AC.
int encodeUtf8(char16_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
}

const Tables& tables()
{
    static const Tables t = [] {
        Tables r;
        // Stops before 0xFF, the escape, whose entry stays empty.
        for (int b = 0; b < 0xFF; ++b) {
            const char16_t c = b < 0x80 ? char16_t(b) : kUpperHalf[b - 0x80];
            r.toUtf8[b].length = (unsigned char)encodeUtf8(c, r.toUtf8[b].utf8);
            // Byte 0 is left out because 0 means "no byte" in this table.
            if (b != 0)
                r.fromCodePoint[c] = (unsigned char)b;
        }
        return r;
    }();
    return t;
}

inline bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

} // namespace

// Gives 1 for ASCII, but also for stray continuation bytes and for the lead byte of a four-byte
// sequence. Such bytes are therefore escaped one at a time: F0 9F 98 80 becomes FF F0 FF 9F FF 98
// FF 80, and decoding joins them again.
int s3Utf8SequenceLength(unsigned char lead)
{
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    return 1;
}

// Returns 0 for nothing to write (null, end of text, byte-order mark), 255 for a character that
// needs the escape, otherwise the byte itself.
unsigned char s3ServerCharsetByte(const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    if (!p || p[0] == 0)
        return 0;
    if (p[0] < 0x80)
        return p[0];
    // Only two- and three-byte sequences can name a character of the table;
    // the continuation tests stop at the NUL, so nothing past it is read.
    const int n = s3Utf8SequenceLength(p[0]);
    if (n == 2 && isContinuation(p[1])) {
        const char16_t c = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        const unsigned char b = tables().fromCodePoint[c];
        // A result below 0x80 means an overlong form: C1 81 would decode to 0x41, and is answered
        // with 255 instead of 'A'.
        return b >= 0x80 ? b : 255;
    }
    if (n == 3 && isContinuation(p[1]) && isContinuation(p[2])) {
        if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            return 0;
        const char16_t c = char16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        const unsigned char b = tables().fromCodePoint[c];
        return b >= 0x80 ? b : 255;
    }
    return 255;
}

// ok turns false for a cut escape or invalid UTF-8, yet the text decoded so far is still returned.
// Null or empty input counts as good.
s3String s3FromServerCharset(const char* bytes, int size, bool* ok)
{
    if (ok)
        *ok = true;
    if (!bytes || size <= 0)
        return s3String();
    const Tables& t = tables();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    QByteArray utf8;
    utf8.reserve(size + size / 2);
    bool damaged = false;
    bool escaped = false;
    for (int i = 0; i < size; ++i) {
        if (p[i] != 0xFF) {
            const Entry& e = t.toUtf8[p[i]];
            utf8.append(e.utf8, e.length);
            continue;
        }
        escaped = true;
        // The escape takes the sequence that follows; at the end of the
        // buffer it is cut short and whatever is there is all there is.
        if (i + 1 >= size) {
            damaged = true;
            break;
        }
        const int n = s3Utf8SequenceLength(p[i + 1]);
        const int available = qMin(n, size - (i + 1));
        if (available < n)
            damaged = true;
        utf8.append(reinterpret_cast<const char*>(p + i + 1), available);
        // Stops on the last byte taken; the loop's own step moves past it. For FF E2 98 83 at
        // index 0, i becomes 3 and then 4.
        i += available;
    }
    // Table entries are valid UTF-8, so only escaped bytes need the check. It runs over the joined
    // result because a four-byte character is spread over four escapes.
    if (escaped && !damaged)
        damaged = s3FindInvalidUtf8(utf8.constData(), utf8.size(), true) != nullptr;
    if (ok)
        *ok = !damaged;
    return QString::fromUtf8(utf8);
}

// Ends at the first NUL; bytes that may contain one need the overload with a size.
s3String s3FromServerCharset(const char* bytes)
{
    if (!bytes)
        return s3String();
    return s3FromServerCharset(bytes, int(std::strlen(bytes)));
}

QByteArray s3ToServerCharset(const s3String& text)
{
    const QByteArray utf8 = text.toUtf8();
    const char* p = utf8.constData();
    const int size = utf8.size();
    QByteArray out;
    out.reserve(size);
    const Tables& t = tables();
    int i = 0;
    while (i < size) {
        const unsigned char b = s3ServerCharsetByte(p + i);
        if (b == 0) {
            // U+0000 or a byte-order mark: dropped.
            i += (static_cast<unsigned char>(p[i]) == 0xEF) ? 3 : 1;
        } else if (b == 255) {
            const int n = qMin(s3Utf8SequenceLength(static_cast<unsigned char>(p[i])), size - i);
            out.append(char(0xFF));
            out.append(p + i, n);
            i += n;
        } else {
            out.append(char(b));
            // The byte was found through this very character, so its table length equals the
            // length of the sequence just read.
            i += t.toUtf8[b].length;
        }
    }
    return out;
}
