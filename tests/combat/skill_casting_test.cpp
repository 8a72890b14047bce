// Casting catalogue skills: the dock's checks, each effect, targeting, the charge count, the
// recording release, the dash, the automatic triggers and the auto-cast policy.

#include "combat/catalogue_skill_runtime.h"
#include "save/save_paths.h"

#include "combat/combat_state.h"
#include "support/economy_probe.h"
#include "support/fight_setup.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;
namespace cat = catalogue_skill_runtime;

namespace {

// Rows of this file beside the shared test catalogue.
List casting_rows() {
    // A row is an id, a trigger type, a trigger value and the fields that differ from the
    // defaults. The ids skill_s33, skill_s40 and skill_s41 are real ones, because the casting code
    // ties special rules to them: under another id the four-hit row would lose its doubled last
    // hit.
    return List{
        catalogue_row("skill_ramp", "cooldown", 5, Dict{{"base_percent", 300}, {"ramp", List{1, 2, 3}}}),
        catalogue_row("skill_s40", "cooldown", 5, Dict{{"base_percent", 100}, {"hits", 4}}),
        catalogue_row("skill_rain", "cooldown", 5,
                      Dict{{"base_percent", 100}, {"area", "random_strikes"}, {"targets", 5}}),
        catalogue_row("skill_all", "cooldown", 5, Dict{{"base_percent", 100}, {"area", "all"}, {"range", 3}}),
        catalogue_row("skill_splash", "cooldown", 5,
                      Dict{{"base_percent", 100}, {"area", "projectile_splash"}, {"range", 10}}),
        catalogue_row("skill_hold", "cooldown", 5,
                      Dict{{"base_percent", 1}, {"control", Dict{{"chance", 1}, {"seconds", 4}}}}),
        catalogue_row("skill_dash", "cooldown", 5, Dict{{"base_percent", 100}, {"movement", "dash"}}),
        catalogue_row("skill_heal", "cooldown", 5, Dict{{"effect", "hp_regen"}, {"base_percent", 50}}),
        catalogue_row("skill_fill", "cooldown", 5, Dict{{"effect", "restore"}, {"base_percent", 100}}),
        catalogue_row("skill_mana", "cooldown", 5, Dict{{"effect", "mana_regen"}, {"base_percent", 30}}),
        catalogue_row("skill_dodge", "cooldown", 5, Dict{{"effect", "dodge"}, {"base_percent", 3}}),
        catalogue_row("skill_s33", "cooldown", 5,
                      Dict{{"effect", "buff_attack"}, {"base_percent", 1}, {"duration_seconds", 5}}),
        catalogue_row("skill_s41", "cooldown", 5,
                      Dict{{"effect", "buff_attack_speed"}, {"base_percent", 20}, {"duration_seconds", 5}}),
        catalogue_row("skill_boost", "cooldown", 5, Dict{{"effect", "recharge"}, {"base_percent", 50}}),
        catalogue_row(
            "skill_wait", "delayed_cooldown", 0.02,
            Dict{{"base_percent", 10},
                 {"trigger", Dict{{"type", "delayed_cooldown"}, {"value", 12}, {"initial_delay", 5}}}}),
        catalogue_row("skill_weird", "cooldown", 5, Dict{{"effect", "stat_multiplier"}}),
        catalogue_row(
            "skill_keep", "record_release", 18,
            Dict{{"effect", "record_release"}, {"base_percent", 50}, {"area", "all"}, {"range", 3}}),
        catalogue_row("skill_twice", "cooldown", 5, Dict{{"base_percent", 100}, {"hits", 2}}),
    };
}

// A fight in the wave phase with 100 mana, enough for five casts at the usual 20. A test changes
// the catalogue's rules through the constructor, before the content is read.
struct CastFight : Fight {
    CastFight(Dict rules = {})
        : Fight([rules](fixture::Root &root) {
              skill_catalogue(root);
              List rows = test_catalogue_rows();
              for (const Value &row : casting_rows())
                  rows.push_back(row);
              // This replaces the whole catalogue document, which is why the shared rows are
              // copied into the list before this file's own are added.
              root.doc("data/combat/catalogue_skills_v1.json") = Dict{{"skills", rows}, {"rules", rules}};
          }) {
        g().combat().enter(EncounterPhase::Wave);
        g().combat().focus = 100.0;
    }
    // Writes ranks and slots straight into the state, past the game's own operations and their
    // checks. That lets a test fill more slots than are open. The slot list is replaced at each
    // call, while ranks given earlier stay.
    void slot(std::initializer_list<const char *> ids) {
        Dict &ranks = json::rec_mut(g().state(), "skill_ranks");
        List slots;
        for (const char *id : ids) {
            ranks[id] = 1;
            slots.emplace_back(id);
        }
        g().state()["skill_slots"] = slots;
    }
    // The -1 for an unknown uid keeps a mistyped or removed enemy from passing as one that took no
    // damage.
    double taken(const std::string &uid) {
        Enemy *e = find(uid);
        return e ? e->max_hp - e->hp : -1.0;
    }
    // Hits without a skill id are dropped, so normal attacks do not mix with the amounts of a
    // cast. The order is that of the events, which the ramp test relies on.
    std::vector<double> hits() {
        std::vector<double> out;
        for (const Dict &e : events("hit"))
            if (!json::text(e, "skill_id").empty())
                out.push_back(json::num(e, "amount", 0.0));
        return out;
    }
    std::string message(const Dict &r) { return json::text(r, "message"); }
};

// Each obstacle is set up alone and taken away before the next, so a message can only come from
// the condition under test. Someone adding a check to the dock should add its step in the same
// way.
TEST(CastSkill, TheDockRefusesInOrder) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 120));
    f.slot({"skill_a", "skill_count", "skill_delay", "skill_might", "skill_bolt"});
    EXPECT_EQ(f.message(g.cast_skill("skill_count")), "0/5 strikes.");
    // The battle record is written directly, which gives a partial count without playing three
    // attacks. The message must follow the new number.
    cat::_battle(g).count["skill_count"] = 3;
    EXPECT_EQ(f.message(g.cast_skill("skill_count")), "3/5 strikes.");
    EXPECT_EQ(f.message(g.cast_skill("skill_delay")), "This skill works by itself.");
    // Past the three open slots.
    EXPECT_EQ(f.message(g.cast_skill("skill_might")), "Skill is not ready.");
    EXPECT_EQ(f.message(g.cast_skill("skill_bolt")), "Skill is not ready.");
    cat::_battle(g).cd["skill_a"] = 0.4;
    EXPECT_EQ(f.message(g.cast_skill("skill_a")), "Skill is not ready.");
    cat::_battle(g).cd["skill_a"] = 0.0;
    g.combat().paused = true;
    EXPECT_EQ(f.message(g.cast_skill("skill_a")), "Skill is not ready.");
    g.combat().paused = false;
    g.combat().enter(EncounterPhase::Travel);
    EXPECT_EQ(f.message(g.cast_skill("skill_a")), "Skill is not ready.");
    g.combat().enter(EncounterPhase::Wave);
    // The cost is 20, so 10 is too little. The check after the refusal shows that nothing was
    // taken from it.
    g.combat().focus = 10.0;
    EXPECT_EQ(f.message(g.cast_skill("skill_a")), "Not enough Mana.");
    EXPECT_DOUBLE_EQ(g.combat().focus, 10.0);
    g.combat().focus = 100.0;
    // The hero stands at 90 with a reach of 48, so 400 is far outside. Back at 120 the enemy is 30
    // away, and the same cast succeeds.
    f.find("e1")->position.x = 400.0;
    EXPECT_EQ(f.message(g.cast_skill("skill_a")), "No living target in range.");
    f.find("e1")->position.x = 120.0;
    const Dict ok = g.cast_skill("skill_a");
    EXPECT_TRUE(json::flag(ok, "ok"));
    EXPECT_EQ(f.message(ok), "Test Strike");
    // 100 less the cost of 20. A successful cast from the dock also starts the cooldown, here 5
    // seconds.
    EXPECT_DOUBLE_EQ(g.combat().focus, 80.0);
    EXPECT_EQ(g.combat().hero_action, HeroAction::Cast);
    EXPECT_DOUBLE_EQ(cat::_battle(g).cd.at("skill_a"), 5.0);
    EXPECT_DOUBLE_EQ(f.taken("e1"), 100.0);
    // The event carries the cast's uid, and its hit the same.
    const std::vector<Dict> casts = f.events("skill");
    // One event in spite of eleven casts: the ten refusals before it announced nothing.
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(json::text(casts[0], "skill_action_uid"), "skill_1");
    EXPECT_EQ(json::text(casts[0], "target_uid"), "e1");
    EXPECT_EQ(json::list(casts[0], "targets").size(), 1u);
    const std::vector<Dict> struck = f.events("hit");
    ASSERT_FALSE(struck.empty());
    EXPECT_EQ(json::text(struck.front(), "skill_action_uid"), "skill_1");
    // An unknown effect spends and succeeds.
    f.slot({"skill_weird"});
    // The cooldowns are cleared so that none left over from the casts above can interfere. The
    // mana is carried on, which is why 80 becomes 60 below.
    cat::_battle(g).cd.clear();
    EXPECT_TRUE(json::flag(cat::fire(g, "skill_weird"), "ok"));
    EXPECT_DOUBLE_EQ(g.combat().focus, 60.0);
    // Mana that exactly meets the cost pays it, down to nothing.
    cat::_battle(g).cd.clear();
    g.combat().focus = 20.0;
    EXPECT_TRUE(json::flag(g.cast_skill("skill_weird"), "ok"));
    EXPECT_EQ(g.combat().focus, 0.0);
}

