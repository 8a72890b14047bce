// Growth points over a game: the budget, spending and the reset with their refusals and failed saves,
// the three stat hooks with their factors, the save check and a save whose content shrank.

#include "growth_fixture.h"

#include "game/hero_stat_record.h"
#include "save/game_saver.h"
#include "support/analytics_recorder.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace growth_test;

namespace {

// `claimed` counts the written grades and so is also the index of the grade in progress, whose bar
// holds `sp`. `over` maps a stat to its Over steps, not to levels.
Dict ledger_at(int64_t claimed, int64_t sp, Dict over = {}) {
    return Dict{{"version", 3}, {"revision", 1}, {"claimed", claimed}, {"sp", sp}, {"over", std::move(over)}};
}

} // namespace

// The budget is 4 + 3 × (level - 1) + refund + ledger points. In the fourth case 50 of 100 SP
// lights 2 of 4 nodes, so grade 1 adds 2 × 2 beside the 4 of the written grade 0.
TEST(GrowthBudget, BasePerLevelRefundAndLedgerPointsAddUp) {
    struct Case {
        const char *name;
        int64_t level;
        int64_t refund;
        Dict ledger;
        int64_t budget;
    };
    const Case cases[] = {
        {"a new hero has the base points", 1, 0, {}, 4},
        {"each level above 1 adds three", 11, 0, {}, 4 + 30},
        {"the talent refund counts", 11, 7, {}, 4 + 30 + 7},
        // One written grade lights 4 nodes of 1; half the bar of grade 1 lights 2 nodes of 2.
        {"the ledger's lit nodes count", 1, 0, ledger_at(1, 50), 4 + 4 + 4},
        {"the last grade counts its own nodes", 1, 0, ledger_at(2, 100), 4 + 4 + 8 + 12},
    };
    GrowthGame g;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto game = g.make();
        game->state()["level"] = c.level;
        growth_record(*game)["tree_refund"] = c.refund;
        // An empty ledger in a case leaves the state as make() built it.
        if (!c.ledger.empty())
            game->state()[drill_ledger::KEY] = c.ledger;
        EXPECT_EQ(growth_points::budget(g.db(), game->state()), c.budget);
        // Nothing is spent here, so the points available must equal the whole budget.
        EXPECT_EQ(json::whole(game->growth_points_summary(), "available"), c.budget);
    }
}

TEST(GrowthBudget, TheTalentRefundIsGrantedOnceAtTheFirstRecalculation) {
    GrowthGame g;
    auto game = g.make();
    // A new hero is granted nothing.
    EXPECT_EQ(json::whole(growth_record(*game), "tree_refund", -1), 0);

    // Taking the field away, not setting it to 0, is what makes the grant due: a stored 0 already
    // counts as granted. At level 40 the grant is 40 - 1 = 39, and at level 45 the stored 39
    // stays.
    json::erase_stable(growth_record(*game), "tree_refund");
    game->state()["level"] = 40;
    game->recalculate();
    EXPECT_EQ(json::whole(growth_record(*game), "tree_refund"), 39);
    game->state()["level"] = 45;
    game->recalculate();
    EXPECT_EQ(json::whole(growth_record(*game), "tree_refund"), 39);
    EXPECT_EQ(growth_points::budget(g.db(), game->state()), 4 + 3 * 44 + 39);
}

TEST(GrowthBudget, EnsureCutsStatsToTheirMaxLvAndMakesAMissingRecord) {
    GrowthGame g;
    auto game = g.make();
    game->state()["level"] = 20;
    // Level 20 gives 4 + 57 = 61 points, so the 17 spent fit the budget and only the Max Lv of 10
    // can cut Strength.
    growth_record(*game)["spent"] = Dict{{"str", 14}, {"hp", 3}};
    growth_points::ensure(g.db(), game->state());
    EXPECT_EQ(spent(*game, "str"), 10);
    EXPECT_EQ(spent(*game, "hp"), 3);
    // Over steps raise the ceiling: 2 steps of 5.
    game->state()[drill_ledger::KEY] = ledger_at(1, 0, Dict{{"str", 2}});
    // 10 base levels + 2 steps × 5 = 20. The ceiling is read from the ledger at once, without
    // another ensure().
    EXPECT_EQ(growth_points::max_level(g.db(), game->state(), "str"), 20);

    // The new record has no tree_refund, since ensure() makes the record but does not grant the
    // refund; a later recalculation can still see that it is due.
    game->state().erase(growth_points::KEY);
    growth_points::ensure(g.db(), game->state());
    EXPECT_EQ(game->state().at(growth_points::KEY), (Dict{{"spent", Dict{}}, {"revision", 0}}));
}

