// Boss challenges: the intro walk, the pattern cycle and its effects, the time limit, the opening
// factor, the hero's fall, the knockback and the boss traits.

#include "combat/boss_knockback.h"
#include "combat/boss_traits.h"
#include "combat/combat_state.h"
#include "support/fight_probe.h"
#include "support/fight_setup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;

namespace {

// One tick of a game running at 30 ticks a second. Checks on intro times allow one STEP of slack,
// since a moment between two ticks is only seen at the later one.
constexpr double STEP = 1.0 / 30.0;

// Answers a reference into the root's own document, so an edit through it reaches the content the
// fight loads. It relies on boss_a being the first boss in the list.
Dict &boss_a(fixture::Root &root) {
    return root.doc("data/bosses.json")["bosses"].as_array()[0].as_object();
}

// The default telegraph of 2 seconds is part of the expected times below; a change here moves
// them.
Dict pattern(const std::string &id, Dict effect, double telegraph = 2.0) {
    return Dict{{"id", id},
                {"name_en", "Pattern " + id},
                {"counter_hint", "Dodge " + id},
                {"telegraph_seconds", telegraph},
                {"effect", std::move(effect)}};
}

// A boss of the fixture placed by hand in front of the hero.
Enemy boss_foe(double x = 200.0, double hp = 1e6) {
    // "b1" is the uid of this one enemy, while "boss_a" ties it to its content record with
    // patterns and traits. The attack of 50 and the frontage of 34 are the base of the damage and
    // position numbers in the tests below.
    Enemy e = foe("b1", x, hp);
    e.id = "boss_a";
    e.type = EnemyKind::Boss;
    e.boss = true;
    e.terminal = true;
    e.attack = 50.0;
    e.contact_frontage = 34.0;
    return e;
}

// The hits that reached the hero (or its shield).
size_t hero_hits(const Fight &f) {
    // Counts events, not damage, so a hit taken up by the shield counts like any other. The flag
    // adds 0 or 1.
    size_t n = 0;
    for (const Dict &e : f.events("hit"))
        n += json::flag(e, "is_hero");
    return n;
}

// Starts a boss challenge from the running field of stage 10 (a boss terminal) and drives it.
struct Challenge : Fight {
    explicit Challenge(std::function<void(fixture::Root &)> edit = nullptr) : Fight(std::move(edit), 10) {}
    // The intro steps reported since the fight was set up, in order, including those sent by a
    // direct call outside a tick.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const Dict &e : events("boss_intro"))
            out.push_back(json::text(e, "step"));
        return out;
    }
    // Ticks until the intro reports `step`; answers the seconds since the challenge began (-1: never).
    double until(const std::string &step, double limit = 5.0) {
        // The clock runs on from one call to the next, so both the answer and `limit` count from
        // the start of the challenge, not from this call. Only steps reported during this call's
        // own ticks are seen: one that was sent earlier, or in the same tick as the step found
        // last, is missed and ends in -1.
        while (clock < limit) {
            const size_t before = steps().size();
            g().tick(STEP);
            clock += STEP;
            const auto now = steps();
            for (size_t i = before; i < now.size(); ++i)
                if (now[i] == step)
                    return clock;
        }
        return -1.0;
    }
    double clock = 0.0;
};

} // namespace

// Follows the readiness flag through a start: ready in the field, no longer ready once the intro
// runs.
TEST(BossChallenge, StartsOnlyFromARunningField) {
    Challenge c;
    GameState &g = c.g();
    EXPECT_TRUE(g.boss_challenge_ready());
    const Dict started = g.begin_stage_boss();
    EXPECT_TRUE(json::flag(started, "ok"));
    EXPECT_EQ(json::text(started, "message"), "Boss challenge started.");
    EXPECT_EQ(g.combat().mode, FightMode::Boss);
    EXPECT_TRUE(g.boss_intro_active());
    EXPECT_FALSE(g.boss_challenge_ready());
    EXPECT_EQ(c.steps(), (std::vector<std::string>{"run"}));

    // The intro is still running, so a second start is refused with a message and does not restart
    // it.
    const Dict again = g.begin_stage_boss();
    EXPECT_FALSE(json::flag(again, "ok"));
    EXPECT_EQ(json::text(again, "message"), "A boss challenge cannot start now.");
    // With the fight stopped there is no running field either, which is the other ground for a
    // refusal.
    g.combat().stop();
    EXPECT_FALSE(json::flag(g.begin_stage_boss(), "ok"));
}

