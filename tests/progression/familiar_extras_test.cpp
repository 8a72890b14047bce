// The familiars' extras over a game with a small familiars document on a manual clock: mastery from
// combines, the altar's stars, the crypt's periods on the server clock, the covens and the stat step.

#include "companions/familiar_extras.h"

#include "base/rng.h"
#include "familiars_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace familiars_test;
namespace fm = familiars;
namespace fx = familiar_extras;

namespace {

// The fixture's clock starts on a whole second.
double now(FamiliarsGame &g) {
    // Floored so that it can be compared, as an int64_t, with the whole second the crypt stores in
    // `since`.
    return std::floor(g.economy.f->server.unix());
}

} // namespace

TEST(FamiliarMastery, GainsClimbSeveralLevelsKeepTheRemainderAndStopAtTheLastRow) {
    FamiliarsGame g;
    const fm::Content &c = g.doc();
    struct Need {
        std::string slot;
        int64_t level, need;
    };
    // The need is the points for leaving the given level. -1 means there is nothing to climb to:
    // the last row, a level past the table and an unknown slot all give it.
    for (const Need &row : {Need{"battle", 0, 10}, Need{"battle", 1, 20}, Need{"battle", 2, -1},
                            Need{"weapon", 7, -1}, Need{"tail", 0, -1}}) {
        SCOPED_TRACE(row.slot + " " + std::to_string(row.level));
        EXPECT_EQ(fx::mastery_need(c, row.slot, row.level), row.need);
    }
    struct Row {
        const char *what;
        int64_t level, points, material;
        bool win;
        int64_t level_after, points_after;
    };
    // The fixture's mastery_gain holds a win and a loss amount per material level: {0, 0}, {25,
    // 5}, {8, 2}. The two-level climb is 8 + 25 = 33 points, less 10 for level 0 and 20 for level
    // 1, which leaves 3 at level 2. Material level 9 falls back to {8, 2}, so a win adds 8. At
    // level 2 nothing is spent any more, and 3 + 25 stays as 28.
    const Row rows[] = {
        {"a material level that gives nothing", 0, 8, 0, true, 0, 8},
        {"a loss", 0, 0, 1, false, 0, 5},
        {"a win climbing two levels", 0, 8, 1, true, 2, 3},
        {"a material level past the table uses its last pair", 1, 0, 9, true, 1, 8},
        {"the last row keeps the points", 2, 3, 1, true, 2, 28},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Dict r = record(Dict{});
        r["mastery"] = Dict{{"weapon", Dict{{"level", row.level}, {"points", row.points}}}};
        fx::gain(c, r, "weapon", row.material, row.win);
        // gain edits the record itself, while mastery reads a whole state, so the record is
        // wrapped under its key first.
        const fx::Mastery m = fx::mastery(Dict{{"familiars", r}}, "weapon");
        EXPECT_EQ(m.level, row.level_after);
        EXPECT_EQ(m.points, row.points_after);
    }
}

TEST(FamiliarMastery, ACombineFeedsTheSlotOfItsPicks) {
    // Several seeds are run, and the expected points follow from the result's own "win", so the
    // test does not depend on which seeds succeed.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        FamiliarsGame g;
        auto game = g.make();
        // 100 soul is more than the dearest level of the fixture costs (40), so the combine cannot
        // be refused for lack of soul.
        game->state()[fm::KEY] = record(Dict{{"fox:1", 1}}, {}, 100);
        game->rng().set_state(seed);
        const Dict result = fm::combine(*game, {"fox:1"});
        ASSERT_TRUE(json::flag(result, "ok"));
        const fx::Mastery m = fx::mastery(game->state(), "battle");
        // Adds the points spent on climbing back to those left over. A win gives 25, which is
        // level 1 with 15 left: 10 + 15. The factor 10 holds only up to level 1, because the next
        // level costs 20.
        EXPECT_EQ(m.level * 10 + m.points, json::flag(result, "win") ? 25 : 5);
        EXPECT_EQ(fx::mastery(game->state(), "attribute").points, 0);
    }
}

