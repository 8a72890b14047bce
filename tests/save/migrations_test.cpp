/*
 * Exercises SaveMigrations by building a save without a ledger, running apply on it and checking
 * both the changed fields and the list of step ids. Most tests begin with old_document, alter one
 * or two fields, then pass the document to apply with the shared catalogue from db. The ledger
 * stored in the document decides what runs: ids found there are skipped, and ids that ran are
 * added. Each test builds its own documents, while the catalogue is built once and shared
 * read-only. A last test checks the rounding helper for milestone amounts on its own.
 */
#include "game/growth_rules.h"
#include "save/migrations.h"
#include "shop/mailbox.h"
#include "support/game_content.h"
#include "support/game_fixture.h"
#include "trials/stage_milestones.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;

namespace {

// The test catalogue with refinement grounds thresholds, a stage curve and milestone rewards every
// 40 stages.
fixture::Root &migration_root() {
    // The static reference means the setup lambda runs on the first call only, and later calls
    // reuse the same root.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        // The grounds floor counts how many of these thresholds are reached: 0 points give 1, 8
        // points give 2, and 50 would give 3.
        r.doc("data/progression/skill_mods_v1.json") = Dict{
            {"stones", Dict{}}, {"refine", Dict{}}, {"grounds", Dict{{"slot_proficiency", List{0, 5, 50}}}}};
        Dict curve;
        for (const char *column : {"hp", "boss_hp", "boss_atk", "gold", "exp"}) {
            List values;
            // Growth by half per entry gives 100, 150, 225 and so on, 20 values, and the same list
            // serves all five columns.
            for (int n = 1; n <= 20; ++n)
                values.emplace_back(100.0 * std::pow(1.5, n - 1));
            curve[column] = values;
        }
        r.doc("data/progression/catalogue_stage_curve_v1.json") = curve;
        // Clearing stage 40 is what earns the 300 diamonds; the backfill test reads this title and
        // amount back from the mail, so change them together.
        r.doc("data/progression/stage_cycles_v1.json") =
            Dict{{"enabled", true},
                 {"milestones",
                  Dict{{"tier_end", Dict{{"every", 40},
                                         {"title", "Tier cleared"},
                                         {"rewards", List{Dict{{"type", "diamond"}, {"amount", 300}}}}}}}}};
        r.write();
    });
    return root;
}

const ContentDB &db() {
    // Held in a static so that the returned reference stays valid across tests.
    static auto data = std::make_shared<const ContentDB>(migration_root().pack());
    return *data;
}

// An entry that isn't a string becomes "?", so it still counts towards the size and makes a
// comparison with the step ids fail.
std::vector<std::string> ledger_of(const Dict &d) {
    std::vector<std::string> out;
    for (const Value &v : json::list(d, "migrations_applied"))
        out.emplace_back(v.is_string() ? std::string(v.get_string()) : "?");
    return out;
}

// small_state comes with a complete ledger, so erasing it is what makes all the steps pending.
Dict old_document() {
    Dict d = small_state();
    d.erase("migrations_applied");
    return d;
}

} // namespace

// Old saves depend on the order: a later step reads what an earlier one wrote.
TEST(Migrations, StepsApplyInTheirFixedOrder) {
    // Spelled out here instead of taken from STEPS, so that renaming, adding or moving a step
    // fails the test.
    const std::vector<std::string> order = {"v4_migration_ledger",      "growth_points_v1",
                                            "catalogue_crit_scale_v1",  "catalogue_no_defense_v1",
                                            "battery_saver_setting_v1", "skill_lore_gauge_v1",
                                            "stage_milestones_1028"};
    EXPECT_EQ(SaveMigrations::STEPS(), order);
    Dict old = old_document();
    EXPECT_EQ(SaveMigrations::apply(old, db()), order);
}

