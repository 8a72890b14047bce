// The memory tree over a game with a small board on a manual clock: essence from first clears, raising
// nodes at once or over time, breakthroughs, the advert speed-up by UTC day, the stat hook and the
// record's checks.

#include "mantles/memory_tree.h"

#include "economy/economy_fixture.h"
#include "game/game_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace mt = memory_tree;

namespace {

// Two regions of essence; only the first two places of a region pay. Node 2 needs node 1; node 3
// counts only in dungeons; node 8 is a milestone.
Dict tree_doc() {
    // The same shape serves tree levels and breakthroughs. In the table below the first three rows
    // are tree levels, with values for stat types 1 to 3, and the last two are breakthroughs,
    // which take time and carry a promotion.
    auto row = [](int64_t level, int64_t grade, int64_t need, List types, List values, int64_t minutes) {
        return Dict{{"level", level}, {"grade", grade},   {"need_nodes", need},
                    {"types", types}, {"values", values}, {"minutes", minutes}};
    };
    // `main` is written twice, as the node's group and as the tree level that opens it, so node 5
    // with main 3 stays sealed until tree level 3. `need` lists node numbers within the group, not
    // indexes.
    auto node = [](int64_t index, int64_t main, int64_t number, List need, int64_t max, int64_t cost,
                   int64_t minutes, int64_t buff, double value, Dict extra = {}) {
        Dict d{{"index", index}, {"main", main}, {"number", number},   {"need", need}, {"tree_level", main},
               {"max", max},     {"cost", cost}, {"minutes", minutes}, {"buff", buff}, {"value", value}};
        // Applied after the standard fields, so an extra can add a field such as `mode` or replace
        // one already set.
        for (const auto &kv : extra)
            d[kv.key()] = kv.value();
        return d;
    };
    // Costs and minutes are small on purpose of the traces below: node 1 is two instant levels at
    // 10 essence, node 2 one level of 30 minutes, node 3 three levels of 20 minutes at 5 essence,
    // and node 4 is free and instant.
    return Dict{{"unlock_awakening", 2},
                {"levels", List{row(1, 0, 0, {1, 2, 3}, {1, 2, 3}, 0), row(2, 0, 2, {1, 2, 3}, {1, 1, 1}, 0),
                                row(3, 1, 3, {1, 2, 3}, {2, 2, 2}, 0), row(2, 1, 2, {100}, {10}, 90),
                                row(3, 2, 3, {101}, {15}, 60)}},
                {"nodes", List{node(1, 1, 1, {}, 2, 10, 0, 7, 5), node(2, 1, 2, {1}, 1, 10, 30, 8, 4),
                               node(3, 1, 3, {}, 3, 5, 20, 7, 10, {{"mode", 1}}),
                               node(4, 1, 4, {}, 1, 0, 0, 4, 3), node(5, 3, 1, {}, 1, 0, 0, 6, 50),
                               node(6, 1, 5, {}, 1, 0, 0, 5, 7), node(7, 1, 6, {}, 1, 0, 0, 9, 20),
                               node(8, 1, 7, {}, 1, 0, 0, 7, 99, {{"reward_node", true}})}},
                {"essence", List{10, 20}},
                {"essence_factor", Dict{{"0", 1}, {"1", 2}}},
                {"ad_daily", 2},
                {"ad_minutes", 30},
                {"ad_cooldown_minutes", 10}};
}

constexpr double START_MS = 1'700'000'000'000.0; // 22:13:20 UTC

// A game over the document above, optionally edited before the content is loaded. The clock is set
// before the game is made, and the recorder is emptied after the first recalculation, so a test's
// commit counts start at zero.
struct TreeGame {
    // With no edit given the function is empty, and the check before the call keeps it from being
    // invoked.
    explicit TreeGame(std::function<void(Dict &)> edit = nullptr)
        : economy(false, [edit](fixture::Root &root) {
              Dict doc = tree_doc();
              if (edit)
                  edit(doc);
              root.files[std::string(mt::PATH)] = doc;
          }) {
        economy.f->clock.set_unix_ms(START_MS);
        game = economy.make();
        game->recalculate();
        economy.f->rec = {};
    }
    GameState &g() { return *game; }
    const ContentDB *db() const { return economy.data.get(); }
    // Two steps is exactly the document's `unlock_awakening`; one step leaves the tree closed,
    // which the stats test uses.
    void awaken(int64_t steps = 2) { g().state().rec_mut("seal_mantles")["awakening"] = steps; }
    void clears(List stages) { g().state()["first_clears"] = std::move(stages); }
    void wait_seconds(double s) { economy.f->clock.advance_seconds(s); }
    // Whole seconds, the unit of `until` and of `last` in the record, while the clock itself is
    // set in milliseconds.
    int64_t now() { return mt::now(g()); }
    // Returned by value, so a test can keep it as the picture from before an operation.
    Dict record() { return json::rec(g().state(), mt::KEY); }
    mt::Reading reading() { return mt::read(db(), g().state(), now()); }
    std::string said(const Dict &r) { return json::text(r, "message"); }
    // Unlocked with plenty of essence.
    void ready() {
        // Stages 1, 2, 21 and 22 pay 10 + 20 + 20 + 40 = 90 essence, so no test that starts here
        // is refused for lack of it.
        awaken();
        clears(List{1, 2, 21, 22});
    }
    // Declared before `game`, so the game made from it is destroyed first.
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

} // namespace

// Each case breaks one field of a sound document. The error text counts rows from 0 while a node's
// `index` counts from 1, hence nodes[1] must hold index 2.
TEST(MemoryTreeContent, BrokenRowsAndNodesAreContentErrorsNamingTheField) {
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        std::string error;
    } cases[] = {
        {"breakthrough grade 0", [](Dict &d) { d["levels"].as_array()[3].as_object()["grade"] = 0; },
         "levels[3].grade: a breakthrough row needs a grade from 1 to 5"},
        {"breakthrough grade 6", [](Dict &d) { d["levels"].as_array()[3].as_object()["grade"] = 6; },
         "levels[3].grade"},
        {"two rows of one grade", [](Dict &d) { d["levels"].as_array()[4].as_object()["grade"] = 1; },
         "levels[4].grade: another breakthrough row has this grade"},
        {"index off its position", [](Dict &d) { d["nodes"].as_array()[1].as_object()["index"] = 5; },
         "nodes[1].index: must be its position 2"},
        {"need naming no node", [](Dict &d) { d["nodes"].as_array()[1].as_object()["need"] = List{9}; },
         "nodes[1].need: no node 9 in group 1"},
        {"buff below 4", [](Dict &d) { d["nodes"].as_array()[0].as_object()["buff"] = 3; }, "nodes[0].buff"},
        {"buff above 9", [](Dict &d) { d["nodes"].as_array()[0].as_object()["buff"] = 10; }, "nodes[0].buff"},
        {"no essence region", [](Dict &d) { d["essence"] = List{}; }, "essence: needs at least one region"},
        {"a place past 19", [](Dict &d) { d["essence_factor"].as_object()["20"] = 1; },
         "essence_factor.20: not a place from 0 to 19"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TreeGame t(c.edit);
        const std::string want = std::string(mt::PATH) + ": " + c.error;
        bool found = false;
        // Compared as a prefix, so a case may give just the field's path when the wording after it
        // does not matter.
        for (const std::string &e : t.db()->errors)
            found = found || e.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << (t.db()->errors.empty() ? "no error" : t.db()->errors.front());
        // One bad field is enough to keep the whole document from counting as loaded.
        EXPECT_FALSE(mt::doc(t.db()).loaded);
    }
    // The unedited document is the control: without it, an error already in the fixture could pass
    // for the one a case provokes.
    TreeGame sound;
    // The streamed `front()` is evaluated only when the expectation fails, which is when the list
    // has an entry.
    EXPECT_TRUE(sound.db()->errors.empty()) << sound.db()->errors.front();
}

// A stage's region is (stage - 1) / 20 and its place the remainder. Stage 62 is region 3, place 1:
// the table has two regions, so the last entry 20 applies, times factor 2, which gives 40.
TEST(MemoryTreeEssence, FirstClearsPayByRegionAndPlaceAndTheKeptValueFollowsNewClears) {
    TreeGame t;
    const struct {
        const char *name;
        List clears;
        int64_t earned;
    } cases[] = {
        {"none", List{}, 0},
        {"first region, places 0 to 2", List{1, 2, 3}, 10 + 20},
        {"second region", List{21, 22}, 20 + 40},
        // Regions past the table use its last entry.
        {"a later region", List{41, 62}, 20 + 40},
        {"nonsense entries", List{0, -4, "x"}, 0},
    };
    // The same game goes through all cases, so the value kept by the game must also follow a list
    // that is replaced, and fall back to 0 at the end.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t.clears(c.clears);
        EXPECT_EQ(mt::earned(t.db(), t.g().state()), c.earned);
        // The overload on the game must agree with the direct count over the state.
        EXPECT_EQ(mt::earned(t.g()), c.earned);
    }
    t.clears(List{1});
    ASSERT_EQ(mt::essence(t.g()), 10);
    // The list grows in place after the value was read once. A kept value that missed this would
    // still say 10 instead of 10 + 20.
    t.g().state().list_mut("first_clears").emplace_back(2);
    EXPECT_EQ(mt::essence(t.g()), 30);
    // Spent beyond what is earned reads as none left.
    t.g().state()[mt::KEY] = mt::empty();
    // 30 is earned and 500 spent; the result stops at 0 instead of going to -470.
    t.g().state()[mt::KEY].as_object()["spent"] = 500;
    EXPECT_EQ(mt::essence(t.g()), 0);
}

