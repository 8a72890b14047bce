// The seal mantle collection over the shipped mantles: the document's checks, the saved record's
// checks, the view and its messages, the first mantle, wearing one, the daily mantle from field cycles,
// the effects on the hero and the shared helpers other writers change copies through.

#include "progression/seal_mantles_fixture.h"

#include "combat/combat_state.h"
#include "equipment/best_gear.h"
#include "game/game_economy.h"
#include "save/validation.h"

#include <gtest/gtest.h>

using namespace mantle_test;

namespace {

// Returns a copy, so the result outlives the temporary snapshot that a caller may pass in. An id
// with no row gives an empty Dict rather than a null to guard against.
Dict mantle_row(const Dict &view, std::string_view id) {
    for (const Value &v : json::list(view, "rows"))
        if (json::text(v.get_object(), "id") == id)
            return v.get_object();
    return {};
}

// Puts the fight on a field stage with the field record at `run` and `cycle`.
void on_field(GameState &game, int64_t stage, int64_t run, int64_t cycle) {
    // The fight is set up first and the cycle record written after it, so the run and cycle given
    // here are what the mantle code reads, whatever the helper leaves behind.
    economy_test::fight(game, stage);
    // The whole record is replaced rather than patched, so kills and seen start empty at each call
    // and two calls differ in nothing but stage, run and cycle.
    game.state()["field_cycle"] = Dict{{"version", 1}, {"stage", stage}, {"cycle", cycle},
                                       {"kills", 0},   {"seen", List{}}, {"run", run}};
}

// Reads the stored count, not the one a snapshot would show, so the tests see what was really
// written. While the mantle record is still absent the read gives 0.
int64_t daily_cycles(MantleGame &t) {
    return json::whole(json::rec(t.sub(), "daily"), "cycles");
}

} // namespace

// Breaks one rule at a time on a fresh copy of the shipped document. Because the rest stays valid,
// the first error reported can be tied to the edited field.
TEST(SealMantlesContent, ADocumentIsRefusedUnlessEveryRuleHolds) {
    // The field is the path expected in the error text. Indices count from zero, so records[1] is
    // the second record and records[19] the last of the twenty.
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
        const char *field;
    } cases[] = {
        {"grades 1, 2 and 4",
         [](Dict &d) {
             // Cutting the list to three and renumbering the third leaves a gap at grade 3 while
             // each id and name stays good. The gap belongs to the list as a whole, so the error
             // names "records" and not one row.
             List &r = d["records"].as_array();
             r.resize(3);
             r[2].as_object()["grade"] = 4;
         },
         "records"},
        {"a grade given twice", [](Dict &d) { d["records"].as_array()[1].as_object()["grade"] = 1; },
         "records[1].grade"},
        {"a grade above 20", [](Dict &d) { d["records"].as_array()[19].as_object()["grade"] = 21; },
         "records[19].grade"},
        {"a fractional grade", [](Dict &d) { d["records"].as_array()[0].as_object()["grade"] = 1.5; },
         "records[0].grade"},
        {"an id named twice", [](Dict &d) { d["records"].as_array()[1].as_object()["id"] = ASH; },
         "records[1].id"},
        {"an empty name", [](Dict &d) { d["records"].as_array()[2].as_object()["name"] = ""; },
         "records[2].name"},
        {"a negative percent",
         [](Dict &d) { d["records"].as_array()[0].as_object()["owned_attack_percent"] = -1; },
         "records[0].owned_attack_percent"},
        {"no records", [](Dict &d) { d["records"] = List{}; }, "records"},
        {"21 records",
         [](Dict &d) {
             // The extra row gets an id of its own but keeps the grade of the first record. The
             // error must still come first on "records", so the count of 21 has to be reported
             // ahead of the repeated grade.
             Dict extra = d["records"].as_array()[0].as_object();
             extra["id"] = "mantle_more";
             d["records"].as_array().emplace_back(extra);
         },
         "records"},
        {"a first mantle that is no record", [](Dict &d) { d["first_id"] = "mantle_none"; }, "first_id"},
        {"a paid pool", [](Dict &d) { d["paid_pool_enabled"] = true; }, "paid_pool_enabled"},
        {"schema 3", [](Dict &d) { d["schema_version"] = 3; }, "schema_version"},
        {"another acquisition", [](Dict &d) { d["acquisition"] = "gacha"; }, "acquisition"},
        {"no daily cycles", [](Dict &d) { d["daily_cycles"] = 0; }, "daily_cycles"},
        {"unlock stage 0", [](Dict &d) { d["unlock_stage"] = 0; }, "unlock_stage"},
    };
    // The unedited document must load first; otherwise the refusals below could come from a fault
    // they all share instead of from their edits.
    SealMantles shipped;
    const Value whole = shipped_mantles();
    ASSERT_TRUE(shipped.configure(&whole, "mantles.json"));
    EXPECT_EQ(shipped.records().size(), 20u);
    EXPECT_EQ(shipped.content_hash().size(), 64u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dict doc = shipped_mantles();
        c.edit(doc);
        const Value v = doc;
        SealMantles m;
        // A refusal must leave nothing half loaded: the records and the hash stay empty, so no
        // caller can work with part of a bad document.
        EXPECT_FALSE(m.configure(&v, "mantles.json"));
        EXPECT_FALSE(m.configuration_ok());
        EXPECT_TRUE(m.records().empty());
        EXPECT_TRUE(m.content_hash().empty());
        // This has to be an assertion that ends the test, because calling front() on an empty list
        // is undefined behaviour.
        ASSERT_FALSE(m.content_errors().empty());
        // rfind with position 0 can match at the start alone, which makes it a prefix test. The
        // colon after the field matters: an error on "records[1].grade" does not begin with
        // "records: " and so cannot pass for one on the list.
        EXPECT_EQ(m.content_errors().front().rfind(std::string("mantles.json: ") + c.field + ": ", 0), 0u)
            << m.content_errors().front();
    }
}

