// Field cycles over the combat catalogue: kills are counted into the saved cycle and pay their share
// of the wave reward at once; the chest pays the rest and commits the cycle. Kills are made by hand
// (a fallen enemy of the current run handed to the kill hook), so every number is known in advance.

#include "base/format.h"
#include "base/rng.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "equipment/equipment_collection.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "support/combat_content.h"
#include "support/fight_probe.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <set>

using namespace test_support;
using Op = FaultyFileSystem::Op;

namespace {

// The name the failure test puts its write fault on: the save file's own name with .tmp behind it.
const std::string TMP = std::string(GameState::SAVE_FILE_NAME) + ".tmp";

// Stage 1 with waves of `counts` enemies, paying `gold` and `xp` through its waves alone; `curve`
// marks it as shaped by the stage curve, so the chest keeps ten reward units of its own.
std::function<void(fixture::Root &)> stage_one(std::vector<int> counts, double gold, double xp, bool curve) {
    // Captures by copy, because the edit runs after this function has returned, when its arguments
    // are gone.
    return [=](fixture::Root &root) {
        Dict &row = combat_stage(root, 1);
        List waves;
        for (size_t i = 0; i < counts.size(); ++i)
            waves.emplace_back(Dict{{"wave", int(i + 1)},
                                    {"spawns", List{Dict{{"enemy_id", "enemy_01"}, {"count", counts[i]}}}}});
        row["waves"] = std::move(waves);
        row["reward"] = Dict{{"gold", gold}, {"xp", xp}};
        // The terminal takes no share, so the stage's gold and xp are divided among the kills and,
        // under the curve, the chest. The amounts expected in the tests rest on this.
        row["terminal"].as_object()["reward_share"] = 0.0;
        if (curve)
            row["catalogue_curve"] = Dict{{"gold", 1.0}};
    };
}

const Dict &cycle(GameState &g) {
    return json::rec(g.state(), "field_cycle");
}

// An enemy of the running cycle that has just fallen.
Enemy fallen(GameState &g, const std::string &uid) {
    Enemy e;
    e.uid = uid;
    e.id = "enemy_01";
    // Zero health is what makes it fallen; the kill hook and the chest commit both ignore an enemy
    // with health left.
    e.hp = 0.0;
    e.max_hp = 10.0;
    e.position = {200.0, GameState::LANE_Y};
    // Stage, run and cycle are stamped from the game as it stands at the call. A kill counts only
    // while these stamps fit the running cycle, so an enemy made before a restart or a commit is
    // out of date afterwards.
    e.field_stage = g.combat().stage;
    e.field_run = json::whole(cycle(g), "run");
    e.field_cycle = json::whole(cycle(g), "cycle");
    return e;
}

Enemy broken_chest(GameState &g) {
    Enemy e = fallen(g, "e99");
    // The commit needs this flag: with it reset, as a later test does, the enemy is ignored
    // although its id and type still say chest.
    e.field_chest = true;
    e.id = "field_chest";
    e.type = EnemyKind::FieldChest;
    e.position = {321.0, GameState::LANE_Y};
    return e;
}

// Kills `n` enemies of the running cycle, numbered on from `from`; answers the gold each one paid.
std::vector<double> kill(CombatGame &cg, int n, int from = 1) {
    GameState &g = cg.g();
    std::vector<double> paid;
    // The number in the uid has to move on between calls, as a uid already counted in this run
    // pays nothing. kill(cg, 18, 13) makes k13 to k30.
    for (int i = 0; i < n; ++i) {
        const double before = json::num(g.state(), "gold");
        FightProbe(g)._record_field_kill(fallen(g, "k" + std::to_string(from + i)));
        // Measured from the balance and not from the event, so it shows what reached the state,
        // including 0 for a kill that does not count.
        paid.push_back(json::num(g.state(), "gold") - before);
    }
    return paid;
}

// Soul splinters are kept under the equipment collection's key as cubes, while the event for
// gaining one is called seal_ember_gain.
int64_t splinters(GameState &g) {
    return json::whole(json::rec(g.state(), EquipmentCollection::KEY), "cubes");
}

std::set<std::string> keys(const Dict &d) {
    std::set<std::string> out;
    for (const auto &kv : d)
        out.emplace(kv.key());
    return out;
}

// Keeps just the kinds of the recorded combat events, in the order they were recorded, for tests
// in which that order matters.
std::vector<std::string> kinds(const Recorded &rec) {
    std::vector<std::string> out;
    for (const auto &[kind, payload] : rec.combat)
        out.push_back(kind);
    return out;
}

double sum(const std::vector<double> &v) {
    double s = 0.0;
    for (double x : v)
        s += x;
    return s;
}

} // namespace

