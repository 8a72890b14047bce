// The wyrmblood awakening over a small ladder: its table checks, the six-key view, cinder credits and
// spends, the ember's reward by depth, the factors and the growth points that read them, ignitions
// with their refusals, prices, spark draws, lit steps and messages, a failed save, and the block's
// validator.

#include "relic_fixture.h"

#include "game/content_db.h"
#include "growth/growth_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace relic_test;

namespace {

// Two open pages (the ladder's unlock) and an awakening block of `fields` over the empty one.
void ready(RelicGame &t, Dict fields) {
    // Starting from the empty block gives it its full set of keys, so a test names only what it
    // changes. The `earned` below belongs to the page record and counts ash; a cinder `earned`
    // goes in `fields`, inside the block.
    Dict block = wa::empty();
    for (const auto &kv : fields)
        block[kv.key()] = kv.value();
    t.blood(
        Dict{{"pages", List{page(1, 1, 1, 1, 1), page(1, 1, 1, 1, 1)}}, {"earned", 5}, {"awaken", block}});
}

// Returns a copy, so a block held by a test stays as it was when the game changes later.
Dict block(const RelicGame &t) {
    return wa::view(t.state());
}

// Random ignition always gains `gain`: only its weight is not zero.
RelicTables gaining(int64_t index) {
    // With one weight of 1 among zeros, each draw within the total lands on `index`. The result of
    // a random ignition is then fixed without knowing the seed.
    return {.ladder = [index](Dict &d) {
        List w{0, 0, 0, 0};
        w[size_t(index)] = 1;
        d["random_weights"] = w;
    }};
}

} // namespace