TEST(BossIntro, AnUndisturbedIntroAgainstAFarBossIsCutAtTwoPointTwo) {
    // A gap of 2000 keeps the hero from reaching the boss on foot, so the time cut has to end the
    // walk.
    Challenge c(
        [](fixture::Root &root) { root.doc("data/combat/encounter_flow.json")["first_enemy_gap"] = 2000.0; });
    GameState &g = c.g();
    g.begin_stage_boss();
    EXPECT_NEAR(c.until("reveal"), GameState::BOSS_INTRO_RUN, STEP + 1e-9);
    ASSERT_FALSE(g.combat().enemies.empty());
    EXPECT_EQ(g.combat().encounter_phase(), EncounterPhase::BossIntro);
    // The cut puts the hero where the walk would have ended: the boss's x less its frontage and
    // the hero's reach.
    EXPECT_NEAR(c.until("ready"), 2.2, STEP + 1e-9);
    const Enemy &boss = g.combat().enemies.front();
    EXPECT_NEAR(g.combat().hero_position.x, boss.position.x - boss.contact_frontage - g.fight().hero_reach(),
                1e-9);
    // The ready beat lasts 0.3 seconds here, from 2.2 to 2.5.
    EXPECT_NEAR(c.until("fight"), 2.5, STEP + 1e-9);
    EXPECT_EQ(g.combat().encounter_phase(), EncounterPhase::Terminal);
    // `until` returns right after the tick that reports the fight, so the terminal clock must
    // still stand at 0: the seconds of the intro are not taken from the fight.
    EXPECT_EQ(g.combat().terminal_elapsed, 0.0);
    EXPECT_FALSE(g.combat().boss_intro);
    EXPECT_EQ(c.steps(), (std::vector<std::string>{"run", "reveal", "ready", "fight"}));
}

TEST(BossIntro, ADashRevealsAtOnceAndRunsSixTimesFaster) {
    // Twice the gap of the test before, so that even a dashing hero is still on the way after 2.2
    // seconds.
    Challenge c(
        [](fixture::Root &root) { root.doc("data/combat/encounter_flow.json")["first_enemy_gap"] = 4000.0; });
    GameState &g = c.g();
    g.begin_stage_boss();
    EXPECT_TRUE(g.dash_boss_intro());
    // The reveal comes from the dash call itself, before any tick has run.
    EXPECT_EQ(c.steps(), (std::vector<std::string>{"run", "reveal"}));
    const double x = g.combat().hero_position.x;
    g.tick(STEP);
    // At 1260 units a second, one tick of 1/30 second moves the hero 42 units. The walking speed
    // behind the "six times" is 210.
    EXPECT_NEAR(g.combat().hero_position.x - x, 1260.0 * STEP, 1e-6);
    // The tick above was made directly and is not on the challenge's clock, so this answer is one
    // STEP short. The bound of 2.2 is only stricter for it, and the difference taken below is not
    // touched. The limit is raised to 8 because the run outlasts the default of 5.
    const double ready = c.until("ready", 8.0);
    ASSERT_GT(ready, 2.2); // no cut while dashing
    // After a dash the ready beat is 0.1 seconds instead of 0.3.
    EXPECT_NEAR(c.until("fight", 8.0) - ready, 0.1, STEP + 1e-9);
}

TEST(BossIntro, ASkipFinishesInOneCallAndOnlyOnce) {
    Challenge c;
    GameState &g = c.g();
    // Before a challenge begins there is no intro to shorten, so both calls refuse.
    EXPECT_FALSE(g.skip_boss_intro());
    EXPECT_FALSE(g.dash_boss_intro());
    g.begin_stage_boss();
    EXPECT_TRUE(g.skip_boss_intro());
    // A skip still reports the reveal but leaves out "ready", and all of it happens without a
    // tick.
    EXPECT_EQ(c.steps(), (std::vector<std::string>{"run", "reveal", "fight"}));
    ASSERT_FALSE(g.combat().enemies.empty());
    EXPECT_NEAR(g.combat().hero_position.x, FightProbe(g)._boss_engage_x(g.combat().enemies.front()), 1e-9);
    EXPECT_EQ(g.combat().encounter_phase(), EncounterPhase::Terminal);
    // The first skip has ended the intro, so the second finds nothing to do.
    EXPECT_FALSE(g.skip_boss_intro());
}

