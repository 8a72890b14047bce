// The Vigil Font over a small table: its table checks, basin prices with their soft growth and the cap,
// the oil credit with the companions' bonus, buying a basin level with its refusals in order and a
// failed save, the stat effects, the awakening's refusals, crystals and offerings, and the validator.

#include "relic_fixture.h"

#include "game/content_db.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace relic_test;

namespace {

// Loads a whole game over the edited table and hands back the content errors by value, since the
// game that owns the list dies when the function returns. An empty result means the edit was
// accepted.
std::vector<std::string> font_errors(std::function<void(Dict &)> edit) {
    RelicGame t({.font = std::move(edit)});
    return t.economy.data->errors;
}

// Matches the path, the field and the colon after it at the start of the message. The closing
// colon matters: "rows" must not be satisfied by an error about "rows[1].max_level".
bool names(const std::vector<std::string> &errors, const std::string &field) {
    const std::string prefix = std::string(vf::PATH) + ": " + field + ": ";
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.starts_with(prefix); });
}

// A saved spirit instance of `id` at a rarity and awakening.
Dict spirit(const char *id, int64_t rarity, int64_t awakening) {
    // Builds the fields by hand instead of going through the game, so a test can set rarity and
    // awakening to values on either side of a limit.
    return Dict{{"id", id}, {"rarity", rarity}, {"awakening", awakening}};
}

} // namespace

TEST(VigilFontContent, TheSmallTableLoadsWithItsDefaults) {
    RelicGame t({.font = [](Dict &d) {
        Dict &a = d["awakening"].as_object();
        for (const char *k : {"max_level", "open_mythic_spirits", "clears_per_step",
                              "offering_oil_per_gauge_point", "random_factor"})
            a.erase(k);
        // Row 1 is the flame, whose usual unlock depth is 4, so the 1 read below can come only
        // from the default.
        d["rows"].as_array()[1].as_object().erase("unlock_depth");
    }});
    // The assertion stops the test here on an error, because the lines below follow the row
    // pointers without a null check. The first error is read only when the list is not empty.
    ASSERT_TRUE(t.economy.data->errors.empty()) << t.economy.data->errors.front();
    const vf::Content &c = vf::doc(t.db());
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(c.awakening.max_level, 10);
    EXPECT_EQ(c.awakening.open_mythic_spirits, 12);
    EXPECT_EQ(c.awakening.clears_per_step, 10);
    EXPECT_EQ(c.awakening.offering_oil_per_gauge_point, 10);
    EXPECT_DOUBLE_EQ(c.awakening.random_factor, 0.1);
    EXPECT_EQ(c.row("flame")->unlock_depth, 1);
    // Without its own soft growth a basin keeps its growth past soft_after.
    EXPECT_DOUBLE_EQ(c.row("flame")->soft_growth, 1.5);
    // With the default start of soft growth a million levels up, the ordinary growth is what
    // prices a basin that names no soft_after.
    EXPECT_EQ(c.row("flame")->soft_after, 1'000'000);
}