// The order of the checks is part of what is tested. With no essence at all, nodes 2, 99 and 5
// still answer "sealed", so that check comes before the price.
TEST(MemoryTreeUpgrade, EachRefusalInTurnThenInstantAndTimedLevels) {
    TreeGame t;
    GameState &g = t.g();
    EXPECT_EQ(t.said(mt::upgrade(g, 1)), "The Memory Tree wakes with the third mantle form.");
    t.awaken();
    EXPECT_EQ(t.said(mt::upgrade(g, 2)), "This memory is still sealed.");
    EXPECT_EQ(t.said(mt::upgrade(g, 99)), "This memory is still sealed.");
    EXPECT_EQ(t.said(mt::upgrade(g, 5)), "This memory is still sealed."); // opens at tree level 3
    EXPECT_EQ(t.said(mt::upgrade(g, 1)), "Not enough Memory Essence.");
    // A refusal must neither create the record nor commit anything.
    EXPECT_FALSE(g.state().contains(mt::KEY));
    EXPECT_EQ(t.economy.f->rec.changed, 0);

    t.clears(List{1, 2}); // 30 essence
    // Node 1 has 0 minutes, so its level is written at once and `work` stays empty.
    const Dict instant = mt::upgrade(g, 1);
    EXPECT_TRUE(json::flag(instant, "ok"));
    EXPECT_EQ(t.said(instant), "Memory restored.");
    EXPECT_EQ(t.record().at("nodes"), (Dict{{"1", 1}}));
    EXPECT_EQ(json::whole(t.record(), "spent"), 10);
    EXPECT_EQ(json::whole(t.record(), "revision"), 1);
    EXPECT_TRUE(t.record().at("work").as_object().empty());

    // One level of node 1 is enough to open node 2, though node 1 can hold two. The price is taken
    // at the start: spent goes from 10 to 20 while the level is still pending.
    const Dict timed = mt::upgrade(g, 2);
    EXPECT_EQ(t.said(timed), "Memory grows.");
    EXPECT_EQ(t.record().at("work"), (Dict{{"index", 2}, {"until", t.now() + 30 * 60}}));
    EXPECT_EQ(json::whole(t.record(), "spent"), 20);
    // Node 1 has a level left and the remaining 10 essence would pay for it, so the occupied
    // `work` slot is the sole reason for this refusal.
    EXPECT_EQ(t.said(mt::upgrade(g, 1)), "Another memory is still growing.");

    t.wait_seconds(30 * 60);
    // One call does two things: it delivers the finished node 2, which frees the slot, and then
    // raises node 1 to level 2. That brings spent to 30, all that was earned.
    ASSERT_TRUE(json::flag(mt::upgrade(g, 1), "ok"));
    EXPECT_EQ(t.record().at("nodes"), (Dict{{"1", 2}, {"2", 1}}));
    // No essence is left here, yet the answer is "complete", so the maximum is checked before the
    // price.
    EXPECT_EQ(t.said(mt::upgrade(g, 1)), "This memory is complete.");
    EXPECT_EQ(t.said(mt::upgrade(g, 3)), "Not enough Memory Essence.");
    SaveCheck check;
    check.data = t.db();
    // Spending exactly what was earned is still a valid record.
    EXPECT_TRUE(mt::valid(g.state(), check)) << check.reason;
}