TEST(BossPatterns, RunInListOrderAndRepeat) {
    Fight f(
        [](fixture::Root &root) {
            Dict &b = boss_a(root);
            // The delay is set twice, here in the content and below on the state, because the boss
            // is placed by hand and its first pattern time has to be given by hand too.
            b["initial_pattern_delay_seconds"] = 6.0;
            b["patterns"] = List{pattern("A", Dict{{"kind", "barrier"}, {"duration", 1.0}}),
                                 pattern("B", Dict{{"kind", "enrage"}, {"duration", 1.0}}),
                                 pattern("C", Dict{{"kind", "vulnerable"}, {"duration", 1.0}})};
        },
        10);
    GameState &g = f.g();
    f.add(boss_foe());
    g.combat().boss_next_pattern = 6.0;
    std::vector<std::pair<std::string, double>> announced;
    double t = 0.0;
    // 200 steps of 0.25 cover 50 seconds. With 2 seconds of telegraph and 8 of recovery the
    // patterns are announced at 6, 16, 26 and 36, so the list wraps round within the run. Steps of
    // 0.25 add up without rounding error.
    for (int i = 0; i < 200; ++i) {
        const bool was = g.combat().boss_telegraph.active;
        FightProbe(g)._boss_tick(0.25);
        t += 0.25;
        // Only the change from inactive to active counts; otherwise a telegraph would be noted
        // again at each step it lasts.
        if (!was && g.combat().boss_telegraph.active)
            announced.emplace_back(g.combat().boss_telegraph.pattern_id, t);
    }
    ASSERT_GE(announced.size(), 4u);
    EXPECT_EQ(announced[0].first, "A");
    EXPECT_NEAR(announced[0].second, 6.0, 1e-6);
    EXPECT_EQ(announced[1].first, "B");
    EXPECT_NEAR(announced[1].second, 6.0 + 2.0 + 8.0, 1e-6); // telegraph, then the recovery
    EXPECT_EQ(announced[2].first, "C");
    EXPECT_EQ(announced[3].first, "A");
    const std::vector<Dict> telegraphs = f.events("telegraph");
    ASSERT_FALSE(telegraphs.empty());
    // The keys a telegraph event has to carry. Only their presence is checked, not their values.
    for (const char *key : {"active", "index", "pattern_id", "boss_id", "boss_uid", "label", "duration",
                            "remaining", "counter_hint", "telegraph_style"})
        EXPECT_TRUE(telegraphs[0].contains(key)) << key;
    const std::vector<Dict> skills = f.events("boss_skill");
    ASSERT_FALSE(skills.empty());
    EXPECT_EQ(json::text(skills[0], "pattern_id"), "A");
    EXPECT_EQ(json::text(skills[0], "kind"), "barrier");
    EXPECT_EQ(json::text(skills[0], "boss_uid"), "b1");
    // The resolving mark must be down again between patterns, after several of them have run.
    EXPECT_FALSE(g.combat().boss_resolving);
}

// A telegraph is tied to its boss by uid, list index and pattern id. Each round spoils one of the
// three and leaves the other two right, so each check has to work without the others.
TEST(BossPatterns, ATelegraphThatNoLongerMatchesIsDropped) {
    Fight f(nullptr, 10);
    GameState &g = f.g();
    f.add(boss_foe());
    g.combat().boss_next_pattern = 0.0;
    FightProbe(g)._boss_tick(0.1);
    ASSERT_TRUE(g.combat().boss_telegraph.active);
    for (auto spoil : std::vector<std::function<void(BossTelegraph &)>>{
             [](BossTelegraph &t) { t.boss_uid = "other"; }, [](BossTelegraph &t) { t.index = 7; },
             [](BossTelegraph &t) { t.pattern_id = "gone"; }}) {
        BossTelegraph t = g.combat().boss_telegraph;
        // The round before dropped its telegraph, so a new one is started by making the next
        // pattern due at once. The first round uses the one made above.
        if (!t.active) {
            g.combat().boss_next_pattern = 0.0;
            FightProbe(g)._boss_tick(0.1);
            t = g.combat().boss_telegraph;
        }
        // The spoiling is done on a copy, which is then written back as the fight's telegraph.
        spoil(t);
        g.combat().boss_telegraph = t;
        FightProbe(g)._boss_tick(0.1);
        EXPECT_FALSE(g.combat().boss_telegraph.active);
    }
    // Shows that the three telegraphs were dropped and did not go off: no pattern took effect.
    EXPECT_TRUE(f.events("boss_skill").empty());
}

TEST(BossPatterns, RecoveryFollowsThePhaseTwoRule) {
    struct Case {
        double health_share;
        double multiplier;
        double expected;
    };
    // The base is 8 seconds. At 40% health a multiplier of 0.5 gives 4. A multiplier of 0.25 would
    // give 2, but 3 is expected, so the shortened recovery has a floor. At 60% health the second
    // phase has not begun and the full 8 stay.
    for (const Case &k : {Case{0.4, 0.5, 4.0}, Case{0.4, 0.25, 3.0}, Case{0.6, 0.25, 8.0}}) {
        Fight f([&](fixture::Root &root) { boss_a(root)["phase_two_interval_multiplier"] = k.multiplier; },
                10);
        Enemy b = boss_foe(200.0, 1000.0);
        // The share is taken from the enemy's own maximum, so the phase hangs on hp against max_hp
        // and not on a fixed amount.
        b.hp = k.health_share * b.max_hp;
        EXPECT_DOUBLE_EQ(FightProbe(f.g())._boss_recovery(b, Dict{{"minimum_repeat_seconds", 8.0}}),
                         k.expected)
            << k.health_share << " " << k.multiplier;
    }
}