TEST(SealMantlesContent, TheShippedIdsAreTheSummonPoolsInGradeOrder) {
    MantleGame t;
    ASSERT_TRUE(t.m().configuration_ok());
    EXPECT_TRUE(t.g().content_errors().empty());
    // The grades in between need some mantle, while the ids at grades 1 and 19 are pinned below.
    // Renaming a middle mantle therefore passes, but an order shifted by one fails at the pinned
    // grades.
    for (int64_t grade = 1; grade <= 19; ++grade)
        EXPECT_FALSE(t.m().mantle_of_grade(grade).empty());
    EXPECT_EQ(t.m().mantle_of_grade(1), ASH);
    EXPECT_EQ(t.m().mantle_of_grade(19), "mantle_ashstorm_shroud");
    EXPECT_FALSE(t.m().mantle_of_grade(20).empty());
}

TEST(SealMantlesState, WithoutTheRecordEveryMantleIsUnownedAndTheBonusIsZero) {
    MantleGame t;
    t.unlock();
    // Guards the premise of the test: unlocking must not create the record, or the checks below
    // would run on an empty record instead of a missing one.
    ASSERT_FALSE(t.g().state().contains(sm::KEY));
    EXPECT_TRUE(t.m().valid(t.g().state()));
    // The second argument is how far stages are published. It has to reach the boss at stage 20,
    // since with 19 the view answers that the mantles await a road beyond this build.
    const Dict view = t.m().snapshot(t.g().state(), 40);
    ASSERT_TRUE(json::flag(view, "ok"));
    for (const Value &row : json::list(view, "rows")) {
        EXPECT_FALSE(json::flag(row.get_object(), "discovered"));
        EXPECT_EQ(json::whole(row.get_object(), "copies"), 0);
    }
    EXPECT_EQ(json::num(json::rec(view, "bonus"), "attack_percent"), 0.0);
    EXPECT_TRUE(t.m().fingerprint(t.g().state()).empty());
}