// Each case breaks one field before the tables load. The load collects its errors in a list, and
// the test looks there for one that starts with the table's path and the field.
TEST(WyrmbloodAwakeningContent, ABrokenLadderStopsTheLoadNamingTheField) {
    struct Case {
        const char *field;
        std::function<void(Dict &)> edit;
    };
    const std::vector<Case> cases = {
        {"rows[1]", [](Dict &d) { d["rows"].as_array()[1] = List{1, 1, 6, 1, 1, 1, 1}; }},
        {"rows[0]", [](Dict &d) { d["rows"].as_array()[0].as_array()[1] = 5; }},   // stars 0 to 4
        {"rows[2]", [](Dict &d) { d["rows"].as_array()[2].as_array()[3] = 0; }},   // a factor of 0
        {"rows[3]", [](Dict &d) { d["rows"].as_array()[3].as_array()[2] = 1.5; }}, // a fractional price
        {"sparks_to_awaken", [](Dict &d) { d.erase("sparks_to_awaken"); }},
        {"random_values",
         [](Dict &d) {
             // Gains and weights are parallel lists, so two values cannot match the four weights.
             d["random_values"] = List{1, 2};
         }},
        {"random_weights",
         [](Dict &d) {
             // Weights that sum to 0 leave no range to draw from, so at least one must be above
             // it.
             d["random_weights"] = List{0, 0, 0, 0};
         }},
        {"random_cost_percent", [](Dict &d) { d["random_cost_percent"] = List{}; }},
        {"cinder_reward",
         [](Dict &d) {
             // One negative entry is enough to refuse the whole list, even behind a good first
             // one.
             d["cinder_reward"] = List{1, -1};
         }},
        {"stats",
         [](Dict &d) {
             d["stats"] = List{"str", "acc"};
         }},
        {"unlock_pages", [](Dict &d) { d["unlock_pages"] = 6; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        RelicGame t({.ladder = c.edit});
        // The colon and space after the field close the name, so an error on a longer field name
        // that merely begins the same way does not match.
        const std::string prefix = std::string(wa::PATH) + ": " + c.field + ": ";
        const std::vector<std::string> &errors = t.economy.data->errors;
        // Any matching error will do: one bad field may set off other checks too, and their number
        // and order are left open.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&](const std::string &e) { return e.starts_with(prefix); }));
    }
}

// Follows one record through credits and a spend. Each call moves the revision by one, even when
// the balance stays where it was.
TEST(WyrmbloodAwakeningCinder, CreditsFloorAndClampSpendsStopAtZeroAndBothMarkTheRecord) {
    RelicGame t;
    EXPECT_EQ(block(t), wa::empty());
    // 2.7 is floored to 2, since cinder is held in whole units.
    wa::credit(t.g(), 2.7);
    EXPECT_EQ(json::whole(block(t), "cinder"), 2);
    ASSERT_TRUE(t.state().contains(wb::KEY)) << "the first cinder makes the wyrmblood record";
    EXPECT_EQ(json::whole(t.blood(), "revision"), 1);
    EXPECT_TRUE(json::list(t.blood(), "pages").empty());

    // A negative credit counts as 0: the balance stays 2, yet the revision goes from 1 to 2.
    wa::credit(t.g(), -5);
    EXPECT_EQ(json::whole(block(t), "cinder"), 2);
    EXPECT_EQ(json::whole(t.blood(), "revision"), 2);

    // Asking for 10 with 2 in hand takes the 2 and stops at 0. `spend` itself does not refuse, so
    // a caller that must not underpay has to compare the price first.
    wa::spend(t.g().state(), 10);
    EXPECT_EQ(json::whole(block(t), "cinder"), 0);
    EXPECT_EQ(json::whole(block(t), "earned"), 2) << "spending never lowers earned";
    EXPECT_EQ(json::whole(t.blood(), "revision"), 3);

    // The two counters start at different distances from the cap, one short of it and already on
    // it, so each clamp is checked by itself.
    ready(t, Dict{{"cinder", wa::CINDER_CAP - 1}, {"earned", wa::CINDER_CAP}});
    wa::credit(t.g(), 1e18);
    EXPECT_EQ(json::whole(block(t), "cinder"), wa::CINDER_CAP);
    EXPECT_EQ(json::whole(block(t), "earned"), wa::CINDER_CAP);

    // A stored block missing keys reads with the defaults, always the six keys.
    t.blood(Dict{{"awaken", Dict{{"step", 2}, {"extra", 1}}}});
    // The stored step survives, the unknown key `extra` is dropped and the other five keys come
    // from the empty block.
    Dict expect = wa::empty();
    expect["step"] = 2;
    EXPECT_EQ(block(t), expect);
}

// Depths count from 1, so depth 2 reads the second entry, 150. Depth 0 reads the first and depth
// 40 the last.
TEST(WyrmbloodAwakeningCinder, TheEmberRewardClampsItsDepthIntoTheTable) {
    RelicGame t;
    const std::pair<int64_t, double> cases[] = {{0, 100}, {1, 100}, {2, 150}, {3, 225}, {40, 225}};
    for (const auto &[depth, reward] : cases) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(wa::cinder_reward(t.db(), depth), reward);
    }
    // Without the list the reward is 0 instead of a read past its end, although the load has
    // already reported the field.
    RelicGame none({.ladder = [](Dict &d) { d.erase("cinder_reward"); }});
    EXPECT_EQ(wa::cinder_reward(none.db(), 3), 0.0);
}

TEST(WyrmbloodAwakeningFactors, LitStepsMultiplyTheirStatsAndTheGrowthPointsReadThem) {
    RelicGame t;
    struct Case {
        const char *stat;
        int64_t lit;
        double factor;
    };
    const Case cases[] = {
        {"str", 0, 1.0}, {"str", 1, 2.0},  {"str", 2, 3.0},
        {"hp", 3, 3.0},  {"luk", 4, 1.25}, {"luk", 9, 1.25}, // capped at the rows
        {"acc", 4, 1.0},                                     // outside the ladder
    };
    // `lit` counts the steps already lit: 0 leaves the factor at 1.0, and 9 reads the same as 4
    // because the ladder has four rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stat) + " " + std::to_string(c.lit));
        EXPECT_DOUBLE_EQ(wa::factor_at(t.db(), c.stat, c.lit), c.factor);
    }
    ready(t, Dict{{"step", 2}});
    EXPECT_DOUBLE_EQ(wa::factor(t.db(), t.state(), "str"), 3.0);
    // With two steps lit, the next factor is the one for three, which the table above gives as 3.0
    // for hp.
    EXPECT_DOUBLE_EQ(wa::next_factor(t.db(), t.state(), "hp"), 3.0);
    // At the top there is no next step, so the next factor equals the current one and a caller
    // needs no special case.
    ready(t, Dict{{"step", 4}});
    EXPECT_DOUBLE_EQ(wa::next_factor(t.db(), t.state(), "luk"), wa::factor(t.db(), t.state(), "luk"));

    // The growth points multiply the pages' factor (two pages of 1 str: 1.04) by the ladder's.
    ready(t, Dict{{"step", 2}});
    EXPECT_DOUBLE_EQ(growth_points::awaken_factor(t.db(), t.state(), "str"), 3.0);
    EXPECT_DOUBLE_EQ(growth_points::latent_factor(t.state(), "str"), 1.04);
    // The stage and shrine factors also go into the point factor. Dividing them out leaves the
    // ladder and the pages, 3.0 × 1.04 = 3.12, whatever the first two are worth.
    EXPECT_DOUBLE_EQ(growth_points::point_factor(t.db(), t.state(), "str") /
                         growth_points::stage_factor(t.db(), t.state(), "str") /
                         growth_points::shrine_factor(t.db(), t.state(), "str"),
                     3.0 * 1.04);
}