TEST(CastSkill, DamageHitsFollowRampsAndTheLastHitOfTheFinisher) {
    struct Case {
        const char *id;
        std::vector<double> hits;
    };
    // A coefficient of 100 percent deals 100 in this fight. The ramp of 1, 2, 3 at 300 percent
    // ends on the full 300, with a third and two thirds before it. The finisher deals 100 three
    // times and doubles its fourth hit.
    const Case cases[] = {
        {"skill_ramp", {100.0, 200.0, 300.0}},
        {"skill_s40", {100.0, 100.0, 100.0, 200.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A new fight for each case, because hits() reads the recorded events and would otherwise
        // return those of the case before as well.
        CastFight f;
        f.add(foe("e1", 120));
        f.slot({c.id});
        ASSERT_TRUE(json::flag(cat::fire(f.g(), c.id), "ok"));
        const std::vector<double> hits = f.hits();
        // Fatal, since the loop below indexes the expected list by the size of the actual one.
        ASSERT_EQ(hits.size(), c.hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_NEAR(hits[i], c.hits[i], 1e-6);
    }
}

// The refinements reach the cast: their mana rows cut what it takes, their damage rows raise every hit.
TEST(CastSkill, RefinementsCutTheManaAndRaiseEveryHit) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 120));
    f.slot({"skill_twice"});
    auto row = [](const char *opt, double value) {
        return Dict{{"opt", opt}, {"tier", 1}, {"value", value}, {"locked", false}};
    };
    g.state()["skill_mods"] =
        Dict{{"refine", Dict{{"skill_twice", Dict{{"rows", List{row("mana", 25), row("damage", 12)}}}}}}};
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_twice"), "ok"));
    // A mana row of 25 takes a quarter off the cost of 20, so 15 is paid and 85 remain.
    EXPECT_DOUBLE_EQ(g.combat().focus, 100.0 - 20.0 * 0.75);
    const std::vector<double> hits = f.hits();
    ASSERT_EQ(hits.size(), 2u);
    // The damage row of 12 applies to each hit and not to the cast as a whole: both hits rise from
    // 100 to 112.
    for (double hit : hits)
        EXPECT_NEAR(hit, 112.0, 1e-6);
}

