// The drill ledger over a game: older records read as version 3, lessons fill the bar and write grades,
// Over Points raise Max Lv and come back with a reset, EXP drills pay experience, the drill yard settles
// through it, and a broken ladder is a content error that no ledger call trips over.

#include "growth_fixture.h"

#include "combat/combat_state.h"
#include "save/game_saver.h"
#include "support/analytics_recorder.h"
#include "trials/dungeons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace growth_test;

namespace {

// Returns a copy of the record exactly as stored, without the version 3 reading that
// drill_ledger::view applies, so a test can tell a written upgrade from one that happens only on
// reading.
Dict ledger(const GameState &game) {
    return json::rec(game.state(), drill_ledger::KEY);
}

// The fifth argument makes this a lesson that fills the bar; the EXP drill test passes false there
// and leaves the bar at 0.
Dict settle_lesson(GameState &game, double damage, int64_t mult = 1) {
    return drill_ledger::settle(game, damage, 3, 0.0, true, mult);
}

} // namespace

TEST(DrillLedgerView, OlderRecordsReadAsVersionThreeUntilTheFirstWriteStoresThem) {
    GrowthGame g;
    const Dict fresh{{"version", 3}, {"revision", 0}, {"claimed", 0}, {"over", Dict{}}};
    // Versions 1 and 2 keep revision and claimed but lose sp and over: the version 2 case drops a
    // bar of 90 and two Strength steps. claimed is held to the fixture's last grade, so 999 reads
    // as 2. The version 3 record passes through unchanged.
    const struct {
        const char *name;
        std::optional<Value> record;
        Dict view;
    } cases[] = {
        {"no record", std::nullopt, fresh},
        {"not a record", Value(5), fresh},
        {"version 1 beyond the ladder", Value(Dict{{"version", 1}, {"revision", 7}, {"claimed", 999}}),
         Dict{{"version", 3}, {"revision", 7}, {"claimed", 2}, {"over", Dict{}}}},
        {"version 2 with steps and a bar",
         Value(Dict{{"version", 2}, {"revision", 4}, {"claimed", 1}, {"sp", 90}, {"over", Dict{{"str", 2}}}}),
         Dict{{"version", 3}, {"revision", 4}, {"claimed", 1}, {"over", Dict{}}}},
        {"version 3 as stored",
         Value(Dict{{"version", 3}, {"revision", 2}, {"claimed", 1}, {"sp", 30}, {"over", Dict{}}}),
         Dict{{"version", 3}, {"revision", 2}, {"claimed", 1}, {"sp", 30}, {"over", Dict{}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dict state{{"level", 1}};
        if (c.record)
            state[drill_ledger::KEY] = *c.record;
        EXPECT_EQ(drill_ledger::view(g.db(), state), c.view);
    }

    auto game = g.make();
    game->state()[drill_ledger::KEY] = Dict{{"version", 1}, {"revision", 7}, {"claimed", 999}};
    // The oversized claim reads as grade 2, so the payments of both grades can be spent: 4 from
    // grade 1 and 6 from grade 2.
    ASSERT_EQ(drill_ledger::over_available(g.db(), game->state()), 4 + 6);
    ASSERT_TRUE(json::flag(drill_ledger::spend(*game, "str", 1), "ok"));
    // The spend is the first write, so it stores the upgraded record along with its own step:
    // version 1 becomes 3, revision goes from 7 to 8, and 999 is replaced by 2.
    EXPECT_EQ(ledger(*game),
              (Dict{{"version", 3}, {"revision", 8}, {"claimed", 2}, {"over", Dict{{"str", 1}}}}));
}

TEST(DrillLedgerLesson, TheBarKeepsTheBestRunAndTheMultiplierScalesIt) {
    GrowthGame g;
    auto game = g.make();
    // The grade 0 mentor has 100 health and the bar 100 SP.
    EXPECT_EQ(json::whole(settle_lesson(*game, 80.0), "sp"), 80);
    // A weaker run reports its own 60 SP while the bar keeps the earlier 80, so the result's sp
    // must not be read as the state of the bar.
    EXPECT_EQ(json::whole(settle_lesson(*game, 60.0), "sp"), 60);
    EXPECT_EQ(drill_ledger::sp(g.db(), game->state()), 80);
    EXPECT_EQ(drill_ledger::nodes(g.db(), game->state()), 3);

    EXPECT_EQ(json::whole(settle_lesson(*game, 20.0, 2), "sp"), 40);
    // The multiplier is held at 3: asking for 9 gives 20 × 3 = 60 SP, not 180.
    EXPECT_EQ(json::whole(settle_lesson(*game, 20.0, 9), "sp"), 60);
    EXPECT_EQ(drill_ledger::sp_of(*game, -5.0), 0);
    // SP is held at one billion. 1e300 fits no int64_t, and C++ leaves such a conversion
    // undefined, so the limit has to apply while the value is still a double.
    EXPECT_EQ(json::whole(settle_lesson(*game, 1e300, 3), "sp"), 1'000'000'000);
}

TEST(DrillLedgerLesson, AFullBarBelowTheLevelWaitsAndTheWindowWritesItLater) {
    GrowthGame g;
    auto game = g.make();
    const Dict first = settle_lesson(*game, 50.0);
    EXPECT_EQ(json::text(first, "message"), "SP 50 / 100 · +2 Growth");
    // Growth counts newly lit nodes only. The first 50 SP lit two of the four, and going on to 100
    // lights the other two, so the message says +2 again and not +4.
    const Dict full = settle_lesson(*game, 100.0);
    EXPECT_FALSE(json::flag(full, "lesson"));
    EXPECT_EQ(json::text(full, "message"), "SP 100 / 100 · +2 Growth · next grade at Lv. 5");
    // A full bar is not enough on its own: the level must be reached too. Until then advance has
    // nothing to write and answers with an empty message.
    EXPECT_EQ(drill_ledger::pending(*game), 0);
    EXPECT_EQ(json::text(drill_ledger::advance(*game), "message"), "");

    // Only the level changes here. The bar kept from the earlier lesson makes one grade pending
    // without another run, but the grade is written only once advance is called.
    game->state()["level"] = 5;
    EXPECT_EQ(drill_ledger::pending(*game), 1);
    const Dict advanced = drill_ledger::advance(*game);
    EXPECT_TRUE(json::flag(advanced, "ok"));
    EXPECT_EQ(json::text(advanced, "message"), "Grade 1 written · +4 Over Points");
    EXPECT_EQ(drill_ledger::grade(g.db(), game->state()), 1);
    EXPECT_EQ(drill_ledger::sp(g.db(), game->state()), 0);
    // The written grade keeps its four nodes as growth points.
    EXPECT_EQ(drill_ledger::stat_points(g.db(), game->state()), 4);
}

TEST(DrillLedgerLesson, AFullBarWithTheLevelReachedWritesTheGradeAtOnce) {
    GrowthGame g;
    auto game = g.make();
    // Set before the lessons, so the settle that fills the bar can write the grade itself and no
    // separate advance is needed.
    game->state()["level"] = 5;
    settle_lesson(*game, 50.0);
    const Dict result = settle_lesson(*game, 100.0);
    EXPECT_TRUE(json::flag(result, "lesson"));
    EXPECT_EQ(json::whole(result, "grade"), 1);
    EXPECT_EQ(json::whole(result, "over"), 4);
    // Two more nodes lit the bar before it was written into the grade's four.
    EXPECT_EQ(json::text(result, "message"), "Grade 1 written · +4 Over Points · +2 Growth");
    EXPECT_EQ(growth_points::budget(g.db(), game->state()), 4 + 12 + 4);
}

TEST(DrillLedgerLesson, TheLastGradeStaysFullAndNothingIsPending) {
    GrowthGame g;
    auto game = g.make();
    // A level this high rules out the level as the reason why nothing is pending: with claimed at
    // 2 there is no further grade to write, so the full bar is kept instead of being emptied.
    game->state()["level"] = 1000;
    game->state()[drill_ledger::KEY] =
        Dict{{"version", 3}, {"revision", 0}, {"claimed", 2}, {"over", Dict{}}};
    const Dict result = settle_lesson(*game, 400.0);
    EXPECT_EQ(json::text(result, "message"), "SP 100 / 100 · +12 Growth");
    EXPECT_TRUE(drill_ledger::bar_full(g.db(), game->state()));
    EXPECT_EQ(drill_ledger::pending(*game), 0);
    // Here 0 means that no grade follows, not that its level has been reached.
    EXPECT_EQ(drill_ledger::next_level(g.db(), game->state()), 0);
}

TEST(DrillLedgerOver, StepsStopAtTheCapAndTheirPriceAndRaiseMaxLv) {
    GrowthGame g;
    auto game = g.make();
    // Grade 1: cap 3, 4 Over Points.
    game->state()[drill_ledger::KEY] =
        Dict{{"version", 3}, {"revision", 0}, {"claimed", 1}, {"over", Dict{}}};
    // The rows share one game and run in order, so moving one changes the others. Asking for 9
    // Strength steps is cut to the cap of 3 rather than refused: three steps of +5 Max Lv for 3 of
    // the 4 Over Points, which leaves the single point the Dodge row needs.
    const struct {
        const char *stat;
        int64_t count;
        std::string message;
    } steps[] = {
        {"wis", 1, "Choose a Growth stat."},
        {"str", 0, "Choose a Growth stat."},
        {"str", 9, "Strength MAX Lv +15"},
        {"str", 1, "This stat is at its grade cap."},
        // One Over Point left, Dodge costs 2.
        {"dodge", 1, "Requires 2 Over Points."},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.stat) + " × " + std::to_string(s.count));
        EXPECT_EQ(json::text(drill_ledger::spend(*game, s.stat, s.count), "message"), s.message);
    }
    EXPECT_EQ(drill_ledger::over_available(g.db(), game->state()), 1);
    // The base Max Lv of 10 plus three steps of 5.
    EXPECT_EQ(growth_points::max_level(g.db(), game->state(), "str"), 25);
    EXPECT_EQ(drill_ledger::max_bonus(g.db(), game->state()), (Dict{{"str", 15}}));

    // Grade 2 pays enough for Health, but the save fails.
    game->state()[drill_ledger::KEY].as_object()["claimed"] = 2;
    // The whole state is compared, so a failed save must put back steps, points and revision
    // alike. With both grades claimed, 4 + 6 - 3 = 7 Over Points are left.
    const Dict before = game->state();
    g.fail_next_save();
    EXPECT_EQ(json::text(drill_ledger::spend(*game, "hp", 1), "message"),
              "The Ledger could not be saved. Nothing was spent.");
    EXPECT_EQ(game->state(), before);
}

TEST(DrillLedgerOver, AResetReturnsTheStepsAndCutsGrowthStatsAboveTheirLoweredMaxLv) {
    GrowthGame g;
    auto game = g.make();
    // Attached before the first reset, so the single event expected at the end also shows that the
    // two refused resets reported no spending.
    test_support::AnalyticsRecorder analytics(*game);
    game->state()["level"] = 10;
    game->state()[drill_ledger::KEY] =
        Dict{{"version", 3}, {"revision", 0}, {"claimed", 1}, {"over", Dict{}}};
    EXPECT_EQ(json::text(drill_ledger::reset(*game), "message"), "Nothing to reset.");
    // Two steps lift Strength's Max Lv from 10 to 20, which is what allows 20 points to be spent
    // on it next.
    ASSERT_TRUE(json::flag(drill_ledger::spend(*game, "str", 2), "ok"));
    ASSERT_TRUE(json::flag(game->growth_points_spend("str", 20), "ok"));
    ASSERT_EQ(spent(*game, "str"), 20);
    const int64_t available = growth_points::available(g.db(), game->state());

    // One Diamond short of the price, then exactly the price, to pin the comparison on both sides.
    json::rec_mut(game->state(), "wallets")["diamond"] = 29;
    EXPECT_EQ(json::text(drill_ledger::reset(*game), "message"), "Requires 30 Diamond.");
    json::rec_mut(game->state(), "wallets")["diamond"] = 30;
    const Dict result = drill_ledger::reset(*game);
    EXPECT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(json::text(result, "message"), "Over Points returned.");
    EXPECT_EQ(json::rec(ledger(*game), "over"), Dict{});
    // Without its steps Strength is back to a Max Lv of 10, so 10 of its 20 levels are cut and the
    // points paid for them become available again.
    EXPECT_EQ(spent(*game, "str"), 10);
    EXPECT_EQ(growth_points::available(g.db(), game->state()), available + 10);
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "diamond"), 0);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend drill_reset 30"});
}