TEST(VigilFontContent, ABrokenTableStopsTheLoadNamingTheField) {
    struct Case {
        const char *field;
        std::function<void(Dict &)> edit;
    };
    // Each edit spoils one field of an otherwise good table. The kinds of damage differ on
    // purpose: a wrong type, a missing value, a duplicate id, a list of the wrong length, a zero
    // gauge, a negative factor and a missing list.
    const std::vector<Case> cases = {
        {"rows[1].max_level", [](Dict &d) { d["rows"].as_array()[1].as_object()["max_level"] = "five"; }},
        {"rows[0].cost_base", [](Dict &d) { d["rows"].as_array()[0].as_object().erase("cost_base"); }},
        {"rows[2].id", [](Dict &d) { d["rows"].as_array()[2].as_object()["id"] = "wick"; }},
        {"awakening.steps[0].choice_points",
         [](Dict &d) {
             // Two points where a step offers three crystals; the error names the list itself and
             // not one of its entries.
             d["awakening"].as_object()["steps"].as_array()[0].as_object()["choice_points"] = List{1, 2};
         }},
        {"awakening.steps[1].gauge",
         [](Dict &d) { d["awakening"].as_object()["steps"].as_array()[1].as_object()["gauge"] = 0; }},
        {"awakening.random_factor", [](Dict &d) { d["awakening"].as_object()["random_factor"] = -1; }},
        {"basins_retired", [](Dict &d) { d["basins_retired"] = "yes"; }},
        {"rows", [](Dict &d) { d.erase("rows"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // Asks for at least one error on the field, so further errors caused by the same edit do
        // not fail the case.
        EXPECT_TRUE(names(font_errors(c.edit), c.field));
    }
}

TEST(VigilFontContent, AMissingTableIsAContentErrorNotABrokenSave) {
    economy_test::EconomyGame economy(false,
                                      [](fixture::Root &root) { root.files.erase(std::string(vf::PATH)); });
    const std::vector<std::string> &errors = economy.data->errors;
    // With the file gone there is no field to name, so only the path and its colon are matched.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string &e) {
        return e.starts_with(std::string(vf::PATH) + ": ");
    }));
}

TEST(VigilFontBasins, PricesGrowSoftlyPastSoftAfterRoundHalvesAwayAndStopPastTheCap) {
    RelicGame t;
    const vf::Content &c = vf::doc(t.db());
    struct Case {
        const char *basin;
        int64_t level;
        int64_t price;
    };
    // The wick starts at 10, doubles up to level 2 and triples after it: 10, 20, 40, then 120 and
    // 360. The flame is 10 × 1.5³ = 33.75 at level 3. A level here is the one already held, so the
    // price is for the next.
    const Case cases[] = {
        {"wick", 0, 10},
        {"wick", 1, 20},
        {"wick", 2, 40}, // × cost_growth up to soft_after
        {"wick", 3, 120},
        {"wick", 4, 360}, // then × soft_growth
        {"flame", 1, 15},
        {"flame", 3, 34}, // 33.75 rounds up
        {"halo", 0, 1'000'000'000'000'000},
        {"halo", 1, vf::OIL_CAP + 1}, // 1e16 passes the cap: never affordable
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.basin) + " " + std::to_string(k.level));
        // price_at follows the curve alone and does not look at the basin's max level: the wick is
        // full at 3, yet levels 3 and 4 still have prices. Refusing a full basin is left to raise.
        EXPECT_EQ(vf::price_at(*c.row(k.basin), k.level), k.price);
    }
    // cost takes the level from the saved record, so a wick at level 2 must give the same 40 as
    // the table above.
    t.font(Dict{{"rows", Dict{{"wick", 2}}}});
    EXPECT_EQ(vf::cost(t.db(), t.state(), "wick"), 40);
}

TEST(VigilFontCredit, TheCompanionBonusIsFlooredAndCreditsClampAtTheCap) {
    RelicGame t;
    // Without a companion bonus the amount goes in unchanged, both to the oil held and to the
    // lifetime sum, and the revision moves from 0 to 1.
    vf::credit(t.g(), 7);
    EXPECT_EQ(t.oil(), 7);
    EXPECT_EQ(json::whole(t.font(), "earned"), 7);
    EXPECT_EQ(json::whole(t.font(), "revision"), 1);

    // Replaces the companions' step of the stat calculation, so the bonus comes from a fixed 0.25
    // and no real companion has to be set up.
    GameProbe(t.g()).stat_hooks().step("companions")->apply = [](GameState &, HeroStats &s) {
        s.companions_v2 = Dict{{"oil_gain", 0.25}};
    };
    // The replaced step takes effect only when the stats are calculated, so this must come before
    // the second credit.
    t.g().recalculate();
    vf::credit(t.g(), 10);
    EXPECT_EQ(t.oil(), 7 + 12) << "10 × 1.25 = 12.5, floored";

    vf::credit(t.g(), -50);
    EXPECT_EQ(t.oil(), 19) << "a negative credit adds nothing";
    EXPECT_EQ(json::whole(t.font(), "revision"), 3) << "but still marks the record";

    // Oil and earned start at different distances from the cap, 5 and 1 below it, to show that
    // each is clamped by itself.
    t.font(Dict{{"oil", vf::OIL_CAP - 5}, {"earned", vf::OIL_CAP - 1}});
    vf::credit(t.g(), 1e18);
    EXPECT_EQ(t.oil(), vf::OIL_CAP);
    EXPECT_EQ(json::whole(t.font(), "earned"), vf::OIL_CAP);
}

