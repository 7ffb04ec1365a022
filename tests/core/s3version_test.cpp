/*
 * Checks how versions are read from dotted text and from the release form such as 2017r4n16p03,
 * how they compare and how they are written back. The tests are mostly tables whose rows go
 * through V() or fromVozuERPVersion(); expectParts() then compares the four parts and prints the
 * row's text on failure. An absent third or fourth part is -1, which differs from 0: it is left
 * out of the text and matches whatever the other side has there.
 */
#include <core/s3version.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {
s3Version V(const char* text)
{
    return s3Version(s3String(text));
}

struct Parts
{
    int major, minor, third, fourth;
};

void expectParts(const s3Version& v, Parts p, const char* what)
{
    EXPECT_EQ(v.majorPart(), p.major) << what;
    EXPECT_EQ(v.minorPart(), p.minor) << what;
    EXPECT_EQ(v.thirdPart(), p.third) << what;
    EXPECT_EQ(v.fourthPart(), p.fourth) << what;
}
} // namespace

TEST(s3VersionTest, ParsesDottedTexts)
{
    // A missing or unreadable first or second part becomes 0, while the later two become -1. An
    // empty piece is skipped, so "1..2" gives 1 and 2, but "x" keeps its place as 0. Numbers after
    // the fourth are dropped.
    struct Case
    {
        const char* text;
        Parts parts;
    } cases[] = {
        {"5.12", {5, 12, -1, -1}},
        {"2.36.0", {2, 36, 0, -1}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"", {0, 0, -1, -1}},
        {" 5 . 12 ", {5, 12, -1, -1}},
        {"x.7", {0, 7, -1, -1}},
        {"10.0.19045", {10, 0, 19045, -1}},
        {"1..2", {1, 2, -1, -1}},
    };
    for (const Case& c : cases) {
        const s3Version v = V(c.text);
        expectParts(v, c.parts, c.text);
        // text() returns the input as it was typed and does not rebuild it from the parts: " 5 .
        // 12 " keeps its blanks and "1.2.3.4.5" its fifth number.
        EXPECT_EQ(v.text(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(s3Version(5, 12, 4, -1).text(), QStringLiteral("5.12.4"));
    // An absent part leaves no placeholder, so the fourth part moves up and the text looks like
    // that of a version with three parts.
    EXPECT_EQ(s3Version(5, 12, -1, 3).text(), QStringLiteral("5.12.3"));
    EXPECT_EQ(s3Version(1, 2, 0, 0).text(), QStringLiteral("1.2.0.0"));
    EXPECT_EQ(s3Version().text(), QStringLiteral("0.0"));
}

TEST(s3VersionTest, AbsentPartsCompareEqual)
{
    // Comparison ends at the first part that one side lacks. Equality is therefore not transitive:
    // 5.12 equals both 5.12.4 and 5.12.5, which differ from each other. Do not rely on it for
    // sorted containers. Empty text counts as 0.0, so it equals 0.0.1 but is less than 0.1.
    struct Case
    {
        const char* a;
        const char* b;
        bool less, equal;
    } cases[] = {
        {"5.12", "5.12.4", false, true},
        {"5.12.4", "5.12", false, true},
        {"2.36.0", "2.36.1", true, false},
        {"2.36", "2.37.0", true, false},
        {"1.2.3", "1.2.3.7", false, true},
        {"1.2.3.4", "1.2.3.5", true, false},
        {"5.12.4", "5.12.4.0", false, true},
        {"3.0", "2.99.99", false, false},
        {"", "0.0.1", false, true},
        {"", "0.1", true, false},
    };
    for (const Case& c : cases) {
        const s3Version a = V(c.a), b = V(c.b);
        EXPECT_EQ(a < b, c.less) << c.a << " < " << c.b;
        EXPECT_EQ(a == b, c.equal) << c.a << " == " << c.b;
        EXPECT_EQ(a >= b, !c.less) << c.a;
        EXPECT_EQ(b > a, c.less) << c.a;
        EXPECT_EQ(a <= b, c.less || c.equal) << c.a;
    }
}

TEST(s3VersionTest, ReleaseFormBothWays)
{
    // The third and fourth parts are padded to two digits. A third part of 0 is written as n00,
    // but a fourth part of 0 is left out just like -1.
    struct To
    {
        Parts parts;
        const char* text;
    } to[] = {
        {{2017, 4, 16, 3}, "2017r4n16p03"},
        {{2017, 4, 16, 0}, "2017r4n16"},
        {{2017, 4, -1, -1}, "2017r4"},
        {{2017, 4, 0, 0}, "2017r4n00"},
        {{2020, 10, 1, 12}, "2020r10n01p12"},
    };
    for (const To& c : to)
        EXPECT_EQ(s3Version(c.parts.major, c.parts.minor, c.parts.third, c.parts.fourth).toVozuERPVersion(),
                  QString::fromLatin1(c.text));

    // Reading is not the exact reverse of writing: 2017r4n16 comes back with a fourth part of -1,
    // even if it was written from 0. Text without the markers is read as dotted.
    struct From
    {
        const char* text;
        Parts parts;
    } from[] = {
        {"2017r4n16p03", {2017, 4, 16, 3}},
        {"2017r4n16", {2017, 4, 16, -1}},
        {"2017r4", {2017, 4, -1, -1}},
        {"2017r4n16--", {2017, 4, 16, -1}},
        {"2017r4n16p0399", {2017, 4, 16, 3}}, // only the form's twelve characters count
        {"2017r4n16p03-x", {2017, 4, 16, 3}},
        // A two-digit second part shifts the markers; they are read where they are.
        {"2020r10n01", {2020, 10, 1, -1}},
        {"2020r10n01p02", {2020, 10, 1, 2}},
        {"5.12.4", {5, 12, 4, -1}},
        {"", {0, 0, -1, -1}},
    };
    for (const From& c : from) {
        expectParts(s3Version::fromVozuERPVersion(s3String(c.text)), c.parts, c.text);
        expectParts(s3Version::fromVozuERPVersion(c.text), c.parts, c.text);
    }

    // Release texts a server sends survive the round trip the login checks.
    for (const char* text : {"2017r4n16p03", "2017r4n16", "2017r4", "2020r10n01", "2021r12n31p99"})
        EXPECT_EQ(s3Version::fromVozuERPVersion(text).toVozuERPVersion(), QString::fromLatin1(text));
}