TEST(DrillLedgerDrill, AnExpDrillPaysUpToOneScarecrowTimesTheMultiplier) {
    GrowthGame g;
    auto game = g.make();
    const double xp = json::num(game->state(), "xp");
    // The grade 0 scarecrow has 50 health and pays 40 EXP.
    const Dict half = drill_ledger::settle(*game, 25.0, 1, 0.0, false, 1);
    EXPECT_EQ(json::num(half, "xp"), 20.0);
    EXPECT_EQ(json::text(half, "message"), "Drill · +20 EXP");
    // 100 damage would cover two scarecrows, but the share stops at one; the multiplier then
    // applies to that, giving 40 × 2 = 80.
    const Dict twice = drill_ledger::settle(*game, 100.0, 1, 0.0, false, 2);
    EXPECT_EQ(json::num(twice, "xp"), 80.0);
    EXPECT_EQ(json::text(twice, "message"), "Drill x2 · +80 EXP");
    EXPECT_EQ(json::num(game->state(), "xp"), xp + 100.0);
    EXPECT_EQ(drill_ledger::sp(g.db(), game->state()), 0);
}

TEST(DrillLedgerDrill, TheYardsEndSettlesALessonAndSavesIt) {
    GrowthGame g;
    auto game = g.make();
    economy_test::fight(*game, 1, "dungeon");
    DungeonRun run;
    run.kind = DungeonKind::Drill;
    run.id = "drill_yard";
    run.damage = 70.0;
    run.hits = 4;
    run.mult = 1;
    // finish takes the run from the combat state, so the run has to be complete before it is
    // stored here.
    game->combat().dungeon = run;
    dungeons::finish(*game, true);
    EXPECT_EQ(drill_ledger::sp(g.db(), game->state()), 70);
    const auto &sent = g.economy.f->rec.combat;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().first, "dungeon_result");
    EXPECT_EQ(json::text(sent.back().second, "message"), "SP 70 / 100 · +2 Growth");
    // Nothing may still be waiting to be saved once finish returns.
    EXPECT_FALSE(game->saver().has_pending_save());
}