TEST(FamiliarAltar, StarsCountTheHighestLevelOfEachKindAndOpenRowsAtTheirNeed) {
    FamiliarsGame g;
    struct Row {
        const char *what;
        Dict owned;
        int64_t stars, level;
        double skill, soul;
    };
    // Copies do not count and level 0 adds nothing, so four fox:0 give no stars. The rows need 2
    // and 4 stars, and open rows add up: with fire at 3 and spear at 1 both are open, giving skill
    // 10 + 20 and soul 100 + 0.
    const Row rows[] = {
        {"nothing", Dict{}, 0, 0, 0, 0},
        {"a kind at levels 1 and 3 counts 3", Dict{{"fire:1", 1}, {"fire:3", 1}, {"fox:0", 4}}, 3, 1, 10,
         100},
        {"exactly the second row's need", Dict{{"fire:3", 1}, {"spear:1", 1}}, 4, 2, 30, 100},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Dict state{{"familiars", record(row.owned)}};
        EXPECT_EQ(fx::stars(state), row.stars);
        EXPECT_EQ(fx::altar_level(g.doc(), state), row.level);
        EXPECT_DOUBLE_EQ(fx::altar_totals(g.doc(), state).skill, row.skill);
        EXPECT_DOUBLE_EQ(fx::altar_totals(g.doc(), state).soul, row.soul);
    }
}

TEST(FamiliarCrypt, TheRowFollowsThePromotionRankAndNamesTheBonusKind) {
    FamiliarsGame g;
    struct Row {
        int64_t rank;
        double minutes;
        std::string bonus;
    };
    // The second row starts at rank 12, and rank 40 stays on it because it is the last. The
    // fixture's bonus_demon 101 comes out as water and 302 as sickle.
    for (const Row &row :
         {Row{0, 1, "water"}, Row{11, 1, "water"}, Row{12, 2, "sickle"}, Row{40, 2, "sickle"}}) {
        SCOPED_TRACE(row.rank);
        const Dict state{{"promotion", Dict{{"rank", row.rank}}}};
        EXPECT_DOUBLE_EQ(fx::sanctuary_row(g.doc(), state).minutes, row.minutes);
        EXPECT_EQ(fx::bonus_id(g.doc(), state), row.bonus);
    }
}

TEST(FamiliarCrypt, PeriodsAccrueUpToTheCapAndAMoveKeepsOnlyTheRunningPart) {
    FamiliarsGame g;
    auto game = g.make();
    game->state()["highest_stage"] = 2;
    // fire at level 1 and water at level 2 make 3 stars, which opens the first altar row and its
    // 100 % soul.
    game->state()[fm::KEY] = record(Dict{{"fire:1", 1}, {"water:2", 1}});
    ASSERT_TRUE(json::flag(fx::place(*game, "fire:1"), "ok"));
    EXPECT_EQ(fx::sanctuary(game->state()).since, int64_t(now(g)));
    // No whole minute has passed since placing, so there is nothing to pay.
    EXPECT_EQ(json::text(fx::harvest(*game), "message"), "Nothing to harvest yet.");

    // 10 orbs × level 1's factor 2 × stage 2, doubled by the open altar row (3 stars).
    ASSERT_EQ(fx::harvest_amount(g.doc(), game->state()), 80);
    g.economy.f->clock.advance_seconds(30 * 60 + 20);
    // 30 whole periods have passed, but one harvest pays at most 24. It moves `since` on by just
    // those 24 minutes, so 6 periods and the 20 seconds remain.
    EXPECT_EQ(fx::harvests_ready(g.doc(), game->state(), now(g)), 24);
    Dict result = fx::harvest(*game);
    ASSERT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(json::whole(result, "soul"), 24 * 80);
    EXPECT_EQ(json::whole(stored(*game), "soul"), 24 * 80);
    EXPECT_EQ(fx::harvests_ready(g.doc(), game->state(), now(g)), 6)
        << "the periods past the cap stay counted";

    // Water is this rank's bonus kind: 10 × 3 × 2 × 1.5 × 2.
    result = fx::place(*game, "water:2");
    ASSERT_TRUE(json::flag(result, "ok"));
    // The move first pays the 6 waiting periods at the old familiar's 80, not at the 180 of the
    // one moving in.
    EXPECT_EQ(json::whole(result, "soul"), 6 * 80);
    EXPECT_EQ(fx::sanctuary(game->state()).key, "water:2");
    // The 20 seconds of the unfinished period are carried over to the new familiar, so 40 more
    // complete a minute.
    EXPECT_EQ(fx::sanctuary(game->state()).since, int64_t(now(g)) - 20);
    EXPECT_EQ(fx::harvest_amount(g.doc(), game->state()), 180);
    g.economy.f->clock.advance_seconds(40);
    EXPECT_EQ(fx::harvests_ready(g.doc(), game->state(), now(g)), 1);
    const int64_t revision = json::whole(stored(*game), "revision");
    // Placing the familiar that is already there succeeds without doing anything: the period that
    // is ready is not paid out, and the revision stays as it was.
    result = fx::place(*game, "water:2");
    EXPECT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(json::text(result, "message"), "");
    EXPECT_FALSE(result.contains("soul"));
    EXPECT_EQ(json::whole(stored(*game), "revision"), revision) << "nothing saved";

    // Its familiar combined away, the crypt yields nothing.
    json::erase_stable(json::rec_mut(stored(*game), "owned"), "water:2");
    // One period is still waiting here, so the refusal below comes from the amount being 0 and not
    // from the clock.
    EXPECT_EQ(fx::harvest_amount(g.doc(), game->state()), 0);
    EXPECT_EQ(json::text(fx::harvest(*game), "message"), "Nothing to harvest yet.");
}

