/*
 * Runs QuestSummon on bare Dict states with no game behind it: ensure fills in and normalises the
 * records, valid judges them, and row and rows turn them into task entries. small() gives an
 * object configured with the shared content, and state_with() starts from what ensure writes and
 * lays a test's own fields over it. A table row therefore names only the fields it changes, and
 * everything else is a fresh, valid record.
 */
#include "economy/quest_summon_fixture.h"
#include "shop/quest_summon.h"

#include <gtest/gtest.h>

// The object is never configured here, so ensure has to work without any content.
TEST(QuestSummon, EnsureAddsMissingRecordsAndWholeCounters) {
    QuestSummon q;
    Dict state;
    q.ensure(state);
    // The default of -1 tells a missing balance apart from a stored 0.
    EXPECT_EQ(json::whole(json::rec(state, "wallets"), "diamond", -1), 0);
    EXPECT_EQ(json::list(json::rec(state, "quest_rewards"), "claimed").size(), 0u);
    EXPECT_EQ(json::whole(json::rec(state, "weapon_summons"), "version"), 1);

    // Whole numbers held as doubles, such as 12.0 chests or Diamonds, must become integers of the
    // same value, while tickets and the claimed list are kept as they were.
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

namespace {

namespace qs = quest_summon;

// The null stands for no item database, which these tests can do without because none of them
// summons.
QuestSummon small() {
    QuestSummon q;
    q.configure(quest_summon_test::small_content(), nullptr);
    return q;
}

// The overrides go in after ensure has run, so a deliberately bad value reaches valid() without
// being normalised first.
Dict state_with(Dict quests, Dict summons = {}) {
    Dict state;
    small().ensure(state);
    for (const auto &kv : quests)
        state["quest_rewards"].as_object()[kv.key()] = kv.value();
    for (const auto &kv : summons)
        state["weapon_summons"].as_object()[kv.key()] = kv.value();
    return state;
}

// Entries are numbered from 1 upwards, oldest first, so history(n) fits a record whose sequence is
// n.
List history(size_t entries) {
    List out;
    for (size_t i = 1; i <= entries; ++i)
        out.emplace_back(Dict{{"sequence", int64_t(i)}, {"item_ids", List{"item_001"}}});
    return out;
}

} // namespace

TEST(QuestSummon, TheRecordsRulesHoldEveryCountInItsBounds) {
    // Without repeat_used, each claim stands for five chests: three claims need 15, so 14 opened
    // is invalid. Once repeat_used is stored it is taken as it is, and three claims over 14 used
    // chests pass. The 21-entry row raises the sequence to 21 as well, so only the length breaks a
    // rule.
    const struct {
        const char *name;
        Dict quests;
        Dict summons;
        bool valid;
    } rows[] = {
        {"fresh", {}, {}, true},
        {"three legacy claims over 14 chests", {{"repeat_claims", 3}, {"chests", 14}}, {}, false},
        {"three legacy claims over 15 chests", {{"repeat_claims", 3}, {"chests", 15}}, {}, true},
        {"three claims that used 14 chests",
         {{"repeat_claims", 3}, {"chests", 14}, {"repeat_used", 14}},
         {},
         true},
        {"more chests used than opened", {{"chests", 14}, {"repeat_used", 15}}, {}, false},
        {"a claimed boss task", {{"claimed", List{"main_boss_001", "tutorial_first_chest"}}}, {}, true},
        {"a boss task past the stages", {{"claimed", List{"main_boss_004"}}}, {}, false},
        {"a boss task without its zeros", {{"claimed", List{"main_boss_1"}}}, {}, false},
        {"the repeatable task as claimed", {{"claimed", List{"repeat_chests"}}}, {}, false},
        {"a task claimed twice",
         {{"claimed", List{"tutorial_first_soul", "tutorial_first_soul"}}},
         {},
         false},
        {"a fractional chest count", {{"chests", 1.5}}, {}, false},
        {"version 2", {{"version", 2}}, {}, false},
        {"20 history entries", {}, {{"sequence", 20}, {"history", history(20)}}, true},
        {"21 history entries", {}, {{"sequence", 21}, {"history", history(21)}}, false},
        {"an entry after the sequence", {}, {{"sequence", 1}, {"history", history(2)}}, false},
        {"pity one below the span", {}, {{"pity", 9}}, true},
        {"pity at the span", {}, {{"pity", 10}}, false},
    };
    const QuestSummon q = small();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(q.valid(state_with(row.quests, row.summons)), row.valid);
    }
    // A wallet record without its Diamond count is invalid, yet a state with none of the records
    // passes.
    Dict no_diamond = state_with({});
    no_diamond["wallets"].as_object().erase("diamond");
    EXPECT_FALSE(q.valid(no_diamond));
    EXPECT_TRUE(q.valid(Dict{}));
}