TEST(FieldKills, KillsShareTheWaveRewardAndTheChestPaysTheRest) {
    struct Row {
        const char *name;
        std::vector<int> counts;
        double gold, xp;
        bool curve;
        std::vector<double> first_kills; // the gold of the first kills
        double kills_gold, kills_xp;     // what all the kills paid
        double chest_gold, chest_xp;
    };
    // The figures fit a running total rounded down, less what was paid before. 100 gold over 3
    // kills is due 33, 66, 100 and pays 33, 33, 34; over 7 kills it is due 14, 28, 42, 57, so the
    // fourth pays 15. Under the curve, 30 kills and the chest's ten units make 40: 1000 / 40 is 25
    // a kill, 750 in all, and 250 stays for the chest. For xp, 400 / 40 is 10, giving 300 and 100.
    const std::vector<Row> rows = {
        {"30 kills under the stage curve", {10, 10, 10}, 1000, 400, true, {25, 25, 25}, 750, 300, 250, 100},
        {"a budget of 100 over 3 kills", {3}, 100, 10, false, {33, 33, 34}, 100, 10, 0, 0},
        {"no stage curve", {4, 3}, 100, 50, false, {14, 14, 14, 15}, 100, 50, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatGame cg(stage_one(row.counts, row.gold, row.xp, row.curve));
        GameState &g = cg.g();
        ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
        // The cycle is complete once as many kills are counted as its waves hold enemies, 30 for
        // three waves of ten.
        int target = 0;
        for (int c : row.counts)
            target += c;
        const double xp_before = json::num(g.state(), "xp");
        const std::vector<double> paid = kill(cg, target);
        EXPECT_EQ(std::vector<double>(paid.begin(), paid.begin() + long(row.first_kills.size())),
                  row.first_kills);
        EXPECT_DOUBLE_EQ(sum(paid), row.kills_gold);
        EXPECT_DOUBLE_EQ(json::num(g.state(), "xp") - xp_before, row.kills_xp);
        // The cycle keeps its own account of what was paid. It has to agree with the balances,
        // since the chest pays what the kills have left over.
        EXPECT_DOUBLE_EQ(json::num(cycle(g), "gold_paid"), row.kills_gold);
        EXPECT_DOUBLE_EQ(json::num(cycle(g), "xp_paid"), row.kills_xp);
        EXPECT_EQ(json::whole(cycle(g), "kills"), target);

        // Drops the events of the kills, so what is recorded next belongs to the chest.
        cg.f->rec = Recorded{};
        const Enemy chest = broken_chest(g);
        g.fight().commit_field_cycle(&chest);
        const auto done = cg.events("field_cycle_complete");
        ASSERT_EQ(done.size(), 1u);
        const Dict &reward = json::rec(done[0], "reward");
        EXPECT_DOUBLE_EQ(json::num(reward, "gold"), row.chest_gold);
        EXPECT_DOUBLE_EQ(json::num(reward, "xp"), row.chest_xp);
    }
}

TEST(FieldKills, EachCountedKillDrawsTwoRollsAndReportsInOrder) {
    CombatGame cg(stage_one({3}, 30, 9, false));
    GameState &g = cg.g();
    g.begin_stage(1);
    cg.f->rec = Recorded{};
    // A second generator starts from the same state and draws twice. Comparing the states
    // afterwards counts the draws whatever they decided, so a roll added or left out fails here.
    Rng expected(g.rng().state());
    expected.randf();
    expected.randf();
    kill(cg, 1);
    EXPECT_EQ(g.rng().state(), expected.state());
    // Progress is reported before the payments, and xp before gold. A third of 30 gold and 9 xp
    // makes the amounts below 10 and 3.
    EXPECT_EQ(kinds(cg.f->rec),
              (std::vector<std::string>{"field_progress", "normal_xp_gain", "normal_gold_gain"}));
    const Dict progress = cg.events("field_progress")[0];
    EXPECT_EQ(
        progress,
        (Dict{{"kills", 1}, {"target", 3}, {"cycle", 0}, {"mode", "field"}, {"authored_policy", true}}));
    const Dict gold = cg.events("normal_gold_gain")[0];
    EXPECT_EQ(keys(gold), (std::set<std::string>{"source", "amount", "stage", "uid", "position"}));
    EXPECT_EQ(json::text(gold, "source"), "normal_kill");
    EXPECT_DOUBLE_EQ(json::num(gold, "amount"), 10.0);
    EXPECT_EQ(json::text(gold, "uid"), "k1");
    EXPECT_EQ(json::whole(gold, "stage"), 1);
    const Dict xp = cg.events("normal_xp_gain")[0];
    EXPECT_EQ(keys(xp), keys(gold));
    EXPECT_DOUBLE_EQ(json::num(xp, "amount"), 3.0);
    // A counted enemy is remembered by run and uid together, so k1 of another run is a different
    // entry.
    EXPECT_EQ(json::list(cycle(g), "seen"), (List{Value(fill("%d:k1", {json::whole(cycle(g), "run")}))}));
}

TEST(FieldKills, ASoulSplinterDropComesFirst) {
    CombatGame cg([](fixture::Root &root) {
        stage_one({3}, 30, 9, false)(root);
        root.files["data/progression/catalogue_stage_drops_v1.json"] =
            shipped_document("data/progression/catalogue_stage_drops_v1.json");
    });
    GameState &g = cg.g();
    // At 100 percent the gate lets the roll through, which takes chance out of the test.
    GameProbe(g).field_rules()["cube_gate_percent"] = 100.0;
    g.begin_stage(1);
    cg.f->rec = Recorded{};
    const int64_t before = splinters(g);
    kill(cg, 1);
    EXPECT_EQ(splinters(g), before + 1);
    const std::vector<std::string> order = kinds(cg.f->rec);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "seal_ember_gain");
    EXPECT_EQ(order.back(), "normal_gold_gain");
    const Dict gain = cg.events("seal_ember_gain").at(0);
    EXPECT_EQ(keys(gain), (std::set<std::string>{"source", "amount", "stage", "uid", "position"}));
    EXPECT_EQ(json::whole(gain, "amount"), 1);
    // Past the cap nothing more is added or announced.
    g.state()[EquipmentCollection::KEY].as_object()["cubes"] = GameState::CURRENCY_CAP;
    cg.f->rec = Recorded{};
    // Numbered 2, because k1 would be refused as already seen, and the empty event list would then
    // prove nothing about the cap.
    kill(cg, 1, 2);
    EXPECT_EQ(splinters(g), GameState::CURRENCY_CAP);
    EXPECT_TRUE(cg.events("seal_ember_gain").empty());
}

