// Option rows: the roll, the locks, the prices and the re-roll; the refinement grounds on a manual
// clock.

#include "skills/skill_mods.h"

#include "support/skill_mods_content.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;
namespace sm = skill_mods;

namespace {

std::string said(const Dict &r) {
    return json::text(r, "message");
}

// Returns the content document with one entry of its refine section replaced as a whole; nothing
// of the old value under that key is merged in.
Dict with_refine(const char *key, Value v) {
    Dict doc = skill_mods_doc();
    doc["refine"].as_object()[key] = std::move(v);
    return doc;
}

Dict with_grounds(const char *key, Value v) {
    Dict doc = skill_mods_doc();
    doc["grounds"].as_object()[key] = std::move(v);
    return doc;
}

// Each step meets just one more condition, so the next message shows which check follows: attack
// skill, learned, level 2, sigils, then stones. Swapping two checks in refine changes a message
// here.
TEST(SkillRefine, EachCheckRefusesInTurnAndChangesNothing) {
    ModsGame mg;
    GameState &g = mg.g();
    EXPECT_EQ(said(sm::refine(g, "skill_rally")), "Only attack skills can be refined.");
    EXPECT_EQ(said(sm::refine(g, "skill_bolt")), "Learn the skill first.");
    mg.learn("skill_bolt", 1);
    EXPECT_EQ(said(sm::refine(g, "skill_bolt")), "Reach skill level 2 first.");
    mg.learn("skill_bolt", 4);
    EXPECT_EQ(said(sm::refine(g, "skill_bolt")), "Requires 10 Oath Sigils.");
    mg.sigils(10);
    EXPECT_EQ(said(sm::refine(g, "skill_bolt")), "Requires 2 Refinement Stones (Refinement Grounds).");
    // A refused call must not even create the record under KEY, and it reports no change.
    EXPECT_FALSE(g.state().view().contains(sm::KEY));
    EXPECT_EQ(mg.f->rec.changed, 0);
}

// Rank 4 opens two rows and rank 6 a third. The purse holds exactly the price, 10 sigils and 2
// stones, so both counts must end at 0.
TEST(SkillRefine, ExactPricesPayForTheOpenRowsAndLaterLevelsAddRows) {
    ModsGame mg;
    GameState &g = mg.g();
    mg.learn("skill_bolt", 4);
    mg.sigils(10);
    mg.mods(Dict{{"stones", Dict{{"skill_bolt", 2}}}});
    EXPECT_EQ(sm::rows_open(g, "skill_bolt"), 2);

    const Dict r = sm::refine(g, "skill_bolt");
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), "Options refined.");
    EXPECT_EQ(sm::refine_rows(g.state(), "skill_bolt").size(), 2u);
    EXPECT_EQ(sm::sigils(g.state()), 0);
    EXPECT_EQ(sm::stones(g.state(), "skill_bolt"), 0);
    // One refinement raises the revision of oath_inscriptions and that of the refinement record by
    // one each.
    EXPECT_EQ(json::whole(json::rec(g.state(), "oath_inscriptions"), "revision"), 1);
    EXPECT_FALSE(json::text(mg.sub(), "rng_state").empty());
    EXPECT_EQ(json::whole(mg.sub(), "revision"), 1);

    mg.learn("skill_bolt", 6);
    mg.sigils(10);
    // Only the stone count is written, so the two rows from the first refinement stay in place and
    // the second one has to add the third.
    json::rec_mut(g.state().rec_mut(sm::KEY), "stones")["skill_bolt"] = 2;
    ASSERT_TRUE(json::flag(sm::refine(g, "skill_bolt"), "ok"));
    EXPECT_EQ(sm::refine_rows(g.state(), "skill_bolt").size(), 3u);
    SaveCheck check;
    check.data = mg.data.get();
    EXPECT_TRUE(sm::valid(g.state(), check)) << check.reason;
}

