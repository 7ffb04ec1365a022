/*
 * Checks the conversion between Unicode text and the server's character set, the UTF-8 validator
 * and some helpers for text encoding. A character the server set knows becomes one byte; others
 * travel as UTF-8 behind the escape byte 0xFF. The round-trip tests run each text out and back,
 * and the damage tests feed broken escapes to the decoder. Decoder and validator are called both
 * with NUL-terminated text and with an explicit length, and the two forms must agree.
 */
#include <core/s3char.h>
#include <core/s3servercharset.h>
#include <core/s3textencoding.h>

#include "../support/testsupport.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

struct CharsetCase
{
    const char* name;
    QString text;
    const char* serverHex;
};

// One escape covers a whole two- or three-byte sequence, as in "ff d0 90". A character beyond
// U+FFFF has an escape before each of its four bytes, and the decoder must join them again.
const CharsetCase kCases[] = {
    {"ascii", QStringLiteral("Kunde 42"), "4b 75 6e 64 65 20 34 32"},
    {"umlaut and euro", QString::fromUtf8("\u00e4\u20ac"), "84 fe"},
    {"first and last of the table", QString::fromUtf8("\u00c7\u0130\u2591\u00df"), "80 9e b0 e1"},
    {"no byte: cyrillic A", QString::fromUtf8("\u0410"), "ff d0 90"},
    {"no byte: three-byte", QString::fromUtf8("a\u4e2db"), "61 ff e4 b8 ad 62"},
    {"beyond U+FFFF", QString::fromUtf8("\U0001F600"), "ff f0 ff 9f ff 98 ff 80"},
};

class ServerCharsetRoundTrip : public ::testing::TestWithParam<CharsetCase>
{};

TEST_P(ServerCharsetRoundTrip, BothDirections)
{
    const CharsetCase& c = GetParam();
    const QByteArray bytes = s3ToServerCharset(c.text);
    EXPECT_EQ(bytes, fromHex(c.serverHex));
    EXPECT_EQ(s3FromServerCharset(bytes.constData()), c.text);
    // Starts as false, so the decoder has to set it to true itself.
    bool ok = false;
    EXPECT_EQ(s3FromServerCharset(bytes.constData(), bytes.size(), &ok), c.text);
    EXPECT_TRUE(ok);
}

