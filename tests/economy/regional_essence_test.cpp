/*
 * Tests the essence economy from its rules document up to a running game. The early tests parse a
 * small hand-written document, build a bare RegionalEssence from it and call it on hand-made state
 * records, so expected numbers can be worked out on paper. The later ones put the same document
 * into a real GameState through EssenceGame, where exchanges, kills and snapshots also involve
 * saving, the random generator and recorded events. State passes between these layers in the
 * "regional_essence" record: a wallet, a revision that rises with wallet changes made by the game,
 * and an offline carry and anchor.
 */
#include "equipment/regional_essence.h"

#include "combat/combat_state.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

namespace {

// Builds a new document on each call, so a test may edit its copy freely. An area row is [type,
// weight, amount] and spans 20 stages: stages 1 to 20 use the first row, 21 to 40 the second, and
// later ones the third. Many expected values below follow from these numbers, so a change here
// means working them out again.
Dict rules_doc() {
    return json::parse(R"({
        "names": {"essence_pale": "Pale", "essence_grave": "Grave", "essence_shadow": "Shadow",
                  "essence_ember": "Ember"},
        "region_types": {"region_02": "essence_shadow"},
        "unlock_stage": 10, "online_unlock_stage": 5,
        "area_stages": 20,
        "stage_soul_areas": [["essence_grave", 3, 2], ["essence_shadow", 3, 4], ["essence_ember", 1, 7.5]],
        "drop_chance": 0.5,
        "offline_rate_tiers": [{"stage": 1, "units": 1}, {"stage": 40, "units": 2}],
        "offline_seconds_per_pale": 600,
        "exchange_pale_cost": 10, "exchange_regional_credit": 1})")
        .value.as_object();
}

// Parse errors are stored in the Rules and are not looked at here, so a test that passes an edited
// document must know that it is usable. The local Value exists because parse takes a pointer.
RegionalEssence runtime(const Dict &doc = rules_doc()) {
    const Value v = doc;
    RegionalEssence r;
    r.configure(std::make_shared<const RegionalEssence::Rules>(RegionalEssence::parse(&v)));
    return r;
}

// The wallet holds only Pale Essence; the other entries are left for ensure to add. last_seen and
// the offline anchor start equal.
Dict state_at(int64_t highest, int64_t anchor = 1000, int64_t carry = 0) {
    Dict s{{"highest_stage", highest}, {"last_seen", anchor}};
    s["regional_essence"] = Dict{{"version", 1},
                                 {"wallet", Dict{{"essence_pale", 0}}},
                                 {"revision", 0},
                                 {"offline_carry", carry},
                                 {"offline_anchor", anchor}};
    return s;
}

const Dict &essence(const Dict &state) {
    return json::rec(state, "regional_essence");
}

} // namespace

TEST(RegionalEssenceRules, ShippedRulesLoadClean) {
    GameFixture f;
    GameState game(f.services);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(game.part<RegionalEssence>().content_errors().empty())
        << game.part<RegionalEssence>().content_errors().front();
    EXPECT_GE(game.part<RegionalEssence>().rules().areas.size(), 4u);
}