TEST(BossEffects, EachKindDoesItsPart) {
    struct Case {
        Dict effect;
        std::function<void(Fight &)> check;
    };
    // Each effect is resolved on a fresh fight against the same boss: health 500 of 1000, attack
    // 50, element Wind and 2 seconds of guard left, with a hero whose affliction resist is 0.25.
    // The expected numbers come from these.
    const std::vector<Case> cases{
        {Dict{{"kind", "strike"}, {"attack_coefficient", 1.0}, {"hits", 2}},
         [](Fight &f) {
             EXPECT_EQ(f.events("enemy_attack_start").size(), 1u);
             // The fallback of -1 makes a missing windup fail, where a fallback of 0 would pass
             // unseen. Both hits belong to one attack start.
             EXPECT_EQ(json::num(f.events("enemy_attack_start")[0], "windup", -1), 0.0);
             EXPECT_EQ(hero_hits(f), 2u);
         }},
        {Dict{{"kind", "volley"}, {"attack_coefficient", 0.5}, {"hits", 3}},
         [](Fight &f) { EXPECT_EQ(hero_hits(f), 3u); }},
        {Dict{{"kind", "poison"}, {"dot_coefficient", 0.2}, {"duration", 4.0}},
         [](Fight &f) {
             ASSERT_EQ(f.g().combat().debuffs.size(), 1u);
             EXPECT_EQ(f.g().combat().debuffs[0].id, "poison");
             // 50 attack times 0.2 gives 10 a second. The resist of 0.25 is not in this figure,
             // which would be 7.5 with it.
             EXPECT_DOUBLE_EQ(f.g().combat().debuffs[0].dps, 10.0);
         }},
        {Dict{{"kind", "scorch"}, {"dot_coefficient", 0.1}, {"duration", 4.0}},
         [](Fight &f) {
             ASSERT_EQ(f.g().combat().debuffs.size(), 1u);
             // The effect kind is "scorch", but the debuff it leaves has the id "burn"; code that
             // looks for it must use the latter.
             EXPECT_EQ(f.g().combat().debuffs[0].id, "burn");
         }},
        {Dict{{"kind", "drain"}, {"focus_amount", 40.0}, {"heal_fraction", 0.1}},
         [](Fight &f) {
             // Here the resist does count: of the 40 focus to be drained, 30 go, leaving 70.
             EXPECT_DOUBLE_EQ(f.g().combat().focus, 100.0 - 40.0 * 0.75);
             // The heal is a share of maximum health: 0.1 of 1000 on top of 500.
             EXPECT_DOUBLE_EQ(f.find("b1")->hp, 600.0);
         }},
        {Dict{{"kind", "barrier"}, {"duration", 5.0}, {"reduction", 0.5}},
         [](Fight &f) {
             // The new guard takes the place of the 2 seconds still running; the times do not add
             // up to 7.
             EXPECT_EQ(f.find("b1")->guard_time, 5.0);
             EXPECT_EQ(f.find("b1")->guard_reduction, 0.5);
         }},
        {Dict{{"kind", "enrage"}, {"duration", 6.0}, {"attack_bonus", 0.3}},
         [](Fight &f) {
             EXPECT_EQ(f.find("b1")->enrage_time, 6.0);
             EXPECT_EQ(f.find("b1")->enrage_bonus, 0.3);
         }},
        {Dict{{"kind", "summon"}, {"count", 2}, {"enemy_id", "enemy_02"}},
         [](Fight &f) {
             const auto &list = f.g().combat().enemies;
             ASSERT_EQ(list.size(), 3u);
             // Entry 0 is the boss, and the summoned enemies follow it in the list.
             for (size_t i = 1; i < 3; ++i) {
                 const Enemy &add = list[i];
                 EXPECT_EQ(add.id, "enemy_02");
                 EXPECT_EQ(add.name, "Hound");
                 // A summoned enemy is scaled from the boss and not from its own record: 6% of the
                 // boss's maximum health, which is 60, and 35% of its attack, which is 17.5.
                 EXPECT_DOUBLE_EQ(add.max_hp, 1000.0 * 0.06);
                 EXPECT_DOUBLE_EQ(add.hp, add.max_hp);
                 EXPECT_DOUBLE_EQ(add.attack, 50.0 * 0.35);
                 // Not being terminal keeps a summoned enemy apart from the boss that the stage is
                 // about.
                 EXPECT_FALSE(add.terminal);
                 EXPECT_TRUE(add.summoned.value_or(false));
                 EXPECT_EQ(add.contact_frontage, 18.0);
                 // The first stands at the boss's front edge, 200 - 34 = 166, and the second 12
                 // units behind it at 178.
                 EXPECT_DOUBLE_EQ(add.position.x, 200.0 - 34.0 + double(i - 1) * 24.0 * 0.5);
             }
         }},
        {Dict{{"kind", "shift_element"}},
         [](Fight &f) {
             // The boss starts as Wind, so Water proves that the element really changed. The
             // change is also told to the view as an action and to the player as a line of text.
             EXPECT_EQ(f.find("b1")->affinity_element, Element::Water);
             ASSERT_EQ(f.events("action").size(), 1u);
             EXPECT_EQ(json::text(f.events("action")[0], "element"), "water");
             EXPECT_EQ(f.cg.f->rec.events.back(), "Bell Warden turns Water.");
         }},
        {Dict{{"kind", "vulnerable"}, {"duration", 3.0}, {"multiplier", 1.8}},
         [](Fight &f) {
             EXPECT_EQ(f.find("b1")->vuln_time.value_or(0), 3.0);
             EXPECT_EQ(f.find("b1")->vuln_multiplier.value_or(0), 1.8);
             // Being vulnerable also ends the guard that was set up with 2 seconds left, so the
             // two do not overlap.
             EXPECT_EQ(f.find("b1")->guard_time, 0.0);
         }},
    };
    for (const Case &k : cases) {
        Fight f(nullptr, 10);
        // Set above zero so that the cases can tell which effects it weakens.
        f.stats().affliction_resist = 0.25;
        Enemy b = boss_foe(200.0, 1000.0);
        b.hp = 500.0;
        b.name = "Bell Warden";
        b.affinity_element = Element::Wind;
        b.guard_time = 2.0;
        f.add(b);
        // Calls the effect directly, with no telegraph or pattern cycle before it, so nothing but
        // the effect itself changes the fight.
        FightProbe(f.g())._resolve_boss_effect("b1", k.effect, f.g().combat_generation());
        SCOPED_TRACE(json::text(k.effect, "kind"));
        k.check(f);
    }
}

