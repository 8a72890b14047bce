#include "base/recent_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(RecentKeys, AnswersEachKeyOnceWhileItIsHeldAndForgetsTheOldestFirst) {
    RecentKeys keys(2);
    EXPECT_TRUE(keys.add("a"));
    EXPECT_FALSE(keys.add("a"));
    EXPECT_TRUE(keys.add("b"));
    // A third key pushes the oldest out: it counts as new again, the younger one does not.
    EXPECT_TRUE(keys.add("c"));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.front(), "b");
    EXPECT_EQ(keys.back(), "c");
    EXPECT_FALSE(keys.contains("a"));
    EXPECT_FALSE(keys.add("b"));
    EXPECT_TRUE(keys.add("a"));
    EXPECT_FALSE(keys.contains("b"));

    keys.clear();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(keys.add("c"));
}

} // namespace