// The step is the number of rows lit, and grade, stars and price come from the row it points at,
// the next one to light. Step 3 therefore reads the fourth row: grade 2, one star, price 8.
TEST(WyrmbloodAwakeningLadder, GradeStarsStageAndPricesFollowTheNextStep) {
    RelicGame t;
    struct Case {
        int64_t step, cost_index;
        int64_t grade, stars, once, random;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 5, 8},  // 5 × 1.5 = 7.5: halves away from zero
        {1, 1, 1, 1, 6, 6},  // a surcharge of 0
        {3, 2, 2, 1, 8, 16}, // double
        {3, 9, 2, 1, 8, 16}, // an index past the list reads its last entry
        {4, 0, 2, 5, 0, 0},  // fully awakened: the last grade, five stars, nothing to pay
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        ready(t, Dict{{"step", c.step}, {"cost_index", c.cost_index}});
        EXPECT_EQ(wa::grade(t.db(), t.state()), c.grade);
        EXPECT_EQ(wa::stars(t.db(), t.state()), c.stars);
        // Once unlocked, the stage is the grade; while sealed it is 0, a value no grade in these
        // cases has.
        EXPECT_EQ(wa::stage(t.db(), t.state()), c.grade);
        EXPECT_EQ(wa::cost_once(t.db(), t.state()), c.once);
        EXPECT_EQ(wa::cost_random(t.db(), t.state()), c.random);
    }
    // One open page is short of the two this ladder asks for, so the stage reads 0 even though the
    // block itself is sound.
    t.blood(Dict{{"pages", List{page(1, 1, 1, 1, 1)}}, {"awaken", wa::empty()}});
    EXPECT_FALSE(wa::unlocked(t.db(), t.state()));
    EXPECT_EQ(wa::stage(t.db(), t.state()), 0) << "sealed";
}