// Ownership follows the discovered list and not the number of copies, so a count of 0 still gives
// the owned bonus and still lets the mantle be worn.
TEST(SealMantlesState, ADiscoveredMantleWithNoCopiesIsOwnedAndWearable) {
    MantleGame t;
    t.unlock();
    // Taken before the mantle is owned. Nothing is worn until the equip call further down, so the
    // rise checked in between comes from the owned part of the bonus.
    const double attack = t.g().hero_stats().attack;
    t.own({{CAPE, 0}});
    const Dict bonus = t.m().bonus(t.g().state());
    EXPECT_GT(json::num(bonus, "owned_attack_percent"), 0.0);
    // The bonus has two parts that start at different moments: the owned part on discovery, the
    // equipped part once the mantle is worn.
    EXPECT_EQ(json::num(bonus, "equipped_attack_percent"), 0.0);
    EXPECT_GT(t.g().hero_stats().attack, attack);
    const Dict r = t.m().equip(t.g(), CAPE, t.revision());
    EXPECT_TRUE(json::flag(r, "ok")) << MantleGame::said(r);
    EXPECT_EQ(MantleGame::said(r), "Mantle equipped.");
    EXPECT_GT(json::num(t.m().bonus(t.g().state()), "equipped_attack_percent"), 0.0);
}