// The refusals are compared by their exact text, because several conditions can fail at once and
// the text shows which one was tested first.
TEST(VigilFontBasins, RaiseRefusesInOrderAndChangesNothing) {
    struct Case {
        const char *what;
        RelicTables tables;
        Dict record; // empty: no record
        const char *basin;
        int64_t depth;
        std::string message;
    };
    // Each record passes what is not under test. The full wick holds 500 oil, more than the 120
    // its curve gives at level 3, so the refusal is about the level. The halo at level 1 costs one
    // more than the cap, so even a full store of oil cannot pay.
    const Case cases[] = {
        {"an unknown basin", {}, Dict{{"earned", 5}, {"oil", 500}}, "lamp", 9, "Unknown basin."},
        {"retired basins",
         {.font = [](Dict &d) { d["basins_retired"] = true; }},
         Dict{{"earned", 5}, {"oil", 500}},
         "wick",
         9,
         "The basins are sealed. Awaken the Font instead."},
        {"too shallow", {}, Dict{{"earned", 5}, {"oil", 500}}, "flame", 3, "Reach Grove depth 4 first."},
        {"deep enough, but no oil ever earned", {}, Dict{}, "flame", 9, "Reach Grove depth 4 first."},
        {"earned nothing, oil given directly",
         {},
         Dict{{"oil", 500}},
         "wick",
         9,
         "Reach Grove depth 1 first."},
        {"full",
         {},
         Dict{{"earned", 5}, {"oil", 500}, {"rows", Dict{{"wick", 3}}}},
         "wick",
         9,
         "This basin is full."},
        {"too little oil",
         {},
         Dict{{"earned", 5}, {"oil", 19}, {"rows", Dict{{"wick", 1}}}},
         "wick",
         9,
         "Requires 20 Lantern Oil."},
        {"a price past the cap",
         {},
         Dict{{"earned", 5}, {"oil", vf::OIL_CAP}, {"rows", Dict{{"halo", 1}}}},
         "halo",
         9,
         "Requires 9000000000000001 Lantern Oil."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RelicGame t(c.tables);
        // An empty Dict stands for "write nothing", which leaves the new game as it is and so
        // covers the case without any record.
        if (!c.record.empty())
            t.font(c.record);
        // A full copy, taken after the record is in place. Comparing the whole state at the end
        // also catches a change outside the Font, such as a moved counter.
        const Dict before = t.state();
        const Dict r = vf::raise(t.g(), c.basin, c.depth);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(t.state(), before);
    }
}

TEST(VigilFontBasins, RaisingPaysTheLevelAndLiftsTheStats) {
    RelicGame t;
    t.font(Dict{{"earned", 100}, {"oil", 100}});
    // The record was written directly, so the stats are calculated once here to give a clean
    // baseline for the attack.
    t.g().recalculate();
    const double attack = t.g().stats()->attack;
    const Dict r = vf::raise(t.g(), "wick", 1);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "The wick rises.");
    // The first wick level costs 10, taken from the 100 held.
    EXPECT_EQ(t.oil(), 90);
    EXPECT_EQ(vf::level(t.state(), "wick"), 1);
    EXPECT_EQ(json::whole(t.font(), "revision"), 1);
    // One wick level is worth a tenth more attack. The tolerance scales with the attack, since the
    // factor goes through floating point along with the hero's other bonuses.
    EXPECT_NEAR(t.g().stats()->attack, attack * 1.1, attack * 1e-9) << "recalculated in the same step";
    // A second game read back from the save shows that the level and the payment were both stored,
    // not just changed in memory.
    auto other = t.reloaded();
    EXPECT_EQ(vf::level(other->state(), "wick"), 1);
    EXPECT_EQ(json::whole(vf::view(other->state()), "oil"), 90);
}