// The checks run in order: sealed, fully awakened, then the price. The sealed cases hold no cinder
// either, yet the answer is about the page.
TEST(WyrmbloodAwakeningIgnite, RefusalsInOrderChangeNothing) {
    struct Case {
        const char *what;
        std::function<void(RelicGame &)> setup;
        bool random;
        std::string message;
    };
    const Case cases[] = {
        {"one page only",
         [](RelicGame &t) {
             t.blood(Dict{{"pages", List{page(1, 1, 1, 1, 1)}}, {"awaken", wa::empty()}});
         },
         false, "Open the fourth page of Wyrmblood first."},
        {"no record", [](RelicGame &) {}, false, "Open the fourth page of Wyrmblood first."},
        {"fully awakened",
         [](RelicGame &t) {
             // 99 cinder rules out poverty as the reason for the refusal.
             ready(t, Dict{{"step", 4}, {"cinder", 99}});
         },
         false, "Fully awakened."},
        {"too little for once",
         [](RelicGame &t) {
             // One short of the 5 that the first step costs.
             ready(t, Dict{{"cinder", 4}});
         },
         false, "Not enough Wyrm Cinder."},
        {"too little for random",
         [](RelicGame &t) {
             // 7 would pay for the plain ignition at 5 but not for the random one at 8, so the
             // refusal must use the random price.
             ready(t, Dict{{"cinder", 7}});
         },
         true, "Not enough Wyrm Cinder."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RelicGame t;
        c.setup(t);
        // A full copy of the state, so the comparison at the end also catches a moved revision or
        // a stream seeded too early.
        const Dict before = t.state();
        const Dict r = wa::ignite(t.g(), c.random);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(t.state(), before);
    }
}

TEST(WyrmbloodAwakeningIgnite, IgniteOnceAddsOneSparkAndWritesTheSeededStream) {
    RelicGame t;
    // The surcharge index is set to 2 so that a redraw or a reset could show; the plain price of 5
    // ignores it.
    ready(t, Dict{{"cinder", 5}, {"cost_index", 2}});
    // Taken before the ignition, because seeding the block's own stream draws once from this
    // shared generator.
    const uint64_t shared = t.g().rng().state();
    const Dict r = wa::ignite(t.g(), false);
    ASSERT_TRUE(json::flag(r, "ok")) << said(r);
    EXPECT_EQ(said(r), "+1");
    EXPECT_EQ(json::whole(r, "sparks"), 1);
    EXPECT_EQ(json::whole(r, "cost"), 5);
    EXPECT_FALSE(json::flag(r, "lit"));
    const Dict b = block(t);
    EXPECT_EQ(json::whole(b, "sparks"), 1);
    EXPECT_EQ(json::whole(b, "cinder"), 0) << "cinder equal to the price is enough";
    EXPECT_EQ(json::whole(b, "cost_index"), 2) << "only random ignite redraws the surcharge";
    // Repeats the seeding by hand: one draw from the shared state becomes the seed of a new
    // generator, whose untouched state must be the stored text.
    Rng seeded(shared);
    EXPECT_EQ(json::text(b, "rng_state"), Rng(seeded.randi()).state_text())
        << "the seeded stream is written though nothing was drawn from it";
    EXPECT_EQ(json::whole(t.blood(), "revision"), 1);
}

// Three sparks fill the bar. From 2 a gain of 5 makes 7, enough for two bars, yet one step is lit
// and the rest is dropped. From 1 a loss of 2 stops at 0, while the message still shows the drawn
// -2.
TEST(WyrmbloodAwakeningIgnite, RandomGainsClampTheSparksAndLightOneStepAtMost) {
    struct Case {
        const char *what;
        int64_t gain_index; // into random_values {-2, 0, 1, 5}
        int64_t step, sparks;
        int64_t step_after, sparks_after;
        std::string message;
    };
    const Case cases[] = {
        {"a loss below zero", 0, 0, 1, 0, 0, "-2"},
        {"nothing", 1, 0, 2, 0, 2, "+0"},
        {"one", 2, 0, 1, 0, 2, "+1"},
        {"past the bar lights one step", 3, 0, 2, 1, 0, "Star 1 lit"},
        {"a new grade", 3, 1, 0, 2, 0, "Grade 2"},
        {"the last step shows five stars", 3, 3, 0, 4, 0, "Star 5 lit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RelicGame t(gaining(c.gain_index));
        ready(t, Dict{{"step", c.step}, {"sparks", c.sparks}, {"cinder", 100}});
        // The price is read first, because the ignition may move both the step and the surcharge
        // index it depends on.
        const int64_t price = wa::cost_random(t.db(), t.state());
        const Dict r = wa::ignite(t.g(), true);
        ASSERT_TRUE(json::flag(r, "ok")) << said(r);
        EXPECT_EQ(said(r), c.message);
        EXPECT_EQ(json::whole(r, "cost"), price);
        const Dict b = block(t);
        EXPECT_EQ(json::whole(b, "step"), c.step_after);
        EXPECT_EQ(json::whole(b, "sparks"), c.sparks_after);
        EXPECT_EQ(json::whole(b, "cinder"), 100 - price) << "the cinder is spent whatever the gain";
        // `lit` must agree with the step: true when it rose, false when only the sparks moved.
        EXPECT_EQ(json::flag(r, "lit"), c.step_after > c.step);
    }
}

TEST(WyrmbloodAwakeningIgnite, SparkPicksWalkTheWeightsAndRandomIgnitionRedrawsTheSurcharge) {
    RelicGame t;
    EXPECT_EQ(wa::total_weight(t.db()), 4);
    // Four weights of 1 give each gain one draw from 0 to 3. A draw of 9, past the total, falls to
    // the last gain.
    const std::pair<int64_t, int64_t> picks[] = {{0, -2}, {1, 0}, {2, 1}, {3, 5}, {9, 5}};
    for (const auto &[draw, gain] : picks) {
        SCOPED_TRACE(draw);
        EXPECT_EQ(wa::pick_sparks(t.db(), draw), gain);
    }
    // Over a few random ignitions the surcharge index moves, within the list.
    ready(t, Dict{{"cinder", 1000}});
    std::vector<int64_t> seen;
    // The loop stops at full awakening, since a further ignition would be refused and fail the
    // assertion inside.
    for (int i = 0; i < 12 && !wa::maxed(t.db(), t.state()); ++i) {
        ASSERT_TRUE(json::flag(wa::ignite(t.g(), true), "ok"));
        seen.push_back(json::whole(block(t), "cost_index"));
    }
    // The surcharge list has three entries, so 2 is the last index a redraw may store.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int64_t i) { return i >= 0 && i <= 2; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int64_t i) { return i != seen.front(); }));
}

TEST(WyrmbloodAwakeningIgnite, AFailedSaveSpendsNothing) {
    RelicGame t;
    // With 2 sparks the next one would light a step, so the rollback has to restore the step as
    // well as the cinder and the sparks.
    ready(t, Dict{{"cinder", 50}, {"sparks", 2}});
    // Runs before the snapshot, so whatever a recalculation writes to the state is already part of
    // `before`.
    t.g().recalculate();
    const Dict before = t.state();
    t.fail_saves();
    const Dict r = wa::ignite(t.g(), false);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "The awakening could not be saved. Nothing was spent.");
    EXPECT_EQ(t.state(), before);
}

// Starts each case from a valid block and changes one field, so a refusal can only come from that
// edit. Four lit steps are allowed with four rows; 3 sparks are not, because a full bar turns into
// a step at once.
TEST(WyrmbloodAwakeningRecord, TheBlockValidatorJudgesEveryField) {
    struct Case {
        const char *name;
        std::function<void(Dict &)> edit;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"the empty block", [](Dict &) {}, true},
        {"fully awakened", [](Dict &b) { b["step"] = 4; }, true},
        {"past the rows", [](Dict &b) { b["step"] = 5; }, false},
        {"a full spark bar", [](Dict &b) { b["sparks"] = 3; }, false},
        {"cinder past the cap", [](Dict &b) { b["cinder"] = 2e15; }, false},
        {"negative earned", [](Dict &b) { b["earned"] = -1; }, false},
        {"a surcharge index past the list", [](Dict &b) { b["cost_index"] = 3; }, false},
        {"a numeric stream", [](Dict &b) { b["rng_state"] = 1; }, false},
        {"a missing field", [](Dict &b) { b.erase("sparks"); }, false},
        {"a fractional step", [](Dict &b) { b["step"] = 1.5; }, false},
    };
    RelicGame t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dict b = wa::empty();
        c.edit(b);
        EXPECT_EQ(wa::valid_block(t.db(), Value(b)), c.ok);
    }
    // A value that is not a record at all is refused as well.
    EXPECT_FALSE(wa::valid_block(t.db(), Value("awake")));
}
