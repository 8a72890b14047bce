// The familiar strike over a game with a small familiars document: the plan and its numbers, the
// strike's refusals, the order it strikes in, the fixed share a challenge boss loses, the cooldown
// step with and without auto-skills and the boss fight's restart of it.

#include "companions/familiars.h"

#include "combat/combat_state.h"
#include "familiars_fixture.h"
#include "support/game_probe.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace familiars_test;
namespace fm = familiars;

namespace {

// Every enemy stands on y 160, the hero's own line, so its distance is simply the difference in x.
// The default of 1e9 hp outlasts any strike here, and hp equals max_hp unless a test lowers one
// afterwards.
Enemy enemy_at(std::string uid, double x, double hp = 1e9) {
    Enemy e;
    e.uid = std::move(uid);
    e.hp = e.max_hp = hp;
    e.position = Point{x, 160.0};
    return e;
}

// The slot of an id in the test document.
std::string slot_in_doc(std::string_view id) {
    // Built on the first call and shared by the later ones, since the document does not change
    // between tests.
    static const Dict doc = familiars_doc();
    for (const auto &entry : json::rec(doc, "slots"))
        for (const Value &known : entry.value().as_array())
            if (known.as_string() == id)
                return std::string(entry.key());
    return "";
}

// Makes a state whose record owns one copy of each given key and has it equipped. The slot comes
// from the id, not from the argument's position, and an empty argument leaves its slot unfilled.
Dict slots(std::string_view battle, std::string_view weapon, std::string_view attribute = "") {
    Dict owned, equipped;
    for (std::string_view k : {battle, weapon, attribute})
        if (!k.empty()) {
            // An equipped key must also be owned, or the record would break the rule that the save
            // check enforces.
            owned[k] = 1;
            equipped[slot_in_doc(fm::parse(k).id)] = k;
        }
    return Dict{{"familiars", record(owned, equipped)}};
}

// A fighting game with the hero at x = 100, attack 100 and no enemies yet.
struct Striking {
    // Must stay declared before game: members are initialised in declaration order and game is
    // made from g. Destruction runs the other way, so the game goes before the fixture it came
    // from.
    FamiliarsGame g;
    std::unique_ptr<GameState> game = g.make();
    Striking(std::string_view battle, std::string_view weapon, std::string_view attribute = "",
             FightMode mode = FightMode::Field) {
        // The record is written straight into the state, without a summon or an equip, so no
        // price, save or revision is involved.
        game->state()[fm::KEY] = json::rec(slots(battle, weapon, attribute), fm::KEY);
        HeroStats stats;
        stats.attack = 100.0;
        // Replaces the computed stats as a whole, so the expected damage rests on attack 100 and
        // the defaults, not on what the new game's hero would have.
        GameProbe(*game).stats() = stats;
        CombatState &c = game->combat();
        test_support::put_phase(c, "fighting");
        c.mode = mode;
        c.enemies.clear();
        c.hero_position = Point{100.0, 160.0};
        // Comes last, so that the recorder holds just what happens after the set-up and the event
        // counts in the tests start from zero.
        g.economy.f->rec = {};
    }
    CombatState &combat() { return game->combat(); }
    // The uid must belong to an enemy of the fight, as the lookup's result is dereferenced at
    // once. An enemy killed by the strike can still be read this way, with 0 hp.
    const Enemy &enemy(std::string_view uid) { return *game->fight().enemy_by_uid(uid); }
    std::vector<Dict> events(std::string_view kind) const {
        std::vector<Dict> out;
        for (const auto &[k, payload] : g.economy.f->rec.combat)
            if (k == kind)
                out.push_back(payload);
        return out;
    }
    // The uids from the latest strike's points, one per hit in striking order, so an enemy hit
    // twice appears twice. Without a strike the list is empty.
    std::vector<std::string> struck() const {
        std::vector<std::string> out;
        const std::vector<Dict> strikes = events("familiar_strike");
        if (!strikes.empty())
            for (const Value &p : json::list(strikes.back(), "points"))
                out.emplace_back(json::text(p.as_object(), "uid"));
        return out;
    }
};

// What one plain hit of the pair does to a sturdy enemy in this fight, the fight's own factors
// included.
double one_hit(std::string_view battle, std::string_view weapon) {
    // Uses a fight of its own, so the measurement leaves no damage, events or cooldown in the
    // caller's. No attribute familiar is equipped, so the finisher factor is 1 and the amount is a
    // plain hit.
    Striking s(battle, weapon);
    s.combat().enemies.push_back(enemy_at("probe", 110));
    // An EXPECT, because the fatal ASSERT macros return without a value and cannot be used in a
    // function that returns a double.
    EXPECT_TRUE(json::flag(fm::strike(*s.game), "ok"));
    const std::vector<Dict> hits = s.events("hit");
    return hits.empty() ? 0.0 : json::num(hits.front(), "amount");
}

} // namespace