// The checks run as stat and count, then Max Lv, then points left. A count that is too high is cut
// to the smaller of points and room: level 10 gives 31 points, 3 are spent and 28 are left, but
// Strength has room for 7, so 50 becomes 7.
TEST(GrowthSpend, RefusalsComeInOrderAndACountAboveWhatIsLeftSpendsTheRest) {
    struct Case {
        const char *name;
        int64_t level;
        Dict spent;
        const char *stat;
        int64_t count;
        bool ok;
        std::string message;
        int64_t str_after;
    };
    const Case cases[] = {
        {"an unknown stat", 10, {}, "wis", 1, false, "Choose a Growth stat.", 0},
        {"a count below one", 10, {}, "str", 0, false, "Choose a Growth stat.", 0},
        // Level 4 gives 13 points, all spent.
        {"Max Lv comes before the points", 4, Dict{{"str", 10}, {"hp", 3}}, "str", 1, false,
         "Strength is at Max Lv 10. Raise it in the Drill Ledger.", 10},
        {"no points left", 1, Dict{{"hp", 4}}, "str", 1, false,
         "No Growth points left. Earn more by levelling up.", 0},
        {"more than the points left", 1, {}, "str", 9, true, "Strength +4", 4},
        {"more than the room left", 10, Dict{{"str", 3}}, "str", 50, true, "Strength +7", 10},
    };
    GrowthGame g;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto game = g.make();
        game->state()["level"] = c.level;
        growth_record(*game)["spent"] = c.spent;
        const Dict result = game->growth_points_spend(c.stat, c.count);
        EXPECT_EQ(json::flag(result, "ok"), c.ok);
        EXPECT_EQ(json::text(result, "message"), c.message);
        EXPECT_EQ(spent(*game, "str"), c.str_after);
        // The revision moves by one for a whole purchase, whatever its count, and a refusal leaves
        // it alone.
        EXPECT_EQ(json::whole(growth_record(*game), "revision"), c.ok ? 1 : 0);
    }
}

TEST(GrowthSpend, WithoutTheDocumentThereIsNothingToSpendOnOrReset) {
    // The plain economy game carries no growth document, so even "str" is an unknown stat and gets
    // the same refusal as a bad id.
    economy_test::EconomyGame g;
    auto game = g.make();
    game->state()["level"] = 10;
    const Dict before = game->state();
    EXPECT_EQ(json::text(game->growth_points_spend("str", 1), "message"), "Choose a Growth stat.");
    EXPECT_EQ(json::text(game->growth_points_reset(), "message"), "Nothing to reset.");
    EXPECT_EQ(game->state(), before);
}

TEST(GrowthSpend, AFailedSaveSpendsNothing) {
    GrowthGame g;
    auto game = g.make();
    const Dict before = game->state();
    // The attack is compared too, because restoring the state alone would leave the computed stats
    // with points that were never saved.
    const double attack = game->stats()->attack;
    g.fail_next_save();
    const Dict result = game->growth_points_spend("str", 2);
    EXPECT_FALSE(json::flag(result, "ok"));
    EXPECT_EQ(json::text(result, "message"), "Growth could not be saved. Nothing was spent.");
    EXPECT_EQ(game->state(), before);
    EXPECT_EQ(game->stats()->attack, attack);
}

TEST(GrowthSpend, DeferredTapsOnlyMarkTheSaveUnlessTheNextCommitIsToFail) {
    GrowthGame g;
    auto game = g.make();
    game->state()["level"] = 10;
    game->set_defer_saves(true);
    // Level 10 gives 31 points and Health has a Max Lv of 10, so ten single taps fill it exactly
    // and none may be refused.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(json::flag(game->growth_points_spend("hp", 1), "ok")) << i;
    EXPECT_EQ(spent(*game, "hp"), 10);
    EXPECT_TRUE(game->saver().has_pending_save());

    // The debug failure rolls back, so that commit needs its snapshot.
    g.economy.f->services.development = true;
    auto dev = g.economy.f->make(g.economy.data);
    dev->new_game("female", "class_muhurcu");
    dev->state()["level"] = 10;
    dev->set_defer_saves(true);
    // Taken after the level is set and saves are deferred, so the comparison covers only what the
    // failed tap did. Deferred taps must still roll back fully in this case.
    const Dict before = dev->state();
    dev->set_debug_fail_next_commit(true);
    EXPECT_FALSE(json::flag(dev->growth_points_spend("hp", 1), "ok"));
    EXPECT_EQ(dev->state(), before);
}

