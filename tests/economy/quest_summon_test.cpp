#include "economy/quest_summon.h"

#include <gtest/gtest.h>

TEST(QuestSummon, EnsureAddsMissingRecordsAndWholeCounters) {
    QuestSummon q;
    Dict state;
    q.ensure(state);
    EXPECT_EQ(json::whole(json::rec(state, "wallets"), "diamond", -1), 0);
    EXPECT_EQ(json::list(json::rec(state, "quest_rewards"), "claimed").size(), 0u);
    EXPECT_EQ(json::whole(json::rec(state, "weapon_summons"), "version"), 1);

    Dict old{{"wallets", Dict{{"diamond", 12.0}, {"tickets", 3}}},
             {"quest_rewards", Dict{{"version", 1},
                                    {"claimed", List{"q1"}},
                                    {"chests", 4.0},
                                    {"repeat_claims", 1},
                                    {"revision", 9.0}}}};
    q.ensure(old);
    const Dict &wallets = json::rec(old, "wallets");
    EXPECT_TRUE(wallets.at("diamond").is_int64());
    EXPECT_EQ(json::whole(wallets, "tickets"), 3);
    const Dict &quests = json::rec(old, "quest_rewards");
    EXPECT_TRUE(quests.at("chests").is_int64());
    EXPECT_EQ(json::whole(quests, "chests"), 4);
    EXPECT_EQ(json::list(quests, "claimed").size(), 1u);
    EXPECT_TRUE(old.contains("weapon_summons"));
}