// The upgrade itself is affordable; the failure comes from the write of the save's temporary file.
// The whole state is compared as text, so a leftover level, price or empty record would show.
TEST(MemoryTreeUpgrade, AFailedSaveLeavesTheStateAsItWas) {
    TreeGame t;
    t.ready();
    const std::string before = json::print(Value(t.g().state().view())).text;
    t.economy.f->faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    const Dict r = mt::upgrade(t.g(), 1);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(t.said(r), "The tree could not be saved.");
    EXPECT_EQ(json::print(Value(t.g().state().view())).text, before);
}

// Readers count a growth as done as soon as its time is up, without touching the record; `collect`
// later writes the same result. Both must agree, or a bonus would change at the moment of
// collection.
TEST(MemoryTreeGrowth, AFinishedGrowthCountsEverywhereBeforeItIsCollected) {
    TreeGame t;
    t.ready();
    GameState &g = t.g();
    ASSERT_TRUE(json::flag(mt::upgrade(g, 1), "ok"));
    ASSERT_TRUE(json::flag(mt::upgrade(g, 2), "ok"));
    EXPECT_EQ(t.reading().total_nodes, 1);
    EXPECT_EQ(t.reading().tree_level, 1);

    // Exactly 30 minutes, so `until` equals now: the end moment itself already counts as finished.
    t.wait_seconds(30 * 60);
    const mt::Reading r = t.reading();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.total_nodes, 2);
    EXPECT_EQ(r.tree_level, 2);
    EXPECT_EQ(mt::levels(t.db(), g.state(), t.now()), (Dict{{"1", 1}, {"2", 1}}));
    // Tree levels 1 and 2 give 2 + 1 health and node 2 gives 4. The second tree level is there
    // only because the pending node is counted.
    EXPECT_DOUBLE_EQ(mt::bonuses(t.db(), g.state(), t.now()).health, 2 + 1 + 4);
    // The record still lacks node 2: reading has not written it.
    EXPECT_EQ(t.record().at("nodes"), (Dict{{"1", 1}}));

    // Drops the commits of the two upgrades, so the count below belongs to `collect` alone.
    t.economy.f->rec = {};
    mt::collect(g);
    EXPECT_EQ(t.record().at("nodes"), (Dict{{"1", 1}, {"2", 1}}));
    EXPECT_TRUE(t.record().at("work").as_object().empty());
    EXPECT_EQ(t.economy.f->rec.changed, 1);
    EXPECT_TRUE(t.economy.f->rec.events.empty());
    // Nothing left to write: no further commit.
    mt::collect(g);
    EXPECT_EQ(t.economy.f->rec.changed, 1);
}