TEST(Migrations, NewLedgerRunsNothing) {
    Dict d = small_state();
    EXPECT_EQ(ledger_of(d), SaveMigrations::STEPS());
    EXPECT_TRUE(SaveMigrations::pending(d).empty());
    // Sorted printing makes the comparison independent of key order, and any changed field would
    // show up in the text.
    const std::string before = json::print_sorted(d).text;
    EXPECT_TRUE(SaveMigrations::apply(d, db()).empty());
    EXPECT_EQ(json::print_sorted(d).text, before);
}

TEST(Migrations, MissingOrBrokenLedgerRunsEveryStepInOrder) {
    for (const Value &ledger : {Value(nullptr), Value("all of them"), Value(Dict{})}) {
        SCOPED_TRACE(json::print(ledger).text);
        Dict d = old_document();
        // The null entry stands for a missing ledger: the key is left out, not stored as null.
        if (!ledger.is_null())
            d["migrations_applied"] = ledger;
        EXPECT_EQ(SaveMigrations::apply(d, db()), SaveMigrations::STEPS());
        // The string and the object have been replaced by a proper list, which is why the second
        // apply finds nothing to do.
        EXPECT_EQ(ledger_of(d), SaveMigrations::STEPS());
        EXPECT_TRUE(SaveMigrations::apply(d, db()).empty()) << "a step runs once";
    }
}

TEST(Migrations, FormerIdsCountAsApplied) {
    Dict d = old_document();
    d["migrations_applied"] = List{"keldan_crit_scale_v1"};
    // A crit_chance of 100 reveals a wrong rerun, since the rescale would turn it into 250.
    d["training"] = Dict{{"attack", 5}, {"health", 5}, {"crit_chance", 100}, {"defense", 3}};
    const std::vector<std::string> ran = SaveMigrations::apply(d, db());
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "catalogue_crit_scale_v1"), 0);
    EXPECT_EQ(ran.size(), 6u);
    EXPECT_EQ(json::whole(json::rec(d, "training"), "crit_chance"), 100) << "not rescaled again";
    // The former id stays in place and isn't rewritten to the current one; the six steps that ran
    // bring the ledger to seven entries.
    EXPECT_EQ(ledger_of(d).front(), "keldan_crit_scale_v1");
    EXPECT_EQ(ledger_of(d).size(), 7u);
    Dict both = old_document();
    // The two former ids are listed in the opposite order to the steps, and both still count: 7 -
    // 2 = 5 pending.
    both["migrations_applied"] = List{"keldan_no_defense_v1", "keldan_crit_scale_v1"};
    const std::vector<std::string> pending = SaveMigrations::pending(both);
    EXPECT_EQ(pending.size(), 5u);
    EXPECT_EQ(
        json::print(Value(SaveMigrations::legacy_ids())).text,
        R"({"catalogue_crit_scale_v1":"keldan_crit_scale_v1","catalogue_no_defense_v1":"keldan_no_defense_v1"})");
}