// Rows past what content rolls, as an edited save could hold them.
TEST(CastSkill, EditedRowsNeverZeroTheCooldownNorMakeCostOrDamageNegative) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 120));
    f.slot({"skill_twice"});
    auto row = [](const char *opt, double value) {
        // The tier is a word here, where the test above has a number, so the rows are odd in type
        // as well as in size.
        return Dict{{"opt", opt}, {"tier", "low"}, {"value", value}, {"locked", false}};
    };
    g.state()["skill_mods"] =
        Dict{{"refine", Dict{{"skill_twice", Dict{{"rows", List{row("cooldown", 60), row("cooldown", 40),
                                                                row("mana", 150), row("damage", -150)}}}}}}};
    // The two cooldown rows add up to 100 percent, which taken literally would leave 5 × 0 = 0
    // seconds and a skill that is always ready.
    EXPECT_GT(cat::eff_cooldown(g, "skill_twice", 5.0), 0.0);
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_twice"), "ok"));
    // Taken literally, 150 percent off a cost of 20 would be -10 and hand out mana. The cost stops
    // at zero, so the 100 stay as they are.
    EXPECT_DOUBLE_EQ(g.combat().focus, 100.0);
    // A damage row of -150 would turn 100 into -50, a hit that heals. The check of the enemy's own
    // health covers the same error where it would be applied.
    for (double hit : f.hits())
        EXPECT_GE(hit, 0.0);
    EXPECT_GE(f.taken("e1"), 0.0);
}

TEST(CastSkill, TargetsByArea) {
    // Reach 48 units: e1 and e2 equally near in reach, e3 beyond, e0 behind.
    CastFight f(Dict{{"strike_limit_per_target", 2}});
    GameState &g = f.g();
    f.add(foe("e0", 40));
    f.add(foe("e1", 130));
    f.add(foe("e2", 130));
    f.add(foe("e3", 200));
    f.slot({"skill_a", "skill_rain", "skill_all", "skill_splash"});
    auto uids = [&](const char *id) {
        std::vector<std::string> out;
        for (const Enemy *e : cat::targets_for(g, id))
            out.push_back(e->uid);
        return out;
    };
    // Ties keep the list order.
    EXPECT_EQ(uids("skill_a"), (std::vector<std::string>{"e1"}));
    // A range of 3 stretches the reach of 48 to 144, up to 234 for a hero at 90. That takes in e3
    // at 200, while e0 at 40 stays out because it is behind.
    EXPECT_EQ(uids("skill_all"), (std::vector<std::string>{"e1", "e2", "e3"}));
    // The splash gathers round the enemy that is hit: e2 stands on the same spot as e1, and e3 is
    // 70 away, past the range of 10.
    EXPECT_EQ(uids("skill_splash"), (std::vector<std::string>{"e1", "e2"}));
    // Five strikes, a limit of two each: four strikes in the field view... which also holds e3.
    g.combat().mode = FightMode::Boss;
    // In a boss fight only e1 and e2 are near enough. Five strikes are wanted, but two enemies at
    // two strikes each can take four, and the fifth is dropped.
    const std::vector<std::string> rain = uids("skill_rain");
    EXPECT_EQ(rain.size(), 4u);
    EXPECT_EQ(std::count(rain.begin(), rain.end(), "e1"), 2);
    EXPECT_EQ(std::count(rain.begin(), rain.end(), "e2"), 2);
    g.combat().mode = FightMode::Field;
    const std::vector<std::string> wide = uids("skill_rain");
    // In the field the area looks 200 ahead and reaches e3. Three enemies could take six strikes,
    // so all five land, and since e1 and e2 can hold only four of them, e3 must get at least one.
    EXPECT_EQ(wide.size(), 5u);
    EXPECT_GT(std::count(wide.begin(), wide.end(), "e3"), 0);
}

TEST(CastSkill, ControlHoldsAQuarterAsLongOnABoss) {
    CastFight f;
    f.add(foe("e1", 120));
    Enemy boss = foe("b1", 125);
    boss.boss = true;
    f.add(boss);
    f.slot({"skill_hold"});
    const cat::Row *r = cat::find(f.g(), "skill_hold");
    // Called directly, so that the test picks the targets itself. The row's chance of 1 leaves
    // nothing to luck.
    cat::_control(f.g(), *r, {"e1", "b1"});
    EXPECT_DOUBLE_EQ(f.find("e1")->slow, 1.0);
    EXPECT_DOUBLE_EQ(f.find("e1")->slow_time, 4.0);
    // A quarter of the row's 4 seconds, where the ordinary enemy above is held for all of them.
    EXPECT_DOUBLE_EQ(f.find("b1")->slow_time, 1.0);
}

TEST(CastSkill, SupportEffects) {
    CastFight f;
    GameState &g = f.g();
    // More skills than the dock has open slots. That works because fire is called directly and
    // does not apply the dock's slot check.
    f.slot(
        {"skill_heal", "skill_fill", "skill_mana", "skill_dodge", "skill_s33", "skill_s41", "skill_boost"});
    g.combat().hero_hp = 500.0;
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_heal"), "ok"));
    // 50 percent gives 50 health and not half of the hero's maximum of 1000. The restore below
    // follows the same scale and adds 100 for its 100 percent.
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 550.0);
    g.combat().focus = 50.0;
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_fill"), "ok"));
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 650.0);
    // The cast first costs 20 of the 50, and then 30 percent of the maximum comes back on top of
    // the remaining 30, capped at the maximum.
    EXPECT_DOUBLE_EQ(g.combat().focus, std::min(g.mana_max(), 30.0 + 0.3 * g.mana_max()));
    g.combat().focus = 50.0;
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_mana"), "ok"));
    // 50 - 20 + 30: the cost is paid before the gain is added.
    EXPECT_DOUBLE_EQ(g.combat().focus, 60.0);
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_dodge"), "ok"));
    EXPECT_DOUBLE_EQ(cat::_battle(g).evade, 3.0);
    g.combat().focus = 100.0;
    // Missing-health attack: 35 % missing gives 35 percent.
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_s33"), "ok"));
    EXPECT_NEAR(cat::_battle(g).buffs.back().percent, 35.0, 1e-9);
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_s41"), "ok"));
    // This skill also takes half of the current health, 650 to 325. It has to come after
    // skill_s33, whose 35 percent is worked out from the 650.
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 325.0);
    EXPECT_EQ(cat::_battle(g).buffs.back().stat, BuffStat::AttackSpeed);
}

