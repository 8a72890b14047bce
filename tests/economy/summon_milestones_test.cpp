// The summon milestones over the shipped level tables: levels begin at 0, 100, 500, 2000, 5000,
// 15000, 40000 and 98150 draws; slot 0 pays five Great Grade 4 pieces.

#include "economy_fixture.h"
#include "equipment/equipment_collection.h"
#include "shop/proposed_economy.h"
#include "shop/summon_milestones.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

using namespace economy_test;
using Op = FaultyFileSystem::Op;
using test_support::put_phase;

namespace {

// Several cases below set a counter just under this limit to see the claim refused before it is
// reached.
constexpr int64_t CAP = summon_milestones::CAP;

// Prints with sorted keys and one form for reals, so equal values give equal text. The tests use
// it to take a picture of the whole state and compare it later.
std::string sorted(const Value &v) {
    return json::print_sorted(v, json::Reals::Canonical).text;
}

// Returns the live record inside the state, so an assignment through it changes the game at once.
Dict &ledger(GameState &game) {
    return game.state()[ProposedEconomy::KEY].as_object();
}

// A player past stage 1 with `draws` weapon draws.
std::unique_ptr<GameState> player(EconomyGame &g, int64_t draws) {
    auto game = g.make();
    // With highest_stage at 0 the rows would answer "Clear Stage 1" instead of the reason under
    // test.
    game->state()["highest_stage"] = 1;
    ledger(*game)["weapon_draws"] = draws;
    // Both categories get the same total, so a test can claim in one and look at the other under
    // equal conditions.
    ledger(*game)["accessory_draws"] = draws;
    return game;
}

// The reference points into `preview`, which must outlive it. `slot` counts from 0 and is not
// checked against the list.
const Dict &row(const Dict &preview, int64_t slot) {
    return json::list(preview, "rows")[size_t(slot)].as_object();
}

// An empty milestone record with one flag raised, as if that slot had been paid already.
Dict claimed_slot(int64_t slot, std::string_view category = "weapon") {
    Dict d = summon_milestones::empty();
    d[category].as_array()[size_t(slot)] = true;
    return d;
}

} // namespace