// Starts from a valid record with three copies of ASH and one of CAPE, then breaks it one way per
// case. Each edit should leave the other rules satisfied, so that the refusal proves the rule in
// the case's name.
TEST(SealMantlesState, TheSaveCheckRefusesABrokenRecord) {
    const struct {
        const char *name;
        std::function<void(Dict &)> edit;
    } cases[] = {
        {"version 2", [](Dict &s) { s["version"] = 2; }},
        {"a revision past the limit", [](Dict &s) { s["revision"] = 1e13; }},
        {"copies of a mantle not discovered", [](Dict &s) { s["copies"].as_object()[SHROUD] = 1; }},
        {"an unknown mantle discovered",
         [](Dict &s) { s["discovered"].as_array().emplace_back("mantle_x"); }},
        {"a mantle discovered twice", [](Dict &s) { s["discovered"].as_array().emplace_back(ASH); }},
        {"a fractional copy count", [](Dict &s) { s["copies"].as_object()[ASH] = 2.5; }},
        {"worn but not owned", [](Dict &s) { s["equipped"] = SHROUD; }},
        {"first claimed without the first mantle",
         [](Dict &s) {
             // The copies are emptied too, because a count left for ASH would break another rule
             // once ASH is no longer discovered. What remains wrong is the claim without its
             // mantle.
             s["first_claimed"] = true;
             s["discovered"] = List{CAPE};
             s["copies"] = Dict{};
         }},
        {"more reserved than held",
         [](Dict &s) {
             // Four reserved against the three copies of ASH held, one more than the rule allows.
             s["copy_protection"] = Dict{{"version", 1}, {"reserved", Dict{{ASH, 4}}}};
         }},
        {"a lock on a mantle not owned",
         [](Dict &s) {
             s["copy_protection"] = Dict{{"version", 1}, {"locks", List{SHROUD}}};
         }},
        {"an enhancement past the highest cap",
         [](Dict &s) {
             s["enhancements"] = Dict{{ASH, 100'000}};
         }},
        {"more awakenings than steps", [](Dict &s) { s["awakening"] = 99; }},
        {"a daily record claimed before it is full",
         [](Dict &s) {
             // One cycle of the three needed, yet marked claimed. The last_uid is well formed and
             // starts with the daily stage 20, so it is not what gets refused.
             s["daily"] =
                 Dict{{"version", 1}, {"day", 3}, {"cycles", 1}, {"claimed", true}, {"last_uid", "20:1:1"}};
         }},
        {"a daily count without its cycle",
         [](Dict &s) {
             // A count above 0 must name the cycle it last counted. Without that, the same cycle
             // could not be recognised when it is reported again.
             s["daily"] =
                 Dict{{"version", 1}, {"day", 3}, {"cycles", 1}, {"claimed", false}, {"last_uid", ""}};
         }},
        {"a daily cycle below the daily stage",
         [](Dict &s) {
             // The first part of last_uid is the stage. Cycles on stage 19 do not count towards
             // the daily mantle, so a record that claims to have counted one cannot be right.
             s["daily"] =
                 Dict{{"version", 1}, {"day", 3}, {"cycles", 1}, {"claimed", false}, {"last_uid", "19:1:1"}};
         }},
    };
    MantleGame t;
    t.own({{ASH, 3}, {CAPE, 1}});
    // If the starting record were already refused, each case below would pass without testing its
    // edit.
    ASSERT_TRUE(t.m().valid(t.g().state()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy of the state, so the damage does not carry over to the next
        // case or into the game.
        Dict state = t.g().state();
        c.edit(state[sm::KEY].as_object());
        SaveCheck check;
        check.game = &t.g();
        EXPECT_FALSE(t.m().valid(state, check));
        // The reason must begin with the section's key, which tells the reader of a refused save
        // which part of it was wrong.
        EXPECT_EQ(check.reason.rfind("seal_mantles: ", 0), 0u) << check.reason;
    }
    // A record an older writer left without its defaults reads as them.
    Dict sparse = t.g().state();
    // The version, the worn mantle, the claim flag and the daily record are all left out. An
    // absent version passes, whereas the version 2 in the cases above is refused.
    sparse[sm::KEY] = Dict{{"copies", Dict{{ASH, 2}}}, {"discovered", List{ASH}}, {"revision", 4}};
    EXPECT_TRUE(t.m().valid(sparse));
}

TEST(SealMantlesView, TheMessageTellsWhatStandsBetweenThePlayerAndTheMantles) {
    MantleGame t;
    // The state is read at the time of the call, so the same call with 40 gives a different answer
    // once the character is unlocked.
    auto message = [&](int64_t published) {
        return json::text(t.m().snapshot(t.g().state(), published), "message");
    };
    EXPECT_EQ(message(40), "Requires Level 25 and victory over the Stage 20 boss.");
    // The character is still locked here as well, so this also fixes the order of reasons: a build
    // that ends before stage 20 is named ahead of the missing level and boss.
    EXPECT_EQ(message(19), "These mantles await a road beyond this build.");
    t.unlock();
    EXPECT_EQ(message(40), "Claim the first mantle, then equip it. Your Path remains your own.");
    EXPECT_TRUE(json::flag(t.m().snapshot(t.g().state(), 40), "claimable"));

    // A document with enabled set to false still loads. It switches off effects and claims but
    // keeps what the player owns.
    MantleGame resting([](Dict &d) { d["enabled"] = false; });
    resting.unlock();
    resting.own({{ASH, 1}});
    // Puts ASH on by writing the record directly, so that the zero bonus below is due to the
    // resting switch and not to an empty slot.
    resting.edit_sub([](Dict &s) { s["equipped"] = ASH; });
    const Dict view = resting.m().snapshot(resting.g().state(), 40);
    EXPECT_EQ(json::text(view, "message"),
              "Seal Mantles are resting in this build. Your collection is preserved.");
    EXPECT_FALSE(json::flag(view, "claimable"));
    EXPECT_EQ(json::num(resting.m().bonus(resting.g().state()), "attack_percent"), 0.0);
    // CAPE is not owned here, so this is the ordinary refusal over ownership. Taking a mantle off
    // with the empty id still works while mantles rest.
    EXPECT_EQ(MantleGame::said(resting.m().equip(resting.g(), CAPE, resting.revision())),
              "Choose an owned mantle.");
    EXPECT_EQ(MantleGame::said(resting.m().equip(resting.g(), "", resting.revision())), "Mantle removed.");
}

TEST(SealMantlesClaims, TheFirstMantleAndWearingOneAnswerEachOutcome) {
    MantleGame t;
    EXPECT_EQ(MantleGame::said(t.m().claim_first(t.g(), 0)),
              "This mantle cannot be claimed. Review its requirements.");
    t.unlock();
    // With no record saved the revision counts as 0, so the claim with 5 is refused although the
    // character now meets the requirements.
    EXPECT_EQ(MantleGame::said(t.m().claim_first(t.g(), 5)),
              "This mantle cannot be claimed. Review its requirements.");

    // A failed save must undo the claim completely. The record did not exist before it, so
    // afterwards the key must be absent again, not present with empty lists.
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().claim_first(t.g(), 0)),
              "The mantle could not be saved. Nothing was claimed.");
    EXPECT_FALSE(t.g().state().contains(sm::KEY));
    t.heal_saves();
    // The retry passes revision 0 again and succeeds, which shows that the failed claim did not
    // move the revision.
    Dict r = t.m().claim_first(t.g(), 0);
    EXPECT_EQ(MantleGame::said(r), "The mantle is yours. Equip it to receive its equipped effect.");
    EXPECT_EQ(t.copies(ASH), 1);
    EXPECT_EQ(t.revision(), 1);
    EXPECT_TRUE(json::flag(t.sub(), "first_claimed"));
    EXPECT_FALSE(json::flag(t.m().snapshot(t.g().state(), 40), "claimable"));

    // The claim moved the revision from 0 to 1, so a caller still holding 0 chose from an outdated
    // view. ASH is owned, which leaves the revision as the reason for the refusal.
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), ASH, 0)), "Review the current mantle selection.");
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), CAPE, 1)), "Choose an owned mantle.");
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), "mantle_none", 1)), "Choose an owned mantle.");
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), "", 1)), "Review the current mantle selection.")
        << "removing when nothing is worn changes nothing";

    // Both values are taken while ASH is owned but not worn. A later difference therefore comes
    // from wearing it and not from the owned bonus.
    const std::string build = t.g().economy().build_hash();
    const double attack = t.g().hero_stats().attack;
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), ASH, 1)),
              "Your mantle selection could not be saved. The previous selection remains.");
    // The selection must be undone in memory too, not just on disk. Attack is compared exactly
    // because nothing that feeds it should have changed.
    EXPECT_EQ(json::text(t.sub(), "equipped"), "");
    EXPECT_EQ(t.g().hero_stats().attack, attack);
    t.heal_saves();
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), ASH, 1)), "Mantle equipped.");
    EXPECT_GT(t.g().hero_stats().attack, attack);
    EXPECT_NE(t.g().economy().build_hash(), build) << "the worn mantle is part of the build";
    EXPECT_TRUE(json::flag(mantle_row(t.m().snapshot(t.g().state(), 40), ASH), "equipped"));
    // Revision 2 is current because the one successful equip moved it from 1; the failed save
    // before that left it at 1.
    EXPECT_EQ(MantleGame::said(t.m().equip(t.g(), "", 2)), "Mantle removed.");
    EXPECT_EQ(json::text(t.sub(), "equipped"), "");
}

