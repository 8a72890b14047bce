// Damage and debuffs: the order of the factors of a hit on an enemy, the rolls each kind of hit
// draws, the miss and dodge chances, lifesteal, the hero's shield and caps, and the hero's debuffs.

#include "base/rng.h"
#include "game/game_economy.h"
#include "support/fight_probe.h"
#include "support/fight_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace test_support;

namespace {

constexpr double STEP = 1.0 / 30.0;
constexpr double HERO_X = 90.0;
// The fraction shows where an amount is cut to a whole number: a critical of 1.5 on 1000.9 would
// be 1501.35, but cutting first gives 1000 × 1.5 = 1500, the figure expected below.
constexpr double RAW = 1000.9;

Dict special_item(const char *id, const char *slot, const char *effect, const char *name = "") {
    Dict row{{"id", id},
             {"prototype", true},
             {"rarity", "common"},
             {"slot", slot},
             {"special_effect", Dict{{"effect_id", effect}}},
             {"sources", List{"forge"}},
             {"level_min", 1},
             {"level_max", 10}};
    if (*name)
        row["name_en"] = name;
    return row;
}

// Items with the special effects the hits test, as the shipped ones carry them.
void special_items(fixture::Root &root) {
    List &items = root.doc("data/items.json")["items"].as_array();
    items.emplace_back(special_item("item_leech", "weapon", "leech_power"));
    items.emplace_back(special_item("item_crit_leech", "talisman", "crit_leech"));
    items.emplace_back(special_item("item_016", "talisman", "auto_cleanse", "Cleansing Bell"));
    items.emplace_back(special_item("item_ward", "talisman", "auto_cleanse"));
}

void wear(GameState &g, const char *id, const char *slot) {
    const Dict item = g.economy().create_item(id, 1, "forge", false);
    // The slot holds the uid of the created item, not its catalogue id. It is written straight
    // into the state, so the caller has to pass the slot that matches the item.
    g.state()["equipped"].as_object()[slot] = json::text(item, "uid");
}

// The amount the last hit on an enemy reported.
double last_amount(const Fight &f) {
    const std::vector<Dict> hits = f.events("hit");
    return hits.empty() ? -1.0 : json::num(hits.back(), "amount");
}

} // namespace