TEST(CastSkill, RecordingReleasesSplitOrLoses) {
    CastFight f;
    GameState &g = f.g();
    f.slot({"skill_record"});
    CatalogueRecording &rec = cat::_battle(g).record["skill_record"];
    rec = {2.0, 10000.0};
    // No target: the stored damage is lost.
    EXPECT_EQ(f.message(g.cast_skill("skill_record")), "Nothing recorded.");
    EXPECT_DOUBLE_EQ(cat::_battle(g).record.at("skill_record").stored, 0.0);
    f.add(foe("e1", 120));
    // Filled again because the release without a target emptied it. This time an enemy stands in
    // reach.
    cat::_battle(g).record["skill_record"] = {0.0, 10000.0};
    const Dict r = cat::_release(g, "skill_record", cat::_battle(g).record["skill_record"], false);
    EXPECT_TRUE(json::flag(r, "ok"));
    // The test row's coefficient is 0 percent: nothing dealt, yet announced.
    EXPECT_EQ(f.events("skill").size(), 1u);
    EXPECT_EQ(
        json::flag(cat::_release(g, "skill_record", cat::_battle(g).record["skill_record"], true), "ok"),
        false);
}

TEST(CastSkill, ARecordingSplitsItsReleaseOverItsTargets) {
    CastFight f;
    GameState &g = f.g();
    f.slot({"skill_keep"});
    f.add(foe("e1", 120));
    f.add(foe("e2", 130));
    // Out of the 144 reach of "all": no share.
    f.add(foe("e3", 300));
    // The record is filled by hand, so the 18 seconds of recording need not be played. The release
    // reads the second value as its stored damage.
    cat::_battle(g).record["skill_keep"] = {0.0, 1000.0};
    const Dict r = cat::_release(g, "skill_keep", cat::_battle(g).record["skill_keep"], false);
    ASSERT_TRUE(json::flag(r, "ok"));
    // 1000 stored × 50 % over two targets.
    EXPECT_DOUBLE_EQ(f.taken("e1"), 250.0);
    EXPECT_DOUBLE_EQ(f.taken("e2"), 250.0);
    EXPECT_DOUBLE_EQ(f.taken("e3"), 0.0);
    const std::vector<Dict> casts = f.events("skill");
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(json::list(casts[0], "targets").size(), 2u);
    // The store is emptied by the release. Left full, it would deal the same 500 again the next
    // time.
    EXPECT_DOUBLE_EQ(cat::_battle(g).record.at("skill_keep").stored, 0.0);
}

// Recharge takes its coefficient's share of each other acting skill's trigger value off its wait,
// and adds it (rounded up) to a count, which stops at its need.
TEST(CastSkill, RechargeRunsTheOtherSkillsOn) {
    CastFight f;
    GameState &g = f.g();
    // Opens five slots in place of three. Without it the last two skills would lie outside the
    // open slots and could not count as acting.
    g.state()["active_slot_floor"] = 5;
    f.slot({"skill_boost", "skill_a", "skill_count", "skill_record", "skill_delay"});
    CatalogueBattle &b = cat::_battle(g);
    b.cd = {{"skill_boost", 0.0}, {"skill_a", 4.0}, {"skill_record", 10.0}, {"skill_delay", 8.0}};
    b.count["skill_count"] = 1;
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_boost"), "ok"));
    const CatalogueBattle &after = cat::_battle(g);
    // The skill does not recharge itself, and fire starts no cooldown, so the value stays at 0.
    EXPECT_DOUBLE_EQ(after.cd.at("skill_boost"), 0.0);
    EXPECT_DOUBLE_EQ(after.cd.at("skill_a"), 4.0 - 2.5);
    EXPECT_DOUBLE_EQ(after.cd.at("skill_record"), 10.0 - 9.0);
    // The share is taken from the whole trigger value and not from the time left: half of 12 is 6,
    // where half of the remaining 8 would be 4.
    EXPECT_DOUBLE_EQ(after.cd.at("skill_delay"), 8.0 - 6.0);
    // Half of the need of 5 is 2.5, rounded up to 3. The second cast would bring the count from 4
    // to 7, and it stops at 5.
    EXPECT_EQ(after.count.at("skill_count"), 1 + 3);
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_boost"), "ok"));
    EXPECT_EQ(cat::_battle(g).count.at("skill_count"), 5);
}