TEST(FamiliarCrypt, PlacingIsRefusedInTheOrderOfItsChecks) {
    struct Row {
        const char *what;
        Dict owned;
        Dict equipped;
        std::string key;
        std::string message;
    };
    // Each refused row trips exactly one check: fire:0 is owned and free but too low, earth:2 is
    // high enough but not owned, and the single fire:1 is worn. An equipped familiar takes up one
    // copy, so a second copy can go to the crypt. An empty message stands for success.
    const Row rows[] = {
        {"below the crypt's level", Dict{{"fire:0", 2}}, {}, "fire:0", "Level 1 or higher."},
        {"not owned", Dict{{"fire:1", 1}}, {}, "earth:2", "Not owned."},
        {"its one copy equipped", Dict{{"fire:1", 1}}, Dict{{"attribute", "fire:1"}}, "fire:1",
         "This wraithkin is in use."},
        {"two copies, one equipped", Dict{{"fire:1", 2}}, Dict{{"attribute", "fire:1"}}, "fire:1", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FamiliarsGame g;
        auto game = g.make();
        game->state()[fm::KEY] = record(row.owned, row.equipped);
        // A full copy, so that a refusal is seen to leave the entire state alone and not just the
        // crypt.
        const Dict before = game->state();
        const Dict result = fx::place(*game, row.key);
        EXPECT_EQ(json::flag(result, "ok"), row.message.empty());
        EXPECT_EQ(json::text(result, "message"), row.message);
        if (!row.message.empty())
            EXPECT_EQ(game->state(), before);
        else
            EXPECT_EQ(fx::sanctuary(game->state()).key, row.key);
    }
}

TEST(FamiliarCovens, TheHighestLevelOpensThemAndLoadingNeedsEveryFamiliar) {
    FamiliarsGame g;
    auto game = g.make();
    game->state()[fm::KEY] = record(Dict{{"fox:0", 1}});
    EXPECT_EQ(fx::preset_count(g.doc(), game->state()), 0);
    EXPECT_EQ(json::text(fx::save_preset(*game, 0), "message"), "Preset locked.");

    game->state()[fm::KEY] = record(Dict{{"fox:0", 1}, {"fire:1", 1}}, Dict{{"battle", "fox:0"}});
    // The highest level owned sets the count: 0 at level 0, 1 at level 1 and all 3 at level 2.
    // Indexes start at 0, so with one open coven index 1 is still locked.
    EXPECT_EQ(fx::preset_count(g.doc(), game->state()), 1);
    EXPECT_EQ(json::text(fx::save_preset(*game, 1), "message"), "Preset locked.");
    ASSERT_TRUE(json::flag(fx::save_preset(*game, 0), "ok"));

    json::rec_mut(stored(*game), "owned")["spear:2"] = 1;
    EXPECT_EQ(fx::preset_count(g.doc(), game->state()), 3);
    ASSERT_TRUE(json::flag(fm::equip(*game, "fire:1"), "ok"));
    // Saving at index 2 while only index 0 exists pads the list with an empty entry at 1 and
    // leaves the first coven as it was.
    ASSERT_TRUE(json::flag(fx::save_preset(*game, 2), "ok"));
    const List &presets = json::list(stored(*game), "presets");
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].as_object(), (Dict{{"battle", "fox:0"}}));
    EXPECT_TRUE(presets[1].as_object().empty());
    EXPECT_EQ(json::whole(stored(*game), "preset"), 2);

    EXPECT_EQ(json::text(fx::load_preset(*game, 1), "message"), "Empty preset.");
    EXPECT_EQ(json::text(fx::load_preset(*game, 3), "message"), "Empty preset.");
    // Loading replaces the whole equipped map instead of merging into it, so the fire:1 equipped
    // above comes off.
    ASSERT_TRUE(json::flag(fx::load_preset(*game, 0), "ok"));
    EXPECT_EQ(json::rec(stored(*game), "equipped"), (Dict{{"battle", "fox:0"}}));
    EXPECT_EQ(fm::element(game->state()), "");

    json::erase_stable(json::rec_mut(stored(*game), "owned"), "fire:1");
    const Dict before = game->state();
    // Coven 2 holds fox:0 and fire:1. The fox is still owned, but one missing familiar refuses the
    // load as a whole, and nothing is equipped in part.
    EXPECT_EQ(json::text(fx::load_preset(*game, 2), "message"), "A wraithkin of this coven is gone.");
    EXPECT_EQ(game->state(), before);
}