TEST(SkillRefine, AFixedStreamGivesTheRecordedRowsAndAFailedSaveKeepsEverything) {
    ModsGame mg;
    GameState &g = mg.g();
    mg.learn("skill_bolt", 2);
    mg.sigils(25);
    mg.mods(Dict{{"stones", Dict{{"skill_bolt", 5}}}, {"rng_state", "12345"}});

    const std::string before = mg.printed();
    const uint64_t shared = g.rng().state();
    // The forced failure applies to one commit only; the same call further down succeeds without
    // the flag being reset.
    g.set_debug_fail_next_commit(true);
    const Dict failed = sm::refine(g, "skill_bolt");
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(said(failed), "Could not be saved. Nothing changed.");
    EXPECT_EQ(mg.printed(), before);
    EXPECT_EQ(g.rng().state(), shared);

    ASSERT_TRUE(json::flag(sm::refine(g, "skill_bolt"), "ok"));
    const List &rows = sm::refine_rows(g.state(), "skill_bolt");
    // This stops the test before rows[0] is read from an empty list.
    ASSERT_EQ(rows.size(), 1u);
    // The full text is compared, so a change in the order or number of draws taken from stream
    // 12345 shows up here, as does a change in rounding.
    EXPECT_EQ(json::print(rows[0]).text, R"({"opt":"mana","tier":"mid","value":2.34,"locked":false})");
    // Seeded from its saved state, the shared generator is left alone.
    EXPECT_EQ(g.rng().state(), shared);
}

TEST(SkillRefine, UnsavedStreamIsSeededFromOneSharedDraw) {
    ModsGame mg;
    GameState &g = mg.g();
    mg.learn("skill_bolt", 2);
    mg.sigils(10);
    mg.mods(Dict{{"stones", Dict{{"skill_bolt", 2}}}});
    // Drawing from a copy predicts the seed without advancing the game's own generator.
    Rng shared = g.rng();
    const uint32_t seed = shared.randi();
    ASSERT_TRUE(json::flag(sm::refine(g, "skill_bolt"), "ok"));
    // Equal states mean that refine took exactly one number from the shared generator.
    EXPECT_EQ(g.rng().state(), shared.state());
    Rng expected(seed);
    // The replay needs the same options in the same order as refine uses, or the same draws would
    // pick other rows.
    const std::vector<const sm::Option *> eligible = sm::eligible_options(g, "skill_bolt");
    // The new row is rolled on opening, then rolled again as a free row.
    sm::roll_row(sm::content(g), eligible, expected);
    const Dict row = sm::roll_row(sm::content(g), eligible, expected);
    EXPECT_EQ(json::print(sm::refine_rows(g.state(), "skill_bolt")[0]).text, json::print(Value(row)).text);
    // The saved state is the one after both rolls, so the next refinement carries on from there.
    EXPECT_EQ(json::text(mg.sub(), "rng_state"), expected.state_text());
}

TEST(SkillRefine, LocksKeepRowsAndRaiseBothPrices) {
    ModsGame mg;
    GameState &g = mg.g();
    mg.learn("skill_bolt", 6);
    // Rank 6 allows three rows but only one is stored. Locks go by the stored rows, so index 1 is
    // refused, and row 0 cannot be locked because no free row would remain.
    mg.mods(Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", List{mods_row("mana", "low", 1)}}}}}},
                 {"stones", Dict{{"skill_bolt", 100}}}});
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", 0, true)), "Keep at least one row free.");
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", 1, true)), "No such row.");
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", -1, false)), "No such row.");

    const List three{mods_row("mana", "low", 1), mods_row("damage", "top", 20),
                     mods_row("resist", "mid", 25)};
    mg.mods(
        Dict{{"refine", Dict{{"skill_bolt", Dict{{"rows", three}}}}}, {"stones", Dict{{"skill_bolt", 100}}}});
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", 1, true)), "Row locked.");
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", 2, true)), "Row locked.");
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", 0, true)), "Keep at least one row free.");
    // Two locks raise the stone price from 2 to 6. Each lock adds a quarter of the 10 sigils, so
    // two make 10 + 2 * 2.5 = 15.
    EXPECT_EQ(sm::stone_cost(g, "skill_bolt"), 6);
    EXPECT_EQ(sm::refine_cost(g, "skill_bolt"), 15);

    mg.sigils(15);
    ASSERT_TRUE(json::flag(sm::refine(g, "skill_bolt"), "ok"));
    const List &rows = sm::refine_rows(g.state(), "skill_bolt");
    ASSERT_EQ(rows.size(), 3u);
    // Locked rows must come through with option, tier, value and lock mark unchanged; only row 0
    // is rolled again.
    EXPECT_EQ(json::print(rows[1]).text, json::print(Value(mods_row("damage", "top", 20, true))).text);
    EXPECT_EQ(json::print(rows[2]).text, json::print(Value(mods_row("resist", "mid", 25, true))).text);
    EXPECT_EQ(sm::stones(g.state(), "skill_bolt"), 94);
    EXPECT_EQ(sm::sigils(g.state()), 0);
    EXPECT_EQ(said(sm::set_lock(g, "skill_bolt", 1, false)), "Row unlocked.");
    // 12.5 rounds away from zero.
    EXPECT_EQ(sm::refine_cost(g, "skill_bolt"), 13);
}

