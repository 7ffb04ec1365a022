#include <core/s3string.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <QTextStream>

TEST(s3LiteralTest, DecodesUtf8AndComparesLikeQString)
{
    EXPECT_TRUE(s3Literal("").isAscii());
    EXPECT_TRUE(s3LiteralEquals("", QString()));
    const s3Literal umlaut("\xC3\xA4");
    EXPECT_FALSE(umlaut.isAscii());
    EXPECT_EQ(umlaut.toString(), QString(QChar(0x00E4)));
    EXPECT_TRUE(s3LiteralEquals(umlaut, QString(QChar(0x00E4))));
    EXPECT_TRUE(s3LiteralNotEquals(umlaut, QStringLiteral("\u00C3\u00A4")));
    EXPECT_TRUE(s3String(QStringLiteral("abc")) == s3Literal("abc"));
    EXPECT_TRUE(s3String(QStringLiteral("abc")) != s3Literal("abd"));
}

TEST(s3LiteralTest, StartsWithKeepsCaseSensitivityOnBothPaths)
{
    const s3String text(QStringLiteral("\u00C4rger und Abc"));
    EXPECT_TRUE(text.startsWith(s3Literal("\xC3\x84r"), Qt::CaseSensitive));
    EXPECT_TRUE(text.startsWith(s3Literal("\xC3\xA4R"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.startsWith(s3Literal("\xC3\xA4r"), Qt::CaseSensitive));
    const s3String ascii(QStringLiteral("Hello"));
    EXPECT_TRUE(ascii.startsWith(s3Literal("he"), Qt::CaseInsensitive));
    EXPECT_FALSE(ascii.startsWith(s3Literal("he"), Qt::CaseSensitive));
}

TEST(s3StringTest, MultiArgumentSubstitutesInOnePass)
{
    struct Case
    {
        const char* format;
        QStringList args;
        const char* expected;
    } cases[] = {
        {"%1 and %2", {"%2", "x"}, "%2 and x"},
        {"%2 %5", {"a", "b"}, "a b"},
        {"%1%1 %3", {"a", "b"}, "aa b"},
        {"<%1|%2|%3|%4|%5|%6|%7|%8|%9>", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "<1|2|3|4|5|6|7|8|9>"},
    };
    for (const Case& c : cases) {
        const QStringList& a = c.args;
        s3String result = a.size() == 2 ? s3Literal(c.format).arg(a[0], a[1])
                                        : s3Literal(c.format).arg(a[0], a[1], a[2], a[3], a[4],
                                                                  a[5], a[6], a[7], a[8]);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.format;
    }
    // The single-argument form replaces only the lowest placeholder, so chaining differs.
    EXPECT_EQ(s3Literal("%1 and %2").arg("%2").arg("x"), QStringLiteral("x and x"));
}

TEST(s3StringTest, ConstructionAndAssignmentFromVariantTakeOnlyStrings)
{
    EXPECT_TRUE(s3String(QVariant(42)).isEmpty());
    EXPECT_EQ(s3String(QVariant(QStringLiteral("t"))), QStringLiteral("t"));
    s3String s(QStringLiteral("keep"));
    s = QVariant(42);
    EXPECT_TRUE(s.isEmpty());
    s = QVariant(QStringLiteral("v"));
    EXPECT_EQ(s, QStringLiteral("v"));
    EXPECT_EQ(s3String(3, QChar('z')), QStringLiteral("zzz"));
    EXPECT_EQ(s3String(QChar::LineFeed), QStringLiteral("\n"));
    s3String& same = s;
    s = same;
    EXPECT_EQ(s, QStringLiteral("v"));
}

TEST(s3StringTest, HexFormsOfTraceValues)
{
    struct Case
    {
        unsigned value;
        int width;
        bool prefix;
        const char* expected;
    } cases[] = {
        {255, 0, true, "0x000000ff"},
        {255, 2, false, "ff"},
        {4660, 2, true, "0x1234"},
        {4294967295u, 4, false, "ffffffff"},
        {0, 0, false, "00000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s3String::hex(c.value, c.width, c.prefix), QString::fromLatin1(c.expected));
    EXPECT_EQ(s3String::hex(255u), QStringLiteral("0x000000ff"));
    EXPECT_EQ(s3String::fromBool(true), QStringLiteral("true"));
    EXPECT_EQ(s3String::fromBool(false), QStringLiteral("false"));
}

TEST(s3StringTest, HashCodeIsBitExact)
{
    struct Case
    {
        QString text;
        quint32 hash;
    } cases[] = {
        {QString(), 0u},
        {QStringLiteral("a"), 2080u},
        {QStringLiteral("ab"), 6422561u},
        {QStringLiteral("abc"), 2281703521u},
        // Longer texts and code units above 255 pin the rotation and the word order.
        {QStringLiteral("Kunde.mask"), 2764938929u},
        {QString::fromUtf8("\xC3\xA4\xE2\x82\xAC\xE4\xB8\x80"), 2953564290u},
        {QStringLiteral("dbEventModel/ArtikelStamm/edit"), 244680100u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s3String(c.text).hashCode(), c.hash) << c.text.toStdString();
}

TEST(s3StringTest, CopyToAlwaysEndsInNul)
{
    wchar_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    const s3String text(QStringLiteral("abcdefgh"));
    text.copyTo(buffer, 1);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(buffer[1], L'#');
    text.copyTo(buffer, 0);
    text.copyTo(nullptr, 10);
    EXPECT_EQ(buffer[1], L'#');
    text.copyTo(buffer, 6);
    EXPECT_EQ(std::wstring(buffer), L"abcde");
    s3String(QStringLiteral("ab")).copyTo(buffer, 6);
    EXPECT_EQ(std::wstring(buffer), L"ab");
    EXPECT_EQ(buffer[4], L'\0');
    EXPECT_EQ(s3String::fromWCharArray(L"x\u00e4y"), QStringLiteral("x\u00e4y"));
    QString out;
    QTextStream stream(&out);
    stream << L"wide";
    stream.flush();
    EXPECT_EQ(out, QStringLiteral("wide"));
}

TEST(s3StringTest, DerivedTextDiesThroughBasePointer)
{
    static int destroyed = 0;
    struct Derived : s3String
    {
        ~Derived() override { ++destroyed; }
    };
    s3String* p = new Derived;
    delete p;
    EXPECT_EQ(destroyed, 1);
}