// Where a normal kill can drop an equipment piece, the kill counts for the draw ledger first and then
// draws a third roll; elsewhere it draws none.
TEST(FieldKills, TheEquipmentDropRollsOnlyWhereThereIsOne) {
    auto shipped_drops = [](fixture::Root &root) {
        stage_one({3}, 30, 9, false)(root);
        for (const char *path :
             {"data/progression/catalogue_stage_drops_v1.json", "data/economy/stage_equipment_drops_v1.json"})
            root.files[path] = shipped_document(path);
    };
    // A generator whose third roll wins the stage's one percent.
    uint64_t seed = 1;
    // Tries seeds from 1 upward until the third draw is below 0.01. Two draws are thrown away
    // first because the kill makes two rolls before the equipment roll. About one seed in a
    // hundred fits, so the search is short.
    for (;; ++seed) {
        Rng r(seed);
        r.randf();
        r.randf();
        if (r.randf() < 0.01)
            break;
    }
    CombatGame cg(shipped_drops);
    GameState &g = cg.g();
    g.begin_stage(1);
    // The stage has to be eligible, as the same preview also names the piece whose copies are
    // counted before and after the kill.
    ASSERT_TRUE(json::flag(g.stage_equipment_drop_preview(1), "eligible"));
    const std::string piece = json::text(g.stage_equipment_drop_preview(1), "type_id");
    const int64_t copies = EquipmentCollection::owned_copies(g.state(), piece);
    // Set after the stage has started, so nothing drawn during the start can use up the chosen
    // sequence before the kill.
    g.rng().set_state(seed);
    Rng expected(seed);
    for (int i = 0; i < 3; ++i)
        expected.randf();
    kill(cg, 1);
    // Three draws and no more: the third wins the drop, and handing out the piece costs no further
    // roll.
    EXPECT_EQ(g.rng().state(), expected.state());
    EXPECT_EQ(json::whole(json::rec(g.state(), "economy_balance_v2"), "normal_kills"), 1);
    EXPECT_EQ(EquipmentCollection::owned_copies(g.state(), piece), copies + 1);

    // Without a drop table the kill is no normal kill of the ledger and rolls twice only.
    CombatGame plain(stage_one({3}, 30, 9, false));
    GameState &p = plain.g();
    p.begin_stage(1);
    Rng two(p.rng().state());
    two.randf();
    two.randf();
    kill(plain, 1);
    EXPECT_EQ(p.rng().state(), two.state());
    EXPECT_EQ(json::whole(json::rec(p.state(), "economy_balance_v2"), "normal_kills"), 0);
}