// The cooldown option is offered to skill_bolt, skill_delay and skill_record but not to
// skill_count, which gets strikes instead; mana does not depend on that split.
TEST(SkillRefine, OptionsFollowTheSkillsTrigger) {
    ModsGame mg;
    GameState &g = mg.g();
    auto has = [&](const char *skill, const char *opt) {
        for (const sm::Option *o : sm::eligible_options(g, skill))
            if (o->id == opt)
                return true;
        return false;
    };
    EXPECT_TRUE(has("skill_bolt", "cooldown"));
    EXPECT_TRUE(has("skill_delay", "cooldown"));
    EXPECT_TRUE(has("skill_record", "cooldown"));
    EXPECT_FALSE(has("skill_count", "cooldown"));
    EXPECT_TRUE(has("skill_count", "strikes"));
    EXPECT_FALSE(has("skill_bolt", "strikes"));
    EXPECT_TRUE(has("skill_count", "mana"));
}

TEST(SkillRefine, ValuesRoundByTheirRangeAndASingleTierUsesItsOnlyRange) {
    sm::Content c;
    c.tiers = {{"only", 1.0, "Only", "ffffff"}};
    // The upper end of the range picks the step: below 5 values go in hundredths, from 5 on in
    // tenths. In the third case the single tier draws from the low range, 6 to 9, and the high
    // range of 50 to 90 is left unused.
    struct Case {
        const char *name;
        sm::Option option;
        double lo, hi, step;
    } cases[] = {
        {"high end 4.99", {"a", "", {1.0, 4.99}, {}, {}}, 1.0, 4.99, 0.01},
        {"high end 5", {"b", "", {1.0, 5.0}, {}, {}}, 1.0, 5.0, 0.1},
        {"low and high with one tier", {"c", "", {}, {6.0, 9.0}, {50.0, 90.0}}, 6.0, 9.0, 0.1},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Rng stream(99);
        for (int i = 0; i < 40; ++i) {
            const double v = json::num(sm::roll_row(c, {&cs.option}, stream), "value");
            EXPECT_GE(v, cs.lo);
            EXPECT_LE(v, cs.hi);
            // A value on the grid divides to a whole number, as 2.34 / 0.01 gives 234. The
            // tolerance is needed because 0.01 and 0.1 have no exact binary form.
            EXPECT_NEAR(v / cs.step, std::round(v / cs.step), 1e-6);
        }
    }
}

TEST(SkillRefine, NoEligibleOptionRefusesWithoutMovingTheStream) {
    // The only option left needs the attack_count trigger, which skill_bolt does not have. Level,
    // sigils and stones all suffice, so the refusal can only come from the empty option list.
    ModsGame mg(with_refine(
        "options", Dict{{"strikes", Dict{{"trigger", "attack_count"}, {"bounds", List{1, 2, 3, 4}}}}}));
    GameState &g = mg.g();
    mg.learn("skill_bolt", 2);
    mg.sigils(10);
    mg.mods(Dict{{"stones", Dict{{"skill_bolt", 2}}}, {"rng_state", "5"}});
    const Dict r = sm::refine(g, "skill_bolt");
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_NE(said(r), "Options refined.");
    EXPECT_EQ(json::text(mg.sub(), "rng_state"), "5");
    EXPECT_EQ(sm::sigils(g.state()), 10);
}

TEST(SkillRefine, ARarityWithoutAPricePaysFive) {
    // An empty table leaves every rarity without a price. The cost can be asked for a skill that
    // was never learned.
    ModsGame mg(with_refine("dice_by_rarity", Dict{}));
    EXPECT_EQ(sm::refine_cost(mg.g(), "skill_bolt"), 5);
}