TEST(BossEffects, NoSummonInACompanionDuelOrOfAMissingEnemy) {
    // Each pass gives one reason to refuse: the first has the duel mode, the second an enemy id
    // that no record has. The boss alone must be left in the list.
    for (const bool duel : {true, false}) {
        Fight f(nullptr, 10);
        f.add(boss_foe());
        if (duel)
            f.g().combat().mode = FightMode::Advance;
        const Dict effect{{"kind", "summon"}, {"count", 2}, {"enemy_id", duel ? "enemy_01" : "enemy_nobody"}};
        FightProbe(f.g())._resolve_boss_effect("b1", effect, f.g().combat_generation());
        EXPECT_EQ(f.g().combat().enemies.size(), 1u) << duel;
    }
}

TEST(BossEffects, AHitThatFellsTheHeroEndsThePattern) {
    Fight f(
        [](fixture::Root &root) {
            // One pattern that both hits and poisons, so that a fall in the middle of its hits
            // shows whether the rest still runs.
            boss_a(root)["patterns"] = List{pattern("P", Dict{{"kind", "poison"},
                                                              {"attack_coefficient", 1.0},
                                                              {"hits", 3},
                                                              {"dot_coefficient", 0.5},
                                                              {"duration", 4.0}}),
                                            pattern("Q", Dict{{"kind", "strike"}})};
            // Without this document the distance would be the default 0, and the missing knockback
            // below would prove little.
            root.doc("data/combat/boss_knockback_v1.json") = Dict{{"distance_world_units", 200.0}};
        },
        10);
    GameState &g = f.g();
    f.add(boss_foe());
    // Two strikes of 50 fell a hero of 80 (defense 0).
    g.combat().hero_hp = 80.0;
    g.combat().boss_next_pattern = 0.0;
    // The first tick starts the telegraph, and the second, as long as the default telegraph of
    // `pattern`, brings the effect.
    FightProbe(g)._boss_tick(0.1);
    FightProbe(g)._boss_tick(2.0);
    // The hero goes from 80 to 30 and then to the fall, so the third hit is left out, and so is
    // the poison that would follow the hits.
    EXPECT_EQ(hero_hits(f), 2u);
    EXPECT_LE(g.combat().hero_hp, 0.0);
    EXPECT_TRUE(g.combat().debuffs.empty());
    EXPECT_FALSE(g.combat().knockback);
    // Ending early must still clear the resolving mark and the telegraph, or the fight would be
    // left in the middle of a pattern.
    EXPECT_FALSE(g.combat().boss_resolving);
    EXPECT_FALSE(g.combat().boss_telegraph.active);
}

TEST(BossTimeLimit, ModesTerminalKindsAndTheBossesOwnLimit) {
    struct Case {
        FightMode mode;
        TerminalKind kind;
        double own;
        double expected;
    };
    // The boss's own limit counts for a region boss and in the arena, where 0 falls back to the
    // shared limits of 45 and 30. A stage boss in Boss mode gets 30 even with a limit of 50 of its
    // own, and a trial likewise passes over the 20. Advance gives 45 whatever the boss says,
    // although its terminal kind here is Boss.
    const std::vector<Case> cases{
        {FightMode::Boss, TerminalKind::RegionBoss, 20.0, 20.0},
        {FightMode::Boss, TerminalKind::RegionBoss, 0.0, 45.0},
        {FightMode::Field, TerminalKind::Boss, 0.0, 30.0},
        {FightMode::Boss, TerminalKind::Boss, 50.0, 30.0},
        {FightMode::Arena, TerminalKind::Boss, 50.0, 50.0},
        {FightMode::Arena, TerminalKind::Boss, 0.0, 30.0},
        {FightMode::Trial, TerminalKind::Boss, 20.0, 30.0},
        {FightMode::Advance, TerminalKind::Boss, 20.0, 45.0},
    };
    for (const Case &k : cases) {
        Fight f(
            [&](fixture::Root &root) {
                // Two different values, so that a result shows which of the shared limits was
                // used.
                root.doc("data/combat/field_cycle.json") =
                    Dict{{"region_boss_time_limit_seconds", 45.0}, {"guardian_time_limit_seconds", 30.0}};
                // With 0 the boss's record is left as the fixture has it, so no limit of 0 is
                // written into the content.
                if (k.own > 0.0)
                    boss_a(root)["time_limit_seconds"] = k.own;
            },
            10);
        f.g().combat().mode = k.mode;
        f.g().combat().terminal_kind = k.kind;
        EXPECT_DOUBLE_EQ(f.g().stage_boss_time_limit(), k.expected)
            << text_of(k.mode) << " " << text_of(k.kind) << " " << k.own;
    }
}

