#include <core/s3testflagset.h>

#include "testsupport.h"

#include <gtest/gtest.h>

TEST(s3TestFlagSetTest, AddFromTextSplitsAtWhiteSpaceOnly)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" 55\t96\n202 ", "55 96 202"},
        {"55,96", "0"},
        {"-7", "-7"},
        {"abc 3", "0 3"},
        {"96 55 96", "55 96"},
    };
    for (const Case& c : cases) {
        s3TestFlagSet set;
        set.addFromText(s3String(c.text));
        EXPECT_EQ(set.toText(), QString::fromLatin1(c.expected)) << c.text;
    }
}

TEST(s3TestFlagSetTest, SetOperations)
{
    s3TestFlagSet a;
    a.insert(202);
    a.insert(55);
    a.insert(96);
    a.insert(55);
    EXPECT_EQ(a.toText(), QStringLiteral("55 96 202"));
    EXPECT_EQ(a.remove(96), 1);
    EXPECT_EQ(a.remove(96), 0);
    s3TestFlagSet b;
    b.insert(1);
    a.unite(b);
    EXPECT_TRUE(a.contains(1));
    EXPECT_EQ(a.toText(), QStringLiteral("1 55 202"));
    a = b;
    EXPECT_EQ(a.toText(), QStringLiteral("1"));
    a.clear();
    EXPECT_TRUE(a.isEmpty());
}

TEST(s3TestFlagSetTest, ProcessWideSetsAreDistinctAndStable)
{
    EXPECT_EQ(glob::testFlags(), glob::testFlags());
    EXPECT_EQ(glob::serverFlags(), glob::serverFlags());
    EXPECT_NE(glob::testFlags(), glob::serverFlags());
    EXPECT_TRUE(glob::testFlags()->contains(191)); // set by the test program
}