TEST(GrowthReset, ReturnsEveryPointForItsDiamondsAndReportsOnlyASavedReset) {
    GrowthGame g;
    auto game = g.make();
    test_support::AnalyticsRecorder analytics(*game);
    game->state()["level"] = 10;
    json::rec_mut(game->state(), "wallets")["diamond"] = 500;
    // 500 Diamond would cover the price, so this refusal comes from the empty record alone. The
    // next one is a single Diamond short, 49 of 50.
    EXPECT_EQ(json::text(game->growth_points_reset(), "message"), "Nothing to reset.");

    growth_record(*game)["spent"] = Dict{{"str", 5}, {"dodge", 2}};
    json::rec_mut(game->state(), "wallets")["diamond"] = 49;
    EXPECT_EQ(json::text(game->growth_points_reset(), "message"), "Requires 50 Diamond.");

    json::rec_mut(game->state(), "wallets")["diamond"] = 60;
    g.fail_next_save();
    const Dict before = game->state();
    EXPECT_EQ(json::text(game->growth_points_reset(), "message"),
              "Reset could not be saved. Nothing changed.");
    EXPECT_EQ(game->state(), before);
    // The spend event must wait for the save; sent earlier, it would report 50 Diamond that the
    // rollback has given back.
    EXPECT_TRUE(analytics.events.empty());

    // Lifts the planned write failure, so the same reset can now go through on the same state.
    g.economy.f->faulty.clear();
    const Dict result = game->growth_points_reset();
    EXPECT_TRUE(json::flag(result, "ok"));
    EXPECT_EQ(json::text(result, "message"), "Growth points returned.");
    // The stats stay listed at 0 instead of being erased. The wallet goes from 60 to 10, which
    // shows that the failed try charged nothing.
    EXPECT_EQ(json::rec(growth_record(*game), "spent"), (Dict{{"str", 0}, {"dodge", 0}}));
    EXPECT_EQ(json::whole(json::rec(game->state(), "wallets"), "diamond"), 10);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"spend growth_reset 50"});
}

TEST(GrowthReset, IsFreeWhenTheContentAsksNothing) {
    GrowthGame g([](Dict &growth, Dict &) { growth["reset_cost_diamond"] = 0; });
    auto game = g.make();
    // A point has to be spent first, since a reset with nothing spent is refused.
    growth_record(*game)["spent"] = Dict{{"str", 1}};
    EXPECT_TRUE(json::flag(game->growth_points_reset(), "ok"));
    EXPECT_EQ(spent(*game, "str"), 0);
}

// A stage-scaled stat gets (300 + 1.2 × stage) / 301.2, so stage 1 is exactly 1 and stage 1000 is
// 1500 / 301.2, about 4.98. A missing stage or stage 0 also gives 1 and never less. Health is not
// stage scaled and stays at 1.
TEST(GrowthFactors, StageFactorGrowsFromOneAtTheFirstStage) {
    GrowthGame g;
    const struct {
        const char *stat;
        std::optional<int64_t> stage;
        double factor;
    } cases[] = {
        {"str", std::nullopt, 1.0},
        {"str", 0, 1.0},
        {"str", 1, 1.0},
        {"str", 2, (300.0 + 2.4) / 301.2},
        {"str", 1000, (300.0 + 1200.0) / 301.2},
        {"hp", 1000, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stat) + " at " + std::to_string(c.stage.value_or(-1)));
        Dict state;
        if (c.stage)
            state["highest_stage"] = *c.stage;
        EXPECT_DOUBLE_EQ(growth_points::stage_factor(g.db(), state, c.stat), c.factor);
        // Without Wyrmblood pages, awakening or shrine options the stage is the only factor.
        EXPECT_DOUBLE_EQ(growth_points::point_factor(g.db(), state, c.stat), c.factor);
    }
}