// A breakthrough shares the single `work` slot with node growth, under index -1, and costs no
// essence. Its promotion replaces the earlier one: after the second it is 15, not 10 + 15.
TEST(MemoryTreeBreakthrough, RefusalsThenTimedBreakthroughsWhosePromotionIsTheHighest) {
    TreeGame t;
    GameState &g = t.g();
    EXPECT_EQ(t.said(mt::breakthrough(g)), "No breakthrough is waiting.");
    t.ready();
    EXPECT_EQ(t.said(mt::breakthrough(g)), "Grow more memories first.");
    ASSERT_TRUE(json::flag(mt::upgrade(g, 1), "ok"));
    // Levels are counted, not distinct nodes: two levels of node 1 meet the need of 2.
    ASSERT_TRUE(json::flag(mt::upgrade(g, 1), "ok")); // two levels: tree level 2

    const Dict begun = mt::breakthrough(g);
    EXPECT_EQ(t.said(begun), "Breakthrough begins.");
    EXPECT_EQ(t.record().at("work"), (Dict{{"index", -1}, {"until", t.now() + 90 * 60}}));
    EXPECT_EQ(json::whole(t.record(), "spent"), 20); // free
    EXPECT_EQ(t.said(mt::breakthrough(g)), "Another memory is still growing.");
    // Node 4 is free and instant, and is refused all the same while the slot is taken.
    EXPECT_EQ(t.said(mt::upgrade(g, 4)), "Another memory is still growing.");

    t.wait_seconds(90 * 60);
    EXPECT_EQ(t.reading().breaks, 1);
    EXPECT_DOUBLE_EQ(mt::bonuses(t.db(), g.state(), t.now()).promotion, 10);
    ASSERT_TRUE(json::flag(mt::upgrade(g, 4), "ok")); // delivers the breakthrough first
    EXPECT_EQ(json::whole(t.record(), "breaks"), 1);
    // Two levels of node 1 and one of node 4 make the 3 that tree level 3 needs, with the first
    // breakthrough delivered.
    EXPECT_EQ(t.reading().tree_level, 3);
    ASSERT_EQ(t.said(mt::breakthrough(g)), "Breakthrough begins.");
    t.wait_seconds(60 * 60);
    mt::collect(g);
    EXPECT_EQ(json::whole(t.record(), "breaks"), 2);
    EXPECT_DOUBLE_EQ(mt::bonuses(t.db(), g.state(), t.now()).promotion, 15);
    // The content has breakthrough rows for grades 1 and 2, so nothing follows the second.
    EXPECT_EQ(t.said(mt::breakthrough(g)), "No breakthrough is waiting.");
}