TEST(VigilFontBasins, AFailedSaveSpendsNothing) {
    RelicGame t;
    t.font(Dict{{"earned", 100}, {"oil", 100}});
    t.g().recalculate();
    // State and attack are both noted before saving is made to fail, since a refused purchase has
    // to leave the record and the calculated stats as they were.
    const Dict before = t.state();
    const double attack = t.g().stats()->attack;
    t.fail_saves();
    const Dict r = vf::raise(t.g(), "wick", 1);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "The Font could not be saved. Nothing was spent.");
    EXPECT_EQ(t.state(), before);
    // Exact equality is intended: the stats must be the earlier ones, with no trace of the wick's
    // tenth.
    EXPECT_EQ(t.g().stats()->attack, attack);
}

TEST(VigilFontStats, BasinsMultiplyAttackAndHealthAndAddMonsterGoldEvenWhenRetired) {
    // Retiring the basins closes the purchase but keeps what was bought, so both runs expect the
    // same numbers.
    for (const bool retired : {false, true}) {
        SCOPED_TRACE(retired ? "retired" : "open");
        RelicGame t({.font = [retired](Dict &d) { d["basins_retired"] = retired; }});
        // Two wick levels give 100 × 1.2 = 120 attack, one flame level 50 × 1.2 = 60 health, and
        // two halo levels add 0.1 to the gold bonus of 0.5. Gold is added, not multiplied.
        t.font(Dict{{"rows", Dict{{"wick", 2}, {"flame", 1}, {"halo", 2}}}});
        HeroStats s;
        s.attack = 100;
        s.health = 50;
        s.inscription_gold = 0.5;
        vf::apply(vf::doc(t.db()), t.state(), s);
        EXPECT_DOUBLE_EQ(s.attack, 120.0);
        EXPECT_DOUBLE_EQ(s.health, 60.0);
        EXPECT_DOUBLE_EQ(s.inscription_gold, 0.6);
    }
    RelicGame t;
    HeroStats s;
    // Three wick levels would raise this to 1.3e300. The result has to stay at exactly 1e300, so
    // the value is already at the upper limit.
    s.attack = 1e300;
    t.font(Dict{{"rows", Dict{{"wick", 3}}}});
    vf::apply(vf::doc(t.db()), t.state(), s);
    EXPECT_EQ(s.attack, 1e300) << "clamped";
}