// Every announced cast counts toward the guide's "use_skill", the first one making its record; a layered
// enemy of a crystal run that a skill of several hits brings down loses a layer and stands again.
TEST(CastSkill, CastsCountForTheGuideAndBreakCrystalLayers) {
    CastFight f;
    GameState &g = f.g();
    f.slot({"skill_a", "skill_twice"});
    f.add(foe("e1", 120));
    EXPECT_FALSE(g.state().contains("guide_quests"));
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_a"), "ok"));
    EXPECT_EQ(json::whole(json::rec(g.state(), "guide_quests"), "version"), 1);
    // Fired again at once although the skill has a cooldown of 5 seconds: fire does not look at
    // cooldowns, so callers have to do that before they call it.
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_a"), "ok"));
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_a"), "ok"));
    EXPECT_EQ(json::whole(json::rec(json::rec(g.state(), "guide_quests"), "counters"), "use_skill"), 3);

    struct Case {
        const char *name;
        FightMode mode;
        const char *kind;
        const char *skill;
        int64_t layers;
        int64_t layers_after;
        int64_t broken;
        bool standing;
    } cases[] = {
        // Each of the two hits of 100 brings the 60 health down.
        {"two hits in a crystal run", FightMode::Dungeon, "crystal", "skill_twice", 3, 1, 2, true},
        {"the last layer stays", FightMode::Dungeon, "crystal", "skill_twice", 2, 1, 1, false},
        {"one hit breaks nothing", FightMode::Dungeon, "crystal", "skill_a", 3, 3, 0, false},
        {"another run", FightMode::Dungeon, "training", "skill_twice", 3, 3, 0, false},
        {"outside a dungeon", FightMode::Field, "crystal", "skill_twice", 3, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fight, so the enemies, mode, run and mana are set anew each time.
        // The new dungeon run also brings the count of broken layers back to its start.
        g.combat().enemies.clear();
        g.combat().mode = c.mode;
        g.combat().dungeon = dungeon_run_from(Dict{{"kind", c.kind}});
        g.combat().focus = 100.0;
        Enemy &e = f.add(foe("e9", 120, 60.0));
        e.layers = c.layers;
        ASSERT_TRUE(json::flag(cat::fire(g, c.skill), "ok"));
        // With 3 layers the first hit leaves 2, the enemy stands again, and the second hit leaves
        // 1. With 2 layers the second hit meets the last one, which is not broken: the enemy falls
        // and keeps the 1. A skill of one hit fells it with its layers untouched.
        const Enemy *after = f.find("e9");
        ASSERT_NE(after, nullptr);
        // The layers are optional, and -1 makes an enemy that has lost the value differ from one
        // with any expected count.
        EXPECT_EQ(after->layers.value_or(-1), c.layers_after);
        EXPECT_EQ(after->alive(), c.standing);
        EXPECT_EQ(g.combat().dungeon.layers_broken, c.broken);
    }
}

TEST(CastSkill, ChargeSkillsCountEveryNormalAttack) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 120));
    f.slot({"skill_count", "skill_stack"});
    for (int i = 0; i < 3; ++i)
        cat::on_basic_attack(g);
    // The stacking row fires at its count whatever the policy; the counted one waits at full count.
    EXPECT_EQ(cat::_battle(g).stacks["skill_stack"], 1);
    EXPECT_EQ(cat::charge(g, "skill_stack"), 0);
    for (int i = 0; i < 4; ++i)
        cat::on_basic_attack(g);
    // Seven attacks have been made by now, yet the count stands at its need of 5. It is held there
    // because Auto is off and nothing spends it.
    EXPECT_EQ(cat::charge(g, "skill_count"), 5);
    EXPECT_TRUE(f.hits().empty());
    g.state()["auto_skills"] = true;
    // With Auto on, the next attack finds the count full, fires the skill and puts the count back
    // to 0.
    cat::on_basic_attack(g);
    EXPECT_EQ(cat::charge(g, "skill_count"), 0);
    EXPECT_EQ(f.hits().size(), 1u);
}

TEST(CastSkill, ADashMovesRightAndHitsWhatComesIntoReach) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 300));
    f.slot({"skill_dash"});
    const double start = g.combat().hero_position.x;
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_dash"), "ok"));
    EXPECT_NEAR(g.combat().hero_position.x, start + 48.0, 1e-9);
    // The enemy was 210 ahead and the dash covers 48, which leaves 162: still beyond reach, so the
    // move succeeds without a hit.
    EXPECT_TRUE(f.hits().empty());
    // Close to the enemy it stops short of it by the hero's reach and strikes.
    f.find("e1")->position.x = g.combat().hero_position.x + 60.0;
    ASSERT_TRUE(json::flag(cat::fire(g, "skill_dash"), "ok"));
    // With the enemy 60 ahead, a full dash would end 12 in front of it. It ends one reach away
    // instead, so the hero moves only 12.
    EXPECT_NEAR(g.combat().hero_position.x, f.find("e1")->position.x - cat::_hero_reach(g), 1e-9);
    EXPECT_EQ(f.hits().size(), 1u);
    // Nothing ahead and no room: refused.
    f.find("e1")->hp = 0.0;
    EXPECT_EQ(f.message(cat::fire(g, "skill_dash")), "No living target in range.");
}

