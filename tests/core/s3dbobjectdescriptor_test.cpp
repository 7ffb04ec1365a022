/*
 * Pins how an object text and a parenthesised descriptor are taken apart, joined into one string
 * and compared. The two-argument constructor takes text and descriptor separately, while the
 * one-argument form splits a joined string, so a value can go through joined() and come back with
 * the same parts. Number, word, rest and key are read from the text, and the key falls back to the
 * descriptor when there is no text. The tests share no changing state and can run in any order.
 */
#include <core/s3dbobjectdescriptor.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {
s3String S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
// Stands between the parts of the joined form, descriptor first: "(7,1,2)", this character, "12345
// ABC".
const QChar can(0x18);
} // namespace

// Word and rest are filled only when the text starts with a number, so "ABC 12345" yields just a
// key. A braced number gives way to the word after it as the key and hands on its plus sign:
// "+{1:2:3} ABC Name" has the key "+ABC", but "{1:2:3}" alone is its own key. The rest ends at the
// line break and loses its outer blanks.
TEST(s3DbObjectDescriptorTest, ParsesNumberWordAndRest)
{
    struct Case
    {
        const char* text;
        const char* number;
        const char* word;
        const char* rest;
        const char* key;
    } cases[] = {
        {"12345 ABC Some name", "12345", "ABC", "Some name", "12345"},
        {"{1:2:3} ABC Name", "{1:2:3}", "ABC", "Name", "ABC"},
        {"+{1:2:3} ABC Name", "+{1:2:3}", "ABC", "Name", "+ABC"},
        {"ABC 12345", "", "", "", "ABC"},
        {"+123\tX  rest of line \nnext", "+123", "X", "rest of line", "+123"},
        {"{1:2:3}", "{1:2:3}", "", "", "{1:2:3}"},
        {"{x} A", "", "", "", "{x}"},
        {"", "", "", "", ""},
        {"  ", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const s3DbObjectDescriptor d(S(c.text), s3String());
        EXPECT_EQ(d.text(), S(c.text));
        EXPECT_EQ(d.number(), S(c.number)) << c.text;
        EXPECT_EQ(d.word(), S(c.word)) << c.text;
        EXPECT_EQ(d.rest(), S(c.rest)) << c.text;
        EXPECT_EQ(d.key(), S(c.key)) << c.text;
    }
}

// After an optional plus, one leading digit is enough, so "1abc" passes. Braces need digits inside
// and a closing brace: "{a}" and "{1" both fail.
TEST(s3DbObjectDescriptorTest, NumberShapes)
{
    struct Case
    {
        const char* text;
        bool objectNumber, braced;
    } cases[] = {
        {"123", true, false},
        {"+123", true, false},
        {"1abc", true, false},
        {"{1}", true, true},
        {"+{1:2}", true, true},
        {"{a}", false, false},
        {"{1", false, false},
        {"", false, false},
        {"+", false, false},
        {"abc", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s3DbObjectDescriptor::isObjectNumber(S(c.text)), c.objectNumber) << c.text;
        EXPECT_EQ(s3DbObjectDescriptor::isBracedNumber(S(c.text)), c.braced) << c.text;
    }
}

TEST(s3DbObjectDescriptorTest, JoinedFormIsStable)
{
    const s3DbObjectDescriptor both(S("12345 ABC"), S("(7,1,2)"));
    const s3String joined = both.joined();
    EXPECT_EQ(joined, S("(7,1,2)") + can + S("12345 ABC"));
    const s3DbObjectDescriptor back(joined);
    EXPECT_EQ(back.descriptor(), S("(7,1,2)"));
    EXPECT_EQ(back.text(), S("12345 ABC"));
    EXPECT_EQ(back.number(), S("12345"));

    // With one part missing, the separator is left out too, so a plain text joins to itself.
    EXPECT_EQ(s3DbObjectDescriptor(S("12345 ABC"), s3String()).joined(), S("12345 ABC"));
    EXPECT_EQ(s3DbObjectDescriptor(s3String(), S("(1)")).joined(), S("(1)"));
    EXPECT_EQ(s3DbObjectDescriptor(s3String(), s3String()).joined(), S(""));
    EXPECT_TRUE(s3DbObjectDescriptor(s3String(), s3String()).isEmpty());
    EXPECT_EQ(s3DbObjectDescriptor(s3String(), S("(1)")).key(), S("(1)"));

    // A descriptor that is none is dropped.
    EXPECT_FALSE(s3DbObjectDescriptor(S("1 A"), S("7,1")).hasDescriptor());
    // A first part not in parentheses: the whole argument, separator included, is the text.
    const s3String odd = S("7,1") + can + S("1 A");
    // Splitting depends on the parentheses of the first part, not on the separator alone.
    const s3DbObjectDescriptor whole(odd);
    EXPECT_FALSE(whole.hasDescriptor());
    EXPECT_EQ(whole.text(), odd);
    // Empty parts are kept: a descriptor with an empty text.
    const s3DbObjectDescriptor onlyDescriptor(S("(9)") + can);
    EXPECT_EQ(onlyDescriptor.descriptor(), S("(9)"));
    EXPECT_FALSE(onlyDescriptor.hasText());
    // A text that holds the separator itself comes back whole.
    const s3DbObjectDescriptor inner(S("(1)") + can + S("2 A") + can + S("B"));
    // Only the first separator splits; a later one belongs to the text.
    EXPECT_EQ(inner.text(), S("2 A") + can + S("B"));
}

// Two descriptors decide alone, whatever the texts say: "1 A" and "9 Z" are equal under "(1)".
TEST(s3DbObjectDescriptorTest, Equality)
{
    const s3DbObjectDescriptor a(S("1 A"), S("(1)"));
    const s3DbObjectDescriptor b(S("1 A"), S("(2)"));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, s3DbObjectDescriptor(S("9 Z"), S("(1)")));
    EXPECT_EQ(a, s3DbObjectDescriptor(S("1 B"), s3String())); // one descriptor: first words decide
    EXPECT_NE(a, s3DbObjectDescriptor(S("2 A"), s3String()));
    // One leading plus does not count in the comparison, on either side. A second one does, so
    // "++123" differs from "123".
    EXPECT_EQ(s3DbObjectDescriptor(S("+123 X"), s3String()), s3DbObjectDescriptor(S("123 Y"), s3String()));
    EXPECT_EQ(s3DbObjectDescriptor(S("123 X"), s3String()), s3DbObjectDescriptor(S("+123 Y"), s3String()));
    EXPECT_NE(s3DbObjectDescriptor(S("++123"), s3String()), s3DbObjectDescriptor(S("123"), s3String()));
}