TEST(VigilFontAwakening, TheBlockNamesTheFirstUnmetCondition) {
    struct Case {
        const char *what;
        RelicTables tables;
        Dict record;
        int64_t grove_depth;
        std::string block;
    };
    // The cases follow the order of the checks, and each meets the conditions before its own. At
    // one clear a step, Grove depth 1 counts as no clear, and depth 2 satisfies step 0 but not
    // step 1. 29 oil is one short of the 30 an offering costs.
    const Case cases[] = {
        {"no awakening in the table",
         {.font = [](Dict &d) { d["awakening"] = Dict{}; }},
         Dict{{"oil", 999}},
         5,
         "The Font cannot awaken in this build."},
        {"too few Mythic spirits",
         {.font = [](Dict &d) { d["awakening"].as_object()["open_mythic_spirits"] = 12; }},
         Dict{{"oil", 999}},
         5,
         "Raise 12 Spirits to Mythic to awaken the Font."},
        {"fully awakened",
         {},
         Dict{{"oil", 999}, {"awaken", Dict{{"step", 2}}}},
         5,
         "The Font is fully awakened."},
        {"step 0 needs one clear", {}, Dict{{"oil", 999}}, 1, "Cleanse the Vigil Grove 1 times first."},
        {"step 1 needs two",
         {},
         Dict{{"oil", 999}, {"awaken", Dict{{"step", 1}}}},
         2,
         "Cleanse the Vigil Grove 2 times first."},
        {"too little oil", {}, Dict{{"oil", 29}}, 2, "Requires 30 Lantern Oil."},
        {"ready", {}, Dict{{"oil", 30}}, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One Grove clear a step here; the depth is only read, never saved.
        RelicGame t({.font = [&c](Dict &d) {
            // Set before the case's own edit. The first case replaces the whole awakening with an
            // empty Dict, and writing the key afterwards would make it non-empty again.
            d["awakening"].as_object()["clears_per_step"] = 1;
            if (c.tables.font)
                c.tables.font(d);
        }});
        t.font(c.record);
        t.depth("vigil_grove", c.grove_depth);
        EXPECT_EQ(vf::awaken_block(t.db(), t.state()), c.block);
    }
}

// A spirit counts from rarity 5 and awakening 6 on, and both are needed. Copies are told apart by
// the saved id and not by the instance key.
TEST(VigilFontAwakening, MythicSpiritsCountOncePerId) {
    RelicGame t;
    Dict instances;
    instances["a"] = spirit("ember", 5, 6);
    instances["b"] = spirit("ember", 6, 9);                   // a second copy of the same spirit
    instances["c"] = spirit("tide", 5, 5);                    // not awakened enough
    instances["d"] = spirit("gale", 4, 12);                   // not rare enough
    instances["e"] = Dict{{"id", "stone"}, {"awakening", 6}}; // rarity 1 when missing
    instances["f"] = spirit("moss", 5, 6);
    t.g().state()["bound_lanterns"] = Dict{{"instances", instances}};
    // Ember, though two instances qualify, and moss.
    EXPECT_EQ(vf::mythic_count(t.state()), 2);
}

TEST(VigilFontAwakening, CrystalsAreFixedByTheSavedStateAndMoveWithPicksAndTheStream) {
    // The spread is switched on here because the small table has none, which the plain game below
    // relies on.
    RelicGame t({.font = [](Dict &d) { d["awakening"].as_object()["random_factor"] = 0.1; }});
    t.font(Dict{{"oil", 999}});
    // Pins the random stream, so the values depend on nothing but this state and the record.
    t.g().state()["rng_state"] = "12345";
    const std::vector<int64_t> first = vf::crystals(t.db(), t.state());
    ASSERT_EQ(first.size(), 3u);
    // Looking at the crystals must not advance the stream. The player sees the same three values
    // that an offering then uses.
    EXPECT_EQ(vf::crystals(t.db(), t.state()), first);
    for (int64_t v : first)
        EXPECT_TRUE(v >= 3 && v <= 28) << v; // 4, 10 and 25 within ±10 %

    // Without spread the crystals are the step's points in a shuffled order.
    RelicGame plain;
    plain.font(Dict{{"oil", 999}});
    // Sorted because the order is shuffled; only the set of values is fixed.
    std::vector<int64_t> sorted = vf::crystals(plain.db(), plain.state());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int64_t>{4, 10, 25}));

    // Over a few picks and streams the values move.
    bool moved = false;
    // A single new pick could give the same three values by chance, so up to seven are tried and
    // the loop ends at the first difference.
    for (int64_t picks = 1; picks < 8 && !moved; ++picks) {
        t.font(Dict{{"oil", 999}, {"awaken", Dict{{"picks", picks}}}});
        moved = vf::crystals(t.db(), t.state()) != first;
    }
    EXPECT_TRUE(moved);
    // Step 2 is past the last step, so there is nothing left to choose from and the list is empty.
    t.font(Dict{{"oil", 999}, {"awaken", Dict{{"step", 2}}}});
    EXPECT_TRUE(vf::crystals(t.db(), t.state()).empty());
}