// The parts run in the order flat, secondary, percent on one HeroStats, so each expected value
// builds on the part before. Called in another order, the percentages would miss the flat amounts.
TEST(GrowthHooks, EachPartWritesItsStatsFromTheEffectivePoints) {
    GrowthGame g;
    // Strength 15 counts as its Max Lv 10; the stage factor at stage 11 is 313.2 / 301.2.
    Dict state{
        {"level", 100},
        {"highest_stage", 11},
        {growth_points::KEY,
         Dict{{"spent",
               Dict{{"str", 15}, {"hp", 2}, {"vit", 3}, {"cri", 1}, {"luk", 2}, {"acc", 4}, {"dodge", 5}}},
              {"revision", 1}}}};
    HeroStats s;
    s.attack = 100.0;
    s.health = 1000.0;
    s.crit_multiplier = 1.5;
    s.inscription_hp_regen = 10.0;
    s.inscription_gold = 0.2;
    const double stage = 313.2 / 301.2;

    growth_points::apply_flat(s, g.db(), state);
    // The stage factor multiplies the flat amount only: 10 points × 2 × 1.04 adds about 20.8. The
    // later percentage is a plain 10 × 1 % = 10 %.
    EXPECT_DOUBLE_EQ(s.attack, 100.0 + 10 * 2.0 * stage);
    EXPECT_DOUBLE_EQ(s.health, 1020.0);
    EXPECT_DOUBLE_EQ(s.crit_multiplier, 1.6);

    growth_points::apply_secondary(s, g.db(), state);
    EXPECT_DOUBLE_EQ(s.inscription_hp_regen, 13.0);
    // 4 points × 3 add 12 to the 100 accuracy that a fresh HeroStats starts with.
    EXPECT_DOUBLE_EQ(s.accuracy, 112.0);
    EXPECT_DOUBLE_EQ(s.dodge, 10.0);
    EXPECT_DOUBLE_EQ(s.inscription_gold, 0.4);

    const double attack = s.attack;
    growth_points::apply_percent(s, g.db(), state);
    EXPECT_DOUBLE_EQ(s.attack, attack * 1.1);
    EXPECT_DOUBLE_EQ(s.health, 1020.0 * 1.2);
    // Regeneration keeps its share of health, then gains 3 % of the new health.
    EXPECT_NEAR(s.inscription_hp_regen, 13.0 * 1.2 + 1224.0 * 0.03, 1e-9);
    EXPECT_NEAR(s.crit_multiplier, 1.6 * 1.1, 1e-12);
    // Gold is a bonus on top of 1, and the percentage takes the whole of it: (1 + 0.4) × (1 + 2 ×
    // 0.5) - 1 = 1.8, not 0.4 × 2 = 0.8.
    EXPECT_NEAR(s.inscription_gold, 1.8, 1e-12);
}

TEST(GrowthHooks, NoPointsLeaveEveryStatToTheLastBitAndZeroHealthStaysFinite) {
    GrowthGame g;
    Dict state{{growth_points::KEY, Dict{{"spent", Dict{}}, {"revision", 0}}}};
    HeroStats s;
    // These values have no exact binary form. Even (1 + 0.1) - 1 does not give back 0.1, so a stat
    // without points has to be left untouched, not multiplied by a factor of 1.
    s.attack = 0.1;
    s.health = 0.3;
    s.inscription_hp_regen = 0.7;
    s.inscription_gold = 0.1;
    const std::string before = json::print_sorted(to_json(s)).text;
    growth_points::apply_flat(s, g.db(), state);
    growth_points::apply_secondary(s, g.db(), state);
    growth_points::apply_percent(s, g.db(), state);
    EXPECT_EQ(json::print_sorted(to_json(s)).text, before);

    state[growth_points::KEY].as_object()["spent"] = Dict{{"vit", 5}};
    HeroStats dead;
    dead.health = 0.0;
    dead.inscription_hp_regen = 4.0;
    // Regeneration follows its share of health, and 4 / 0 has no finite value. The result must be
    // 0, since a NaN here would spread to whatever is computed from it.
    growth_points::apply_percent(dead, g.db(), state);
    EXPECT_EQ(dead.inscription_hp_regen, 0.0);
}

TEST(GrowthHooks, FlatAmountsTakeLaterMultipliersAndPercentTakesWhatPromotionAdded) {
    GrowthGame g;
    auto game = g.make();
    StatHooks &hooks = GameProbe(*game).stat_hooks();
    hooks.reader(StatInput::ShrineTotals) = [](const GameState &) { return Dict{{"character_atk", 100.0}}; };
    hooks.step("promotion")->apply = [](GameState &, HeroStats &s) { s.attack += 1000.0; };
    game->recalculate();
    // Measured with both hooks already in place, so the shrine's doubling and promotion's 1000 are
    // in the base and the later difference comes from the three points alone.
    const double without = game->stats()->attack;

    growth_record(*game)["spent"] = Dict{{"str", 3}};
    game->recalculate();
    // 3 points × 2 doubled by the shrine's 100 %, then all of it, promotion's share too, × 1.03.
    EXPECT_NEAR(game->stats()->attack, (without + 12.0) * 1.03, 1e-9);
}

