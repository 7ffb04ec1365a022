/*
 * Checks a set of integer flags: how text becomes flags, how the set is written back, copied and
 * combined, and that the process-wide sets stay separate. toText() is the main probe, since it
 * lists the flags in ascending order with one space between them, which shows order and duplicates
 * in one comparison. The last test shares one set between two threads.
 */
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(s3TestFlagSetTest, AddFromTextSplitsAtWhiteSpaceOnly)
{
    // A word that is not a whole number counts as flag 0: "55,96" is one word and gives 0, and
    // "abc 3" gives 0 and 3.
    struct Case
    {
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
    // remove() returns how many entries went, so a second removal of 96 gives 0.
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
    // These compare pointers, so they test for the same object, not for equal contents.
    EXPECT_EQ(glob::testFlags(), glob::testFlags());
    EXPECT_EQ(glob::serverFlags(), glob::serverFlags());
    EXPECT_NE(glob::testFlags(), glob::serverFlags());
    EXPECT_TRUE(glob::testFlags()->contains(191)); // set by the test program
}

TEST(s3TestFlagSetTest, AnyNumberAndCopies)
{
    s3TestFlagSet a;
    for (int flag : {-7, 0, 63, 64, 1023, 1024, 5000, 2147483647})
        a.insert(flag);
    EXPECT_EQ(a.toText(), QStringLiteral("-7 0 63 64 1023 1024 5000 2147483647"));
    EXPECT_EQ(a.size(), 8);
    EXPECT_TRUE(a.contains(1024));
    EXPECT_FALSE(a.contains(1025));
    EXPECT_EQ(a.remove(5000), 1);
    EXPECT_EQ(a.remove(63), 1);
    s3TestFlagSet copy(a);
    a.clear();
    EXPECT_EQ(copy.toText(), QStringLiteral("-7 0 64 1023 1024 2147483647"));
    EXPECT_TRUE(a.isEmpty());
    s3TestFlagSet& same = copy;
    copy = same;
    EXPECT_EQ(copy.size(), 6);
}

TEST(s3TestFlagSetTest, ReadersOnOtherThreadsSeeChangesSafely)
{
    // Temporary flags go in and out in the main thread while workers test them.
    s3TestFlagSet set;
    std::atomic<bool> stop{false};
    std::atomic<long> seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            seen += set.contains(210) + set.contains(4000);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        set.insert(210);
        // The second flag runs from 4000 to 4006, so the reader's 4000 is present in one round out
        // of seven.
        set.insert(4000 + i % 7);
        set.remove(210);
        set.remove(4000 + i % 7);
    }
    // The reader loops until it sees this, so it must be set before join().
    stop = true;
    reader.join();
    EXPECT_TRUE(set.isEmpty());
}