// Each row makes one edit to a valid document and must yield exactly one error. This proves both
// that the bad field is named and that it does not set off further complaints about fields that
// are still good.
TEST(RegionalEssenceRules, StartUpChecksNameWhatIsWrong) {
    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
        const char *error;
    };
    const Row rows[] = {
        {"an essence missing from names", [](Dict &d) { d["names"].as_object().erase("essence_ember"); },
         "names.essence_ember: missing"},
        {"a name that is no text", [](Dict &d) { d["names"].as_object()["essence_pale"] = 3; },
         "names.essence_pale: not a text"},
        {"a region of no essence",
         [](Dict &d) { d["region_types"].as_object()["region_01"] = "essence_gold"; },
         "region_types.region_01: not a regional essence"},
        {"a region type that is no text", [](Dict &d) { d["region_types"].as_object()["region_02"] = 2; },
         "region_types.region_02: not a regional essence"},
        {"a negative unlock stage", [](Dict &d) { d["unlock_stage"] = -1; },
         "unlock_stage: not a whole number from 0 to 1000000000000000"},
        {"a channel unlock that is text", [](Dict &d) { d["online_unlock_stage"] = "5"; },
         "online_unlock_stage: not a whole number from 0 to 1000000000000000"},
        {"no area rows", [](Dict &d) { d["stage_soul_areas"] = List{}; },
         "stage_soul_areas: needs at least one row"},
        {"a malformed area row",
         [](Dict &d) {
             // The document already has rows 0 to 2, so the appended row is reported as index 3.
             d["stage_soul_areas"].as_array().emplace_back(List{1, 2});
         },
         "stage_soul_areas[3]: not [type, weight, amount]"},
        {"an area of an unknown essence",
         [](Dict &d) {
             d["stage_soul_areas"].as_array()[1] = List{"essence_gold", 1, 1};
         },
         "stage_soul_areas[1].type: not a regional essence"},
        {"a fractional area weight",
         [](Dict &d) {
             // Only the weight must be whole. Amounts may be fractional, as the 7.5 in rules_doc
             // shows.
             d["stage_soul_areas"].as_array()[0] = List{"essence_grave", 1.5, 1};
         },
         "stage_soul_areas[0].weight: not a whole number from 0 to 1000000"},
        {"a negative area amount",
         [](Dict &d) {
             d["stage_soul_areas"].as_array()[0] = List{"essence_grave", 1, -2};
         },
         "stage_soul_areas[0].amount: not a number from 0 to 1000000000000"},
        {"zero stages per area", [](Dict &d) { d["area_stages"] = 0; },
         "area_stages: not a whole number from 1 to 1000000000000000"},
        {"a tier that is no record", [](Dict &d) { d["offline_rate_tiers"] = List{4}; },
         "offline_rate_tiers[0]: not a record"},
        {"a tier of fractional units",
         [](Dict &d) {
             // The stage is valid here, so the units are the only thing left to report.
             Dict tier;
             tier["stage"] = 1;
             tier["units"] = 0.5;
             d["offline_rate_tiers"] = List{Value(tier)};
         },
         "offline_rate_tiers[0].units: not a whole number from 0 to 1000000000000"},
        {"zero seconds per Pale Essence", [](Dict &d) { d["offline_seconds_per_pale"] = 0; },
         "offline_seconds_per_pale: not a whole number from 1 to 1000000000000"},
        {"a fractional exchange cost", [](Dict &d) { d["exchange_pale_cost"] = 1.5; },
         "exchange_pale_cost: not a whole number from 1 to 1000000000000"},
        {"no credit", [](Dict &d) { d.erase("exchange_regional_credit"); },
         "exchange_regional_credit: missing"},
        {"no drop chance", [](Dict &d) { d.erase("drop_chance"); }, "drop_chance: missing"},
        {"a chance above 1", [](Dict &d) { d["drop_chance"] = 1.5; },
         "drop_chance: not a number from 0 to 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Dict doc = rules_doc();
        row.edit(doc);
        const Value v = doc;
        const auto errors = RegionalEssence::parse(&v).errors;
        // An ASSERT, because errors[0] below needs an element. It leaves the whole test, so the
        // remaining rows and the two file checks after the loop do not run either.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::string("data/economy/regional_essence.json: ") + row.error);
    }
    // A null pointer stands for an absent file and gives a different error from a document that is
    // present but has the wrong shape.
    EXPECT_EQ(RegionalEssence::parse(nullptr).errors,
              std::vector<std::string>{"data/economy/regional_essence.json: file: missing"});
    const Value list = List{};
    EXPECT_EQ(RegionalEssence::parse(&list).errors,
              std::vector<std::string>{"data/economy/regional_essence.json: file: not a JSON record"});
}