TEST(VigilFontAwakening, AnOfferingFillsGaugeLevelsAndEndsAStepDroppingTheSurplus) {
    // Gauge levels of 10, three to a step; every crystal holds the same points, so the choice is moot.
    struct Case {
        const char *what;
        int64_t level, points, crystal;
        Dict after;
        std::string message;
    };
    // Points add up and each full 10 becomes a level: 4 + 10 = 14 gives one level and 4 points, 25
    // gives two levels and 5. In the last case 5 + 25 = 30 fills the third level, which ends the
    // step, and the other 20 points are lost.
    const Case cases[] = {
        {"part of a level", 0, 0, 4, Dict{{"step", 0}, {"level", 0}, {"points", 4}, {"picks", 1}}, "+4"},
        {"one level", 0, 4, 10, Dict{{"step", 0}, {"level", 1}, {"points", 4}, {"picks", 1}}, "+10"},
        {"two levels at once", 0, 0, 25, Dict{{"step", 0}, {"level", 2}, {"points", 5}, {"picks", 1}}, "+25"},
        {"the end of the step drops the surplus", 2, 5, 25,
         Dict{{"step", 1}, {"level", 0}, {"points", 0}, {"picks", 1}},
         "The Font awakens · step 1 · Mythic Spirit Lv cap +5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t v = c.crystal;
        RelicGame t({.font = [v](Dict &d) {
            Dict &a = d["awakening"].as_object();
            // Three levels instead of the table's two, so that the crystal of 25 can fill two
            // levels without ending the step.
            a["max_level"] = 3;
            a["steps"].as_array()[0].as_object()["choice_points"] = List{v, v, v};
        }});
        t.font(Dict{{"oil", 1000},
                    {"earned", 1000},
                    {"awaken", Dict{{"step", 0}, {"level", c.level}, {"points", c.points}, {"picks", 0}}}});
        const Dict r = vf::awaken_offer(t.g(), 1);
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(json::whole(r, "gained"), c.crystal);
        EXPECT_EQ(json::flag(r, "step_finished"), json::whole(c.after, "step") == 1);
        EXPECT_EQ(vf::awaken_view(t.state()), c.after);
        // The price is 30 whatever the crystal holds, so every case ends with 970 oil.
        EXPECT_EQ(t.oil(), 970);
        // The level cap rises when a step is finished; levels inside a step add nothing yet.
        EXPECT_EQ(vf::level_expand(t.db(), t.state()), json::whole(c.after, "step") == 1 ? 5 : 0);
    }
}

TEST(VigilFontAwakening, OneOfferingCanEndTheStepAndTheCapReadsItsValue) {
    // A step of two levels of 10 and a crystal of 25 in every position: the step ends at once.
    RelicGame t({.font = [](Dict &d) {
        d["awakening"].as_object()["steps"].as_array()[0].as_object()["choice_points"] = List{25, 25, 25};
    }});
    // Level and picks are left out and read as 0. 7 + 25 = 32 points are more than the 20 the
    // whole step needs.
    t.font(Dict{{"oil", 1000}, {"earned", 1000}, {"awaken", Dict{{"points", 7}}}});
    Dict r = vf::awaken_offer(t.g(), 2);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "The Font awakens · step 1 · Mythic Spirit Lv cap +5");
    EXPECT_EQ(vf::awaken_view(t.state()), (Dict{{"step", 1}, {"level", 0}, {"points", 0}, {"picks", 1}}));
    EXPECT_EQ(vf::level_expand(t.db(), t.state()), 5);
    // The price belongs to the step: 30 during the first, 60 as soon as the second begins.
    EXPECT_EQ(vf::offering_cost(t.db(), t.state()), 60);

    // The second step's value replaces the first's.
    t.font(
        Dict{{"oil", 1000}, {"earned", 1000}, {"awaken", Dict{{"step", 1}, {"level", 1}, {"points", 19}}}});
    r = vf::awaken_offer(t.g(), 0);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "The Font awakens · step 2 · Mythic Spirit Lv cap +12");
    // 12 and not 5 + 12 = 17: a step's value is the total reached, not an amount on top of the one
    // before.
    EXPECT_EQ(vf::level_expand(t.db(), t.state()), 12);
    // A cost of 0 does not make further offerings free; the next line shows that the finished Font
    // refuses them.
    EXPECT_EQ(vf::offering_cost(t.db(), t.state()), 0);
    EXPECT_EQ(said(vf::awaken_offer(t.g(), 0)), "The Font is fully awakened.");
}