TEST(FamiliarExtras, AFailedSaveRollsBackAndSaysSo) {
    FamiliarsGame g;
    auto game = g.make();
    // A level 1 familiar opens the first coven, so the call gets past the lock check and reaches
    // the save that fails.
    game->state()[fm::KEY] = record(Dict{{"fox:1", 1}});
    const Dict before = game->state();
    g.fail_next_save();
    EXPECT_EQ(json::text(fx::save_preset(*game, 0), "message"), "Could not be saved.");
    EXPECT_EQ(game->state(), before);
}

TEST(FamiliarExtras, TheStatStepAddsMasteryAndTheAltarOnlyWithARecord) {
    FamiliarsGame g;
    HeroStats stats;
    stats.attack = 100;
    stats.health = 100;
    // Without a record the stats come back unchanged, which lets the same object serve as the base
    // of 100 for the second half.
    fx::apply_to_stats(g.doc(), stats, Dict{});
    EXPECT_DOUBLE_EQ(stats.familiar_strike_bonus, 0.0);
    EXPECT_DOUBLE_EQ(stats.attack, 100);

    // Weapon mastery 2 sums rows 1 and 2 (row 0 never counts); 3 stars open the first altar row.
    Dict r = record(Dict{{"fire:3", 1}}, Dict{{"attribute", "fire:3"}});
    r["mastery"] = Dict{{"weapon", Dict{{"level", 2}, {"points", 0}}}};
    fx::apply_to_stats(g.doc(), stats, Dict{{"familiars", r}});
    // Rows 1 and 2 each give 10 to equip_atk and 10 to player_atk, hence 20 + 20; equip_hp is
    // twice as much, hence 40 for health. Had row 0 counted, its 99 would show at once.
    EXPECT_DOUBLE_EQ(stats.attack, 100 * (1 + (20 + 20) / 100.0));
    EXPECT_DOUBLE_EQ(stats.health, 100 * (1 + 40 / 100.0));
    // This is mastery's attribute column, 5 + 5 %, credited to the element of the equipped fire:3.
    // The familiar's own 40 % skill is not part of this step.
    EXPECT_NEAR(stats.witness_affinity.fire, 0.10, 1e-12);
    // 60 is familiar_atk, 30 from each of the two rows, and 10 is the skill of the open altar row.
    EXPECT_NEAR(stats.familiar_strike_bonus, (60 + 10) / 100.0, 1e-12);
}