// GoogleTest allows only letters, digits and underscores in these names, so "no byte: three-byte"
// becomes "no_byte__three_byte". Case names must stay different after this replacement.
INSTANTIATE_TEST_SUITE_P(Table, ServerCharsetRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(ServerCharset, EveryByteBelowTheEscapeComesBackUnchanged)
{
    QByteArray all;
    // Leaves out 0, which would end the string, and 0xFF, the escape. That makes 254 bytes, and
    // each must decode to one UTF-16 unit.
    for (int b = 1; b < 0xFF; ++b)
        all.append(char(b));
    const s3String text = s3FromServerCharset(all.constData());
    EXPECT_EQ(text.size(), 254);
    EXPECT_EQ(s3ToServerCharset(text), all);
}

TEST(ServerCharset, NulAndByteOrderMarkAreDropped)
{
    // The literal is split because "\xBFa" would be read as a single hex escape.
    s3String text = QString::fromUtf8("\xEF\xBB\xBF"
                                      "a");
    text += QChar(0);
    text += QChar('b');
    EXPECT_EQ(s3ToServerCharset(text), QByteArray("ab"));
    // 0 means that nothing is to be sent, for a byte order mark as for an empty string.
    EXPECT_EQ(s3ServerCharsetByte("\xEF\xBB\xBF"), 0);
    EXPECT_EQ(s3ServerCharsetByte(""), 0);
    EXPECT_EQ(s3FromServerCharset(nullptr), s3String());
}

TEST(ServerCharset, ByteOfSequence)
{
    EXPECT_EQ(s3ServerCharsetByte("A"), 'A');
    EXPECT_EQ(s3ServerCharsetByte("\xC3\xA4"), 0x84);
    EXPECT_EQ(s3ServerCharsetByte("\xE2\x82\xAC"), 0xFE);
    // 255 means that the character has no byte of its own; it is the same value as the escape.
    EXPECT_EQ(s3ServerCharsetByte("\xD0\x90"), 255);
    // A lead byte cut off by the NUL has no byte and nothing after it is read.
    EXPECT_EQ(s3ServerCharsetByte("\xE2\x82"), 255);
    EXPECT_EQ(s3ServerCharsetByte("\xC3"), 255);
}

struct DamagedCase
{
    const char* name;
    const char* hex;
    QString text;
};

TEST(ServerCharset, DamagedEscapesNeverReadPastTheEndAndSayNotOk)
{
    const DamagedCase cases[] = {
        {"escape at the end", "61 ff", QStringLiteral("a")},
        {"escape cut short", "61 ff e2 82", QStringLiteral("a\uFFFD")},
        {"escaped continuation byte alone", "ff 82 62", QStringLiteral("\uFFFDb")},
        {"escaped overlong", "ff c0 80", QStringLiteral("\uFFFD\uFFFD")},
    };
    for (const DamagedCase& c : cases) {
        // Exact-size copies: AddressSanitizer sees any read past them.
        const QByteArray bytes = fromHex(c.hex);
        // Unlike the QByteArray, the vector has no NUL after its last byte, so the decoder must
        // rely on the length alone.
        std::vector<char> exact(bytes.begin(), bytes.end());
        // Starts as true, so the decoder has to report the damage.
        bool ok = true;
        const s3String text = s3FromServerCharset(exact.data(), int(exact.size()), &ok);
        EXPECT_FALSE(ok) << c.name;
        // Only the first character is fixed; how many replacement characters follow is left open.
        // A lone trailing escape may vanish, as "61 ff" gives just "a".
        EXPECT_EQ(text.left(1), c.text.left(1)) << c.name;
        EXPECT_TRUE(text.contains(QChar(0xFFFD)) || text == c.text) << c.name;
        // The NUL-terminated form stops at the NUL of a trailing escape.
        EXPECT_EQ(s3FromServerCharset(bytes.constData()), text) << c.name;
    }
}

TEST(ServerCharset, SequenceLength)
{
    EXPECT_EQ(s3Utf8SequenceLength(0x41), 1);
    EXPECT_EQ(s3Utf8SequenceLength(0xC3), 2);
    EXPECT_EQ(s3Utf8SequenceLength(0xE2), 3);
    // Four-byte leads count as length 1, in line with the byte-by-byte escaping of characters
    // beyond U+FFFF. A stray continuation byte also gives 1, so stepping by the result still moves
    // forward.
    EXPECT_EQ(s3Utf8SequenceLength(0xF0), 1);
    EXPECT_EQ(s3Utf8SequenceLength(0x80), 1);
}

TEST(Utf8Validator, Cases)
{
    struct Case
    {
        const char* hex;
        bool allowNonCharacters;
        int invalidAt; // -1: valid
    };
    // The position is where the bad sequence starts, not where it breaks: "41 e2 82" gives 1. The
    // rows sit on both sides of the limits: "ed 9f bf" is U+D7FF, just below the surrogates, and
    // "f4 8f bf bf" is U+10FFFF, the last code point. The flag decides about U+FFFF.
    const Case cases[] = {
        {"41 c3 a4 e2 82 ac f0 9f 98 80", false, -1},
        {"41 c0 80", false, 1},
        {"c1 bf", false, 0},
        {"e0 9f bf", false, 0},
        {"ed a0 80", false, 0},
        {"ed 9f bf", false, -1},
        {"f0 8f bf bf", false, 0},
        {"f4 90 80 80", false, 0},
        {"f4 8f bf bf", false, -1},
        {"f5 80 80 80", false, 0},
        {"ef bf bf", false, 0},
        {"ef bf bf", true, -1},
        {"ef bf be", false, 0},
        {"41 80", false, 1},
        {"41 e2 82", false, 1},
        {"f8 88 80 80 80", false, 0},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = fromHex(c.hex);
        const char* bad = s3FindInvalidUtf8(bytes.constData(), c.allowNonCharacters);
        // A null result means that the text is valid, which the table writes as -1.
        const int at = bad ? int(bad - bytes.constData()) : -1;
        EXPECT_EQ(at, c.invalidAt) << c.hex;
        std::vector<char> exact(bytes.begin(), bytes.end());
        const char* bad2 = s3FindInvalidUtf8(exact.data(), int(exact.size()), c.allowNonCharacters);
        EXPECT_EQ(bad2 ? int(bad2 - exact.data()) : -1, c.invalidAt) << c.hex;
    }
}

TEST(TextEncoding, DisplayWidthCountsWideCharactersTwice)
{
    const s3String text = QString::fromUtf8("ab\u4e2d\uff21");
    // Two narrow letters and two wide characters make 2 + 2 * 2 = 6 columns; with the switch off
    // each character counts once.
    EXPECT_EQ(s3DisplayWidth(text), 6);
    s3SetUseWideChars(false);
    EXPECT_EQ(s3DisplayWidth(text), 4);
    // The setting is global, so it goes back on for the tests that follow.
    s3SetUseWideChars(true);
    EXPECT_EQ(s3DisplayWidth(""), 0);
}

TEST(TextEncoding, CodecChoiceAndCodeLists)
{
    // A byte order mark comes before the fallback name; 1014 is the registered number of UTF-16LE.
    EXPECT_EQ(s3CodecForText(fromHex("ff fe 41 00"), "windows-1252")->mibEnum(), 1014);
    // Without a mark, bytes that are valid UTF-8 are taken as such, and only others get the named
    // fallback. An unknown fallback name still yields a codec.
    EXPECT_EQ(s3CodecForText(QByteArray("gr\xC3\xBC\xC3\x9F"), "windows-1252")->name(), QByteArray("UTF-8"));
    EXPECT_EQ(s3CodecForText(QByteArray("gr\xFC\xDF"), "windows-1252")->name(), QByteArray("windows-1252"));
    EXPECT_NE(s3CodecForText(QByteArray("gr\xFC"), "no-such-codec"), nullptr);
    EXPECT_EQ(s3CharCodes(QString::fromUtf8("A\u20ac")), "0x0041, 0x20ac");
    EXPECT_EQ(s3ByteCodes(fromHex("84 0a")), "0x84, 0x0a");
}

} // namespace