TEST(RegionalEssenceRules, StageAreasAndDropColours) {
    const RegionalEssence r = runtime();
    struct Row {
        int64_t stage;
        double roll;
        const char *area;
        const char *colour;
    };
    // The area row is (stage - 1) / 20, held within the table: stage 20 gives 0, 21 gives 1, and
    // 500 gives 24, lowered to 2. The roll is scaled by the area's weight plus 1 for each of the
    // two other colours. At weight 3 the total is 5, so 0.61 gives 3.05, just past the local
    // share, and 0.99 gives 4.95, in the last share. The others follow in the order grave, shadow,
    // ember, leaving out the local one.
    const Row rows[] = {
        {0, 0.0, "essence_grave", "essence_grave"},     // below stage 1 reads as stage 1
        {20, 0.59, "essence_grave", "essence_grave"},   // pick 2.95 < weight 3
        {21, 0.59, "essence_shadow", "essence_shadow"}, // the second area row
        {21, 0.61, "essence_shadow", "essence_grave"},  // pick 3.05: the first other colour
        {21, 0.99, "essence_shadow", "essence_ember"},  // the second other colour
        {500, 0.0, "essence_ember", "essence_ember"},   // past the last row: the last row
        {500, 0.5, "essence_ember", "essence_grave"},   // weight 1: each colour a third
        {500, 0.9, "essence_ember", "essence_shadow"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.stage) + " at " + std::to_string(row.roll));
        EXPECT_EQ(r.stage_type(row.stage), row.area);
        EXPECT_EQ(r.drop_type(row.stage, row.roll), row.colour);
    }
    EXPECT_EQ(r.drop_amount(1), 2);
    // The second argument is a bonus fraction, applied before rounding up: 4 × 1.1 is 4.4, which
    // becomes 5.
    EXPECT_EQ(r.drop_amount(21, 0.1), 5) << "ceil(4 × 1.1)";
    EXPECT_EQ(r.drop_amount(100), 8) << "ceil(7.5)";
    Dict other = rules_doc();
    other["stage_soul_areas"] = List{List{"essence_pale", 3, 1}};
    // With weight 3, a roll of 0.9 would give 4.5 of 5 and land on another colour if Pale Essence
    // were drawn like the regional ones.
    EXPECT_EQ(runtime(other).drop_type(1, 0.9), "essence_pale") << "a type outside the colours is kept";
    EXPECT_EQ(r.local_type("region_02"), "essence_shadow");
    // region_09 has no entry in region_types, which shows the fallback.
    EXPECT_EQ(r.local_type("region_09"), "essence_grave");
}

// The online channel has its own threshold of 5, while offline and exchange share 10. Both bounds
// are inclusive: the rows stand exactly on them, and 4 is one short.
TEST(RegionalEssenceRules, ChannelsOpenAtTheirStages) {
    const RegionalEssence r = runtime();
    struct Row {
        int64_t highest;
        bool online, offline, exchange;
    };
    for (const Row &row :
         {Row{4, false, false, false}, Row{5, true, false, false}, Row{10, true, true, true}}) {
        SCOPED_TRACE(row.highest);
        const Dict s = state_at(row.highest);
        EXPECT_EQ(r.unlocked(s, "online"), row.online);
        EXPECT_EQ(r.unlocked(s, "offline"), row.offline);
        EXPECT_EQ(r.unlocked(s, "exchange"), row.exchange);
    }
}