TEST(OpeningDamage, DoublesOnlyTheFirstFieldAndBossStages) {
    struct Case {
        int stage;
        FightMode mode;
        double expected;
    };
    // Stage 5 is the last with the doubled factor and 6 the first without. The dungeon case uses
    // stage 3, inside the range, so only its mode can be what turns the factor off.
    for (const Case &k : {Case{5, FightMode::Field, 2.0}, Case{5, FightMode::Boss, 2.0},
                          Case{6, FightMode::Field, 1.0}, Case{3, FightMode::Dungeon, 1.0}}) {
        Fight f(nullptr, k.stage);
        f.g().combat().mode = k.mode;
        EXPECT_EQ(f.g().opening_damage_factor(), k.expected) << k.stage << " " << text_of(k.mode);
    }
}

TEST(HeroFall, ABeatInTheShownModesAndAtOnceElsewhere) {
    for (const FightMode mode : {FightMode::Field, FightMode::Boss, FightMode::Dungeon, FightMode::Trial,
                                 FightMode::Advance, FightMode::Arena}) {
        Fight f(nullptr, 10);
        TracingGame &g = f.g();
        Enemy striker = foe("e1", 120.0);
        // The striker is caught in the middle of an attack, with a windup and a channel both
        // running, to see which of them the hero's fall breaks off.
        striker.windup = 0.2;
        striker.channel = 0.5;
        striker.action = EnemyAction::Attack;
        f.add(striker);
        g.combat().mode = mode;
        g.combat().hero_hp = 0.0;
        // Of the modes in the list, the arena is the one that ends without a beat.
        const bool beat = mode != FightMode::Arena;
        FightProbe(g)._hero_fell();
        if (beat)
            FightProbe(g)._hero_fell(); // a beat runs once
        SCOPED_TRACE(std::string(text_of(mode)));
        EXPECT_EQ(g.combat().hero_death_beat.has_value(), beat);
        if (!beat) {
            // Without a beat the fight is finished within the call itself, with the fall as its
            // cause.
            ASSERT_EQ(g.finishes.size(), 1u);
            EXPECT_EQ(g.finishes[0].cause, "hero_death");
            continue;
        }
        // While the beat is pending the fight must not be finished yet. The single death event
        // also shows that the second call did not start the beat over.
        EXPECT_TRUE(g.finishes.empty());
        const std::vector<Dict> deaths = f.events("death");
        ASSERT_EQ(deaths.size(), 1u);
        EXPECT_EQ(json::num(deaths[0], "beat"), 1.4);
        EXPECT_EQ(g.combat().hero_action, HeroAction::Death);
        // The windup is dropped, so the blow being prepared cannot land on a fallen hero, but the
        // channel keeps its time.
        EXPECT_FALSE(f.find("e1")->windup);
        EXPECT_EQ(f.find("e1")->channel, 0.5);
        EXPECT_EQ(f.find("e1")->action, EnemyAction::Idle);
    }
}

namespace {

// A fight with knockback rules and a boss whose patterns are a drain first and a volley later.
Fight knockback_fight(Dict rules) {
    // The rules are moved into the edit function, which owns them from then on; `rules` is empty
    // in the outer function afterwards.
    return Fight(
        [rules = std::move(rules)](fixture::Root &root) {
            root.doc("data/combat/boss_knockback_v1.json") = rules;
            boss_a(root)["patterns"] =
                List{pattern("D", Dict{{"kind", "drain"}, {"attack_coefficient", 0.1}}),
                     pattern("V", Dict{{"kind", "volley"}, {"attack_coefficient", 0.1}})};
        },
        10);
}

} // namespace