// Three limits are separated here by timing: something must be growing, 10 minutes must pass
// between adverts, and two are allowed per UTC day.
TEST(MemoryTreeAdvert, SpeedUpsTakeMinutesOffWithAPauseAndADailyCountByUtcDay) {
    TreeGame t;
    t.ready();
    GameState &g = t.g();
    EXPECT_EQ(t.said(mt::ad_speedup(g)), "Nothing is growing.");
    ASSERT_TRUE(json::flag(mt::upgrade(g, 3), "ok")); // 20 minutes
    const int64_t until = json::whole(json::rec(t.record(), "work"), "until");

    const Dict first = mt::ad_speedup(g);
    EXPECT_TRUE(json::flag(first, "ok"));
    EXPECT_EQ(t.said(first), "-30 min");
    // The full 30 minutes come off a 20 minute growth, so `until` lands 10 minutes in the past and
    // is not held at now.
    EXPECT_EQ(json::whole(json::rec(t.record(), "work"), "until"), until - 30 * 60);
    EXPECT_EQ(t.record().at("ads"), (Dict{{"day", mt::day_of(t.now())}, {"used", 1}, {"last", t.now()}}));
    // Finished at once, delivered by the next operation.
    EXPECT_TRUE(t.reading().finished);
    // `levels` is a list by position, so node 3 is entry 2.
    EXPECT_EQ(t.reading().levels[2], 1);

    // Delivers level 1 and starts level 2, so there is again something to speed up when the pause
    // is tested.
    ASSERT_TRUE(json::flag(mt::upgrade(g, 3), "ok"));
    EXPECT_EQ(t.record().at("nodes").as_object().at("3"), 1);
    EXPECT_EQ(t.said(mt::ad_speedup(g)), "Wait a moment before the next one.");
    t.wait_seconds(10 * 60);
    ASSERT_EQ(t.said(mt::ad_speedup(g)), "-30 min");
    ASSERT_TRUE(json::flag(mt::upgrade(g, 3), "ok"));
    // The pause is over and level 3 still has 10 minutes to go, which leaves the daily count as
    // the reason for the refusal.
    t.wait_seconds(10 * 60);
    const Dict before = t.record();
    EXPECT_EQ(t.said(mt::ad_speedup(g)), "No speed-ups left today.");
    EXPECT_EQ(t.record(), before);

    // The clock started at 22:13:20 UTC and 20 minutes passed: a minute before midnight, then past it.
    t.wait_seconds(86'400 - (22 * 3600 + 33 * 60 + 20) - 60);
    // The third level of node 3 finished during the wait and is delivered first, which frees the
    // slot. The 90 minute breakthrough then keeps growing across midnight.
    ASSERT_EQ(t.said(mt::breakthrough(g)), "Breakthrough begins.");
    EXPECT_EQ(t.said(mt::ad_speedup(g)), "No speed-ups left today.");
    t.wait_seconds(61);
    EXPECT_EQ(t.said(mt::ad_speedup(g)), "-30 min");
    // The count starts again at 1 on the new day instead of going on to 3.
    EXPECT_EQ(json::whole(json::rec(t.record(), "ads"), "used"), 1);
}

// `ad_ready` must give the same answer as `ad_speedup` without spending anything. The steps go
// through each reason for a refusal and the moments in between when an advert pays.
TEST(MemoryTreeAdvert, ReadyForASpeedUpExactlyWhenTheAdvertWouldPayOne) {
    TreeGame t;
    t.ready();
    GameState &g = t.g();
    // Reads the clock on each call, so the answer follows the waits.
    auto ready = [&] { return mt::ad_ready(g.data().get(), g.state(), t.now()); };
    EXPECT_FALSE(ready()) << "nothing grows";
    ASSERT_TRUE(json::flag(mt::upgrade(g, 3), "ok"));
    EXPECT_TRUE(ready());
    ASSERT_TRUE(json::flag(mt::ad_speedup(g), "ok"));
    EXPECT_FALSE(ready()) << "the growth is done";
    ASSERT_TRUE(json::flag(mt::upgrade(g, 3), "ok"));
    EXPECT_FALSE(ready()) << "the pause after an advert";
    t.wait_seconds(10 * 60);
    EXPECT_TRUE(ready());
    ASSERT_TRUE(json::flag(mt::ad_speedup(g), "ok"));
    ASSERT_TRUE(json::flag(mt::upgrade(g, 3), "ok"));
    // Past the pause and with 10 minutes of growth left, so only the used-up day can make it
    // false.
    t.wait_seconds(10 * 60);
    EXPECT_EQ(t.said(mt::ad_speedup(g)), "No speed-ups left today.");
    EXPECT_FALSE(ready()) << "none left today";
}

// `until` is a fixed moment, not a remaining time. An hour backwards leaves it untouched, and the
// growth ends when the clock reaches the original moment again.
TEST(MemoryTreeAdvert, AClockThatWentBackNeverLengthensTheGrowth) {
    TreeGame t;
    t.ready();
    GameState &g = t.g();
    ASSERT_TRUE(json::flag(mt::upgrade(g, 1), "ok"));
    ASSERT_TRUE(json::flag(mt::upgrade(g, 2), "ok"));
    const int64_t until = json::whole(json::rec(t.record(), "work"), "until");
    t.economy.f->clock.set_unix_ms(START_MS - 3'600'000.0);
    EXPECT_EQ(t.said(mt::upgrade(g, 1)), "Another memory is still growing.");
    EXPECT_EQ(json::whole(json::rec(t.record(), "work"), "until"), until);
    // Exactly 30 minutes after the start, the `until` set when node 2 began.
    t.economy.f->clock.set_unix_ms(START_MS + 30 * 60'000.0);
    EXPECT_TRUE(t.reading().finished);
}

TEST(MemoryTreeStats, BuffCodesReachTheirStatsAndDungeonNodesCountOnlyInDungeons) {
    TreeGame t;
    t.ready();
    // Every node at one level: attack 5 (node 1) + 10 (node 3, dungeons), health 4, gold 3, ember 50,
    // xp 7, recovery 20; the milestone adds nothing. Tree level 3 with one breakthrough.
    t.g().state()[mt::KEY] = Dict{
        {"version", 1},
        {"revision", 0},
        {"spent", 0},
        {"nodes",
         Dict{{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}, {"7", 1}, {"8", 1}, {"77", 4}}},
        {"breaks", 1},
        {"work", Dict{}},
        {"ads", Dict{}}};
    const struct {
        bool dungeon;
        // 1 + 1 + 2 come from the three tree levels and 5 from node 1; the dungeon case adds node
        // 3's 10.
        double attack_percent;
    } cases[] = {{false, 1 + 1 + 2 + 5}, {true, 1 + 1 + 2 + 5 + 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dungeon ? "dungeon" : "field");
        HeroStats stats;
        stats.attack = 100;
        stats.health = 1000;
        stats.inscription_hp_regen = 10;
        stats.inscription_gold = 0.5;
        mt::apply_to_stats(stats, t.db(), t.g().state(), t.now(), c.dungeon);
        // The percentages are added up first and the promotion of 10 multiplies the result: 100 *
        // 1.09 * 1.1 = 119.9 in the field, 100 * 1.19 * 1.1 = 130.9 in a dungeon.
        EXPECT_DOUBLE_EQ(stats.attack, 100 * (1 + c.attack_percent / 100) * 1.1);
        EXPECT_DOUBLE_EQ(stats.health, 1000 * (1 + (2 + 1 + 2 + 4) / 100.0) * 1.1);
        // Recovery is scaled by its own sum of 26 percent, giving 12.6, and takes no promotion.
        EXPECT_DOUBLE_EQ(stats.inscription_hp_regen, 10 * (1 + (3 + 1 + 2 + 20) / 100.0));
        // Gold is added as a fraction, 3 percent as 0.03, and does not scale the 0.5 already
        // there.
        EXPECT_DOUBLE_EQ(stats.inscription_gold, 0.5 + 0.03);
        EXPECT_DOUBLE_EQ(stats.inscription_xp, 0.07);
        EXPECT_DOUBLE_EQ(stats.memory_ember, 1.5);
        EXPECT_DOUBLE_EQ(json::num(stats.memory_tree, "promotion"), 10);
    }

    // A closed tree leaves everything and the ember factor at 1.
    t.awaken(1);
    HeroStats closed;
    closed.attack = 100;
    // A leftover factor, to show that a closed tree resets it to 1 and does not merely skip it.
    closed.memory_ember = 3;
    mt::apply_to_stats(closed, t.db(), t.g().state(), t.now(), true);
    EXPECT_EQ(closed.attack, 100);
    EXPECT_EQ(closed.memory_ember, 1);
    EXPECT_TRUE(closed.memory_tree.empty());
}

// Each case changes one thing in an empty record, beside a first clear worth 10 essence. Spent is
// bounded by what was earned but not compared with the levels held: node 3 at level 3 passes with
// nothing spent.
TEST(MemoryTreeValid, TheRecordsShapeAndBoundsAreCheckedAgainstTheEarnedEssenceAndTheNodes) {
    TreeGame t;
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    } cases[] = {
        {"as made", [](Dict &) {}, true},
        {"version 2", [](Dict &r) { r["version"] = 2; }, false},
        {"nodes a list", [](Dict &r) { r["nodes"] = List{}; }, false},
        {"ads missing", [](Dict &r) { r.erase("ads"); }, false},
        {"ads with anything",
         [](Dict &r) {
             // The contents of `ads` are not checked, though the field itself must be there.
             r["ads"] = Dict{{"used", "many"}};
         },
         true},
        {"breaks 5", [](Dict &r) { r["breaks"] = 5; }, true},
        {"breaks 6", [](Dict &r) { r["breaks"] = 6; }, false},
        {"spent negative", [](Dict &r) { r["spent"] = -1; }, false},
        {"spent a fraction", [](Dict &r) { r["spent"] = 1.5; }, false},
        // The first clear of stage 1 earns 10.
        {"spent all the earned essence", [](Dict &r) { r["spent"] = 10; }, true},
        {"spent one past the earned essence", [](Dict &r) { r["spent"] = 11; }, false},
        {"revision missing", [](Dict &r) { r.erase("revision"); }, true},
        {"work growing",
         [](Dict &r) {
             // A whole number stored as a double is accepted, unlike the fraction in `spent`
             // above.
             r["work"] = Dict{{"index", 2}, {"until", 5.0}};
         },
         true},
        {"work a breakthrough",
         [](Dict &r) {
             r["work"] = Dict{{"index", -1}, {"until", 5}};
         },
         true},
        {"work on a node the content does not have",
         [](Dict &r) {
             r["work"] = Dict{{"index", 9}, {"until", 5}};
         },
         false},
        {"work index 0",
         [](Dict &r) {
             // Node indexes start at 1 and -1 stands for a breakthrough, so 0 names neither.
             r["work"] = Dict{{"index", 0}, {"until", 5}};
         },
         false},
        {"work without until",
         [](Dict &r) {
             r["work"] = Dict{{"index", 2}};
         },
         false},
        {"work with a third field",
         [](Dict &r) {
             // A `work` that is not empty must hold `index` and `until` and nothing else.
             r["work"] = Dict{{"index", 2}, {"until", 5}, {"x", 1}};
         },
         false},
        {"a node the content does not have",
         [](Dict &r) {
             r["nodes"] = Dict{{"40", 3}};
         },
         false},
        {"a node at its max",
         [](Dict &r) {
             r["nodes"] = Dict{{"3", 3}};
         },
         true},
        {"a node past its max",
         [](Dict &r) {
             r["nodes"] = Dict{{"3", 4}};
         },
         false},
        {"a node key not a number",
         [](Dict &r) {
             r["nodes"] = Dict{{"one", 1}};
         },
         false},
        {"a negative level",
         [](Dict &r) {
             r["nodes"] = Dict{{"1", -1}};
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dict record = mt::empty();
        c.edit(record);
        Dict state{{std::string(mt::KEY), record}, {"first_clears", List{1}}};
        SaveCheck check;
        check.data = t.db();
        EXPECT_EQ(mt::valid(state, check), c.ok) << check.reason;
    }
    // Without content to check against, a state with no record is valid, while a record that is
    // not an object is refused.
    SaveCheck check;
    EXPECT_TRUE(mt::valid(Dict{}, check));
    EXPECT_FALSE(mt::valid(Dict{{std::string(mt::KEY), 3}}, check));
}

// A save made with richer content is brought within the content it is read with, so it stays valid
// and writable: what the player sees of it (no essence left, the levels the nodes can hold) is what the
// game showed before.
TEST(MemoryTreeValid, AReadBringsASaveOfRicherContentWithinTheContent) {
    TreeGame t;
    Dict record = mt::empty();
    record["spent"] = 500;
    record["nodes"] = Dict{{"1", 2}, {"3", 9}, {"40", 3}};
    record["work"] = Dict{{"index", 12}, {"until", 5}};
    Dict state{{std::string(mt::KEY), record}, {"first_clears", List{1, 2}}};
    SaveCheck check;
    check.data = t.db();
    // Makes sure the save really is invalid first, so the later success is owed to the repair.
    ASSERT_FALSE(mt::valid(state, check));
    mt::READ_REPAIR.run(&t.g(), state);
    // The failed check may have left its reason, which would mislead if the next one failed.
    check.reason.clear();
    EXPECT_TRUE(mt::valid(state, check)) << check.reason;
    const Dict &after = json::rec(state, mt::KEY);
    EXPECT_EQ(json::whole(after, "spent"), 30); // 10 + 20 earned
    // Node 1 fits and stays, node 3 drops from 9 to its maximum of 3, and node 40 is removed.
    EXPECT_EQ(json::rec(after, "nodes"), (Dict{{"1", 2}, {"3", 3}}));
    EXPECT_TRUE(json::rec(after, "work").empty());

    // A record that already fits must come out unchanged.
    Dict fitting{{std::string(mt::KEY), mt::empty()}, {"first_clears", List{1}}};
    const Dict before = fitting;
    mt::READ_REPAIR.run(&t.g(), fitting);
    EXPECT_EQ(fitting, before);
    mt::READ_REPAIR.run(nullptr, state);
    // A record that is not an object is left as it is; the repair does not replace it with an
    // empty one.
    Dict shapeless{{std::string(mt::KEY), 3}};
    mt::READ_REPAIR.run(&t.g(), shapeless);
    EXPECT_EQ(shapeless, (Dict{{std::string(mt::KEY), 3}}));
}

// Node 3 at level 2 gives 2 * 10 percent, in dungeons only, and its two levels reach tree level 2
// for 1 + 1 percent. The ratio is therefore 1.22 / 1.02, and factors common to both fights cancel
// out.
TEST(MemoryTreeStats, TheRecalculationAppliesTheTreeInDungeonFights) {
    TreeGame t;
    t.ready();
    t.g().state()[mt::KEY] = Dict{{"version", 1}, {"revision", 0},  {"spent", 0},   {"nodes", Dict{{"3", 2}}},
                                  {"breaks", 0},  {"work", Dict{}}, {"ads", Dict{}}};
    economy_test::fight(t.g(), 3, "field");
    // Taken as a number before the second fight, which recalculates the stats.
    const double field = t.g().stats()->attack;
    economy_test::fight(t.g(), 3, "dungeon");
    EXPECT_NEAR(t.g().stats()->attack / field, 1.22 / 1.02, 1e-9);
}