TEST(DamageEnemy, EachFactorInItsPlace) {
    struct Row {
        const char *name;
        const char *element;
        bool can_crit;
        std::function<void(Fight &, Enemy &)> setup;
        double amount;
    };
    // The plain row gets RAW back untouched, so the fight's default stats, stage and foe add no
    // factor of their own, and a row's amount comes from its setup and flags alone.
    const std::vector<Row> rows = {
        {"plain", "physical", false, [](Fight &, Enemy &) {}, RAW},
        {"the element's witness affinity", "fire", false,
         [](Fight &f, Enemy &) { f.stats().witness_affinity.fire = 0.1; }, RAW * 1.1},
        {"the opening stages double", "physical", false, [](Fight &f, Enemy &) { f.g().combat().stage = 5; },
         RAW * 2.0},
        {"the orb against an ordinary enemy", "physical", false,
         [](Fight &f, Enemy &) { f.stats().orb_normal_damage = 0.25; }, RAW * 1.25},
        {"a strong element", "fire", false, [](Fight &, Enemy &e) { e.affinity_element = Element::Wind; },
         RAW * 1.3},
        {"a rift shield halves what is not strong against it", "physical", false,
         [](Fight &, Enemy &e) { e.rift_shield = Element::Water; }, RAW * 0.5},
        {"a rift shield lets a strong element through", "fire", false,
         [](Fight &, Enemy &e) { e.rift_shield = Element::Wind; }, RAW},
        {"a critical hit takes the whole amount first", "physical", true,
         [](Fight &f, Enemy &) { f.stats().crit_chance = 1.0; }, 1500.0},
        {"the critical percent is a single-precision whole number", "physical", true,
         [](Fight &f, Enemy &) {
             f.stats().crit_chance = 1.0;
             // 1.15 × 100 comes out just below 115 in double precision; cut to a whole percent it
             // would be 114 and the hit 1140. In single precision the product rounds to 115, so
             // 1000 × 1.15 = 1150.
             f.stats().crit_multiplier = 1.15;
         },
         1150.0},
        {"a death strike after the critical", "physical", true,
         [](Fight &f, Enemy &) {
             f.stats().crit_chance = 1.0;
             f.stats().death_strike_chance = 1.0;
             f.stats().death_strike_multiplier = 1.5;
         },
         2250.0},
        {"a negative resistance adds at most half", "fire", false,
         [](Fight &, Enemy &e) {
             e.resistances = Dict{{"fire", -0.8}};
         },
         RAW * 1.5},
        {"a resistance cuts at most 70 %", "fire", false,
         [](Fight &, Enemy &e) {
             e.resistances = Dict{{"fire", 0.9}};
         },
         RAW * (1.0 - 0.7)},
        {"the physical bonus adds to the physical resistance", "physical", false,
         [](Fight &, Enemy &e) {
             // The two are summed before the cut: 1 - (0.1 + 0.2) = 0.7. Two separate cuts would
             // give 0.9 × 0.8 = 0.72.
             e.resistances = Dict{{"physical", 0.1}};
             e.physical_reduction_bonus = 0.2;
         },
         RAW * (1.0 - 0.3)},
        {"a guard cuts at most 70 %", "physical", false,
         [](Fight &, Enemy &e) {
             e.guard_time = 1.0;
             e.guard_reduction = 0.9;
         },
         RAW * (1.0 - 0.7)},
        {"a vulnerable enemy", "physical", false,
         [](Fight &, Enemy &e) {
             e.vuln_time = 1.0;
             e.vuln_multiplier = 1.5;
         },
         RAW * 1.5},
        {"a direct hit on a boss is a whole number", "physical", false,
         [](Fight &, Enemy &e) { e.boss = true; }, 1000.0},
        // Every factor at once: only this order gives 1287.
        {"all in order", "fire", true,
         [](Fight &f, Enemy &e) {
             // With affinity and orb ahead of the critical: 1000.9 × 1.1 × 1.25 = 1376.2375, cut
             // to 1376, × 1.5 = 2064. Then × 1.3 for the strong element, × 0.8, × 0.5 and × 1.2
             // give 1287.936, cut to 1287 for a direct hit on a boss. Moving the 1.3 ahead of the
             // critical as well would end at 1288.
             f.stats().witness_affinity.fire = 0.1;
             f.stats().orb_boss_damage = 0.25;
             f.stats().crit_chance = 1.0;
             e.boss = true;
             e.affinity_element = Element::Wind;
             e.resistances = Dict{{"fire", 0.2}};
             e.guard_time = 1.0;
             e.guard_reduction = 0.5;
             e.vuln_time = 1.0;
             e.vuln_multiplier = 1.2;
         },
         1287.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        Enemy &e = f.add(foe("e1", HERO_X + 10.0, 1e9));
        row.setup(f, e);
        const double actual =
            f.g().fight().damage_enemy(e, RAW, row.element, row.can_crit, false, true, "normal_1");
        EXPECT_NEAR(last_amount(f), row.amount, 1e-9);
        EXPECT_NEAR(actual, row.amount, 1e-9);
        // The tolerance is wider here because doubles near 1e9 lie about 1.2e-7 apart, so the
        // subtraction cannot be held to 1e-9.
        EXPECT_NEAR(f.find("e1")->hp, 1e9 - row.amount, 1e-6);
    }
}

TEST(DamageEnemy, AnIndirectHitOnABossKeepsItsFractionAndAHitTakesAtMostTheHealthLeft) {
    Fight f;
    Enemy boss = foe("boss", HERO_X + 10.0, 500.0);
    boss.boss = true;
    f.add(boss);
    // A bleed: no critical, no lifesteal, no action.
    EXPECT_DOUBLE_EQ(f.g().fight().damage_enemy(*f.find("boss"), 10.5, "physical", false, false), 10.5);
    // The return value is the health really lost, 500 - 10.5 = 489.5, while the hit event still
    // reports the full 800. Callers that need the damage done have to use the return value.
    EXPECT_DOUBLE_EQ(f.g().fight().damage_enemy(*f.find("boss"), 800.0, "physical", false, false), 489.5);
    EXPECT_EQ(f.find("boss")->hp, 0.0);
    EXPECT_DOUBLE_EQ(last_amount(f), 800.0);
    // A dead enemy takes nothing and reports nothing.
    const size_t hits = f.events("hit").size();
    EXPECT_EQ(f.g().fight().damage_enemy(*f.find("boss"), 100.0, "physical", true, true), 0.0);
    EXPECT_EQ(f.events("hit").size(), hits);
}

TEST(DamageRolls, HowManyDrawsEachKindOfHitTakes) {
    struct Row {
        const char *name;
        std::function<void(Fight &, Enemy &)> setup;
        // Hits on the hero go in through the same slot. damage_hero draws for the dodge only when
        // it is handed the attacker and the hero has dodge to use, so a debuff tick takes no roll.
        std::function<void(GameState &, Enemy &)> hit;
        int draws;
    };
    auto direct = [](bool can_crit, bool lifesteal, const char *uid) {
        return [=](GameState &g, Enemy &e) {
            g.fight().damage_enemy(e, 100.0, "physical", can_crit, lifesteal, true, uid);
        };
    };
    // A critical roll is drawn at 0 % as well as at 5 %, but not when it is certain. The direct
    // hit and the bleed differ only in the lifesteal flag, and for these two that flag alone
    // decides whether the stage miss is rolled.
    const std::vector<Row> rows = {
        {"a swing that may crit below 100 %", [](Fight &f, Enemy &) { f.stats().crit_chance = 0.05; },
         direct(true, true, "normal_1"), 1},
        {"a swing that may crit at 0 %", [](Fight &, Enemy &) {}, direct(true, true, "normal_1"), 1},
        {"a certain critical", [](Fight &f, Enemy &) { f.stats().crit_chance = 1.0; },
         direct(true, true, "normal_1"), 0},
        {"a certain critical with a death strike chance",
         [](Fight &f, Enemy &) {
             f.stats().crit_chance = 1.0;
             f.stats().death_strike_chance = 0.5;
         },
         direct(true, true, "normal_1"), 1},
        {"a direct hit against the stage miss", [](Fight &, Enemy &e) { e.stage_miss = true; },
         direct(false, true, ""), 1},
        {"a miss roll and a critical roll", [](Fight &, Enemy &e) { e.stage_miss = true; },
         direct(true, false, "normal_1"), 2},
        {"a bleed never rolls", [](Fight &, Enemy &e) { e.stage_miss = true; }, direct(false, false, ""), 0},
        {"a strike on a dodging hero", [](Fight &f, Enemy &) { f.stats().dodge = 100.0; },
         [](GameState &g, Enemy &e) { g.fight().damage_hero(10.0, &e); }, 1},
        {"a debuff tick on a dodging hero", [](Fight &f, Enemy &) { f.stats().dodge = 100.0; },
         [](GameState &g, Enemy &) { g.fight().damage_hero(10.0); }, 0},
        {"a strike on a hero without dodge", [](Fight &, Enemy &) {},
         [](GameState &g, Enemy &e) { g.fight().damage_hero(10.0, &e); }, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        Enemy &e = f.add(foe("e1", HERO_X + 10.0, 1e9));
        row.setup(f, e);
        // A copy of the generator as it stands after setup, moved on by the expected number of
        // randf calls. Equal states then show the count was right, whatever the rolls came to. The
        // count matters because one draw more or fewer shifts the later rolls taken from the same
        // generator.
        Rng expected(f.g().rng().state());
        row.hit(f.g(), e);
        for (int i = 0; i < row.draws; ++i)
            expected.randf();
        EXPECT_EQ(f.g().rng().state(), expected.state());
    }
}

TEST(MissAndDodge, TheChancesOfTheStageAndTheHero) {
    struct Row {
        const char *name;
        double chance;
        double expected;
    };
    const auto miss = [](int64_t stage, bool boss) {
        // The chance is evasion / (accuracy + evasion) with accuracy 100: at stage 100 an ordinary
        // enemy's evasion is 3.6, which gives 3.6 / 103.6, about 3.5 %, and a boss has twice that
        // evasion.
        return GameState::stage_miss_chance(100.0, GameFight::stage_evasion(stage, boss, false), boss, stage);
    };
    // Accuracy 420 against dodge 100 gives 0.35 × 100 / (420 + 100), about 6.7 %. The factor alone
    // would let a huge dodge approach 35 %, so the last row holds only because of the separate cap
    // at 25 %.
    const std::vector<Row> rows = {
        {"stage 1 stands on the ramped floor", miss(1, false), 0.0001},
        {"an ordinary enemy of stage 100", miss(100, false), 3.6 / 103.6},
        {"a boss of stage 100", miss(100, true), 7.2 / 107.2},
        {"an ordinary enemy of stage 500 is capped", miss(500, false), 0.25},
        {"a boss floor at stage 100 with no evasion", GameState::stage_miss_chance(100.0, 0.0, true), 0.02},
        {"dodge 100 against stage 100", GameState::dodge_chance(GameFight::stage_accuracy(100, false), 100.0),
         0.35 * 100.0 / 520.0},
        {"no dodge", GameState::dodge_chance(420.0, 0.0), 0.0},
        {"a huge dodge is capped", GameState::dodge_chance(420.0, 1e9), 0.25},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.chance, row.expected, 1e-12);
    }
    // About 3.6 × 14.2 = 51.2, which would make the miss chance 51.2 / 151.2, or 34 %. The cap of
    // 25 % therefore acts on the chance and leaves the evasion itself unlimited at this stage.
    EXPECT_NEAR(GameFight::stage_evasion(500, false, false), 3.6 * std::pow(5.0, 1.65), 1e-9);
}

TEST(DamageEnemy, AMissAndADodgeOfEveryHitReportAMiss) {
    Fight f;
    Enemy &e = f.add(foe("e1", HERO_X + 10.0));
    // Certain, so the test does not hang on the seed. The hit carries neither critical nor
    // lifesteal, the kind that skips the stage miss, yet dodge_all still stops it.
    e.dodge_all = 1.0;
    EXPECT_EQ(f.g().fight().damage_enemy(e, 100.0, "physical", false, false), 0.0);
    const std::vector<Dict> misses = f.events("miss");
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_FALSE(json::flag(misses[0], "is_hero"));
    EXPECT_EQ(json::text(misses[0], "target_uid"), "e1");
    EXPECT_EQ(f.find("e1")->hp, 1e6);
}

TEST(Lifesteal, HealsByItsItemsAndAtMostEightPercentASecond) {
    struct Row {
        const char *name;
        std::vector<std::pair<const char *, const char *>> worn;
        bool critical;
        double heal;
    };
    // Healing is taken from the damage after the critical: leech power gives 3 % of 100, crit
    // leech 6 % of 150 = 9, and both together 9 % of 150 = 13.5, so the rates add up.
    const std::vector<Row> rows = {
        {"nothing worn", {}, false, 0.0},
        {"a blade of leech power", {{"item_leech", "weapon"}}, false, 3.0},
        {"crit leech without a critical", {{"item_crit_leech", "talisman"}}, false, 0.0},
        {"crit leech on a critical", {{"item_crit_leech", "talisman"}}, true, 0.06 * 150.0},
        {"both on a critical",
         {{"item_leech", "weapon"}, {"item_crit_leech", "talisman"}},
         true,
         0.09 * 150.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f(special_items);
        GameState &g = f.g();
        for (const auto &[id, slot] : row.worn)
            wear(g, id, slot);
        f.stats().crit_chance = row.critical ? 1.0 : 0.0;
        g.combat().hero_hp = 500.0;
        Enemy &e = f.add(foe("e1", HERO_X + 10.0, 1e9));
        g.fight().damage_enemy(e, 100.0, "physical", true, true, true, "normal_1");
        EXPECT_NEAR(g.combat().hero_hp, 500.0 + row.heal, 1e-9);
        // An element hit never heals.
        g.fight().damage_enemy(*f.find("e1"), 100.0, "fire", true, true, true, "normal_1");
        EXPECT_NEAR(g.combat().hero_hp, 500.0 + row.heal, 1e-9);
    }

    Fight f(special_items);
    GameState &g = f.g();
    wear(g, "item_leech", "weapon");
    g.combat().hero_hp = 100.0;
    f.add(foe("e1", HERO_X + 10.0, 1e12));
    // Each hit would heal 3 % of 1000 = 30, but a second allows 8 % of the hero's 1000 = 80: two
    // hits heal 30, the third the 20 left, and the other seventeen nothing, so 100 becomes 180.
    for (int i = 0; i < 20; ++i)
        g.fight().damage_enemy(*f.find("e1"), 1000.0, "physical", false, true, true, "normal_1");
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 180.0);
    // The next second of the fight heals again.
    g.combat().leech_used = 0.0;
    // leech_used was cleared by hand because no time passes in this test, so this hit heals its
    // full 30 again: 180 + 30 = 210.
    g.fight().damage_enemy(*f.find("e1"), 1000.0, "physical", false, true, true, "normal_1");
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 210.0);
}