TEST(DrillLedgerContent, ABrokenLadderIsAContentErrorAndNoLedgerCallTripsOverIt) {
    const struct {
        const char *name;
        std::function<void(Dict &growth, Dict &ledger)> edit;
        std::string error;
    } cases[] = {
        {"a goal of 0", [](Dict &, Dict &l) { l["sp_goal"] = 0; },
         "data/progression/drill_ledger_v1.json: sp_goal: "},
        {"no grade rows", [](Dict &, Dict &l) { l["grades"] = List{}; },
         "data/progression/drill_ledger_v1.json: grades: no grade rows"},
        {"a mentor who is no enemy", [](Dict &, Dict &l) { l["mentor_enemy"] = "enemy_nobody"; },
         "data/progression/drill_ledger_v1.json: mentor_enemy: no enemy enemy_nobody"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GrowthGame g(c.edit);
        const std::vector<std::string> &errors = g.economy.data->errors;
        // Looks for the expected error anywhere in the list, since one broken value may lead to
        // further errors.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string &e) {
            return e.starts_with(c.error);
        })) << (errors.empty() ? "no errors" : errors.front());
        auto game = g.make();
        // Plenty of Diamond and a high level keep price and level from being the reason for a
        // refusal.
        json::rec_mut(game->state(), "wallets")["diamond"] = 1000;
        game->state()["level"] = 100;
        const Dict before = game->state();
        const bool empty = drill_ledger::grades(g.db()).empty();
        // The braced list makes all four calls, from left to right, before the first result is
        // checked, so they run on one state and the comparison after the loop covers them
        // together.
        for (const Dict &r : {drill_ledger::advance(*game), drill_ledger::spend(*game, "str", 1),
                              drill_ledger::reset(*game), settle_lesson(*game, 50.0)}) {
            if (empty)
                EXPECT_EQ(json::text(r, "message"), "The Ledger could not be saved.");
        }
        if (empty)
            EXPECT_EQ(game->state(), before);
        // A goal of 0 or a missing row must not leak out as a negative number or a NaN; a NaN
        // would fail the second comparison as well.
        EXPECT_GE(drill_ledger::sp_of(*game, 50.0), 0);
        EXPECT_GE(drill_ledger::drill_xp(g.db(), game->state(), 50.0), 0.0);
    }
}

