/*
 * Checks a hash with a maximum size that keeps its keys ordered by latest use and drops the oldest
 * when it grows too large. The first test runs a table of operations on one object, so each step
 * starts from the order the step before it left; moving or removing a row changes the results of
 * later ones. The second test follows the stored values.
 */
#include <core/s3mruhash.h>
#include <core/s3string.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

using Hash = s3MruHash<QString, int>;

TEST(s3MruHashTest, OrderAndLimits)
{
    struct Step
    {
        const char* op;
        const char* key;
        // The value to insert or, for "max", the new maximum; promote and remove do not use it.
        int value;
        const char* expectedOrder;
    };
    // Maximum 3; each step shows the keys newest first afterwards.
    const Step steps[] = {
        {"insert", "a", 1, "a"},
        {"insert", "b", 2, "b a"},
        {"insert", "c", 3, "c b a"},
        {"insert", "a", 4, "a c b"}, // present key: new value, to the front, count stays
        {"insert", "d", 5, "d a c"}, // the oldest drops
        {"insert", "D", 6, "D d a"}, // case matters
        {"promote", "a", 0, "a D d"},
        {"promote", "x", 0, "a D d"},
        {"remove", "D", 0, "a d"},
        {"max", "", 1, "a"},
        {"max", "", 1, "a"},
        {"max", "", 0, "a"},    // lowering to 0 drops all
        {"insert", "z", 1, ""}, // maximum 0 takes nothing
        {"max", "", -2, ""},
        {"insert", "z", 1, ""}, // negative: stored and trimmed at once
    };
    Hash hash(3);
    for (const Step& s : steps) {
        const QString op = s.op;
        if (op == "insert")
            hash.insert(s.key, s.value);
        else if (op == "promote")
            hash.promote(s.key);
        else if (op == "remove")
            hash.remove(s.key);
        else if (op == "max")
            hash.setMaxSize(s.value);
        if (op == "max" && s.value == 0)
            EXPECT_TRUE(hash.isEmpty());
        else
            EXPECT_EQ(hash.keys().join(' '), QString(s.expectedOrder)) << s.op << " " << s.key;
        // Catches an entry that has left the order but not the count, or the other way round.
        EXPECT_EQ(hash.size(), hash.keys().size());
    }
}

TEST(s3MruHashTest, ValuesFollowTheirKeys)
{
    Hash hash(2);
    hash.insert("a", 1);
    hash.insert("a", 7);
    ASSERT_TRUE(hash.value("a"));
    EXPECT_EQ(*hash.value("a"), 7);
    hash.insert("b", 2);
    hash.insert("c", 3);
    // With a maximum of 2, inserting "c" pushes out "a". Lookups return a pointer, and null means
    // that the key is absent.
    EXPECT_EQ(hash.value("a"), nullptr);
    EXPECT_FALSE(hash.remove("a"));
    hash.clear();
    EXPECT_TRUE(hash.isEmpty());
    // Clearing drops the entries but keeps the limit.
    EXPECT_EQ(hash.maxSize(), 2);
}