TEST(SealMantlesDaily, FieldCyclesCountOncePerCycleOnlyWhereTheyMay) {
    MantleGame t;
    t.unlock();
    // Places the fight, reports the cycle once and returns the total stored so far. The numbers
    // below are therefore running totals and depend on the order of the calls.
    auto count = [&](int64_t stage, int64_t run, int64_t cycle) {
        on_field(t.g(), stage, run, cycle);
        t.m().record_field_cycle(t.g());
        return daily_cycles(t);
    };
    EXPECT_EQ(count(19, 1, 1), 0) << "below the daily stage";
    // Three different cycles would fill the daily target of 3 if stage 19 counted. They must not
    // even create the record, which is checked next.
    EXPECT_EQ(count(19, 1, 2), 0);
    EXPECT_EQ(count(19, 1, 3), 0);
    EXPECT_FALSE(t.g().state().contains(sm::KEY));
    EXPECT_EQ(count(20, 1, 1), 1);
    EXPECT_EQ(count(20, 1, 1), 1) << "the same stage, run and cycle";
    EXPECT_EQ(count(20, 1, 0), 1) << "no completed cycle yet";
    EXPECT_EQ(count(21, 1, 1), 2) << "another stage";
    {
        on_field(t.g(), 22, 1, 1);
        // Set after on_field, which puts the fight on the field. Stage 22 has not been counted
        // yet, so the mode is what stops this cycle.
        t.g().combat().mode = FightMode::Dungeon;
        t.m().record_field_cycle(t.g());
        EXPECT_EQ(daily_cycles(t), 2) << "outside the field";
    }
    {
        // The preview starts from the same state, with 2 cycles counted. Run 2 is new to it, so
        // the cycle would count if the game were able to save.
        auto trial = t.g().make_preview();
        on_field(*trial, 22, 2, 1);
        // Uses the preview's own collection with the preview's game, so that the call does not mix
        // the parts of two games.
        trial->part<SealMantles>().record_field_cycle(*trial);
        EXPECT_EQ(json::whole(json::rec(json::rec(trial->state(), sm::KEY), "daily"), "cycles"), 2)
            << "a game that cannot save never counts";
    }
    // Stage 20 and cycle 1 were counted before, but under run 1. The new run makes this another
    // cycle and brings the total to the target of 3.
    EXPECT_EQ(count(20, 2, 1), 3);
    // A cycle that does not count must leave the revision alone. Claims and equips compare against
    // it, so a needless step would refuse a player whose view is still right.
    const int64_t revision = t.revision();
    EXPECT_EQ(count(20, 2, 2), 3) << "a full record counts no more";
    EXPECT_EQ(t.revision(), revision);
    const Dict daily = t.m().daily_snapshot(t.g().state(), 40);
    EXPECT_TRUE(json::flag(daily, "claimable"));
    EXPECT_EQ(json::whole(daily, "target"), 3);
    EXPECT_EQ(json::whole(daily, "stage"), 20);
}

