// The partner beast in the fight, over a game on the fixture document: counted triggers and their buff
// on the beast clock, the clock standing still outside the fight proper, and the Rift strike with its
// stun.

#include "combat/battle_snapshot.h"
#include "combat/game_fight.h"
#include "combat/supplemental_skill_runtime.h"
#include "progression/beasts_fixture.h"

#include <gtest/gtest.h>

using namespace beast_test;

namespace {

// Reads the attack from the hero's stats at the moment of the call, so a test can take it once
// before a buff and compare it with the value during and after.
double attack(GameState &g) {
    return g.hero_stats().attack;
}

TEST(BeastTriggers, ACountedTriggerFiresAtTheCeilingOfItsConditionAndRestartsItsTime) {
    // One partner against six triggers of one kind. `fires_at` holds the trigger numbers that must
    // fire. When it is empty, the last three fields are not read.
    struct Row {
        const char *what;
        int64_t partner;
        const char *kind;
        std::vector<int> fires_at;
        const char *effect;
        double value;
        double seconds;
    };
    // The bat's 2.5 rounds up to 3, and a firing sets the count back to zero. If it only
    // subtracted 2.5, the second firing would come on hit 5 instead of 6.
    const Row rows[] = {
        {"three kills, twice", 1, "kills", {3, 6}, "attack", 10.0, 5.0},
        {"a condition of 2.5 fires on the third hit", 3, "hits_taken", {3, 6}, "move_speed", 20.0, 4.0},
        {"other kinds do not count", 1, "hits_taken", {}, "", 0.0, 0.0},
        {"an always-on partner never counts", 2, "kills", {}, "", 0.0, 0.0},
        {"a partner not owned does nothing", 6, "skill_casts", {}, "", 0.0, 0.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        BeastGame bg;
        GameState &g = bg.g();
        bg.beasts(Dict{{"owned", Dict{{"1", record(1)}, {"2", record(1)}, {"3", record(1)}}}});
        json::rec_mut(g.state(), std::string(beasts::KEY))["partner"] = row.partner;
        const double before = attack(g);
        std::vector<int> fired;
        for (int i = 1; i <= 6; ++i) {
            // The clock is set by hand to the trigger's number, which makes the expected end
            // exact. The wolf's runs end at 3 + 5 = 8 and then 6 + 5 = 11, so the second firing
            // replaces the first end and does not add to it (8 + 5 = 13).
            g.combat().elapsed_total = double(i);
            // A firing is noticed by a new `beast_skill` event, so the count of events is taken
            // just before the trigger.
            const size_t seen = bg.skills().size();
            beasts::on_trigger(g, row.kind);
            if (bg.skills().size() > seen) {
                fired.push_back(i);
                // A new firing restarts the time from now.
                EXPECT_EQ(g.combat().beast->until, double(i) + row.seconds);
            }
        }
        EXPECT_EQ(fired, row.fires_at);
        // A partner that does not count must not even create the fight's beast record, let alone
        // change the attack.
        if (row.fires_at.empty()) {
            EXPECT_FALSE(g.combat().beast.has_value());
            EXPECT_DOUBLE_EQ(attack(g), before);
            continue;
        }
        const Dict event = bg.skills().back();
        EXPECT_EQ(json::whole(event, "index"), row.partner);
        EXPECT_EQ(json::text(event, "effect"), row.effect);
        EXPECT_DOUBLE_EQ(json::num(event, "value"), row.value);
        // A buff belongs to the hero and names no target, unlike the guardian's stun further down.
        EXPECT_FALSE(event.contains("target_uid"));
        EXPECT_EQ(g.combat().beast->count, 0);
        // Values are percentages: 10 becomes a factor of 1.10 and 20 a bonus of 0.20. Two
        // overlapping firings still give 1.10 once, so the buff does not stack.
        if (std::string(row.effect) == "attack")
            EXPECT_NEAR(attack(g), before * 1.10, 1e-9);
        else
            EXPECT_NEAR(g.hero_stats().move_speed_bonus, 0.20, 1e-12);
    }
}

TEST(BeastTriggers, TheBuffEndsOnTheBeastClockWhichStandsStillOutsideTheFightProper) {
    BeastGame bg;
    GameState &g = bg.g();
    bg.beasts(Dict{{"owned", Dict{{"1", record(1)}}}, {"partner", 1}});
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    ASSERT_EQ(g.combat().phase(), FightPhase::Fighting);
    const double before = attack(g);
    for (int i = 0; i < 3; ++i)
        beasts::on_trigger(g, "kills");
    ASSERT_TRUE(g.combat().beast && g.combat().beast->running());
    // The beast clock has not moved since the stage began, so this end is the wolf's five seconds.
    const double until = *g.combat().beast->until;

    // Walking to the next wave and a boss's entrance leave the clock where it is.
    g.combat().enter(EncounterPhase::Travel);
    // The target is far enough that the walk lasts through all twenty ticks. Those make 10 s,
    // twice the buff's length, so a clock running during travel would have ended it.
    g.combat().travel_start = g.combat().hero_position.x;
    g.combat().travel_target = g.combat().travel_start + 1e6;
    for (int i = 0; i < 20; ++i)
        g.tick(0.5);
    g.combat().enter(EncounterPhase::BossIntro);
    g.combat().boss_intro = BossIntro{};
    for (int i = 0; i < 3; ++i)
        g.tick(0.1);
    // After 10.3 s of ticks in the two phases the clock has not moved at all.
    EXPECT_DOUBLE_EQ(g.combat().elapsed_total, 0.0);
    EXPECT_TRUE(g.combat().beast->running());

    // The beasts' own step runs the clock down and ends the buff.
    beasts::tick(g, until - 0.5);
    // Half a second before its end the buff still holds, and the next half second lands exactly on
    // `until`, where it must already be over.
    EXPECT_TRUE(g.combat().beast->running());
    EXPECT_NEAR(attack(g), before * 1.10, 1e-9);
    beasts::tick(g, 0.5);
    EXPECT_FALSE(g.combat().beast->running());
    EXPECT_NEAR(attack(g), before, 1e-9);
    // The effect's name stays in the record after the end, so whether a buff applies has to be
    // asked of `running()`, not of the name.
    EXPECT_EQ(g.combat().beast->effect, "attack");
}

TEST(BeastTriggers, TheFightsOwnKillsCountForThePartner) {
    BeastGame bg;
    GameState &g = bg.g();
    bg.beasts(Dict{{"owned", Dict{{"1", record(1)}}}, {"partner", 1}});
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    int deaths = 0;
    // The game itself has to turn the emptied enemies into deaths and triggers; the test never
    // calls `on_trigger`. The 600 steps of a thirtieth cap the wait at 20 s.
    for (int i = 0; i < 600 && deaths < 3; ++i) {
        for (Enemy &e : g.combat().enemies)
            e.hp = 0.0;
        g.tick(1.0 / 30.0);
        // The recording keeps growing, so the deaths are counted again from zero at each step. The
        // hero's own death is left out.
        deaths = 0;
        for (const auto &[kind, payload] : bg.f->rec.combat)
            deaths += kind == "death" && !json::flag(payload, "is_hero") ? 1 : 0;
    }
    ASSERT_GE(deaths, 3);
    ASSERT_FALSE(bg.skills().empty());
    EXPECT_EQ(json::text(bg.skills().front(), "effect"), "attack");
}

TEST(BeastTriggers, OnlyHitsThatGetPastTheShieldCount) {
    BeastGame bg;
    GameState &g = bg.g();
    bg.beasts(Dict{{"owned", Dict{{"3", record(1)}}}, {"partner", 3}});
    ASSERT_TRUE(json::flag(g.begin_stage(1), "ok"));
    // The shield is far larger than the three hits together and lasts longer than they take, so it
    // swallows each of them whole.
    g.combat().shield = 1e9;
    g.combat().shield_time = 100.0;
    for (int i = 0; i < 3; ++i)
        g.fight().damage_hero(5.0);
    EXPECT_TRUE(bg.skills().empty());
    g.combat().shield = 0.0;
    for (int i = 0; i < 3; ++i)
        g.fight().damage_hero(5.0);
    // Exactly one firing: the three absorbed hits left nothing in the count, and the three that
    // landed reach the ceiling of 2.5.
    ASSERT_EQ(bg.skills().size(), 1u);
    EXPECT_EQ(json::text(bg.skills().front(), "effect"), "move_speed");
}

// A Rift fight against one guardian of `hp` out of 100, with partner `partner`.
struct RiftFight {
    BeastGame bg;
    // Must stay declared after `bg`, because members are initialised in the order of their
    // declaration and this one calls into it.
    GameState &g = bg.g();
    explicit RiftFight(int64_t partner, double hp = 100.0) {
        bg.beasts(Dict{{"owned", Dict{{"4", record(1)}, {"5", record(1)}, {"1", record(1)}}},
                       {"partner", partner}});
        CombatState &c = g.combat();
        // The fight is put together by hand: the mode and the dungeon's id make it the Rift, and
        // the boss flag makes the enemy its guardian.
        c.mode = FightMode::Dungeon;
        c.dungeon.id = "mourning_rift";
        Enemy boss;
        boss.uid = "boss_1";
        boss.boss = true;
        boss.hp = hp;
        // The maximum stays 100 whatever `hp` is, so a 50 % strike is worth 50 even against a
        // guardian that has less left.
        boss.max_hp = 100.0;
        boss.position = Point{400.0, 160.0};
        c.enemies = {boss};
        // Shorter than the golem's stun, so a stun that delays the next pattern shows as a change.
        c.boss_next_pattern = 0.5;
        test_support::put_phase(c, "fighting");
        // Drops what the set-up recorded, so the first event a test sees belongs to the strike.
        bg.f->rec = test_support::Recorded{};
    }
    Enemy &boss() { return g.combat().enemies.front(); }
    // Lists the events in order and adds the effect to the beast's own, which tells the strike
    // from the stun.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto &[kind, payload] : bg.f->rec.combat)
            out.push_back(kind == "beast_skill" ? kind + ":" + json::text(payload, "effect") : kind);
        return out;
    }
};

TEST(BeastRift, TheIdlePartnerStrikesTheGuardianAfterItsQuietAndStunsIt) {
    RiftFight rift(4);
    const uint64_t rng = rift.g.rng().state();
    // One second is short of the golem's two; the second step reaches the condition exactly, and
    // that is enough.
    beasts::tick(rift.g, 1.0);
    EXPECT_TRUE(rift.kinds().empty());
    beasts::tick(rift.g, 1.0);
    EXPECT_EQ(rift.kinds(), (std::vector<std::string>{"hit", "beast_skill:rift_damage", "beast_skill:stun"}));
    EXPECT_DOUBLE_EQ(rift.boss().hp, 50.0);
    const Dict &hit = rift.bg.f->rec.combat[0].second;
    EXPECT_EQ(json::text(hit, "element"), "earth");
    EXPECT_DOUBLE_EQ(json::num(hit, "amount"), 50.0);
    EXPECT_EQ(json::text(hit, "target_uid"), "boss_1");
    EXPECT_FALSE(json::flag(hit, "is_critical"));
    EXPECT_DOUBLE_EQ(json::num(rift.g.combat().damage_ledger, "beast"), 50.0);
    const Dict stun = rift.bg.skills().back();
    EXPECT_DOUBLE_EQ(json::num(stun, "value"), 2.0);
    EXPECT_EQ(json::text(stun, "target_uid"), "boss_1");
    // One stun of 2 s writes several fields: the stagger, a full slow of the same length, and the
    // next pattern, which is moved from 0.5 to 2.0 and not to 2.5.
    EXPECT_DOUBLE_EQ(rift.boss().stagger, 2.0);
    EXPECT_DOUBLE_EQ(rift.boss().slow, 1.0);
    EXPECT_DOUBLE_EQ(rift.boss().slow_time, 2.0);
    EXPECT_DOUBLE_EQ(rift.g.combat().boss_next_pattern, 2.0);
    // A sure stun draws nothing from the game's generator.
    EXPECT_EQ(rift.g.rng().state(), rng);
    EXPECT_DOUBLE_EQ(rift.g.combat().beast->rift_idle, 0.0);
}

TEST(BeastRift, AStrikeTakesAtMostWhatIsLeftAndStunsNoFallenGuardian) {
    RiftFight rift(4, 30.0);
    beasts::tick(rift.g, 2.0);
    EXPECT_DOUBLE_EQ(rift.boss().hp, 0.0);
    // The event reports the 30 taken, not the 50 the strike was worth. Half of the remaining
    // health would have been only 15.
    EXPECT_DOUBLE_EQ(json::num(rift.bg.skills().front(), "value"), 30.0);
    EXPECT_EQ(rift.kinds(), (std::vector<std::string>{"hit", "beast_skill:rift_damage"}));
    EXPECT_DOUBLE_EQ(rift.boss().stagger, 0.0);
}

TEST(BeastRift, AChanceBelowOneDrawsOnceFromTheGamesGenerator) {
    RiftFight rift(5);
    // A second generator from the same state foretells the one draw. The imp's condition is 0, so
    // its strike comes within the first step.
    Rng expected(rift.g.rng().state());
    const bool stuns = expected.randf() < 0.5;
    beasts::tick(rift.g, 0.1);
    EXPECT_EQ(rift.g.rng().state(), expected.state());
    EXPECT_EQ(rift.boss().stagger > 0.0, stuns);
    EXPECT_EQ(rift.bg.skills().size(), stuns ? 2u : 1u);
}

TEST(BeastRift, AStunCancelsOnlyAnInterruptibleTelegraph) {
    for (const bool interruptible : {true, false}) {
        SCOPED_TRACE(interruptible ? "interruptible" : "kept");
        RiftFight rift(4);
        BossTelegraph &t = rift.g.combat().boss_telegraph;
        t.active = true;
        t.boss_uid = "boss_1";
        t.interruptible = interruptible;
        beasts::tick(rift.g, 2.0);
        EXPECT_EQ(rift.g.combat().boss_telegraph.active, !interruptible);
        // Only a cancelled telegraph has the next pattern moved. With the other the 0.5 stays,
        // though the guardian is stunned either way.
        EXPECT_DOUBLE_EQ(rift.g.combat().boss_next_pattern, interruptible ? 2.0 : 0.5);
        EXPECT_DOUBLE_EQ(rift.boss().stagger, 2.0);
    }
}

TEST(BeastRift, QuietWithoutAGuardianRestartsAndACastResetsOnceTheRecordExists) {
    RiftFight rift(4);
    // Without the flag there is no guardian, and 2.5 s of quiet neither strikes nor adds up. The
    // next 1.5 s then count from zero and not from 2.5.
    rift.boss().boss = false;
    beasts::on_trigger(rift.g, "skill_casts");
    EXPECT_FALSE(rift.g.combat().beast.has_value());
    beasts::tick(rift.g, 2.5);
    EXPECT_TRUE(rift.kinds().empty());
    EXPECT_DOUBLE_EQ(rift.g.combat().beast->rift_idle, 0.0);
    beasts::tick(rift.g, 1.5);
    EXPECT_DOUBLE_EQ(rift.g.combat().beast->rift_idle, 1.5);
    beasts::on_trigger(rift.g, "skill_casts");
    EXPECT_DOUBLE_EQ(rift.g.combat().beast->rift_idle, 0.0);

    // Outside the Rift, and for a partner of another trigger, nothing is kept.
    RiftFight field(4);
    // Everything else stays as in the Rift, so the mode alone must keep the record from being
    // made.
    field.g.combat().mode = FightMode::Field;
    beasts::tick(field.g, 5.0);
    EXPECT_FALSE(field.g.combat().beast.has_value());
    RiftFight other(1);
    beasts::tick(other.g, 5.0);
    EXPECT_FALSE(other.g.combat().beast.has_value());
    EXPECT_DOUBLE_EQ(other.boss().hp, 100.0);
}

TEST(BeastRide, TheSnapshotRidesTheFirstEffectiveMount) {
    BeastGame bg;
    GameState &g = bg.g();
    EXPECT_EQ(battle_snapshot::hero_of(g).mount, 0);
    bg.beasts(Dict{{"owned", Dict{{"1", record(1)}, {"2", record(1)}}}, {"mount", 0}, {"mount2", 2}});
    // Below its stage the second seat does not count.
    EXPECT_EQ(battle_snapshot::hero_of(g).mount, 0);
    g.state()["highest_stage"] = 10;
    // An empty first seat falls through to the second once its stage is reached; with both taken,
    // the first wins.
    EXPECT_EQ(battle_snapshot::hero_of(g).mount, 2);
    bg.beasts(Dict{{"owned", Dict{{"1", record(1)}, {"2", record(1)}}}, {"mount", 1}, {"mount2", 2}});
    EXPECT_EQ(battle_snapshot::hero_of(g).mount, 1);
    // The wolf's seat quickens the hero's walk by a fifth.
    EXPECT_NEAR(supplemental_skill_runtime::move_multiplier(g), 1.20, 1e-12);
}

} // namespace