TEST(DamageHero, ShieldAndCapsTakeTheirShareInOrder) {
    struct Row {
        const char *name;
        FightMode mode;
        const char *dungeon_kind;
        double shield;
        double raw;
        double lost;
        double absorbed;
    };
    // The cap comes before the shield. In the duel row 10000 is first held to 34 % of 1000 = 340,
    // then the shield takes 100 and 240 is lost; with the shield first, the 9900 left would be
    // capped at 340 and all of that lost.
    const std::vector<Row> rows = {
        {"a shield takes its part first", FightMode::Field, "", 200.0, 500.0, 300.0, 200.0},
        {"a shield that takes it all", FightMode::Field, "", 600.0, 500.0, 0.0, 500.0},
        {"a companion duel caps a hit at 34 %", FightMode::Advance, "", 100.0, 10000.0, 240.0, 100.0},
        {"a training dungeon caps it at 3 %", FightMode::Dungeon, "training", 0.0, 10000.0, 30.0, 0.0},
        {"another dungeon does not", FightMode::Dungeon, "daily", 0.0, 500.0, 500.0, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f;
        GameState &g = f.g();
        g.combat().mode = row.mode;
        g.combat().dungeon = dungeon_run_from(Dict{{"kind", row.dungeon_kind}});
        g.combat().shield = row.shield;
        Enemy &e = f.add(foe("e1", HERO_X + 10.0));
        g.fight().damage_hero(row.raw, &e);
        EXPECT_NEAR(g.combat().hero_hp, 1000.0 - row.lost, 1e-9);
        // Holds for the fully absorbed hit too: it costs no health, yet the hero flinches and an
        // event goes out with amount 0 and absorbed 500.
        EXPECT_EQ(g.combat().hero_action, HeroAction::Hurt);
        const std::vector<Dict> hits = f.events("hit");
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_TRUE(json::flag(hits[0], "is_hero"));
        EXPECT_NEAR(json::num(hits[0], "amount"), row.lost, 1e-9);
        EXPECT_NEAR(json::num(hits[0], "absorbed"), row.absorbed, 1e-9);
        EXPECT_EQ(json::text(hits[0], "source_uid"), "e1");
        EXPECT_EQ(json::text(hits[0], "source_id"), "enemy_01");
    }
}

TEST(DamageHero, DefenseSkillResistanceAndDamageResistanceCut) {
    Fight f;
    GameState &g = f.g();
    // Defense 100 halves the hit, and the cuts multiply one after another: 100 × 0.5 = 50, × 0.8 =
    // 40, × 0.5 = 20, leaving 980.
    f.stats().defense = 100.0;
    f.stats().skill_resist = 0.2;
    f.stats().damage_resist = 0.5;
    g.fight().damage_hero(100.0);
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 1000.0 - 100.0 * 0.5 * 0.8 * 0.5);
    const std::vector<Dict> hits = f.events("hit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(json::text(hits[0], "source_uid"), "");
}

TEST(HeroDebuffs, ResistanceShortensAndANewOneReplacesTheOld) {
    Fight f;
    GameState &g = f.g();
    f.stats().affliction_resist = 0.25;
    FightProbe(g)._apply_hero_debuff("poison", 5.0, 4.0);
    ASSERT_EQ(g.combat().debuffs.size(), 1u);
    EXPECT_DOUBLE_EQ(g.combat().debuffs[0].time, 3.0);
    // Five seconds of steps for a debuff of three: ticks fall at one, two and three seconds, so
    // the one that meets the end of the time still counts, and nothing more comes after it.
    for (int i = 0; i < 150; ++i)
        FightProbe(g)._tick_debuffs(STEP);
    EXPECT_TRUE(g.combat().debuffs.empty());
    EXPECT_EQ(f.events("hit").size(), 3u);
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, 1000.0 - 3 * 5.0);

    // Half a second into one poison another replaces it: its strength, its time, a tick a second away.
    f.stats().affliction_resist = 0.0;
    FightProbe(g)._apply_hero_debuff("poison", 5.0, 4.0);
    FightProbe(g)._apply_hero_debuff("burn", 2.0, 4.0);
    for (int i = 0; i < 15; ++i)
        FightProbe(g)._tick_debuffs(STEP);
    FightProbe(g)._apply_hero_debuff("poison", 7.0, 2.0);
    ASSERT_EQ(g.combat().debuffs.size(), 2u);
    EXPECT_EQ(g.combat().debuffs[0].id, "poison");
    const double hp = g.combat().hero_hp;
    // One step short of a second. Had the new poison kept the old one's tick timer, it would have
    // struck together with the burn after fifteen steps, and the loss would be 9 instead of 2.
    for (int i = 0; i < 29; ++i)
        FightProbe(g)._tick_debuffs(STEP);
    // Only the burn has ticked, half a second after the replacement.
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, hp - 2.0);
    // The thirtieth step brings the new poison's first tick, at its strength of 7. The burn is 45
    // steps old by now and its second tick falls on step 60, so it adds nothing.
    FightProbe(g)._tick_debuffs(STEP);
    EXPECT_DOUBLE_EQ(g.combat().hero_hp, hp - 2.0 - 7.0);
}