TEST(SealMantlesDaily, AnOwedMantleWaitsAcrossDaysAndABackwardClockCountsNothing) {
    MantleGame t;
    t.unlock();
    // Fills the whole daily target on the first day: cycles 1 to 3 of one run on stage 20.
    for (int64_t c = 1; c <= 3; ++c) {
        on_field(t.g(), 20, 1, c);
        t.m().record_field_cycle(t.g());
    }
    ASSERT_EQ(daily_cycles(t), 3);
    t.next_day();
    // Run 2 makes this a cycle that was not counted before, so the unclaimed mantle is the reason
    // it is turned away.
    on_field(t.g(), 20, 2, 1);
    t.m().record_field_cycle(t.g());
    EXPECT_EQ(daily_cycles(t), 3) << "yesterday's unclaimed mantle stops today's count";
    const Dict daily = t.m().daily_snapshot(t.g().state(), 40);
    ASSERT_TRUE(json::flag(daily, "claimable"));

    // The count is full and the mantle claimable; only the revision is wrong. A stale revision
    // gets the same answer as an unfinished count.
    EXPECT_EQ(MantleGame::said(t.m().claim_daily(t.g(), t.revision() + 1)),
              "Complete this daily weave before claiming.");
    // After a failed save the mantle must remain claimable under the unchanged revision, or the
    // player would lose a copy already earned.
    t.fail_saves();
    EXPECT_EQ(MantleGame::said(t.m().claim_daily(t.g(), t.revision())),
              "The mantle could not be saved. Your earned copy remains claimable.");
    EXPECT_TRUE(json::flag(t.m().daily_snapshot(t.g().state(), 40), "claimable"));
    t.heal_saves();
    EXPECT_EQ(MantleGame::said(t.m().claim_daily(t.g(), t.revision())),
              "Ash Linen received. Equip or combine it when ready.");
    // The first mantle was not claimed in this test, so the one copy comes from the daily claim.
    // It also shows that the failed attempt before it added nothing.
    EXPECT_EQ(t.copies(ASH), 1);
    // Another new cycle on the day of the claim. The count stays at 3 rather than starting over,
    // which would allow a second mantle on the same day.
    on_field(t.g(), 20, 2, 2);
    t.m().record_field_cycle(t.g());
    EXPECT_EQ(daily_cycles(t), 3) << "the claim closes today's count";
    EXPECT_FALSE(json::flag(t.m().daily_snapshot(t.g().state(), 40), "claimable"));

    t.next_day();
    on_field(t.g(), 20, 3, 1);
    t.m().record_field_cycle(t.g());
    EXPECT_EQ(daily_cycles(t), 1) << "a new day starts a fresh count";

    // 86'400'000 ms make one day, so the clock now stands three days before START_MS and behind
    // the day that was just recorded. The cycle itself is new, which leaves the clock as the
    // reason it does not count.
    t.economy.f->clock.set_unix_ms(START_MS - 86'400'000.0 * 3);
    on_field(t.g(), 20, 3, 2);
    t.m().record_field_cycle(t.g());
    EXPECT_EQ(daily_cycles(t), 1) << "a clock set back counts nothing";
    EXPECT_TRUE(json::flag(t.m().daily_snapshot(t.g().state(), 40), "clock_reversed"));
    // The recorded day now lies ahead of the clock. The record must still pass the save check, so
    // that a clock set back does not make the save invalid.
    EXPECT_TRUE(t.m().valid(t.g().state()));
}