TEST(BossKnockback, TheFlightEasesOutAndTheFloorHolds) {
    Fight f = knockback_fight(Dict{{"distance_world_units", 360.0}});
    GameState &g = f.g();
    f.add(boss_foe(900.0));
    // No pattern is named in the rules, so one is picked from the boss's list: the volley,
    // although the drain comes first.
    EXPECT_EQ(boss_knockback::pattern_for(g, "boss_a"), "V");
    g.combat().hero_position.x = 500.0;
    // The hero stands 90 units ahead of the camera at the start, 500 against 410, which is the 90
    // in the camera sum below.
    g.combat().camera_offset = {410.0, 0.0};
    boss_knockback::start(g);
    ASSERT_TRUE(g.combat().knockback);
    // 500 - 360 = 140, well above the floor, so the throw has its full length.
    EXPECT_EQ(g.combat().knockback->to_x, 140.0);
    // Nine ticks of 0.025 make 0.225 seconds, half of the default flight of 0.45. Easing out, the
    // hero has covered 270 of the 360 units by then.
    for (int i = 0; i < 9; ++i)
        boss_knockback::tick(g, 0.025);
    EXPECT_NEAR(g.combat().hero_position.x, 230.0, 1e-6); // three quarters of the way at half the time
    for (int i = 0; i < 9; ++i)
        boss_knockback::tick(g, 0.025);
    EXPECT_EQ(g.combat().knockback->phase, "land");
    EXPECT_NEAR(g.combat().hero_position.x, 140.0, 1e-6);
    EXPECT_EQ(f.events("knockback_land").size(), 1u);
    // The camera stayed until the hero fell past its room, then followed: 140 - 90 + 110.
    EXPECT_NEAR(g.combat().camera_offset.x, 160.0, 1e-6);
    // Fourteen ticks make 0.35 seconds, after which the landing is over and the hero runs back.
    for (int i = 0; i < 14; ++i)
        boss_knockback::tick(g, 0.025);
    EXPECT_EQ(g.combat().knockback->phase, "run");
    boss_knockback::tick(g, 0.1);
    // The run back goes at 210 units a second, so 0.1 second gives 21.
    EXPECT_NEAR(g.combat().hero_position.x, 140.0 + 21.0, 1e-6);

    Fight low = knockback_fight(Dict{{"distance_world_units", 360.0}});
    low.g().combat().hero_position.x = 200.0;
    boss_knockback::start(low.g());
    // 200 - 360 would be -160; the floor stops the throw at -20.
    EXPECT_EQ(low.g().combat().knockback->to_x, -20.0);
}

TEST(BossKnockback, OnlyAHurtingKnockbackPatternThrowsAndTheCooldownCountsFromTheEnd) {
    Fight f = knockback_fight(Dict{{"distance_world_units", 100.0}});
    GameState &g = f.g();
    f.add(boss_foe(900.0));
    const Enemy &boss = *f.find("b1");
    const Dict volley = pattern("V", Dict{{"kind", "volley"}});
    // The last argument of `after_pattern` is the hero's health and shield together from before
    // the pattern. Passing the present sum means unhurt, and 10 more means that the pattern took
    // 10.
    const double hp = g.combat().hero_hp + g.combat().shield;
    boss_knockback::after_pattern(g, boss, volley, hp); // unhurt
    EXPECT_FALSE(g.combat().knockback);
    // This time the hero is hurt, but by the drain, which is not the boss's knockback pattern.
    boss_knockback::after_pattern(g, boss, pattern("D", Dict{{"kind", "drain"}}), hp + 10.0);
    EXPECT_FALSE(g.combat().knockback);
    // With no dodge chance the throw must leave the random state as it was; an extra roll would
    // shift each later result drawn from it.
    const uint64_t roll = g.rng().state();
    boss_knockback::after_pattern(g, boss, volley, hp + 10.0);
    ASSERT_TRUE(g.combat().knockback);
    EXPECT_EQ(g.rng().state(), roll); // no dodge chance, no roll
    EXPECT_EQ(f.events("knockback").size(), 1u);
    // The knockback ends at 40, and the default cooldown of 12 is added to that, giving 52. The
    // moment it started does not matter.
    g.combat().elapsed = 40.0;
    boss_knockback::finish(g);
    EXPECT_EQ(g.combat().knockback_ready_at, 52.0);
    EXPECT_EQ(f.events("knockback_end").size(), 1u);
    g.combat().elapsed = 51.9;
    EXPECT_FALSE(boss_knockback::ready(g));
    // The bound is inclusive: 51.9 is too early, 52 itself is ready.
    g.combat().elapsed = 52.0;
    EXPECT_TRUE(boss_knockback::ready(g));
}

TEST(BossKnockback, TheRunStopsAtAnEnemyAndFollowEndsTheHold) {
    Fight f = knockback_fight(Dict{{"distance_world_units", 100.0}});
    GameState &g = f.g();
    g.combat().hero_position.x = 400.0;
    boss_knockback::start(g);
    // The throw takes the hero from 400 back to 300, so the enemy at 360 stands in the way of the
    // run back. It is added after the start.
    f.add(foe("e1", 360.0));
    // The cap of 100 ticks, or 5 seconds, lets a run that does not stop fail the checks below
    // instead of looping without end.
    for (int i = 0; i < 100 && g.combat().knockback && g.combat().knockback->phase != "hold"; ++i)
        boss_knockback::tick(g, 0.05);
    ASSERT_TRUE(g.combat().knockback);
    EXPECT_EQ(g.combat().knockback->phase, "hold");
    // In the hold the knockback still exists but no longer moves the hero, so the tick answers
    // false and leaves control to others.
    EXPECT_FALSE(boss_knockback::owns_hero(g));
    EXPECT_FALSE(boss_knockback::tick(g, 0.05));
    // The hold goes on at 390 and ends at 400, the x the hero was thrown from. Ending it removes
    // the knockback, and the view state is empty from then on.
    EXPECT_TRUE(boss_knockback::follow(g, 390.0));
    EXPECT_FALSE(boss_knockback::follow(g, 400.0));
    EXPECT_FALSE(g.combat().knockback);
    EXPECT_TRUE(boss_knockback::view_state(g).empty());
}