TEST(FamiliarStrikePlan, TheEquippedFamiliarsMakeThePlanAndItsNumbers) {
    FamiliarsGame g;
    struct Row {
        const char *what;
        Dict state;
        bool ready, full;
        double range, percent;
        int64_t hits;
        std::string element;
    };
    // A plan needs both the battle and the weapon familiar; either one alone gives the same zeros
    // as an empty state. The attribute familiar is optional and adds the element and the doubled
    // finisher.
    const Row rows[] = {
        {"nothing", Dict{}, false, false, 0, 0, 0, ""},
        {"a battle familiar alone", slots("fox:0", ""), false, false, 0, 0, 0, ""},
        {"a weapon familiar alone", slots("", "spear:1"), false, false, 0, 0, 0, ""},
        {"battle and weapon", slots("painter:2", "spear:1"), true, false, 5, 50, 3, ""},
        {"the trio", slots("fox:0", "scythe:3", "water:1"), true, true, 0, 100, 5, "water"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const fm::Trio t = fm::trio(g.doc(), row.state);
        EXPECT_EQ(t.ready, row.ready);
        EXPECT_EQ(t.full, row.full);
        EXPECT_DOUBLE_EQ(t.finisher, row.full ? 2.0 : 1.0);
        EXPECT_DOUBLE_EQ(t.plan.range, row.range);
        EXPECT_DOUBLE_EQ(t.plan.percent, row.percent);
        EXPECT_EQ(t.plan.hits, row.hits);
        EXPECT_EQ(t.plan.element, row.element);
    }
    // The trio above, also with a fox and a scythe, has a plan range of 0, yet the reach is 40: a
    // range of 0 still lets the strike hit enemies close by.
    EXPECT_DOUBLE_EQ(fm::reach(fm::strike_plan(g.doc(), slots("fox:0", "scythe:0"))), 40.0);
    // Levels 0, 3 and 1 sum to 4 over three familiars. With nothing equipped the mean is 0 instead
    // of a division by zero.
    EXPECT_DOUBLE_EQ(fm::mean_star(slots("fox:0", "scythe:3", "water:1")), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(fm::mean_star(Dict{}), 0.0);
}

TEST(FamiliarStrikePlan, HitGapsAndTheBossShareByMeanLevel) {
    struct Gap {
        int64_t hits;
        double gap;
    };
    // Many hits are shown closer together so the strike does not drag on: at 0.06 s the last of 20
    // appears after 1.14 s, where 0.12 s would take 2.28 s.
    for (const Gap &row : {Gap{0, 0.12}, Gap{1, 0.12}, Gap{5, 0.12}, Gap{20, 0.06}}) {
        SCOPED_TRACE(row.hits);
        EXPECT_DOUBLE_EQ(fm::hit_gap(row.hits), row.gap);
    }
    // The shipped document has levels up to 11, where the share stops growing.
    PackFileSystem pack(DRAVIK_PACK_DIR);
    std::vector<std::string> errors;
    const auto loaded = fm::load(pack, errors);
    // The reference points into the object that loaded owns, so loaded has to outlive it.
    const fm::Content &c = *static_cast<const fm::Content *>(loaded.get());
    EXPECT_NEAR(fm::boss_share(c, slots("fox:11", "scythe:11", "fire:11")), 0.058, 1e-12);
    EXPECT_NEAR(fm::boss_share(c, slots("fox:0", "scythe:0", "fire:0")), 0.0465, 1e-12);
    // The mean covers the equipped familiars alone: two at level 11 still average 11, and the
    // empty slot costs just the factor 0.8. The result, 0.0464, lies barely under the 0.0465 of a
    // level 0 trio, hence the tight tolerance.
    EXPECT_NEAR(fm::boss_share(c, slots("fox:11", "scythe:11")), 0.058 * 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(fm::boss_share(c, slots("fox:11", "")), 0.0);
}

TEST(FamiliarStrike, ARefusedStrikeChangesNothingAndSaysWhy) {
    struct Row {
        const char *what;
        std::string weapon;
        // An empty optional means that no cooldown has been set yet, which is not the same as 0, a
        // cooldown that has run out. A refusal must keep that difference.
        std::optional<double> cooldown;
        double enemy_x;
        const char *message;
    };
    // The last row puts the enemy 41 away, one past the reach of 40, with the cooldown at 0 so
    // that distance is the one reason left to refuse.
    const Row rows[] = {
        {"no weapon familiar", "", std::nullopt, 110, "Equip a battle and a weapon wraithkin."},
        {"cooling down", "scythe:0", 3.0, 110, "The wraithkin is gathering power."},
        {"nobody in reach", "scythe:0", 0.0, 100 + 41, "The enemy is too far away"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Striking s("fox:0", row.weapon);
        s.combat().familiar_cd = row.cooldown;
        s.combat().enemies.push_back(enemy_at("e1", row.enemy_x));
        // A leftover delay from earlier hits. Even a refused strike has to bring it back to 0, or
        // later hits would show 0.3 s late.
        s.game->set_hit_display_delay(0.3);
        const Dict result = fm::strike(*s.game);
        EXPECT_FALSE(json::flag(result, "ok"));
        EXPECT_EQ(json::text(result, "message"), row.message);
        EXPECT_TRUE(s.events("familiar_strike").empty());
        EXPECT_DOUBLE_EQ(s.enemy("e1").hp, 1e9);
        EXPECT_EQ(s.combat().familiar_cd, row.cooldown);
        EXPECT_DOUBLE_EQ(s.game->hit_display_delay(), 0.0);
    }
}

TEST(FamiliarStrike, BossesFirstThenTheNearestThenTheChainBeyondTheReach) {
    // The spear reaches 150; five hits.
    const double hit = one_hit("fox:0", "spear:1");
    // The enemies' hp below are multiples of this hit, so a measured 0 would make them dead from
    // the start and the order meaningless.
    ASSERT_GT(hit, 0.0);
    Striking s("fox:0", "spear:1");
    CombatState &c = s.combat();
    // The enemies are added out of striking order, so the result cannot come from the list's own
    // order. Their distances from the hero are 301, 250, 140 to the left, 20, and 100 for the
    // boss.
    c.enemies.push_back(enemy_at("far", 100 + 301));
    c.enemies.push_back(enemy_at("chain", 100 + 250));
    c.enemies.push_back(enemy_at("mid", 100 - 140, hit));
    // Takes two hits to kill, the second removing just the half hit that is left.
    c.enemies.push_back(enemy_at("near", 100 + 20, 1.5 * hit));
    Enemy boss = enemy_at("boss", 100 + 100, 1e6);
    boss.boss = true;
    boss.hp = 1.0; // less than a hit's share
    c.enemies.push_back(boss);
    const Dict result = fm::strike(*s.game);
    ASSERT_TRUE(json::flag(result, "ok")) << json::text(result, "message");
    EXPECT_EQ(json::text(result, "message"), "");
    // Hit 1 kills the boss although near is closer, hits 2 and 3 kill near, hit 4 kills mid.
    // Nobody within 150 is left, so hit 5 goes on to chain at 250, and with the hits spent far
    // stays whole.
    EXPECT_EQ(s.struck(), (std::vector<std::string>{"boss", "near", "near", "mid", "chain"}));
    EXPECT_DOUBLE_EQ(s.enemy("boss").hp, 0.0);
    EXPECT_DOUBLE_EQ(json::num(c.damage_ledger, "familiar"), 1.0) << "the boss's remainder, exactly";
    EXPECT_DOUBLE_EQ(s.enemy("chain").hp, 1e9 - hit);
    EXPECT_DOUBLE_EQ(s.enemy("far").hp, 1e9);
    const Dict strike = s.events("familiar_strike").back();
    EXPECT_EQ(json::whole(strike, "hits"), 5);
    EXPECT_EQ(json::text(strike, "element"), "physical");
    EXPECT_FALSE(json::flag(strike, "combo"));
    // The total counts hp really lost, not the nominal hits: 1 from the boss, one and a half hits
    // from near, one each from mid and chain.
    EXPECT_DOUBLE_EQ(json::num(strike, "damage"), 1 + 1.5 * hit + hit + hit);
    EXPECT_EQ(c.familiar_cd, 10.0);
    // The hits show one after another, 0.12 s apart.
    const std::vector<Dict> hits = s.events("hit");
    ASSERT_EQ(hits.size(), 5u);
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_NEAR(json::num(hits[i], "display_delay"), 0.12 * double(i), 1e-12) << i;
    EXPECT_DOUBLE_EQ(s.game->hit_display_delay(), 0.0);
}

TEST(FamiliarStrike, WhenEveryTargetDiesTheStrikeEndsEarly) {
    const double hit = one_hit("fox:0", "scythe:0");
    Striking s("fox:0", "scythe:0");
    // With 1.5 hits of hp the enemy falls to the second hit. The three hits left over have no
    // target, and the event must report the 2 that landed, not the planned 5.
    s.combat().enemies.push_back(enemy_at("weak", 120, 1.5 * hit));
    ASSERT_TRUE(json::flag(fm::strike(*s.game), "ok"));
    EXPECT_EQ(s.struck(), (std::vector<std::string>{"weak", "weak"}));
    EXPECT_EQ(json::whole(s.events("familiar_strike").back(), "hits"), 2);
}

TEST(FamiliarStrike, AnOrdinaryTargetTakesThePercentEachHitAndTheTrioDoublesTheLast) {
    Striking s("fox:0", "scythe:0", "fire:0");
    // The hp is far above the damage, so no amount is cut to what the enemy has left and the hits
    // can be compared with each other.
    s.combat().enemies.push_back(enemy_at("e1", 120));
    ASSERT_TRUE(json::flag(fm::strike(*s.game), "ok"));
    const std::vector<Dict> hits = s.events("hit");
    ASSERT_EQ(hits.size(), 5u);
    const double first = json::num(hits[0], "amount");
    EXPECT_GT(first, 0.0);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(json::num(hits[i], "amount"), first);
    EXPECT_DOUBLE_EQ(json::num(hits[4], "amount"), 2 * first);
    EXPECT_TRUE(json::flag(s.events("familiar_strike").back(), "combo"));
    EXPECT_EQ(json::text(hits[0], "element"), "fire");
}

TEST(FamiliarStrike, AChallengeBossLosesAFixedShareWhateverTheHitCount) {
    struct Row {
        const char *what;
        std::string attribute;
        FightMode mode;
        bool terminal;
        double share;
    };
    // Mean level 0: 4.65 % with the trio, 80 % of it without.
    const Row rows[] = {
        {"the trio on a boss", "fire:0", FightMode::Boss, false, 0.0465},
        {"no attribute familiar", "", FightMode::Boss, false, 0.0465 * 0.8},
        {"a terminal in the field", "fire:0", FightMode::Field, true, 0.0465},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // This pair makes 20 hits, four times the scythe and fox's 5, to show that the hits divide
        // the share instead of multiplying it.
        Striking s("shaman:0", "scythe:0", row.attribute, row.mode);
        Enemy boss = enemy_at("boss", 110, 1e6);
        // The third row sets terminal in place of boss, in field mode, so the fixed share has to
        // follow from that flag alone.
        boss.boss = !row.terminal;
        boss.terminal = row.terminal;
        s.combat().enemies.push_back(boss);
        ASSERT_TRUE(json::flag(fm::strike(*s.game), "ok"));
        const double taken = 1e6 - s.enemy("boss").hp;
        // For the trio 46500 hp is split into 19 plain parts and a double one, 21 in all, or about
        // 2214.3 a hit and 4428.6 for the last. Without the attribute familiar it is 37200 in 20
        // equal parts of 1860.
        EXPECT_NEAR(taken, 1e6 * row.share, 1e-6);
        // The ledger books bosses only.
        EXPECT_NEAR(json::num(s.combat().damage_ledger, "familiar"), row.terminal ? 0.0 : taken, 1e-6);
        const std::vector<Dict> hits = s.events("hit");
        ASSERT_EQ(hits.size(), 20u);
        const double finisher = row.attribute.empty() ? 1.0 : 2.0;
        EXPECT_NEAR(json::num(hits.back(), "amount"), finisher * json::num(hits.front(), "amount"), 1e-9);
        EXPECT_NEAR(json::num(hits[19], "display_delay"), 0.06 * 19, 1e-12);
    }
}

TEST(FamiliarStrikeStep, TheCooldownRunsWithOrWithoutAutoSkillsAndAFailedAutoStrikeRetries) {
    {
        SCOPED_TRACE("no plan: the cooldown is left alone");
        Striking s("fox:0", "");
        fm::tick(*s.game, 1.0);
        EXPECT_FALSE(s.combat().familiar_cd);
    }
    {
        SCOPED_TRACE("auto off: counts from full, then a tap strikes");
        Striking s("fox:0", "scythe:0");
        s.game->state()["auto_skills"] = false;
        s.combat().enemies.push_back(enemy_at("e1", 110));
        // No cooldown was set, so the first step starts it at the full 10 and takes 2 off, instead
        // of treating the unset value as ready.
        fm::tick(*s.game, 2.0);
        EXPECT_EQ(s.combat().familiar_cd, 8.0);
        // Stops at 0 rather than going to -92. With auto-skills off the strike then waits for the
        // player.
        fm::tick(*s.game, 100.0);
        EXPECT_EQ(s.combat().familiar_cd, 0.0);
        EXPECT_TRUE(s.events("familiar_strike").empty());
        EXPECT_TRUE(json::flag(fm::strike(*s.game), "ok"));
    }
    {
        SCOPED_TRACE("auto on: strikes when the cooldown runs out");
        Striking s("fox:0", "scythe:0");
        s.game->state()["auto_skills"] = true;
        s.combat().enemies.push_back(enemy_at("e1", 110));
        s.combat().familiar_cd = 0.5;
        fm::tick(*s.game, 0.25);
        EXPECT_TRUE(s.events("familiar_strike").empty());
        // 0.5 and 0.25 are exact in binary, so the second step lands on 0 precisely and the strike
        // falls in this tick, which also restarts the cooldown.
        fm::tick(*s.game, 0.25);
        EXPECT_EQ(s.events("familiar_strike").size(), 1u);
        EXPECT_EQ(s.combat().familiar_cd, 10.0);
    }
    {
        SCOPED_TRACE("auto on, nobody in reach: again a second later");
        Striking s("fox:0", "scythe:0");
        s.game->state()["auto_skills"] = true;
        s.combat().enemies.push_back(enemy_at("e1", 500));
        s.combat().familiar_cd = 0.1;
        fm::tick(*s.game, 0.2);
        // The retry is set to exactly 1.0; the 0.1 s by which the step overshot is not carried
        // over. Without this wait the strike would be tried again in every tick while nobody is
        // near.
        EXPECT_EQ(s.combat().familiar_cd, 1.0);
        EXPECT_TRUE(s.events("familiar_strike").empty());
    }
}

TEST(FamiliarStrikeStep, ABossFightRestartsTheCooldownFromFull) {
    Striking s("fox:0", "scythe:0");
    s.combat().familiar_cd = 0.2;
    fm::on_boss_start(*s.game);
    EXPECT_EQ(s.combat().familiar_cd, 10.0);
    // Without a weapon familiar there is no plan and so no cooldown to restart, and the old value
    // must stay.
    Striking alone("fox:0", "");
    alone.combat().familiar_cd = 0.2;
    fm::on_boss_start(*alone.game);
    EXPECT_EQ(alone.combat().familiar_cd, 0.2);
}

TEST(FamiliarStrikeStep, TheFightStrikesOnItsOwnWithAutoSkillsOnceAFullCooldownHasRun) {
    FamiliarsGame g;
    auto game = g.make();
    game->state()[fm::KEY] = json::rec(slots("fox:0", "spear:1", "fire:0"), fm::KEY);
    game->state()["auto_skills"] = true;
    // The record was put in the state by hand, so the stats have to be worked out again before the
    // stage begins.
    game->recalculate();
    ASSERT_TRUE(json::flag(game->begin_stage(1), "ok"));
    double fought = 0.0;
    bool struck = false;
    // At most 3600 steps of 1/30 s, two minutes of game time, so a fight that does not strike
    // fails the test instead of hanging it.
    for (int i = 0; i < 30 * 120 && !struck; ++i) {
        // Read before the tick, which can itself change the phase, so a step counts as fighting
        // according to how it began. Travel and the boss intro are left out, as the cooldown is
        // expected to run in real fighting.
        const bool fighting = game->combat().phase() == FightPhase::Fighting &&
                              game->combat().encounter_phase() != EncounterPhase::Travel &&
                              !game->boss_intro_active();
        game->tick(1.0 / 30.0);
        fought += fighting ? 1.0 / 30.0 : 0.0;
        for (const auto &[kind, payload] : g.economy.f->rec.combat)
            struck = struck || kind == "familiar_strike";
    }
    ASSERT_TRUE(struck);
    EXPECT_GE(fought, 10.0 - 1e-6) << "the first strike waits one cooldown of fighting";
    // The loop ends with the tick that struck, so the cooldown has just been set to 10. An unset
    // one reads as 0 and fails here.
    EXPECT_GT(game->combat().familiar_cd.value_or(0.0), 9.0);
}