// The clock starts at MIDNIGHT - 50, in the last minute of UTC day 19,999, so a run longer than 50
// seconds ends on the next day. The member mg must stay declared above g, because members are
// initialised in that order and g is taken from mg.
class SkillGrounds : public ::testing::Test {
protected:
    // Fifty seconds before a UTC midnight.
    static constexpr int64_t MIDNIGHT = 86'400 * 20'000;
    void at(int64_t second) { mg.f->clock.set_unix_ms(double(second) * 1000.0); }
    void SetUp() override {
        at(MIDNIGHT - 50);
        mg.learn("skill_a", 2);
        mg.learn("skill_bolt", 2);
    }
    ModsGame mg;
    GameState &g = mg.g();
};

// An empty list and one longer than the open slots get the same answer. The level check comes
// before the one for learning, so the unlearned skill_cap is told about level 2.
TEST_F(SkillGrounds, StartChecksInTheirOrder) {
    EXPECT_EQ(said(sm::grounds_start(g, {})), "Place skills in the open slots.");
    // Proficiency 2 (two ranks past the first) opens two slots.
    EXPECT_EQ(sm::grounds_slots_open(g), 2);
    EXPECT_EQ(said(sm::grounds_start(g, {"skill_a", "skill_bolt", "skill_a"})),
              "Place skills in the open slots.");
    EXPECT_EQ(said(sm::grounds_start(g, {"skill_rally"})), "Skills need level 2.");
    EXPECT_EQ(said(sm::grounds_start(g, {"skill_cap"})), "Skills need level 2.");
    // An until of 1 is long past on this clock, yet the start is still refused: a finished run
    // blocks the next one until it is collected.
    mg.mods(Dict{
        {"grounds", Dict{{"day", 0}, {"used", 0}, {"slots", List{}}, {"until", 1}, {"reward", Dict{}}}}});
    EXPECT_EQ(said(sm::grounds_start(g, {"skill_a"})), "Refinement is already running.");
    EXPECT_EQ(mg.f->rec.changed, 0);
}

TEST_F(SkillGrounds, AnUnlearnedSkillIsRefusedWhateverItsLevelReads) {
    // With the required level lowered to 1, skill_cap gets past the level check, and the separate
    // check for learning has to stop it.
    ModsGame low(with_grounds("skill_level", 1));
    low.learn("skill_a", 2);
    EXPECT_EQ(said(sm::grounds_start(low.g(), {"skill_cap"})), "Learn the skill first.");
    EXPECT_TRUE(json::flag(sm::grounds_start(low.g(), {"skill_a"}), "ok"));
}