TEST(SealMantlesHelpers, OtherWritersNeverLeaveTheRecordInvalid) {
    MantleGame t;
    t.own({{ASH, 6}});
    // Reserves five of the six copies, so the removal below has to cut into the reserve.
    t.edit_sub([](Dict &s) { s["copy_protection"] = Dict{{"version", 1}, {"reserved", Dict{{ASH, 5}}}}; });
    ASSERT_TRUE(t.m().valid(t.g().state()));
    // Six held less four leaves two, so the reserve must drop from 5 to 2 in the same call. Left
    // at 5 it would break the rule against reserving more than is held.
    EXPECT_EQ(sm::remove_copies(t.g().state(), ASH, 4), 4);
    EXPECT_EQ(t.copies(ASH), 2);
    EXPECT_EQ(json::whole(json::rec(json::rec(t.sub(), "copy_protection"), "reserved"), ASH), 2);
    // The return value is the number really taken: nine are asked for, two are held, so 2. Callers
    // should reckon with this number and not with what they asked for.
    EXPECT_EQ(sm::remove_copies(t.g().state(), ASH, 9), 2) << "no more than held";
    EXPECT_TRUE(t.m().valid(t.g().state()));

    EXPECT_FALSE(sm::grant(t.g(), "mantle_none", 1));
    EXPECT_TRUE(sm::grant(t.g(), SHROUD, 2));
    EXPECT_EQ(t.copies(SHROUD), 2);
    // ASH counts as discovered although its last copy was removed above; together with SHROUD that
    // makes two.
    EXPECT_EQ(sm::discovered(t.g().state()), 2);
    EXPECT_FALSE(sm::portrait(t.g(), SHROUD).empty());
    // One below the limit leaves room for a single copy, so adding five reports 1 and the record
    // stays within its bounds.
    t.edit_sub([](Dict &s) { s["copies"].as_object()[SHROUD] = sm::LIMIT - 1; });
    EXPECT_EQ(sm::add_copies(t.g().state(), SHROUD, 5), 1) << "held to the limit";
    EXPECT_TRUE(t.m().valid(t.g().state()));
}

TEST(SealMantlesAwakeningTables, AShortDocumentGivesDefaultsWithoutFailing) {
    MantleGame t;
    t.unlock();
    t.own({{ASH, 7}, {CAPE, 1}});
    t.edit_sub([](Dict &s) { s["awakening"] = 0; });
    // Each entry has the wrong kind or range. The text cap reads as 0, both malformed steps are
    // kept with defaults so that the number of steps holds, and the price of -5 is raised to 1.
    sm::Awakening broken = sm::read_awakening(Dict{{"base_cap", "ten"},
                                                   {"init_value", List{1}},
                                                   {"awakening", List{"no", Dict{}}},
                                                   {"price", List{-5}}});
    EXPECT_EQ(broken.base_cap, 0);
    EXPECT_EQ(broken.steps.size(), 2u);
    EXPECT_EQ(broken.price, std::vector<int64_t>{1});
    // Tables that were not filled at all and tables read from bad data must behave alike, so both
    // go through the same checks.
    for (const sm::Awakening &tables : {sm::Awakening{}, broken}) {
        t.m().configure_awakening(tables);
        EXPECT_EQ(t.m().init_value(5, 0), 0.0);
        // Arguments beyond what the tables hold must give 0.0 instead of reading past their end.
        EXPECT_EQ(t.m().init_value(20, 9), 0.0);
        EXPECT_EQ(t.m()._enhance_prefix(2, 3), 0) << "nothing past a cap of 0";
        EXPECT_TRUE(json::flag(t.m().snapshot(t.g().state(), 40), "ok"));
        // Seven copies of ASH are held, so the refusal is not for want of copies: with a cap of 0
        // even the first enhancement is over it.
        EXPECT_EQ(json::text(t.m().enhance_quote(t.g(), ASH, 1), "reason"), "cap");
        EXPECT_FALSE(json::flag(t.m().awaken_quote(t.g()), "ok"));
        // No expectation follows; the check is that the hero can be recalculated with these tables
        // at all.
        t.g().recalculate();
    }
}