TEST(AutoCast, TriggersByPolicy) {
    struct Case {
        const char *name;
        bool auto_on;
        bool policy_on;
        const char *id;
        double seconds;
        size_t casts;
    };
    // Auto and the policy govern only the cooldown rows here, while the other triggers fire with
    // Auto off. In 6 seconds a cooldown of 5 gives two casts, one on the first step and one after
    // the wait.
    const Case cases[] = {
        {"cooldown waits with Auto off", false, true, "skill_a", 6.0, 0},
        {"cooldown fires with Auto on", true, true, "skill_a", 6.0, 2},
        {"a disabled policy waits", true, false, "skill_a", 6.0, 0},
        {"delayed fires anyway", false, true, "skill_delay", 1.0, 1},
        {"time ramp fires anyway", false, true, "skill_free", 21.0, 2},
        {"always-on shows once", false, true, "skill_might", 2.0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CastFight f;
        GameState &g = f.g();
        f.add(foe("e1", 120));
        f.slot({c.id});
        g.state()["auto_skills"] = c.auto_on;
        if (!c.policy_on)
            g.state()["skill_auto"] = Dict{{c.id, Dict{{"enabled", false}, {"priority", 50}}}};
        const double dt = 1.0 / 30.0;
        // Rounded and not cut off: 6 seconds divided by a thirtieth may come out just below 180,
        // and a plain conversion would lose a step.
        for (int i = 0; i < int(std::lround(c.seconds / dt)); ++i) {
            // Refilled before each step so that the number of casts depends on the triggers and
            // not on the mana.
            g.combat().focus = 100.0;
            cat::tick(g, dt);
        }
        EXPECT_EQ(f.events("skill").size(), c.casts);
    }
}

// The fight keeps its Auto answers between steps: a choice changed between two steps must hold from
// the next one, and a choice put back must too.
TEST(AutoCast, AChangedChoiceHoldsFromTheNextStep) {
    const struct {
        const char *name;
        std::function<void(GameState &, bool)> choose;
    } cases[] = {
        {"the skill's own choice",
         [](GameState &g, bool on) {
             // Writes the state directly, past set_skill_auto. Answers kept from the step before
             // must therefore be checked against the state and cannot rely on being told of a
             // change.
             json::rec_mut(g.state(), "skill_auto")["skill_a"] = Dict{{"enabled", on}, {"priority", 50}};
         }},
        {"the switch", [](GameState &g, bool on) { g.state()["auto_skills"] = on; }},
        {"through the game's own operation",
         [](GameState &g, bool on) { EXPECT_TRUE(json::flag(g.set_skill_auto("skill_a", on, 50), "ok")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CastFight f;
        GameState &g = f.g();
        f.add(foe("e1", 120));
        f.slot({"skill_a"});
        g.state()["auto_skills"] = true;
        size_t casts = 0;
        // The order covers a change in both directions and a repeat of each answer, so an answer
        // that is kept too long and one that is forgotten both show.
        for (const bool on : {true, false, false, true, true}) {
            c.choose(g, on);
            // The skill is made due and affordable before each step, which leaves the choice as
            // the only thing that decides.
            cat::_battle(g).cd["skill_a"] = 0.0;
            g.combat().focus = 100.0;
            cat::tick(g, 0.03);
            casts += on ? 1 : 0;
            EXPECT_EQ(f.events("skill").size(), casts);
        }
    }
}

TEST(AutoCast, DelayedSkillFiresOnTheStepAfterItsDelay) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 120));
    f.slot({"skill_wait"});
    // Starts just short of the 5 second delay. One step of 0.03 gives 4.98 and leaves 0.02. The
    // second passes 5 but does not cast yet, and the cast comes on the third.
    cat::_battle(g).elapsed = 4.95;
    cat::tick(g, 0.03);
    EXPECT_NEAR(cat::_battle(g).cd.at("skill_wait"), 0.02, 1e-9);
    cat::tick(g, 0.03);
    EXPECT_NEAR(cat::_battle(g).cd.at("skill_wait"), 0.01, 1e-9);
    EXPECT_TRUE(f.events("skill").empty());
    cat::tick(g, 0.03);
    EXPECT_EQ(f.events("skill").size(), 1u);
}

TEST(AutoCast, FirstCastWaitsInSpecialFights) {
    for (FightMode mode : {FightMode::Field, FightMode::Boss}) {
        SCOPED_TRACE(std::string(text_of(mode)));
        // The wait is a share of the cooldown: 0.5 of 5 seconds is 2.5, and the one step of 0.1
        // leaves the 2.4 expected below. A field fight ignores the rule and casts at once.
        CastFight f(Dict{{"first_cast_wait", 0.5}});
        GameState &g = f.g();
        f.add(foe("e1", 120));
        f.slot({"skill_a"});
        g.combat().mode = mode;
        g.state()["auto_skills"] = true;
        cat::tick(g, 0.1);
        const bool waits = mode == FightMode::Boss;
        EXPECT_EQ(f.events("skill").size(), waits ? 0u : 1u);
        if (waits) {
            EXPECT_NEAR(cat::_battle(g).cd.at("skill_a"), 2.4, 1e-9);
            // The wait binds the player as well as Auto: it is an ordinary cooldown, which the
            // dock refuses.
            EXPECT_EQ(f.message(g.cast_skill("skill_a")), "Skill is not ready.");
        }
    }
}

// 150 steps of a thirtieth taken off 5 s leave a few billionths of a billionth: a timer that lands
// on a step ends on that step.
TEST(AutoCast, TimersEndOnTheStepTheyLandOn) {
    struct Case {
        const char *name;
        FightMode mode;
        const char *id;
        std::vector<int> steps;
    };
    // 5 seconds are 150 steps. The boss fight casts at 150 and 300 because its first cast waits a
    // full cooldown; the field casts on step 1 and then 150 steps after each cast. If the tiny
    // remainder counted as time left, each of these would slip by a step.
    const Case cases[] = {
        {"the first cast of a boss fight waits a whole cooldown", FightMode::Boss, "skill_a", {150, 300}},
        {"a field cast comes back after its cooldown", FightMode::Field, "skill_a", {1, 151, 301}},
        {"a delayed skill waits its delay, then its cooldown", FightMode::Field, "skill_wait", {151}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CastFight f(Dict{{"first_cast_wait", 1.0}});
        GameState &g = f.g();
        f.add(foe("e1", 120));
        f.slot({c.id});
        g.combat().mode = c.mode;
        g.state()["auto_skills"] = true;
        std::vector<int> cast_at;
        for (int step = 1; step <= 310; ++step) {
            // Comparing the number of events before and after the tick gives the step on which a
            // cast happened.
            const size_t before = f.events("skill").size();
            g.combat().focus = 100.0;
            cat::tick(g, 1.0 / 30.0);
            if (f.events("skill").size() > before)
                cast_at.push_back(step);
        }
        EXPECT_EQ(cast_at, c.steps);
    }
}

TEST(AutoCast, AnUnaffordableDueSkillIsRefusedAtEveryStep) {
    CastFight f;
    GameState &g = f.g();
    f.add(foe("e1", 120));
    f.slot({"skill_a"});
    g.state()["auto_skills"] = true;
    g.combat().focus = 0.0;
    size_t refusals = 0;
    g.event().connect([&](const std::string &m) { refusals += m == "Not enough Mana." ? 1 : 0; });
    for (int i = 0; i < 300; ++i) {
        // Set again at each step, so that no mana regained in between can pay for the cast.
        g.combat().focus = 0.0;
        cat::tick(g, 1.0 / 30.0);
    }
    // One message per step: a refusal starts no cooldown, so the skill stays due and is tried
    // again on the next step.
    EXPECT_EQ(refusals, 300u);
}

// The automatic triggers fire without a result record; what they show and do is what `fire` does.
TEST(AutoCast, FiresAndRefusesAsATapWould) {
    struct Case {
        const char *name;
        const char *id;
        FightMode mode;
        double x;
        bool alive;
        double focus;
        bool cast;
        const char *message;
    };
    // The hero stands at 90 with a reach of 48; a random area looks 200 ahead in the field.
    const Case cases[] = {
        {"a foe in reach", "skill_a", FightMode::Field, 130, true, 100, true, "Test Strike"},
        {"short of mana first", "skill_a", FightMode::Field, 130, true, 0, false, "Not enough Mana."},
        {"a foe beyond reach", "skill_a", FightMode::Field, 200, true, 100, false,
         "No living target in range."},
        {"a foe behind", "skill_a", FightMode::Field, 40, true, 100, false, "No living target in range."},
        {"a fallen foe", "skill_a", FightMode::Field, 130, false, 100, false, "No living target in range."},
        {"a random area sees further", "skill_rain", FightMode::Field, 200, true, 100, true,
         "Row skill_rain"},
        {"but not beside a boss", "skill_rain", FightMode::Boss, 200, true, 100, false,
         "No living target in range."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two separate games in the same situation, one for fire and one for _fire. Using one game
        // for both would let the first cast change the mana and the random state that the second
        // starts from.
        struct Side {
            CastFight f;
            std::vector<std::string> shown;
            uint64_t rng = 0;
        };
        Side tap, automatic;
        for (Side *side : {&tap, &automatic}) {
            GameState &g = side->f.g();
            side->f.slot({c.id});
            g.combat().mode = c.mode;
            g.combat().focus = c.focus;
            // A million health keeps the enemy standing through the cast, and zero makes it the
            // fallen one.
            side->f.add(foe("e1", c.x, c.alive ? 1e6 : 0.0));
            // Read after the setup, so a later difference can only come from the cast itself.
            side->rng = g.rng().state();
            g.event().connect([side](const std::string &m) { side->shown.push_back(m); });
        }
        const bool cast = c.cast;
        const Dict r = cat::fire(tap.f.g(), c.id);
        const cat::CastOutcome outcome = cat::_fire(automatic.f.g(), *cat::find(automatic.f.g(), c.id));
        EXPECT_EQ(json::flag(r, "ok"), cast);
        EXPECT_EQ(tap.f.message(r), c.message);
        EXPECT_EQ(outcome == cat::CastOutcome::Cast, cast);
        // The whole list is compared, so a message shown twice fails as well as a wrong one.
        EXPECT_EQ(tap.shown, std::vector<std::string>{c.message});
        EXPECT_EQ(automatic.shown, tap.shown);
        // Equal states mean that both ways drew the same random numbers. An extra draw on one side
        // would make the rest of a fight differ between a tap and Auto.
        EXPECT_EQ(automatic.f.g().rng().state(), tap.f.g().rng().state());
        EXPECT_EQ(automatic.f.g().combat().focus, tap.f.g().combat().focus);
        EXPECT_EQ(automatic.f.events("skill").size(), cast ? 1u : 0u);
        if (!cast) {
            // A refusal draws nothing and spends nothing.
            EXPECT_EQ(automatic.f.g().rng().state(), automatic.rng);
            EXPECT_EQ(automatic.f.g().combat().focus, c.focus);
        }
    }
}

TEST(AutoCast, TravelFiresOnlyMovementSkills) {
    CastFight f;
    GameState &g = f.g();
    f.slot({"skill_a", "skill_dash"});
    g.state()["auto_skills"] = true;
    g.combat().enter(EncounterPhase::Travel);
    // Gives the dash 300 units of way to cover. No enemy is present, so the cast is made for the
    // movement alone.
    g.combat().travel_target = g.combat().hero_position.x + 300.0;
    cat::travel_tick(g, 0.1);
    const std::vector<Dict> casts = f.events("skill");
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(json::text(casts[0], "id"), "skill_dash");
    // Timers keep running during travel and are not stopped at zero, so an unused skill goes below
    // it.
    EXPECT_NEAR(cat::_battle(g).cd.at("skill_a"), -0.1, 1e-9);
}

TEST(AutoPolicy, ChangesAreCheckedAndSaved) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_a"});
    // Without a stored policy the priority is 50.
    EXPECT_EQ(json::whole(g.skill_auto_policy("skill_a"), "priority", 0), 50);
    // The nearest values outside 1 to 99, one at each end. An unknown skill gets the same message
    // below, so the text does not tell which of the two was wrong.
    for (int64_t bad : {0, 100})
        EXPECT_EQ(json::text(g.set_skill_auto("skill_a", true, bad), "message"),
                  "Choose an unlocked skill and a priority from 1 to 99.");
    EXPECT_EQ(json::text(g.set_skill_auto("skill_unknown", true, 5), "message"),
              "Choose an unlocked skill and a priority from 1 to 99.");
    EXPECT_EQ(json::text(g.set_skill_auto("skill_a", false, 7), "message"), "Skill Auto preference saved.");
    EXPECT_EQ(g.skill_auto_policy("skill_a"), (Dict{{"enabled", false}, {"priority", 7}}));
    EXPECT_FALSE(cat::_auto(g, "skill_a"));
}

TEST(AutoPolicy, AFailedSaveRestoresTheState) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.saving_on();
    sg.learn_and_slot({"skill_a"});
    g.state()["auto_skills"] = true;
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    // A full copy, since the comparison after the failure covers the whole state and not only the
    // policy that was changed.
    const Dict state = g.state();
    const std::string tmp = SavePaths(GameState::SAVE_FILE_NAME).tmp();
    // The failure is placed at the rename of the temporary file, late in the save, when that file
    // has already been written. This is why the test also checks that it is gone.
    sg.f->faulty.fail_on(FaultyFileSystem::Op::Rename, tmp);
    const Dict r = g.set_skill_auto("skill_a", false, 7);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Your Auto preference could not be saved. Please try again.");
    EXPECT_EQ(g.state(), state);
    EXPECT_FALSE(sg.f->disk.exists(tmp));
    // The answer Auto works with must return along with the state, or the skill would stay off in
    // the fight while the stored policy says otherwise.
    EXPECT_TRUE(cat::_auto(g, "skill_a"));
    sg.f->faulty.clear();
    // The same change succeeds once the disk works again, so the failed try left nothing behind
    // that blocks it.
    EXPECT_TRUE(json::flag(g.set_skill_auto("skill_a", false, 7), "ok"));
}

// The dock's switch: saved at once, and put back with its message when the save fails.
TEST(AutoPolicy, TheSwitchIsSavedOrPutBack) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.saving_on();
    ASSERT_TRUE(json::flag(g.save_game(), "ok"));
    const int64_t generation = json::whole(g.state(), "save_generation");
    EXPECT_TRUE(json::flag(g.set_auto_skills(true), "ok"));
    EXPECT_TRUE(json::flag(g.state(), "auto_skills"));
    // A higher generation shows that the switch wrote a save by itself, with no call to save_game.
    EXPECT_GT(json::whole(g.state(), "save_generation"), generation);

    // Taken with the switch already on, so the failed attempt to turn it off must leave it on.
    const Dict state = g.state();
    const std::string tmp = SavePaths(GameState::SAVE_FILE_NAME).tmp();
    sg.f->faulty.fail_on(FaultyFileSystem::Op::Rename, tmp);
    const Dict r = g.set_auto_skills(false);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Your Auto setting could not be saved. Please try again.");
    EXPECT_EQ(g.state(), state);
    EXPECT_FALSE(sg.f->disk.exists(tmp));
    sg.f->faulty.clear();
    EXPECT_TRUE(json::flag(g.set_auto_skills(false), "ok"));
    EXPECT_FALSE(json::flag(g.state(), "auto_skills"));
}