TEST_F(SkillGrounds, ARunWaitsItsTimeAndPaysEachSkillItsStones) {
    const Dict r = sm::grounds_start(g, {"skill_a", "skill_a"});
    EXPECT_EQ(said(r), "Refinement begins.");
    // Two common slots of 100 s; level 2 takes the second reward entry, 4, times the factor 2, per slot.
    const Dict run = sm::grounds(g.state());
    // The run starts at MIDNIGHT - 50 and the slots add up to 200 seconds, which ends it at
    // MIDNIGHT + 150. Naming skill_a twice also doubles its stones, 2 * 4 * 2 = 16.
    EXPECT_EQ(json::whole(run, "until"), MIDNIGHT + 150);
    EXPECT_EQ(json::whole(json::rec(run, "reward"), "skill_a"), 16);
    EXPECT_EQ(json::whole(run, "day"), MIDNIGHT / 86'400 - 1);

    // One second before the end the claim is refused; at the very second of until it is accepted.
    at(MIDNIGHT + 149);
    EXPECT_EQ(sm::grounds_left(g), 1);
    EXPECT_EQ(said(sm::grounds_claim(g)), "Refinement is not finished.");
    at(MIDNIGHT + 150);
    const Dict claimed = sm::grounds_claim(g);
    EXPECT_EQ(said(claimed), "Refinement Stones gained.");
    EXPECT_EQ(json::whole(json::rec(claimed, "stones"), "skill_a"), 16);
    EXPECT_EQ(sm::stones(g.state(), "skill_a"), 16);
    // Collecting leaves the chosen slots in the record, while a second claim finds nothing to pay.
    EXPECT_EQ(json::list(sm::grounds(g.state()), "slots").size(), 2u);
    EXPECT_EQ(said(sm::grounds_claim(g)), "Nothing to collect.");
    // The run counts for the day it started, and the new day has its own.
    EXPECT_EQ(sm::grounds_used_today(g), 0);
}

TEST_F(SkillGrounds, TheDailyCountEndsWithTheUtcDay) {
    // Starts a run, moves the clock to its end and collects it, since an uncollected run would
    // block the next start. The returned message is that of the start.
    auto run = [&] {
        const Dict r = sm::grounds_start(g, {"skill_bolt"});
        at(json::whole(sm::grounds(g.state()), "until"));
        sm::grounds_claim(g);
        return said(r);
    };
    // This leaves 50,000 seconds of the day, so both runs and the refused third start fall before
    // midnight. Two runs a day is the limit.
    at(MIDNIGHT - 50'000);
    EXPECT_EQ(run(), "Refinement begins.");
    EXPECT_EQ(run(), "Refinement begins.");
    EXPECT_EQ(said(sm::grounds_start(g, {"skill_bolt"})), "Come back tomorrow.");
    at(MIDNIGHT);
    EXPECT_EQ(run(), "Refinement begins.");
}

TEST_F(SkillGrounds, CollectedStonesStopAtTheBound) {
    mg.mods(Dict{{"stones", Dict{{"skill_a", sm::COUNT_CAP - 1}}}});
    // One slot pays 4 * 2 = 8 stones on top of COUNT_CAP - 1. The sum would pass the bound by 7,
    // so the count stops at COUNT_CAP, which the save check still accepts.
    ASSERT_TRUE(json::flag(sm::grounds_start(g, {"skill_a"}), "ok"));
    at(MIDNIGHT + 1'000);
    ASSERT_TRUE(json::flag(sm::grounds_claim(g), "ok"));
    EXPECT_EQ(sm::stones(g.state(), "skill_a"), sm::COUNT_CAP);
    SaveCheck check;
    check.data = mg.data.get();
    EXPECT_TRUE(sm::valid(g.state(), check)) << check.reason;
}

TEST_F(SkillGrounds, SlotsAndRewardsFollowProficiencyAndTheFloor) {
    struct Case {
        const char *name;
        int64_t bolt_rank;
        Value floor;
        int64_t slots, stones;
    } cases[] = {
        {"level 2", 3, nullptr, 2, 8},
        {"level 0 with a floor of 3", 1, 3, 3, 6},
        {"a floor past the entries", 1, 9, 5, 6},
        {"level 9, past the rewards", 9, nullptr, 5, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mg.learn("skill_a", 1);
        mg.learn("skill_bolt", c.bolt_rank);
        // All cases share one game, so a case without a floor has to remove the one left by the
        // case before it.
        if (c.floor.is_null())
            g.state().erase_stable("grounds_slot_floor");
        else
            g.state()["grounds_slot_floor"] = c.floor;
        EXPECT_EQ(sm::grounds_slots_open(g), c.slots);
        EXPECT_EQ(sm::grounds_slot_stones(g, "skill_bolt"), c.stones);
    }
    // Proficiency 0 takes the first reward entry.
    mg.learn("skill_bolt", 1);
    EXPECT_EQ(sm::grounds_slot_stones(g, "skill_bolt"), 6);
}

TEST(SkillGroundsDefaults, MissingRaritiesTakeThirtySecondsAndFactorOne) {
    Dict doc = skill_mods_doc();
    doc["grounds"].as_object().erase("seconds_by_rarity");
    doc["grounds"].as_object().erase("stone_factor_by_rarity");
    ModsGame mg(doc);
    mg.learn("skill_bolt", 2);
    // Each slot falls back to 30 seconds, and the unlearned skill_a counts as well: 2 * 30 = 60.
    EXPECT_EQ(sm::grounds_seconds(mg.g(), {"skill_bolt", "skill_a"}), 60);
    // Rank 2 gives proficiency 1, which takes the first reward entry: 3 * 1 = 3.
    EXPECT_EQ(sm::grounds_slot_stones(mg.g(), "skill_bolt"), 3);
}

} // namespace