// Counted seconds run from the later of anchor and last up to now, never below 0 and at most
// remaining. Each adds the units per period to the carry, and every 600 in the carry pays one Pale
// Essence. For 30 s at stage 10 that is 599 + 30 × 2 = 659, which pays 1 and leaves 59. At stage
// 40 it is two units of four: 600 × 8 / 600 = 8.
TEST(RegionalEssenceOffline, AccrualCountsFromTheLaterAnchor) {
    const RegionalEssence r = runtime();
    struct Row {
        const char *name;
        int64_t highest, carry, now, last, remaining;
        int64_t amount, seconds, carry_after;
    };
    // Stage 10: one unit of two essence per second, 600 unit-seconds per Pale Essence.
    const Row rows[] = {
        {"under 30 s accrues nothing and keeps the carry", 10, 599, 1029, 0, 10'000, 0, 29, 599},
        {"30 s with the carry", 10, 599, 1030, 0, 10'000, 1, 30, 59},
        {"the remaining seconds bound the count", 10, 0, 5000, 0, 600, 2, 600, 0},
        {"a later last wins over the anchor", 10, 0, 2200, 1600, 10'000, 2, 600, 0},
        {"locked: seconds count, nothing accrues", 9, 100, 5000, 0, 10'000, 0, 4000, 100},
        {"a clock set back counts nothing", 10, 0, 900, 0, 10'000, 0, 0, 0},
        {"stage 40 pays two units per period", 40, 0, 1600, 0, 10'000, 8, 600, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // accrue_offline writes the carry and the anchor into the state, so each row needs a new
        // one.
        Dict s = state_at(row.highest, 1000, row.carry);
        const Dict got = r.accrue_offline(s, row.now, row.last, row.remaining);
        EXPECT_EQ(json::whole(got, "amount"), row.amount);
        EXPECT_EQ(json::whole(got, "seconds"), row.seconds);
        EXPECT_EQ(json::whole(essence(s), "offline_carry"), row.carry_after);
        // The anchor moves to now even when the time paid nothing: under 30 s, while locked, or
        // beyond the remaining seconds. That time is therefore not paid on a later call. With the
        // clock at 900 the anchor stays at 1000, so the same stretch cannot be counted twice.
        EXPECT_EQ(json::whole(essence(s), "offline_anchor"), std::max({row.now, row.last, int64_t(1000)}))
            << "the anchor only moves forward";
    }
}

// The units per period are capped at LIMIT, a trillion, yet a trillion times 4'000'000'000 seconds
// is 4e21, far above the int64 maximum of about 9.2e18. The result must come out as the cap, not
// as a wrapped number. At one second per Pale Essence the division leaves no remainder, hence the
// carry of 0.
TEST(RegionalEssenceOffline, HugeUnitsOverALongAbsenceStayExact) {
    Dict doc = rules_doc();
    doc["stage_soul_areas"] = List{List{"essence_grave", 3, 1e12}};
    doc["offline_rate_tiers"] = List{Dict{{"stage", 1}, {"units", 1'000'000'000'000}}};
    doc["offline_drops_per_unit"] = 1'000'000'000'000;
    doc["offline_seconds_per_pale"] = 1;
    const RegionalEssence r = runtime(doc);
    Dict s = state_at(100'000, 0, 0);
    EXPECT_EQ(r.offline_units_per_period(s), RegionalEssence::LIMIT);
    const Dict got = r.accrue_offline(s, 4'000'000'000, 0, 4'000'000'000);
    EXPECT_EQ(json::whole(got, "amount"), RegionalEssence::LIMIT);
    EXPECT_EQ(json::whole(essence(s), "offline_carry"), 0);
}

TEST(RegionalEssenceState, EnsureNormalisesAndValidJudges) {
    const RegionalEssence r = runtime();
    // With no sub-state at all, ensure takes the anchor from last_seen, so a character new to
    // essence is not paid for time before that, and gives the wallet an entry for each of the four
    // names.
    Dict fresh{{"last_seen", 1234}};
    r.ensure(fresh);
    EXPECT_EQ(json::whole(essence(fresh), "offline_anchor"), 1234);
    EXPECT_EQ(json::rec(essence(fresh), "wallet").size(), 4u);

    // A carry from a larger unit before a content change is lowered, not refused.
    Dict old = state_at(1, 50, 5000);
    // A whole number held as a double passes valid, and ensure turns it into an integer.
    old["regional_essence"].as_object()["revision"] = 7.0;
    SaveCheck check;
    // valid must run before ensure here. Afterwards the carry would already be lowered to 599, one
    // below the 600 that pays an essence, and the check would prove nothing about the old value.
    EXPECT_TRUE(r.valid(old, check)) << check.reason;
    r.ensure(old);
    EXPECT_EQ(json::whole(essence(old), "offline_carry"), 599);
    EXPECT_TRUE(essence(old).at("revision").is_int64());
    // The default of -1 tells a missing entry from one that ensure has set to 0.
    EXPECT_EQ(json::whole(json::rec(essence(old), "wallet"), "essence_ember", -1), 0);

    struct Row {
        const char *name;
        std::function<void(Dict &)> edit;
    };
    // Each edit is applied to a state that is otherwise valid. The first row empties the record,
    // so none of its fields remain.
    const Row bad[] = {
        {"not a record", [](Dict &e) { e = Dict{}; }},
        {"version 2", [](Dict &e) { e["version"] = 2; }},
        {"a fractional wallet entry", [](Dict &e) { e["wallet"].as_object()["essence_pale"] = 1.5; }},
        {"a wallet over the limit", [](Dict &e) { e["wallet"].as_object()["essence_grave"] = 1e12 + 1; }},
        {"a negative carry", [](Dict &e) { e["offline_carry"] = -1; }},
        {"a text anchor", [](Dict &e) { e["offline_anchor"] = "soon"; }},
    };
    for (const Row &row : bad) {
        SCOPED_TRACE(row.name);
        Dict s = state_at(1);
        row.edit(s["regional_essence"].as_object());
        // A new SaveCheck for each row, so that a reason left by an earlier row cannot satisfy the
        // prefix check.
        SaveCheck c;
        EXPECT_FALSE(r.valid(s, c));
        EXPECT_TRUE(c.reason.starts_with("regional_essence: ")) << c.reason;
    }
    SaveCheck none;
    EXPECT_TRUE(r.valid(Dict{}, none)) << "a save without the sub-state is valid";
}

namespace {

// A new character in a real game that runs on rules_doc instead of the shipped rules. Members are
// destroyed in reverse order, so game goes before the fixture f that made it; keep game declared
// last.
struct EssenceGame {
    EssenceGame() {
        game = f.make();
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // configure comes after new_game and swaps the rules in place.
        game->part<RegionalEssence>().configure(
            std::make_shared<const RegionalEssence::Rules>(RegionalEssence::parse(&rules)));
        // Stage 25 is past both unlock stages, lies in the second area (shadow, amount 4) and is
        // still in the one-unit offline tier.
        game->state()["highest_stage"] = 25;
        // Clears what starting the game recorded, so tests count events from zero.
        f.rec = {};
    }
    // Looks the wallet up in the live state on each call, so a test need not hold a reference
    // across an exchange that may change or restore the state. Writing through it does not raise
    // the revision.
    Dict &wallet() { return game->state()["regional_essence"].as_object()["wallet"].as_object(); }
    int64_t revision() { return json::whole(essence(game->state()), "revision"); }
    const Value rules = rules_doc();
    GameFixture f;
    std::unique_ptr<GameState> game;
};

} // namespace

TEST(RegionalEssenceExchange, RefusalsChangeNothing) {
    EssenceGame g;
    g.wallet()["essence_pale"] = 100;
    struct Row {
        const char *name;
        const char *target;
        int64_t amount;
        int64_t revision_offset;
        int64_t highest;
        const char *message;
    };
    // At 10 Pale Essence each, the wallet of 100 pays for 10 exchanges, so 11 is the smallest
    // amount that is too dear. The stale row asks for only 1, so the revision alone can refuse it.
    // Since nothing succeeds, the rows can share one game and the balance stays at 100.
    const Row rows[] = {
        {"an unknown target", "essence_pale", 1, 0, 25, "Choose a valid amount and essence."},
        {"no amount", "essence_ember", 0, 0, 25, "Choose a valid amount and essence."},
        {"above the limit", "essence_ember", RegionalEssence::LIMIT + 1, 0, 25,
         "Choose a valid amount and essence."},
        {"locked", "essence_ember", 1, 0, 9, "Essence exchange is locked."},
        {"a stale revision with enough Pale Essence", "essence_ember", 1, -1, 25,
         "Your essence balance changed. Review the exchange again."},
        {"too little Pale Essence", "essence_ember", 11, 0, 25,
         "Not enough Pale Essence, or the balance limit was reached."},
        {"a trillion at a trillion each", "essence_ember", RegionalEssence::LIMIT, 0, 25,
         "Not enough Pale Essence, or the balance limit was reached."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        g.game->state()["highest_stage"] = row.highest;
        // Copied after highest_stage is set, so the comparison below covers only what the exchange
        // did.
        const Dict before = g.game->state();
        const Dict r = g.game->exchange_essence(row.target, row.amount, g.revision() + row.revision_offset);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(g.game->state(), before);
    }
}

TEST(RegionalEssenceExchange, LargeCostsNeverOverflow) {
    EssenceGame g;
    Dict doc = rules_doc();
    doc["exchange_pale_cost"] = 1'000'000'000'000;
    doc["exchange_regional_credit"] = 1'000'000'000'000;
    const Value v = doc;
    g.game->part<RegionalEssence>().configure(
        std::make_shared<const RegionalEssence::Rules>(RegionalEssence::parse(&v)));
    g.wallet()["essence_pale"] = RegionalEssence::LIMIT;
    // The cost would be 1e12 × 1e12 = 1e24, which does not fit in int64. A wrapped product could
    // look affordable, so a refusal is the expected result.
    Dict r = g.game->exchange_essence("essence_grave", RegionalEssence::LIMIT, g.revision());
    EXPECT_EQ(json::text(r, "message"), "Not enough Pale Essence, or the balance limit was reached.");
    // A single exchange spends the full balance and fills the target exactly to LIMIT. Reaching
    // the limit is allowed; only going past it is refused.
    r = g.game->exchange_essence("essence_grave", 1, g.revision());
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::whole(r, "debit"), RegionalEssence::LIMIT);
    EXPECT_EQ(json::whole(g.wallet(), "essence_grave"), RegionalEssence::LIMIT);
    EXPECT_EQ(json::whole(g.wallet(), "essence_pale"), 0);
}

TEST(RegionalEssenceExchange, SavedExchangeAndFailedSave) {
    EssenceGame g;
    g.wallet()["essence_pale"] = 35;
    const int64_t rev = g.revision();
    // Three at 10 each debit 30 and credit 3 × 1, leaving 5 of the 35.
    Dict r = g.game->exchange_essence("essence_shadow", 3, rev);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Essence exchanged.");
    EXPECT_EQ(json::whole(r, "debit"), 30);
    EXPECT_EQ(json::whole(r, "credit"), 3);
    EXPECT_EQ(json::text(r, "target"), "essence_shadow");
    EXPECT_EQ(json::whole(g.wallet(), "essence_pale"), 5);
    EXPECT_EQ(g.revision(), rev + 1);
    EXPECT_EQ(g.f.rec.changed, 1);

    // Refilled because the 5 left could not pay 30, and the exchange would then be refused before
    // any save was tried.
    g.wallet()["essence_pale"] = 35;
    const Dict before = g.game->state();
    const std::string tmp = g.game->save_path() + ".tmp";
    // The save writes a temporary file and renames it into place; failing the rename stops it at
    // the last step.
    g.f.faulty.fail_on(Op::Rename, tmp);
    // Reads the revision again, as the first exchange raised it and rev would now be refused as
    // stale.
    r = g.game->exchange_essence("essence_shadow", 3, g.revision());
    EXPECT_EQ(json::text(r, "message"), "Exchange could not be saved. Your essence was kept.");
    // The whole state is compared, so the debit, the credit and the revision must all be rolled
    // back.
    EXPECT_EQ(g.game->state(), before);
    EXPECT_FALSE(g.f.disk.exists(tmp));
}

TEST(RegionalEssenceKills, DrawsOnlyOnceTheOnlineChannelOpens) {
    EssenceGame g;
    g.game->combat().stage = 21;
    g.game->state()["highest_stage"] = 4;
    g.game->rng().set_state(99);
    g.game->part<RegionalEssence>().award_death(*g.game);
    // An unchanged generator state matters beyond essence: a draw made while locked would shift
    // the random results that follow it.
    EXPECT_EQ(g.game->rng().state(), 99u) << "nothing is drawn while locked";
    EXPECT_TRUE(g.f.rec.combat.empty());

    g.game->state()["highest_stage"] = 25;
    int drops = 0;
    for (int kill = 0; kill < 40; ++kill) {
        // The twin starts from the game's current state and so foretells its next two numbers. It
        // is made anew for each kill, so its second draw does no harm when the kill drops nothing.
        Rng twin(g.game->rng().state());
        const double chance = twin.randf();
        const double colour_roll = twin.randf();
        const int64_t rev = g.revision();
        g.game->part<RegionalEssence>().award_death(*g.game);
        // A drop needs a chance roll strictly below drop_chance.
        if (chance >= 0.5) {
            EXPECT_EQ(g.revision(), rev);
            continue;
        }
        ++drops;
        EXPECT_EQ(g.game->rng().state(), twin.state()) << "one draw for the chance, one for the colour";
        ASSERT_FALSE(g.f.rec.combat.empty());
        const auto &[kind, payload] = g.f.rec.combat.back();
        EXPECT_EQ(kind, "essence_drop");
        EXPECT_EQ(json::text(payload, "id"), g.game->part<RegionalEssence>().drop_type(21, colour_roll));
        EXPECT_EQ(json::whole(payload, "amount"), 4);
        EXPECT_EQ(g.revision(), rev + 1);
    }
    // Keeps the loop from passing without testing drops. About 20 of 40 are expected at a chance
    // of 0.5, and the generator state of 99 set above makes the run repeatable.
    EXPECT_GT(drops, 5);
    EXPECT_EQ(int(g.f.rec.combat.size()), drops);
}

TEST(RegionalEssenceSnapshot, ReadsTheFightsRegion) {
    EssenceGame g;
    g.game->combat().stage = 21;
    const Dict snap = g.game->essence_snapshot();
    // The expected region is read from the content for stage 21, so the test holds whichever
    // region that stage belongs to. The call with "region_02" below shows that an explicit region
    // replaces the fight's.
    EXPECT_EQ(json::text(snap, "local"),
              g.game->part<RegionalEssence>().local_type(json::text(*g.game->data()->stage(21), "region_id")));
    EXPECT_EQ(json::text(g.game->essence_snapshot("region_02"), "local"), "essence_shadow");
    EXPECT_TRUE(json::flag(snap, "unlocked"));
    EXPECT_EQ(json::whole(snap, "offline_period_seconds"), 600);
    EXPECT_EQ(json::whole(snap, "pale_cost"), 10);
    EXPECT_EQ(json::whole(snap, "offline_units_per_period"), 4) << "stage 25: one unit of four";
    EXPECT_EQ(json::rec(snap, "names").size(), 4u);
}