TEST(QuestSummon, BossTasksOpenOneAfterTheOther) {
    const QuestSummon q = small();
    Dict state = state_with({});
    state["first_clears"] = List{1, 2, 3};
    // Captures the state by reference, so each later call lists the tasks after the claims edited
    // in below.
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const Value &r : q.rows(state))
            out.emplace_back(json::text(r.as_object(), "id"));
        return out;
    };
    // Only the first unclaimed boss task is listed, but row() still finds the later ones by id and
    // reports them as locked, with their cleared stage already counted.
    EXPECT_EQ(ids(), (std::vector<std::string>{"tutorial_first_chest", "tutorial_first_soul", "main_boss_001",
                                               "repeat_chests"}));
    EXPECT_TRUE(json::flag(q.row(state, "main_boss_001"), "ready"));
    for (const char *later : {"main_boss_002", "main_boss_003"}) {
        const Dict r = q.row(state, later);
        EXPECT_TRUE(json::flag(r, "locked")) << later;
        EXPECT_FALSE(json::flag(r, "ready")) << later;
        EXPECT_EQ(json::whole(r, "count"), 1) << later;
    }
    EXPECT_EQ(json::text(q.row(state, "main_boss_002"), "title"), "Defeat the Stage 2 boss");
    EXPECT_EQ(json::whole(q.row(state, "main_boss_002"), "stage"), 2);
    // The content has three stages, so a fourth task gives an empty row.
    EXPECT_TRUE(q.row(state, "main_boss_004").empty());

    state["quest_rewards"].as_object()["claimed"] = List{"main_boss_001"};
    // Index 2 is the boss task's place, after the two tutorial tasks.
    EXPECT_EQ(ids()[2], "main_boss_002");
    EXPECT_TRUE(json::flag(q.row(state, "main_boss_002"), "ready"));
    EXPECT_TRUE(json::flag(q.row(state, "main_boss_003"), "locked"));
    EXPECT_TRUE(json::flag(q.row(state, "main_boss_001"), "claimed"));

    state["quest_rewards"].as_object()["claimed"] = List{"main_boss_001", "main_boss_002", "main_boss_003"};
    EXPECT_EQ(ids().size(), 3u) << "every boss task claimed";
}

TEST(QuestSummon, TheRepeatableTaskCountsChestsBeyondThoseUsed) {
    const QuestSummon q = small();
    // The count is the chests opened minus those used, held to at most 5. 14 chests with two
    // legacy claims leave 14 - 10 = 4, not ready; with repeat_used at 7 the same claims leave 7,
    // shown as 5 and ready.
    const struct {
        Dict quests;
        int64_t count;
        bool ready;
    } rows[] = {
        {{{"chests", 4}}, 4, false},
        {{{"chests", 5}}, 5, true},
        {{{"chests", 15}, {"repeat_claims", 2}}, 5, true},
        {{{"chests", 14}, {"repeat_claims", 2}}, 4, false},
        {{{"chests", 14}, {"repeat_claims", 2}, {"repeat_used", 7}}, 5, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(json::print_sorted(row.quests).text);
        const Dict r = q.row(state_with(row.quests), "repeat_chests");
        EXPECT_EQ(json::whole(r, "count"), row.count);
        EXPECT_EQ(json::flag(r, "ready"), row.ready);
        // The title names the full target of 5 in every row, even when only 4 chests count so far.
        EXPECT_EQ(json::text(r, "title"), "Open 5 more field chests");
        EXPECT_EQ(json::whole(r, "title_count"), 5);
    }
}