TEST(VigilFontAwakening, OfferingRefusalsAndAFailedSaveChangeNothing) {
    RelicGame t;
    t.font(Dict{{"oil", 1000}, {"earned", 1000}});
    // Taken once, before both kinds of refusal, so the comparison at the end covers the bad
    // choices and the failed save together.
    const Dict before = t.state();
    // The values just outside the three positions 0 to 2.
    for (const int64_t choice : {-1, 3})
        EXPECT_EQ(said(vf::awaken_offer(t.g(), choice)), "Choose a crystal.");
    t.fail_saves();
    const Dict r = vf::awaken_offer(t.g(), 0);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "The Font could not be saved. Nothing was spent.");
    EXPECT_EQ(t.state(), before);
}

TEST(VigilFontRecord, TheValidatorJudgesShapeBasinsAndAwakening) {
    struct Case {
        const char *name;
        Value record;
        bool ok;
    };
    // Each case alters one key of a valid record, so a refusal can be traced to that key.
    const Dict good = vf::empty();
    auto with = [&](const char *key, Value v) {
        Dict d = good;
        d[key] = std::move(v);
        return Value(d);
    };
    // In this table a step has two levels, so level 2 is already a finished step and must not be
    // saved as such; likewise 10 points would be a full level of the first gauge. After the last
    // step level and points must both be 0, while picks may keep its count.
    const std::vector<Case> cases = {
        {"the empty record", good, true},
        {"a full record", with("rows", Dict{{"wick", 3}, {"halo", 0}}), true},
        {"not a record", Value("font"), false},
        {"version 2", with("version", 2), false},
        {"a fractional revision", with("revision", 1.5), false},
        {"oil past the cap", with("oil", 1e16), false},
        {"negative earned", with("earned", -1), false},
        {"rows as a list", with("rows", List{}), false},
        {"an unknown basin", with("rows", Dict{{"lamp", 1}}), false},
        {"a level past the basin's max", with("rows", Dict{{"wick", 4}}), false},
        {"awaken mid-step", with("awaken", Dict{{"step", 1}, {"level", 1}, {"points", 19}, {"picks", 9}}),
         true},
        {"awaken at the end", with("awaken", Dict{{"step", 2}, {"level", 0}, {"points", 0}, {"picks", 9}}),
         true},
        {"awaken past the steps",
         with("awaken", Dict{{"step", 3}, {"level", 0}, {"points", 0}, {"picks", 0}}), false},
        {"awaken with a full gauge level",
         with("awaken", Dict{{"step", 0}, {"level", 2}, {"points", 0}, {"picks", 0}}), false},
        {"awaken with points past the gauge",
         with("awaken", Dict{{"step", 0}, {"level", 0}, {"points", 10}, {"picks", 0}}), false},
        {"awaken ended with points left",
         with("awaken", Dict{{"step", 2}, {"level", 0}, {"points", 1}, {"picks", 0}}), false},
        {"awaken missing picks", with("awaken", Dict{{"step", 0}, {"level", 0}, {"points", 0}}), false},
    };
    RelicGame t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict state{{std::string(vf::KEY), c.record}};
        // A new check for each case, so a reason left by one record is not shown for another. It
        // carries the content because the basin ids, max levels and gauges are judged against the
        // table.
        SaveCheck check{.data = t.db()};
        EXPECT_EQ(vf::valid(state, check), c.ok) << check.reason;
    }
    SaveCheck check{.data = t.db()};
    EXPECT_TRUE(vf::valid(Dict{}, check)) << "a new game has no record";
}

TEST(VigilFontRecord, EveryReloadAfterACreditKeepsTheSameValues) {
    RelicGame t;
    vf::credit(t.g(), 1234);
    auto once = t.reloaded();
    // Compares the complete record, so earned and revision must survive the reload as well as the
    // oil.
    EXPECT_EQ(vf::view(once->state()), t.font());
    EXPECT_EQ(json::whole(vf::view(once->state()), "oil"), 1234);
}