TEST(BossTraits, FirstHitGuardRegrowthAndSoulHunger) {
    Fight f(
        [](fixture::Root &root) {
            Dict &b = boss_a(root);
            b["trait"] = Dict{{"kind", "first_hit_guard"}, {"id", "guard"}, {"reduction", 0.8}};
        },
        10);
    GameState &g = f.g();
    Enemy &boss = f.add(boss_foe());
    // The trait asks for a reduction of 0.8, which would leave 0.2, but the factor is 0.5: the
    // reduction is held to half.
    EXPECT_EQ(boss_traits::incoming_factor(g, boss, "skill_1"), 0.5);
    // The guard works once for each skill, so the same skill does full damage the second time. A
    // hit with no skill name is not guarded at all.
    EXPECT_EQ(boss_traits::incoming_factor(g, boss, "skill_1"), 1.0);
    EXPECT_EQ(boss_traits::incoming_factor(g, boss, ""), 1.0);
    // 70 different skills have now hit the boss, but the list of those seen must stay bounded at
    // 65 entries or fewer.
    for (int i = 2; i <= 70; ++i)
        boss_traits::incoming_factor(g, boss, "skill_" + std::to_string(i));
    EXPECT_LE(boss.trait_seen.size(), 65u);

    Fight r(
        [](fixture::Root &root) {
            boss_a(root)["trait"] = Dict{{"kind", "regrow"}, {"id", "regrow"}, {"at", 0.5}, {"heal", 0.3}};
        },
        10);
    Enemy &grows = r.add(boss_foe(200.0, 1000.0));
    grows.hp = 600.0;
    // 600 of 1000 is above the threshold of 0.5, so nothing happens and the trait is not used up.
    boss_traits::after_damage(r.g(), grows);
    EXPECT_EQ(grows.hp, 600.0);
    grows.hp = 400.0;
    boss_traits::after_damage(r.g(), grows);
    // The health ends at 500, not at the 700 that 0.3 of 1000 on top of 400 would make, so the
    // heal is limited.
    EXPECT_EQ(grows.hp, 500.0);
    grows.hp = 400.0;
    // Back below the threshold, but the regrowth has been spent: the health stays at 400 and no
    // second event is sent.
    boss_traits::after_damage(r.g(), grows);
    EXPECT_EQ(grows.hp, 400.0);
    ASSERT_EQ(r.events("boss_trait").size(), 1u);
    EXPECT_EQ(json::text(r.events("boss_trait")[0], "id"), "regrow");

    Fight s(
        [](fixture::Root &root) {
            boss_a(root)["trait"] = Dict{{"kind", "soul_hunger"},
                                         {"id", "hunger"},
                                         {"pattern", "p1"},
                                         {"max_stacks", 3},
                                         {"attack_per_stack", 0.1}};
        },
        10);
    Enemy &hungry = s.add(boss_foe());
    // The first of five patterns is "p2" and does not feed the trait. The other four do, but the
    // stacks stop at 3.
    for (int i = 0; i < 5; ++i)
        boss_traits::after_pattern(s.g(), hungry, Dict{{"id", i == 0 ? "p2" : "p1"}});
    // The stacks add to the base attack and do not multiply each other: 50 times 1.3 is 65, where
    // compounding would give 66.55.
    EXPECT_NEAR(hungry.attack, 50.0 * 1.3, 1e-9);
    // One event for each stack gained; the fourth "p1", at the limit, sends none.
    ASSERT_EQ(s.events("boss_trait").size(), 3u);
    EXPECT_EQ(json::whole(s.events("boss_trait")[2], "stacks"), 3);
}

TEST(BossContent, ASummonNamingNoEnemyIsAContentError) {
    CombatGame cg([](fixture::Root &root) {
        boss_a(root)["patterns"] = List{pattern("a", Dict{{"kind", "strike"}}),
                                        pattern("b", Dict{{"kind", "summon"}, {"enemy_id", "enemy_nobody"}})};
    });
    // The matching message is counted, not the whole error list, so other errors of this content
    // do not disturb the test. Exactly one match also rules out a report for the strike or a
    // double one for the summon.
    int found = 0;
    for (const std::string &e : cg.data->errors)
        found += e == "data/bosses.json: boss_a.patterns: summon names no enemy";
    EXPECT_EQ(found, 1);
}