TEST(SummonMilestonesPreview, WhyARowCannotBeClaimed) {
    // `setup` may be null, which leaves the player as made. An empty `reason` means that the row
    // can be claimed.
    struct Row {
        const char *name;
        int64_t draws;
        int64_t slot;
        std::function<void(GameState &)> setup;
        const char *reason;
    };
    // The draw totals sit on both sides of a threshold: slot 0 is refused at 99 and open at 100,
    // slot 6 refused at 70649 and open at 70650. In the last case CAP - 4 copies are in the
    // collection, and the five of the reward would bring them to CAP + 1.
    const std::vector<Row> rows = {
        {"too few draws", 99, 0, nullptr, "Requires 100 total draws"},
        {"exactly the level start", 100, 0, nullptr, ""},
        {"the next slot at the same total", 100, 1, nullptr, "Requires 500 total draws"},
        {"level 6 short of its draws", 70649, 6, nullptr, "Requires 70650 total draws"},
        {"level 6 with its draws", 70650, 6, nullptr, ""},
        {"the last slot", 98150, 7, nullptr, ""},
        {"claimed comes first", 99, 0,
         [](GameState &g) {
             // Four reasons hold at once here: the slot is claimed, stage 1 is not cleared, a
             // reward is pending and 99 draws are too few. The claimed flag must win, so that a
             // paid slot never asks the player for something else.
             g.state()["reference_summon_milestones"] = claimed_slot(0);
             g.state()["highest_stage"] = 0;
             put_phase(g.combat(), "reward_pending");
         },
         "Already claimed"},
        {"before stage 1", 100, 0, [](GameState &g) { g.state()["highest_stage"] = 0; }, "Clear Stage 1"},
        {"a reward waiting", 100, 0, [](GameState &g) { put_phase(g.combat(), "reward_pending"); },
         "Save pending reward first"},
        {"the draw ledger near its limit", 100, 0, [](GameState &g) { ledger(g)["sequence"] = CAP - 2; },
         "Reward limit reached"},
        {"the milestone record near its limit", 100, 0,
         [](GameState &g) {
             Dict d = summon_milestones::empty();
             // Two below the limit is already refused, as with the draw ledger's sequence and the
             // collection's revision in the neighbouring cases.
             d["revision"] = CAP - 2;
             g.state()["reference_summon_milestones"] = d;
         },
         "Reward limit reached"},
        {"the collection near its limit", 100, 0,
         [](GameState &g) { g.state()["equipment_collection"].as_object()["revision"] = CAP - 2; },
         "Collection limit reached"},
        {"a piece that could not take the copies", 100, 0,
         [](GameState &g) { g.part<EquipmentCollection>().grant_copies(g.state(), "weapon_great_g4", CAP - 4); },
         "Collection capacity reached"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A new game for each row, since the setups write into the state.
        EconomyGame g;
        auto game = player(g, r.draws);
        if (r.setup)
            r.setup(*game);
        const Dict p = game->collection_milestone_preview("weapon");
        // The preview as a whole is ok even when the row is refused: this flag answers for the
        // category, the flag in the row for the claim.
        ASSERT_TRUE(json::flag(p, "ok"));
        EXPECT_EQ(json::text(row(p, r.slot), "reason"), r.reason);
        // A row is claimable exactly when it gives no reason, so the two fields can never
        // disagree.
        EXPECT_EQ(json::flag(row(p, r.slot), "ok"), std::string(r.reason).empty());
    }
}

TEST(SummonMilestonesPreview, RowsAndTheRepeatReference) {
    EconomyGame g;
    auto game = player(g, 2000);
    // Called without a category, the preview is for weapons.
    const Dict p = game->collection_milestone_preview();
    EXPECT_EQ(json::text(p, "category"), "weapon");
    // Levels count from 0 here: among the starts 0, 100, 500 and 2000, the total of 2000 has just
    // reached the one at index 3.
    EXPECT_EQ(json::whole(json::rec(p, "progress"), "internal_level"), 3);
    const Dict &first = row(p, 0);
    EXPECT_EQ(json::text(first, "id"), "weapon_great_g4");
    EXPECT_EQ(json::text(first, "name"), "Great Blade IV");
    EXPECT_EQ(json::whole(first, "count"), 5);
    EXPECT_EQ(json::whole(first, "draws_required"), 100);
    // `accepted` tells whether the slot was claimed, not whether it can be; it turns true in the
    // claim test below.
    EXPECT_FALSE(json::flag(first, "accepted"));
    // Exactly the start of internal level 3: slot 2 opens, slot 3 does not.
    EXPECT_TRUE(json::flag(row(p, 2), "ok"));
    EXPECT_EQ(json::text(row(p, 3), "reason"), "Requires 5000 total draws");
    const Dict &repeat = json::rec(p, "repeat_reference");
    EXPECT_EQ(json::whole(repeat, "remaining"), 10000);
    // The repeat reward is there to be shown. It names a piece and a number of draws remaining but
    // cannot be claimed.
    EXPECT_FALSE(json::flag(repeat, "claim_enabled"));
    EXPECT_EQ(json::text(json::rec(repeat, "display_reward"), "id"), "weapon_mythic_g1");
    const Dict t = game->collection_milestone_preview("accessory");
    EXPECT_EQ(json::text(row(t, 0), "id"), "accessory_great_g4");
    // The same display gives the accessory form of the piece when accessories are asked for.
    EXPECT_EQ(json::text(json::rec(json::rec(t, "repeat_reference"), "display_reward"), "id"),
              "accessory_mythic_g1");
    // A category that is not known is refused with a complete answer: `rows` is still a list, just
    // an empty one, so a caller can walk it without a special case.
    for (const char *bad : {"relic", ""}) {
        const Dict refused = game->collection_milestone_preview(bad);
        EXPECT_FALSE(json::flag(refused, "ok"));
        EXPECT_EQ(json::text(refused, "reason"), "invalid");
        EXPECT_TRUE(json::list(refused, "rows").empty());
    }
}

TEST(SummonMilestonesClaim, ATalismanClaimPaysItsOwnForm) {
    EconomyGame g;
    // 600 draws are past the 500 of slot 1 and short of the 2000 of slot 2.
    auto game = player(g, 600);
    const Dict p = game->collection_milestone_preview("accessory");
    // Copied out as a number before the claim, which raises the counter in the state.
    const int64_t collection_revision =
        json::whole(json::rec(game->state(), "equipment_collection"), "revision");
    // The sequence and revision seen in the preview go back with the claim. They prove that the
    // player is answering the state that was shown; the refusal test shifts them to see the claim
    // turned away.
    const Dict r = game->claim_collection_milestone("accessory", 1, json::whole(p, "sequence"),
                                                    json::whole(p, "revision"));
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Milestone reward received.");
    EXPECT_EQ(json::text(r, "id"), "accessory_rare_g4");
    EXPECT_EQ(json::whole(r, "count"), 5);
    EXPECT_EQ(json::whole(r, "slot"), 1);
    // Paying the copies, raising the flag and moving the counters reach listeners as one change.
    EXPECT_EQ(g.f->rec.changed, 1);
    EXPECT_EQ(EquipmentCollection::owned_copies(game->state(), "accessory_rare_g4"), 5);
    // The weapon of the same grade stays at none: a claim pays in its own category.
    EXPECT_EQ(EquipmentCollection::owned_copies(game->state(), "weapon_rare_g4"), 0);
    const Dict &sub = json::rec(game->state(), summon_milestones::KEY);
    // The flag raised is the one at index 1, and the weapon list beside it is untouched.
    EXPECT_EQ(sorted(json::list(sub, "accessory")), "[false,true,false,false,false,false,false,false]");
    EXPECT_EQ(sorted(json::list(sub, "weapon")), "[false,false,false,false,false,false,false,false]");
    EXPECT_EQ(json::whole(sub, "revision"), 1);
    // The claim moves the ledger's sequence by one, and likewise the milestone record's and the
    // collection's revisions, so a preview taken earlier no longer matches.
    EXPECT_EQ(json::whole(ledger(*game), "sequence"), json::whole(p, "sequence") + 1);
    EXPECT_EQ(json::whole(json::rec(game->state(), "equipment_collection"), "revision"),
              collection_revision + 1);
    const Dict after = game->collection_milestone_preview("accessory");
    EXPECT_EQ(json::text(row(after, 1), "reason"), "Already claimed");
    EXPECT_TRUE(json::flag(row(after, 1), "accepted"));
    // Slot 1 can still be claimed for weapons, since the flags are kept per category.
    EXPECT_TRUE(json::flag(row(game->collection_milestone_preview("weapon"), 1), "ok"));
}

TEST(SummonMilestonesClaim, RefusalsChangeNothing) {
    struct Row {
        const char *name;
        const char *category;
        int64_t slot;
        // Added to the values from a fresh preview: 0 sends the current one, anything else makes
        // it stale.
        int64_t sequence_shift, revision_shift;
        const char *message;
    };
    // The player has 100 draws, so slot 0 is open and the first three refusals come from the
    // request alone. Slots run from 0 to 7, which makes 8 the first one past the end.
    const std::vector<Row> rows = {
        {"a stale sequence", "weapon", 0, 1, 0, "Rewards changed. Review again."},
        {"a stale revision", "weapon", 0, 0, -1, "Rewards changed. Review again."},
        {"an unknown category", "relic", 0, 0, 0, "Invalid milestone"},
        {"a slot past the last", "weapon", 8, 0, 0, "Invalid milestone"},
        {"a slot not yet open", "weapon", 1, 0, 0, "Requires 500 total draws"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EconomyGame g;
        auto game = player(g, 100);
        const Dict p = game->collection_milestone_preview("weapon");
        // Taken as text and not as a reference, because the claim works on this same state.
        const std::string before = sorted(game->state().view());
        const Dict out = game->claim_collection_milestone(r.category, r.slot,
                                                          json::whole(p, "sequence") + r.sequence_shift,
                                                          json::whole(p, "revision") + r.revision_shift);
        EXPECT_FALSE(json::flag(out, "ok"));
        EXPECT_EQ(json::text(out, "message"), r.message);
        // The refusal message is the one event recorded, so no change is announced for a claim
        // that did nothing.
        EXPECT_EQ(g.f->rec.events, std::vector<std::string>{r.message});
        EXPECT_EQ(sorted(game->state().view()), before);
    }
}

TEST(SummonMilestonesClaim, AnUnsavedClaimStaysClaimable) {
    EconomyGame g;
    auto game = player(g, 100);
    const Dict p = game->collection_milestone_preview("weapon");
    const std::string before = sorted(game->state().view());
    // The write to the temporary save file fails, so the claim is worked out but cannot be stored.
    g.f->faulty.fail_on(Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    const Dict r =
        game->claim_collection_milestone("weapon", 0, json::whole(p, "sequence"), json::whole(p, "revision"));
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Reward not saved. Your claim remains available.");
    // The copies, the flag and the counters are all back as they were. If the copies stayed while
    // the save failed, the piece could be paid twice.
    EXPECT_EQ(sorted(game->state().view()), before);
    EXPECT_TRUE(json::flag(row(game->collection_milestone_preview("weapon"), 0), "ok"));
    g.f->faulty.clear();
    // The sequence and revision are those of the preview taken before the failure. They are still
    // accepted because the failed claim put the counters back.
    EXPECT_TRUE(json::flag(
        game->claim_collection_milestone("weapon", 0, json::whole(p, "sequence"), json::whole(p, "revision")),
        "ok"));
}

TEST(SummonMilestonesState, SavedRecordRules) {
    struct Row {
        const char *name;
        Value record; // null: no record
        bool ok;
    };
    Dict seven = summon_milestones::empty();
    // Seven flags instead of eight: a list of the wrong length is refused, not filled up.
    seven["weapon"].as_array().pop_back();
    Dict number = summon_milestones::empty();
    // A flag must be a boolean; the number 1 does not stand in for true.
    number["accessory"].as_array()[3] = 1;
    Dict version = summon_milestones::empty();
    version["version"] = 2;
    Dict fraction = summon_milestones::empty();
    fraction["revision"] = 0.5;
    const std::vector<Row> rows = {
        {"no record", nullptr, true},         {"an empty record", summon_milestones::empty(), true},
        {"seven weapon flags", seven, false}, {"a flag that is the number 1", number, false},
        {"another version", version, false},  {"a fractional revision", fraction, false},
        {"not a record", List{}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Dict state;
        // A null record leaves the key out altogether. That is a valid state, as in a game where
        // no milestone was ever claimed.
        if (!r.record.is_null())
            state[summon_milestones::KEY] = r.record;
        SaveCheck check;
        EXPECT_EQ(summon_milestones::valid(state, check), r.ok);
        // A refusal must come with a reason, and a valid record must leave none behind.
        EXPECT_EQ(check.reason.empty(), r.ok);
    }
}

namespace {

// Serves both as the place the test file is written to and as the start of the expected error
// texts.
const std::string MILESTONE_TABLES(summon_milestones::PATH);

// A level tables document with two levels, one reward bound to index 4 and the repeat display.
Dict milestone_document() {
    // Rewards name their piece by index, and the bindings turn the index into an id: 4 leads to
    // weapon_great_g4, and the repeat display's 23 to weapon_mythic_g1.
    return Dict{{"gacha_levels", List{Dict{{"NeedGachaCount", 100}}, Dict{{"NeedGachaCount", 400}}}},
                {"gacha_rewards", List{Dict{{"EquipmentIndex", 4}, {"Count", 5}}}},
                {"equipment_index_bindings", Dict{{"4", "weapon_great_g4"}, {"23", "weapon_mythic_g1"}}},
                {"gacha_repeat_display", Dict{{"source_index", 23}}}};
}

// Writes `file` as the level tables, loads them and returns the load errors. `out` is filled when
// given.
std::vector<std::string> milestone_errors(const Value &file, summon_milestones::Tables *out = nullptr) {
    fixture::Root root;
    root.files[MILESTONE_TABLES] = file;
    root.write();
    std::vector<std::string> errors;
    auto loaded = summon_milestones::load(root.pack(), errors);
    // A copy is taken because the loaded tables are released when this function returns.
    if (out)
        *out = *static_cast<const summon_milestones::Tables *>(loaded.get());
    return errors;
}

TEST(SummonMilestonesContent, ReadsLevelsRewardsAndTheRepeatPiece) {
    summon_milestones::Tables t;
    EXPECT_TRUE(milestone_errors(milestone_document(), &t).empty());
    // The needs are per level and the starts are their running sum: the first level starts at 0
    // and the second at 0 + 100. The last need, 400, opens no further level.
    EXPECT_EQ(t.level_starts, (std::vector<int64_t>{0, 100}));
    ASSERT_EQ(t.rewards.size(), 1u);
    EXPECT_EQ(t.rewards[0].id, "weapon_great_g4");
    EXPECT_EQ(t.rewards[0].count, 5);
    EXPECT_EQ(t.repeat_id, "weapon_mythic_g1");

    // Without the display the repeat shows no piece, and nothing is wrong.
    Dict plain = milestone_document();
    plain.erase("gacha_repeat_display");
    EXPECT_TRUE(milestone_errors(plain, &t).empty());
    // `t` still held weapon_mythic_g1 from the first load, so this also shows that the second load
    // replaced it.
    EXPECT_EQ(t.repeat_id, "");
}

TEST(SummonMilestonesContent, AWrongValueIsAnErrorNamingIt) {
    // Applies one edit to a fresh document and returns it, so a case differs from a valid file in
    // a single place.
    auto edited = [](auto edit) {
        Dict d = milestone_document();
        edit(d);
        return d;
    };
    // Zero is allowed for these values, unlike in the farm table, where the range starts at 1.
    const std::string whole = ": must be a whole number from 0 to ";
    // One error is expected for each file. The binding of 23 to a number is reported once, though
    // the repeat display uses that index too. Index 4 is bound and still refused for the repeat
    // display, which accepts 23.
    struct Case {
        const char *name;
        Value file;
        std::string error;
    } cases[] = {
        {"a count as text",
         edited([](Dict &d) { d["gacha_rewards"].as_array()[0].as_object()["Count"] = "5"; }),
         MILESTONE_TABLES + ": gacha_rewards[0].Count" + whole + "1000000000000"},
        {"a missing index",
         edited([](Dict &d) { d["gacha_rewards"].as_array()[0].as_object().erase("EquipmentIndex"); }),
         MILESTONE_TABLES + ": gacha_rewards[0].EquipmentIndex: missing"},
        {"a fractional need",
         edited([](Dict &d) { d["gacha_levels"].as_array()[1].as_object()["NeedGachaCount"] = 2.5; }),
         MILESTONE_TABLES + ": gacha_levels[1].NeedGachaCount" + whole + "1000000000000000"},
        {"a level that is no record", edited([](Dict &d) { d["gacha_levels"].as_array()[0] = 100; }),
         MILESTONE_TABLES + ": gacha_levels[0]: not a record"},
        {"rewards that are no list", edited([](Dict &d) { d["gacha_rewards"] = 3; }),
         MILESTONE_TABLES + ": gacha_rewards: not a list"},
        {"an index bound to nothing",
         edited([](Dict &d) { d["gacha_rewards"].as_array()[0].as_object()["EquipmentIndex"] = 9; }),
         MILESTONE_TABLES + ": gacha_rewards[0].EquipmentIndex: names no equipment_index_bindings entry"},
        {"a binding that is no id",
         edited([](Dict &d) { d["equipment_index_bindings"].as_object()["23"] = 7; }),
         MILESTONE_TABLES + ": equipment_index_bindings.23: not a piece id"},
        {"another repeat piece",
         edited([](Dict &d) { d["gacha_repeat_display"].as_object()["source_index"] = 4; }),
         MILESTONE_TABLES + ": gacha_repeat_display.source_index: must be 23"},
        {"broken JSON", "{ not json", MILESTONE_TABLES + ": file: not a JSON record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so a follow-on error after the first would fail the case.
        EXPECT_EQ(milestone_errors(c.file), std::vector<std::string>{c.error});
    }
}

} // namespace