// The record is judged against the budget but not against Max Lv: Strength 12 passes here, and
// ensure() is what cuts it. The exact case spends 36 against 31 + 5, the last case 32 against 31,
// and a refund may be at most 10 - 1 = 9.
TEST(GrowthValid, RejectsWhatBreaksTheRecordAndKeepsWhatPasses) {
    GrowthGame g;
    const struct {
        const char *name;
        Dict record;
        bool ok;
    } cases[] = {
        {"an empty record", Dict{{"spent", Dict{}}, {"revision", 0}}, true},
        {"a stat above its Max Lv", Dict{{"spent", Dict{{"str", 12}}}}, true},
        {"exactly the budget",
         Dict{{"spent", Dict{{"str", 10}, {"hp", 10}, {"vit", 10}, {"dodge", 6}}}, {"tree_refund", 5}}, true},
        {"spent is no record", Dict{{"spent", List{}}}, false},
        {"a negative value", Dict{{"spent", Dict{{"str", -1}}}}, false},
        {"a fractional value", Dict{{"spent", Dict{{"str", 1.5}}}}, false},
        {"a stat the content does not list", Dict{{"spent", Dict{{"wis", 1}}}}, false},
        {"a refund above level - 1", Dict{{"spent", Dict{}}, {"tree_refund", 10}}, false},
        {"more than the budget", Dict{{"spent", Dict{{"str", 10}, {"hp", 10}, {"vit", 10}, {"acc", 2}}}},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Level 10: 4 + 27 points and the refund.
        const Dict state{{"level", 10}, {growth_points::KEY, c.record}};
        SaveCheck check;
        check.data = g.db();
        EXPECT_EQ(growth_points::valid(state, check), c.ok) << check.reason;
    }
    // This check has no content attached. A save without a growth record passes as well, so a
    // missing record does not make a save invalid.
    SaveCheck check;
    EXPECT_TRUE(growth_points::valid(Dict{{"level", 1}}, check));
    // Without the content no stat id or budget is judged.
    EXPECT_TRUE(growth_points::valid(
        Dict{{"level", 1}, {growth_points::KEY, Dict{{"spent", Dict{{"wis", 99}}}}}}, check));
}

TEST(GrowthContent, ASaveThatSpentMoreThanAShrunkBudgetLoadsAndSavesAgain) {
    GrowthGame g;
    auto game = g.make();
    game->state()["level"] = 10;
    // The three purchases take 30 of the 31 points that level 10 gives, and each one stays within
    // its stat's Max Lv.
    ASSERT_TRUE(json::flag(game->growth_points_spend("str", 10), "ok"));
    ASSERT_TRUE(json::flag(game->growth_points_spend("dodge", 10), "ok"));
    ASSERT_TRUE(json::flag(game->growth_points_spend("acc", 10), "ok"));
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));

    // The same save under content with a point a level and no Accuracy: 4 + 9 points.
    fixture::Root shrunk;
    economy_test::economy_content(shrunk);
    Dict growth = growth_doc();
    growth["points_per_level"] = 1;
    growth["stats"].as_object().erase("acc");
    shrunk.files[std::string(growth_points::PATH)] = growth;
    shrunk.files[std::string(drill_ledger::PATH)] = ledger_doc();
    shrunk.write();
    auto data = std::make_shared<const ContentDB>(shrunk.pack());
    ASSERT_TRUE(data->errors.empty()) << data->errors.front();
    // Made from the same fixture as the first game, so load_game() finds the save written above
    // while the rules come from the smaller content.
    auto later = g.economy.f->make(data);
    ASSERT_TRUE(json::flag(later->load_game(false), "ok"));
    // Accuracy is dropped with its stat. Of the 13 points Strength keeps its 10 and Dodge gets the
    // 3 left, so the total meets the new budget exactly. Without this cut the 20 points would fail
    // valid(), which rejects a record above its budget.
    EXPECT_EQ(json::rec(growth_record(*later), "spent"), (Dict{{"str", 10}, {"dodge", 3}}));
    EXPECT_TRUE(json::flag(later->save_game(), "ok"));
}