TEST(Migrations, TrainingRescaleAndDefenseRefund) {
    struct Row {
        Dict training;
        Value gold;
        const char *after;
        double gold_after;
    };
    // crit_chance is multiplied by 2.5, rounded and capped at 1000: 1 becomes 3, 100 becomes 250,
    // and 401 would give 1002.5 but stops at 1000. Defense is removed and its price added to gold,
    // so 3 levels worth 72 turn 10 into 82. A level of 30.7 refunds less than 31 does, so
    // fractions aren't rounded up, and negative or non-numeric levels refund nothing.
    const std::vector<Row> rows = {
        {Dict{{"attack", 5}, {"health", 5}, {"defense", 3}}, 10.0, R"({"attack":5,"health":5})", 82.0},
        {Dict{{"attack", 5}, {"health", 5}, {"crit_chance", 401}}, 0.0,
         R"({"attack":5,"crit_chance":1000,"health":5})", 0.0},
        {Dict{{"attack", 5}, {"health", 5}, {"crit_chance", 100}}, 0.0,
         R"({"attack":5,"crit_chance":250,"health":5})", 0.0},
        {Dict{{"attack", 5}, {"health", 5}, {"crit_chance", 1}}, 0.0,
         R"({"attack":5,"crit_chance":3,"health":5})", 0.0},
        {Dict{{"attack", 1}, {"health", 1}, {"defense", 30.7}}, 0.0, R"({"attack":1,"health":1})", 12176.0},
        {Dict{{"attack", 1}, {"health", 1}, {"defense", 31}}, 0.0, R"({"attack":1,"health":1})", 13239.0},
        {Dict{{"attack", 1}, {"health", 1}, {"defense", 32}}, 0.0, R"({"attack":1,"health":1})", 14321.0},
        {Dict{{"attack", 1}, {"health", 1}, {"defense", -4}}, 7.0, R"({"attack":1,"health":1})", 7.0},
        {Dict{{"attack", 1}, {"health", 1}, {"defense", "lots"}}, 7.0, R"({"attack":1,"health":1})", 7.0},
        // Out of range: the rescale is left out; the refund prices the largest training cap.
        {Dict{{"attack", 1}, {"health", 1}, {"crit_chance", 1e300}}, 0.0,
         R"({"attack":1,"crit_chance":1E300,"health":1})", 0.0},
        {Dict{{"attack", 1}, {"health", 1}, {"defense", 1e300}}, 0.0, R"({"attack":1,"health":1})",
         growth_rules::prefix("defense", 2'275'000)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(json::print(Value(row.training)).text);
        Dict d = old_document();
        d["training"] = row.training;
        d["gold"] = row.gold;
        SaveMigrations::apply(d, db());
        // The expected text is parsed and printed again, so key order and number formatting can't
        // cause a mismatch.
        Dict expected_training = json::parse(row.after).value.as_object();
        EXPECT_EQ(json::print_sorted(d.at("training")).text, json::print_sorted(expected_training).text);
        EXPECT_EQ(json::num(d, "gold"), row.gold_after);
    }
    EXPECT_EQ(growth_rules::prefix("defense", 3), 72.0);
    EXPECT_TRUE(std::isfinite(growth_rules::prefix("defense", INT64_MAX)));
    // Levels above 2,275,000 cost the same as that cap, which keeps the sum finite even for
    // INT64_MAX.
    EXPECT_EQ(growth_rules::prefix("defense", INT64_MAX), growth_rules::prefix("defense", 2'275'000));
    Dict no_gold = old_document();
    no_gold.erase("gold");
    no_gold["training"] = Dict{{"attack", 1}, {"health", 1}, {"defense", 3}};
    SaveMigrations::apply(no_gold, db());
    EXPECT_FALSE(no_gold.contains("gold")) << "nothing to refund into";
}

TEST(Migrations, SettingsAndGrowthPoints) {
    // Only a real true survives; the string "yes" and null both end as false.
    for (const auto &[value, after] : std::vector<std::pair<Value, bool>>{
             {Value("yes"), false}, {Value(true), true}, {Value(false), false}, {Value(nullptr), false}}) {
        Dict d = old_document();
        d["settings"].get_object()["battery_saver"] = value;
        SaveMigrations::apply(d, db());
        EXPECT_EQ(json::rec(d, "settings").at("battery_saver").as_bool(), after) << json::print(value).text;
    }
    // A missing settings object isn't created, whereas missing growth_points are filled with an
    // empty record.
    Dict none = old_document();
    none.erase("settings");
    none.erase("growth_points");
    SaveMigrations::apply(none, db());
    EXPECT_FALSE(none.contains("settings"));
    EXPECT_EQ(json::print_sorted(none.at("growth_points")).text, R"({"revision":0,"spent":{}})");
    Dict kept = old_document();
    // Existing growth points must not be reset: revision 9 would drop to 0 if the default were
    // written over them.
    kept["growth_points"] = Dict{{"spent", Dict{{"str", 4}}}, {"revision", 9}};
    SaveMigrations::apply(kept, db());
    EXPECT_EQ(json::whole(json::rec(kept, "growth_points"), "revision"), 9);
}

TEST(Migrations, LoreGaugeKeepsTheStageWithoutALossAndSetsTheGroundsFloor) {
    Dict d = old_document();
    d["highest_stage"] = 9;
    // The selection is one past the highest stage, and must be neither lowered nor cleared.
    d["selected_stage"] = 10;
    SaveMigrations::apply(d, db());
    EXPECT_EQ(json::whole(d, "selected_stage"), 10);
    EXPECT_EQ(json::whole(d, "grounds_slot_floor"), 1) << "only the threshold of 0 is reached";

    Dict ranked = old_document();
    // Rank 9 counts as 8 points. The unknown skill adds nothing, otherwise its rank of 50 would
    // lift the total past the third threshold and give 3.
    ranked["skill_ranks"] = Dict{{"skill_a", 9}, {"skill_unknown", 50}};
    ranked["selected_stage"] = 7;
    SaveMigrations::apply(ranked, db());
    EXPECT_EQ(json::whole(ranked, "grounds_slot_floor"), 2) << "8 points reach the thresholds 0 and 5";
    EXPECT_EQ(json::whole(ranked, "selected_stage"), 7) << "one point per level: the bonus is unchanged";

    Dict unselected = old_document();
    unselected.erase("selected_stage");
    SaveMigrations::apply(unselected, db());
    EXPECT_FALSE(unselected.contains("selected_stage"));

    // Huge, negative and non-numeric selections come through unchanged, even next to a skill rank
    // of 1e300.
    for (const Value &hostile : {Value(1e300), Value(-3), Value("7"), Value(25)}) {
        Dict h = old_document();
        h["selected_stage"] = hostile;
        h["skill_ranks"] = Dict{{"skill_a", 1e300}};
        SaveMigrations::apply(h, db());
        EXPECT_EQ(json::print(h.at("selected_stage")).text, json::print(hostile).text);
    }
}

TEST(Migrations, MilestoneBackfillPaysEachStageOnce) {
    Dict d = old_document();
    // Only 40 hits the interval of 40, and 40.0 is the same stage, so one mail results. The
    // repeated 5, the negative, the huge number and the string "40" pay nothing.
    d["first_clears"] = List{5, 3, 5, 40, 40.0, -1, 1e300, "40"};
    SaveMigrations::apply(d, db());
    const List &mails = json::list(json::rec(d, "mailbox"), "mails");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(json::text(mails[0].as_object(), "wallet"), "diamond");
    EXPECT_EQ(json::whole(mails[0].as_object(), "amount"), 300);
    EXPECT_EQ(json::text(mails[0].as_object(), "title"), "Tier cleared");
    EXPECT_TRUE(json::flag(mails[0].as_object(), "keep"));
    // A second read of the same document finds the step in the ledger.
    SaveMigrations::apply(d, db());
    EXPECT_EQ(json::list(json::rec(d, "mailbox"), "mails").size(), 1u);

    Dict none = old_document();
    // A string in place of the list yields no clears, and without a reward to send no mailbox is
    // created.
    none["first_clears"] = "40";
    SaveMigrations::apply(none, db());
    EXPECT_FALSE(none.contains("mailbox"));
}

TEST(StageMilestones, NiceNumbers) {
    // Values that aren't already round go up, never down: 11 to 12, 137 to 150, 2750 to 3000.
    // Round ones such as 10 and 1,000,000 stay as they are, as does the single digit 7.
    for (const auto &[v, nice] : std::vector<std::pair<int64_t, int64_t>>{
             {7, 7}, {137, 150}, {11, 12}, {2750, 3000}, {99, 100}, {10, 10}, {1'000'000, 1'000'000}})
        EXPECT_EQ(stage_milestones::nice(v), nice) << v;
}