TEST(SealMantlesHelpers, ASaveWithTheCavesStandInIdsReadsAsTheGradesOwnMantles) {
    MantleGame t;
    Dict state = t.g().state();
    state[sm::KEY] = Dict{{"copies", Dict{{"seal_mantle_01", 2}, {ASH, 1}, {"seal_mantle_03", 4}}},
                          {"discovered", List{"seal_mantle_01", ASH, "seal_mantle_03"}},
                          {"equipped", "seal_mantle_03"},
                          {"revision", 2}};
    EXPECT_FALSE(t.m().valid(state));
    sm::repair_read(&t.g(), state);
    const Dict &s = json::rec(state, sm::KEY);
    // The two entries for ASH are added together, 2 + 1 = 3. Overwriting one with the other would
    // lose copies.
    EXPECT_EQ(json::whole(json::rec(s, "copies"), ASH), 3);
    EXPECT_EQ(json::whole(json::rec(s, "copies"), SHROUD), 4);
    // ASH is listed once after the merge, since a mantle discovered twice is refused by the save
    // check. The order of first appearance is kept.
    EXPECT_EQ(json::list(s, "discovered"), (List{ASH, SHROUD}));
    EXPECT_EQ(json::text(s, "equipped"), SHROUD);
    EXPECT_TRUE(t.m().valid(state));
}

TEST(SealMantlesClaims, TheBestGearPromptOffersTheStrongestOwnedMantleAndWearsIt) {
    MantleGame t;
    // SHROUD has no copies and ASH has one and is worn, so the offer has to follow from strength
    // and not from the number of copies.
    t.own({{ASH, 1}, {SHROUD, 0}});
    t.edit_sub([](Dict &s) { s["equipped"] = ASH; });
    const Dict *offer = nullptr;
    // The list is kept in a named variable because offer points into it. Looping over the returned
    // temporary would leave that pointer dangling after the loop.
    const List offers = best_gear::suggestions(t.g());
    for (const Value &v : offers)
        if (json::text(v.get_object(), "kind") == "mantle")
            offer = &v.get_object();
    // Ends the test when no mantle is offered, as the pointer is dereferenced from here on.
    ASSERT_TRUE(offer);
    EXPECT_EQ(json::text(*offer, "id"), SHROUD);
    EXPECT_EQ(json::text(*offer, "name"), "Bellbound Shroud");
    EXPECT_TRUE(json::flag(best_gear::equip(t.g(), *offer), "ok"));
    EXPECT_EQ(json::text(t.sub(), "equipped"), SHROUD);
}

TEST(SealMantlesContent, EveryMantleAndEveryTopFormHasItsPortraitPackaged) {
    MantleGame t;
    // Looks in the packaged files of the build, so a portrait that is named in a document but was
    // left out of the pack fails here.
    PackFileSystem pack(DRAVIK_PACK_DIR);
    for (const Dict &r : t.m().records()) {
        SCOPED_TRACE(json::text(r, "id"));
        EXPECT_TRUE(pack.exists(json::text(r, "portrait_path")));
    }
    // The awakened forms come from a list separate from the records and name their own portraits,
    // so the loop above does not cover them.
    for (const sm::MantleForm &f : t.m().awake_doc().forms) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(pack.exists(f.portrait_path));
    }
}