TEST(HeroDebuffs, AnItemWardBlocksOnceInFortyFiveSeconds) {
    struct Row {
        const char *name;
        const char *item;
        const char *message;
    };
    const std::vector<Row> rows = {
        {"the bell names itself", "item_016", "Cleansing Bell blocked the affliction."},
        {"without the bell's row its id stands in", "item_ward", "item_016 blocked the affliction."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Fight f([&](fixture::Root &root) {
            special_items(root);
            // Taking item_016 out of the catalogue leaves the message without a name to find, so
            // it falls back to the id. Both rows expect the message to speak of item_016, even
            // though the second wears item_ward.
            if (std::string(row.item) != "item_016") {
                List &items = root.doc("data/items.json")["items"].as_array();
                items.erase(std::remove_if(
                                items.begin(), items.end(),
                                [](const Value &v) { return json::text(v.as_object(), "id") == "item_016"; }),
                            items.end());
            }
        });
        GameState &g = f.g();
        wear(g, row.item, "talisman");
        // Drops whatever was recorded while the fight was set up and the item put on, so the
        // counts below cover the debuff alone.
        f.cg.f->rec = Recorded{};
        FightProbe(g)._apply_hero_debuff("poison", 5.0, 4.0);
        EXPECT_TRUE(g.combat().debuffs.empty());
        ASSERT_EQ(f.cg.f->rec.events.size(), 1u);
        EXPECT_EQ(f.cg.f->rec.events[0], row.message);
        EXPECT_DOUBLE_EQ(json::num(g.combat().item_cooldowns, "auto_cleanse"), 45.0);
        // No step runs in between, so the 45 seconds are still untouched and the second poison
        // lands, without another message.
        FightProbe(g)._apply_hero_debuff("poison", 5.0, 4.0);
        EXPECT_EQ(g.combat().debuffs.size(), 1u);
        EXPECT_EQ(f.cg.f->rec.events.size(), 1u);
    }
}