// The attempt snapshot of a failed stage: the hero's health only with a finite, positive health
// stat and a finite current health; the boss's time and health only in the terminal phase for a
// boss of the table, and only from the first enemy that is that boss.
TEST(AttemptSnapshot, GivesEachFieldOnlyUnderItsConditions) {
    struct Case {
        const char *name;
        double stat;
        double hero_hp;
        EncounterPhase phase;
        const char *boss_id;
        std::vector<std::pair<double, double>> bosses; // max, hp of each enemy that is the boss
        bool hero;
        bool time;
        double boss_hp; // -1: no boss fields
    } cases[] = {
        {"hero clamped", 1000.0, 1500.0, EncounterPhase::Wave, "boss_a", {}, true, false, -1},
        {"hero stat zero", 0.0, 500.0, EncounterPhase::Wave, "", {}, false, false, -1},
        {"hero health not finite", 1000.0, NAN, EncounterPhase::Wave, "", {}, false, false, -1},
        {"boss before the terminal",
         1000.0,
         500.0,
         EncounterPhase::Wave,
         "boss_a",
         {{100, 40}},
         true,
         false,
         -1},
        {"unknown boss", 1000.0, 500.0, EncounterPhase::Terminal, "boss_zz", {{100, 40}}, true, false, -1},
        {"boss clamped", 1000.0, 500.0, EncounterPhase::Terminal, "boss_a", {{100, 140}}, true, true, 100},
        {"no boss standing", 1000.0, 500.0, EncounterPhase::Terminal, "boss_a", {}, true, true, -1},
        {"first boss broken",
         1000.0,
         500.0,
         EncounterPhase::Terminal,
         "boss_a",
         {{0, 40}, {100, 40}},
         true,
         true,
         -1},
        {"first boss counts",
         1000.0,
         500.0,
         EncounterPhase::Terminal,
         "boss_a",
         {{100, 30}, {100, 40}},
         true,
         true,
         30},
    };
    Fight f([](fixture::Root &root) {
        // Gives the table's first boss a limit of its own, so the 45 expected below can only have
        // come from the table.
        root.doc("data/bosses.json")["bosses"].as_array()[0].as_object()["time_limit_seconds"] = 45;
    });
    GameState &g = f.g();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g.combat().enemies.clear();
        // An ordinary enemy stands ahead of the bosses in the list, so taking simply the first
        // enemy would give the wrong uid.
        f.add(foe("e1", 120));
        int n = 0;
        for (const auto &[max, hp] : c.bosses) {
            Enemy &boss = f.add(foe("b" + std::to_string(++n), 150, max));
            // Set apart from the maximum, so that a case can go beyond it: 140 of 100 must be
            // reported as 100.
            boss.hp = hp;
            boss.boss = true;
            boss.boss_id = "boss_a";
        }
        f.stats().health = c.stat;
        g.combat().hero_hp = c.hero_hp;
        g.combat().enter(c.phase);
        const Dict snap = EconomyProbe(g).attempt_snapshot(Dict{{"boss_id", c.boss_id}});
        EXPECT_EQ(json::text(snap, "phase_at_end"), text_of(c.phase));
        EXPECT_TRUE(snap.contains("terminal_elapsed"));
        EXPECT_EQ(snap.contains("hero_hp"), c.hero);
        if (c.hero) {
            // The current health is cut to the stat: 1500 with a stat of 1000 is reported as 1000.
            EXPECT_DOUBLE_EQ(json::num(snap, "hero_hp"), std::min(c.hero_hp, c.stat));
            EXPECT_DOUBLE_EQ(json::num(snap, "hero_max_hp"), c.stat);
        }
        // The time limit depends on the phase and the boss table alone. It is there even when no
        // boss stands, a case in which the boss's health is left out.
        EXPECT_EQ(snap.contains("time_limit_seconds"), c.time);
        if (c.time) {
            EXPECT_DOUBLE_EQ(json::num(snap, "time_limit_seconds"), 45.0);
        }
        // When the first boss has a maximum of 0 the health is left out, and the second boss with
        // 40 of 100 does not take its place.
        EXPECT_EQ(snap.contains("boss_hp"), c.boss_hp >= 0);
        if (c.boss_hp >= 0) {
            EXPECT_DOUBLE_EQ(json::num(snap, "boss_hp"), c.boss_hp);
            EXPECT_EQ(json::text(snap, "boss_uid"), "b1");
            EXPECT_EQ(json::text(snap, "boss_id"), "boss_a");
        }
    }
}

} // namespace