TEST(DrillLedgerValid, JudgesNumbersAlwaysAndTheLadderOnlyWhenItLoaded) {
    GrowthGame g;
    // The ladder here ends at grade 2 and grade 1 pays 4 Over Points with a cap of 3. Four
    // Strength steps would cost just those 4, so the cap alone refuses them; three Strength and
    // one Dodge keep to it but cost 3 + 2 = 5. Version 1 may claim too much because reading it
    // lowers the claim, while versions 2 and 3 may not.
    const struct {
        const char *name;
        Value record;
        bool ok;
    } cases[] = {
        {"a version 3 record",
         Dict{{"version", 3},
              {"revision", 2},
              {"claimed", 1},
              {"sp", 100},
              {"over", Dict{{"str", 3}, {"hp", 1}}}},
         true},
        {"version 1 beyond the ladder",
         Dict{{"version", 1}, {"revision", 0}, {"claimed", 999}, {"over", Dict{}}}, true},
        {"not a record", Value(3), false},
        {"version 4", Dict{{"version", 4}, {"revision", 0}, {"claimed", 0}, {"over", Dict{}}}, false},
        {"a fractional revision", Dict{{"version", 3}, {"revision", 0.5}, {"claimed", 0}, {"over", Dict{}}},
         false},
        {"over no record", Dict{{"version", 3}, {"revision", 0}, {"claimed", 0}, {"over", List{}}}, false},
        {"version 2 beyond the ladder",
         Dict{{"version", 2}, {"revision", 0}, {"claimed", 3}, {"over", Dict{}}}, false},
        {"version 3 beyond the ladder",
         Dict{{"version", 3}, {"revision", 0}, {"claimed", 3}, {"over", Dict{}}}, false},
        {"a bar above the goal",
         Dict{{"version", 3}, {"revision", 0}, {"claimed", 0}, {"sp", 101}, {"over", Dict{}}}, false},
        {"a step that is no growth stat",
         Dict{{"version", 3}, {"revision", 0}, {"claimed", 1}, {"over", Dict{{"wis", 1}}}}, false},
        {"steps above the cap",
         Dict{{"version", 3}, {"revision", 0}, {"claimed", 1}, {"over", Dict{{"str", 4}}}}, false},
        {"more Over Points than paid",
         Dict{{"version", 3}, {"revision", 0}, {"claimed", 1}, {"over", Dict{{"str", 3}, {"dodge", 1}}}},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict state{{"level", 1}, {drill_ledger::KEY, c.record}};
        SaveCheck check;
        check.data = g.db();
        EXPECT_EQ(drill_ledger::valid(state, check), c.ok) << check.reason;
    }
    // With no content attached there is no ladder to compare with, so a claim of 50 and steps in
    // an unknown stat both pass.
    SaveCheck bare;
    EXPECT_TRUE(drill_ledger::valid(
        Dict{{drill_ledger::KEY,
              Dict{{"version", 3}, {"revision", 0}, {"claimed", 50}, {"over", Dict{{"wis", 9}}}}}},
        bare));
}