TEST(FieldKills, StaleDuplicateAndSurplusKillsPayNothing) {
    struct Row {
        const char *name;
        // Called after the first kill, so the enemy carries the stamps of the running cycle unless
        // the row changes one.
        std::function<Enemy(GameState &)> enemy;
    };
    const std::vector<Row> rows = {
        {"the same enemy again", [](GameState &g) { return fallen(g, "k1"); }},
        {"an enemy of an older run",
         [](GameState &g) {
             Enemy e = fallen(g, "k7");
             e.field_run = *e.field_run - 1;
             return e;
         }},
        {"an enemy of another cycle",
         [](GameState &g) {
             Enemy e = fallen(g, "k7");
             e.field_cycle = *e.field_cycle + 1;
             return e;
         }},
        {"an enemy of another stage",
         [](GameState &g) {
             Enemy e = fallen(g, "k7");
             e.field_stage = 2;
             return e;
         }},
        {"an enemy born outside the field",
         [](GameState &g) {
             Enemy e = fallen(g, "k7");
             e.field_stage.reset();
             return e;
         }},
        {"an enemy still standing",
         [](GameState &g) {
             Enemy e = fallen(g, "k7");
             e.hp = 1.0;
             return e;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatGame cg(stage_one({3}, 30, 9, false));
        GameState &g = cg.g();
        g.begin_stage(1);
        kill(cg, 1);
        // The whole state is compared as text with sorted keys, so a change anywhere in it counts.
        // Together with the generator's state and the empty event list, this shows that a refused
        // kill leaves no trace and costs no roll.
        const std::string before = json::print_sorted(g.state()).text;
        const uint64_t rng = g.rng().state();
        cg.f->rec = Recorded{};
        FightProbe(g)._record_field_kill(row.enemy(g));
        EXPECT_EQ(json::print_sorted(g.state()).text, before);
        EXPECT_EQ(g.rng().state(), rng);
        EXPECT_TRUE(cg.f->rec.combat.empty());
    }
    // Kills past the target and kills outside the field count nothing either.
    CombatGame cg(stage_one({3}, 30, 9, false));
    GameState &g = cg.g();
    g.begin_stage(1);
    kill(cg, 3);
    const double gold = json::num(g.state(), "gold");
    // Three kills fill the target. k4 is new and of the right run, but no place is left, so it
    // pays 0 and the count stays at 3.
    EXPECT_EQ(kill(cg, 1, 4), std::vector<double>{0.0});
    EXPECT_EQ(json::whole(cycle(g), "kills"), 3);
    g.combat().mode = FightMode::Boss;
    FightProbe(g)._record_field_kill(fallen(g, "k9"));
    EXPECT_EQ(json::num(g.state(), "gold"), gold);
}

TEST(FieldKills, LeavingAndComingBackKeepsTheCountedKills) {
    CombatGame cg(stage_one({10, 10, 10}, 1000, 0, true));
    GameState &g = cg.g();
    g.begin_stage(1);
    const double start = json::num(g.state(), "gold");
    kill(cg, 12);
    // Twelve kills at 25 each: 1000 gold over 40 units, 30 for the kills and ten for the chest.
    EXPECT_DOUBLE_EQ(json::num(g.state(), "gold") - start, 300.0);
    g.stop_combat();
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    EXPECT_EQ(json::whole(cycle(g), "kills"), 12);
    // The first wave's ten are not brought back, and two of the second wave wait to be skipped.
    EXPECT_TRUE(g.fight().spawn_queue().empty());
    EXPECT_EQ(g.combat().field_resume_skip, 2);
    // The sample is given up, because a time taken from here would cover 18 kills but stand
    // against the reward of 30.
    EXPECT_FALSE(g.combat().field_sample_valid);
    // Enemies of the old run no longer count; the new run pays only what is left.
    Enemy old = fallen(g, "k13");
    // Starting again raised the run, so one less is the run before. k13 is refused here and still
    // counts below, when the new run makes its own k13.
    old.field_run = *old.field_run - 1;
    FightProbe(g)._record_field_kill(old);
    EXPECT_EQ(json::whole(cycle(g), "kills"), 12);
    kill(cg, 18, 13);
    // 18 more kills at 25 bring the total to 750, the same as 30 kills without a break: leaving
    // neither loses gold nor pays it twice.
    EXPECT_DOUBLE_EQ(json::num(g.state(), "gold") - start, 750.0);

    // Another stage drops the cycle; coming back starts it from nothing.
    g.state()["highest_stage"] = 1;
    // Starting stage 2 replaces the saved cycle. Back on stage 1 the run begins at 1 again, and
    // sampling is valid because this cycle is followed from its first kill.
    ASSERT_TRUE(json::flag(g.begin_stage(2), "ok"));
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    EXPECT_EQ(json::whole(cycle(g), "kills"), 0);
    EXPECT_EQ(json::whole(cycle(g), "run"), 1);
    EXPECT_TRUE(g.combat().field_sample_valid);
}

TEST(FieldChest, ACompletedCycleIsPaidCommittedAndReset) {
    CombatGame cg(stage_one({3}, 30, 9, false));
    GameState &g = cg.g();
    // The first chest would also hand out the first weapon, which changes the build.
    g.part<EquipmentCollection>().grant_first_weapon(g.state());
    // Comes before the stage starts, so the build measured at the start already includes the
    // weapon and still matches when the chest is paid.
    g.recalculate();
    g.begin_stage(1);
    kill(cg, 3);
    // Low health and a time below one second, so that the refill and the lower limit of the sample
    // show further down.
    g.combat().hero_hp = 5.0;
    g.combat().field_elapsed = 0.5;
    const int64_t run = json::whole(cycle(g), "run");
    cg.f->rec = Recorded{};
    const Enemy chest = broken_chest(g);
    g.fight().commit_field_cycle(&chest);

    const auto done = cg.events("field_cycle_complete");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(keys(done[0]), (std::set<std::string>{"stage", "cycle", "reward", "visual"}));
    // The event carries the number after the step forward: the cycle that ran as 0 is reported as
    // 1.
    EXPECT_EQ(json::whole(done[0], "cycle"), 1);
    const Dict &reward = json::rec(done[0], "reward");
    EXPECT_EQ(keys(reward),
              (std::set<std::string>{"gold", "ash_iron", "xp", "seal_ember", "craft_leaves", "skill_card",
                                     "skill_card_count", "oath_sigils", "hollow_jade"}));
    EXPECT_EQ(json::whole(reward, "seal_ember"), 1);
    EXPECT_EQ(json::text(reward, "skill_card"), "");
    // Position and uid come from the enemy handed to the commit; a retry, which has none at hand,
    // sends this record empty.
    EXPECT_EQ(json::rec(done[0], "visual"),
              (Dict{{"position", Dict{{"x", 321.0}, {"y", GameState::LANE_Y}}}, {"uid", "e99"}}));
    EXPECT_EQ(cg.f->rec.changed, 1);

    const Dict &c = cycle(g);
    EXPECT_EQ(json::whole(c, "cycle"), 1);
    EXPECT_EQ(json::whole(c, "kills"), 0);
    EXPECT_TRUE(json::list(c, "seen").empty());
    EXPECT_EQ(json::whole(c, "gold_paid"), 0);
    EXPECT_EQ(json::whole(c, "xp_paid"), 0);
    // The run stays while the cycle moves on. Enemies left from the finished cycle still have the
    // right run but carry cycle 0, so they no longer count.
    EXPECT_EQ(json::whole(c, "run"), run);
    EXPECT_EQ(json::whole(json::rec(g.state(), "quest_rewards"), "chests"), 1);
    // Health has gone from the 5 set above to the hero's full stat, so the next cycle does not
    // inherit the damage of this one.
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, g.fight().hero_health_stat());
    EXPECT_DOUBLE_EQ(g.combat().field_clear_beat, GameState::FIELD_CLEAR_BEAT);
    EXPECT_EQ(g.combat().wave, 0);
    EXPECT_TRUE(g.combat().last_result.empty());
    // The next cycle's sample is measured against the build as it now stands.
    EXPECT_EQ(GameProbe(g).combat_snapshot_hash(), g.economy().build_hash());
    // The cycle began at 0 kills with the build unchanged: half a second is kept as one.
    const List &samples = json::list(g.state(), "samples");
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(json::num(samples[0].as_object(), "seconds"), 1.0);
    // Gold and xp are those of the whole cycle. Without the curve the three kills paid all 30 and
    // 9 and the chest nothing, so a sample of the chest alone would read 0.
    EXPECT_DOUBLE_EQ(json::num(samples[0].as_object(), "gold"), 30.0);
    EXPECT_DOUBLE_EQ(json::num(samples[0].as_object(), "xp"), 9.0);
    EXPECT_EQ(json::whole(samples[0].as_object(), "stage"), 1);
}

TEST(FieldChest, WhatIsNotACompletedCycleIsIgnored) {
    struct Row {
        const char *name;
        int kills;
        // Spoils a chest that would otherwise be accepted; the first row leaves it alone and falls
        // one kill short instead.
        std::function<void(Enemy &)> chest;
    };
    const std::vector<Row> rows = {
        {"kills still missing", 2, [](Enemy &) {}},
        {"a chest of an older run", 3, [](Enemy &c) { c.field_run = *c.field_run - 1; }},
        {"a chest still standing", 3, [](Enemy &c) { c.hp = 1.0; }},
        {"an ordinary enemy", 3, [](Enemy &c) { c.field_chest.reset(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatGame cg(stage_one({3}, 30, 9, false));
        GameState &g = cg.g();
        g.begin_stage(1);
        kill(cg, row.kills);
        Enemy chest = broken_chest(g);
        row.chest(chest);
        const std::string before = json::print_sorted(g.state()).text;
        cg.f->rec = Recorded{};
        g.fight().commit_field_cycle(&chest);
        EXPECT_EQ(json::print_sorted(g.state()).text, before);
        EXPECT_TRUE(cg.f->rec.combat.empty());
        // An ignored chest must not start the beat that follows a cleared cycle either.
        EXPECT_EQ(g.combat().field_clear_beat, 0.0);
    }
}

TEST(FieldChest, SamplesOnlyFromAFreshCycleOfTheSameBuild) {
    for (const char *why : {"resumed", "build changed"}) {
        SCOPED_TRACE(why);
        CombatGame cg(stage_one({3}, 30, 9, false));
        GameState &g = cg.g();
        g.begin_stage(1);
        kill(cg, 3);
        // Both causes are set directly, in place of a real restart or a change of equipment. The
        // flag marks a cycle that was joined halfway; a foreign hash no longer matches the build,
        // so the time measured would not belong to one build.
        if (std::string(why) == "resumed")
            g.combat().field_sample_valid = false;
        else
            g.economy().set_combat_snapshot_hash("another build");
        const Enemy chest = broken_chest(g);
        g.fight().commit_field_cycle(&chest);
        // The cycle is completed all the same; what is dropped is its measurement.
        EXPECT_EQ(json::whole(cycle(g), "cycle"), 1);
        EXPECT_TRUE(json::list(g.state(), "samples").empty());
        // The next cycle starts fresh, from the build as it stands.
        EXPECT_TRUE(g.combat().field_sample_valid);
        EXPECT_EQ(GameProbe(g).combat_snapshot_hash(), g.economy().build_hash());
    }
}

// A chest whose save fails leaves everything as before the chest and waits; the retry pays exactly
// what a chest saved at once pays.
TEST(FieldChest, AFailedSaveHoldsTheRewardAndTheRetryPaysTheSame) {
    // Brings a game to the point before its chest, in the same steps for both games. Saving is off
    // for the twin, whose chest therefore pays at once and gives the reward to compare with.
    auto play = [](CombatGame &cg, bool saving) {
        GameState &g = cg.g();
        g.set_save_path(GameState::SAVE_FILE_NAME);
        g.set_auto_save_enabled(saving);
        g.begin_stage(1);
        kill(cg, 3);
    };
    CombatGame twin(stage_one({3}, 30, 9, false));
    play(twin, false);
    const Enemy twin_chest = broken_chest(twin.g());
    twin.g().fight().commit_field_cycle(&twin_chest);
    const Dict twin_reward = json::rec(twin.events("field_cycle_complete").at(0), "reward");

    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "sync");
        CombatGame cg(stage_one({3}, 30, 9, false));
        GameState &g = cg.g();
        // Played before the fault is set, so saves made up to here are not touched by it and the
        // failure falls on the chest's save.
        play(cg, true);
        g.set_async_transaction_saves(async);
        // Taken before the chest, as what a failed save must leave in place: balances, splinters,
        // the cycle, the generator and the uid counter.
        const double gold = json::num(g.state(), "gold"), xp = json::num(g.state(), "xp");
        const int64_t cubes = splinters(g);
        const std::string field = json::print_sorted(cycle(g)).text;
        const uint64_t rng = g.rng().state();
        const int64_t uid = GameProbe(g).uid();
        cg.f->faulty.fail_on(Op::Write, TMP);
        cg.f->rec = Recorded{};
        const Enemy chest = broken_chest(g);
        g.fight().commit_field_cycle(&chest);
        // An async save reports its failure later; without the wait, the checks below could look
        // at the game before the reward has been taken back.
        if (async)
            g.saver().wait_for_save();
        // The fight stands still in this phase with the reward held, and last_result notes that a
        // field cycle of stage 1 is waiting for its save.
        EXPECT_EQ(text_of(g.combat().phase()), "reward_pending");
        EXPECT_EQ(g.combat().last_result,
                  (Dict{{"pending_save", true}, {"field_cycle", true}, {"success", false}, {"stage", 1}}));
        EXPECT_EQ(json::num(g.state(), "gold"), gold);
        EXPECT_EQ(json::num(g.state(), "xp"), xp);
        EXPECT_EQ(splinters(g), cubes);
        EXPECT_EQ(json::print_sorted(cycle(g)).text, field);
        // The restored generator lets the retry draw the same rolls again, which is how its reward
        // can equal the twin's. A generator left further on could give other drops.
        EXPECT_EQ(g.rng().state(), rng);
        EXPECT_EQ(GameProbe(g).uid(), uid);
        EXPECT_TRUE(cg.f->rec.events.empty()) << "the field passes no message";

        cg.f->faulty.clear();
        cg.f->rec = Recorded{};
        const Dict r = g.retry_stage_reward();
        EXPECT_TRUE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), "Field reward save retried.");
        EXPECT_EQ(text_of(g.combat().phase()), "fighting");
        const auto done = cg.events("field_cycle_complete");
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(json::rec(done[0], "reward"), twin_reward);
        // The retry is called without a chest, so there is no position or uid to report; the
        // reward is complete all the same.
        EXPECT_TRUE(json::rec(done[0], "visual").empty());
        EXPECT_EQ(json::whole(cycle(g), "cycle"), 1);
        // Checked in both modes: the retry must not leave this flag set for the saves that come
        // after.
        EXPECT_FALSE(GameProbe(g).transaction_sync());
    }
}

TEST(FieldPreviews, StagesTheContentLacks) {
    CombatGame cg;
    GameState &g = cg.g();
    // A stage outside the catalogue gets an answer instead of a failure. The number asked for
    // comes back as it was, neither clamped nor replaced, for 5000 and for -3 alike.
    const Dict far = g.stage_equipment_drop_preview(5000);
    EXPECT_FALSE(json::flag(far, "eligible"));
    EXPECT_EQ(json::whole(far, "stage"), 5000);
    const Dict none = g.stage_equipment_drop_preview(-3);
    EXPECT_EQ(json::whole(none, "stage"), -3);
    // Two different refusals: stage 1 is published but has no drop reference in this content, so
    // it is not eligible, while stage 5000 is not published at all.
    EXPECT_FALSE(json::flag(g.stage_drop_reference_metadata(1), "eligible"));
    EXPECT_TRUE(json::flag(g.stage_drop_reference_metadata(1), "stage_published"));
    EXPECT_FALSE(json::flag(g.stage_drop_reference_metadata(5000), "stage_published"));
    EXPECT_EQ(json::whole(g.stage_drop_reference_metadata(5000), "stage"), 5000);
}
