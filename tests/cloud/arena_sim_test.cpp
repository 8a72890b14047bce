// The arena fight as the device and the server both run it: the generator's draws pinned from an
// independent reckoning, the step's timing rules, the order of the two sides, the draws made for
// every hit, the cut log and the time-out, one whole seeded fight pinned event by event, and the bots.

#include "cloud/arena_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace ac = arena_client;

namespace {

// Three small fighters: a duelist with every kind of strike, a guard with one multi-hit skill, and a
// dummy that never strikes, to time the other side against.
ac::Snapshot duelist() {
    ac::Snapshot s;
    s.attack = 120.0;
    s.hp = 2000.0;
    s.attack_speed = 1.6;
    s.crit = 0.25;
    s.crit_mult = 2.0;
    s.heal_per_s = 15.0;
    s.skills = {{"skill_bolt", 1.8, 2, 3.0, 0}, {"", 0.6, 1, 0.0, 3}};
    s.familiar = ac::Familiar{2.5, 4.0};
    return s;
}

ac::Snapshot guard() {
    ac::Snapshot s;
    s.attack = 90.0;
    s.hp = 2600.0;
    s.attack_speed = 1.2;
    s.crit = 0.1;
    s.crit_mult = 1.8;
    s.skills = {{"skill_cap", 2.2, 3, 5.0, 0}};
    return s;
}

ac::Snapshot dummy(double hp = 100.0) {
    ac::Snapshot s;
    s.attack = 0.0;
    s.hp = hp;
    s.attack_speed = 0.0;
    return s;
}

// A harmless striker: it hits for nothing, so nobody dies and every rule of timing shows.
ac::Snapshot feather(double speed) {
    ac::Snapshot s = dummy();
    s.attack_speed = speed;
    return s;
}

std::vector<double> times_of(const ac::FightLog &log, char by, std::string_view kind) {
    std::vector<double> out;
    for (const ac::FightEvent &e : log.events)
        if (e.by == by && e.kind == kind)
            out.push_back(e.t);
    return out;
}

} // namespace

TEST(ArenaRng, FirstDrawsMatchTheSharedGenerator) {
    // Reckoned once outside this code, by a separate implementation of the same generator.
    struct Case {
        int64_t seed;
        double draws[3];
    } cases[] = {
        {0, {0.26642920868471265, 0.0003297457005828619, 0.2232720274478197}},
        {1, {0.6270739405881613, 0.002735721180215478, 0.5274470399599522}},
        {123456789, {0.2577907438389957, 0.9707721115555614, 0.7853280142880976}},
        {4294967295, {0.8964226141106337, 0.189478256739676, 0.7156526781618595}},
        {4294967301, {0.6897749109193683, 0.7727432732935995, 0.21976301027461886}},
        {1099511627853, {0.4256013557314873, 0.0422197578009218, 0.6960067297331989}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        ac::Mulberry32 draw = ac::rng(c.seed);
        for (double want : c.draws)
            EXPECT_EQ(draw(), want);
    }
    // Only the low 32 bits of a seed count.
    ac::Mulberry32 low = ac::rng(5), high = ac::rng((int64_t(1) << 32) + 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(low(), high());
}

TEST(ArenaRng, EveryDrawLiesInTheUnitInterval) {
    for (int64_t seed : {int64_t(0), int64_t(7), int64_t(4294967295), int64_t(-1), int64_t(1) << 40}) {
        ac::Mulberry32 draw = ac::rng(seed);
        for (int i = 0; i < 20000; ++i) {
            const double x = draw();
            ASSERT_GE(x, 0.0);
            ASSERT_LT(x, 1.0);
        }
    }
}

TEST(ArenaFight, BasicAttacksFallOnTheStepsTheirSpeedReaches) {
    // A step starts at (n − 1) × 0.1: ten additions of 0.1 stay just below one swing.
    struct Case {
        double speed;
        std::vector<double> first;
    } cases[] = {
        {1.0, {1.0, 2.0, 3.0}},
        {2.0, {0.4, 0.9, 1.4}},
        {1.5, {0.6, 1.3, 1.9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        const ac::FightLog log = ac::simulate(feather(c.speed), dummy(), 1);
        const std::vector<double> at = times_of(log, 'a', "basic");
        ASSERT_GE(at.size(), c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_DOUBLE_EQ(at[i], c.first[i]) << "basic " << i + 1;
    }
}

TEST(ArenaFight, TwoBasicAttacksShareAStepOnlyAboveTenASecond) {
    for (double speed : {9.9, 10.0, 10.5, 20.0}) {
        SCOPED_TRACE(speed);
        const std::vector<double> at = times_of(ac::simulate(feather(speed), dummy(), 1), 'a', "basic");
        const std::set<double> steps(at.begin(), at.end());
        EXPECT_EQ(steps.size() < at.size(), speed > 10.0);
    }
}

TEST(ArenaFight, TimersStartWhereTheirFirstStrikeIsDue) {
    // A cooldown starts at half its length; the familiar at its whole period, a hair above 0 after 100
    // steps of 0.1.
    ac::Snapshot s = feather(0.0);
    s.skills = {{"slow", 1.0, 1, 4.0, 0}, {"", 1.0, 1, 1.0, 0}};
    s.familiar = ac::Familiar{1.0, 10.0};
    const ac::FightLog log = ac::simulate(s, dummy(), 3);
    struct Case {
        const char *kind;
        std::vector<double> first;
    } cases[] = {
        {"slow", {1.9, 5.9, 9.9}},
        // An entry without an id is named by its place.
        {"skill_1", {0.5, 1.5, 2.5}},
        {"familiar", {10.0, 20.0, 30.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<double> at = times_of(log, 'a', c.kind);
        ASSERT_GE(at.size(), c.first.size());
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_DOUBLE_EQ(at[i], c.first[i]) << "strike " << i + 1;
    }
}

TEST(ArenaFight, ACountedSkillFollowsEveryThirdBasicAttack) {
    ac::Snapshot s = feather(2.0);
    s.skills = {{"third", 1.0, 2, 0.0, 3}};
    const ac::FightLog log = ac::simulate(s, dummy(), 9);
    std::vector<std::string> kinds;
    for (size_t i = 0; i < 12 && i < log.events.size(); ++i)
        kinds.push_back(log.events[i].kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"basic", "basic", "basic", "third", "third", "basic", "basic",
                                               "basic", "third", "third", "basic", "basic"}));
    // The skill's hits fall in the step of the basic attack they follow.
    EXPECT_EQ(log.events[2].t, log.events[3].t);
}

TEST(ArenaFight, TheSidesTakeTurnsGoingFirst) {
    const ac::FightLog log = ac::simulate(feather(10.0), feather(10.0), 2);
    ASSERT_GE(log.events.size(), 6u);
    const char want[] = {'a', 'd', 'd', 'a', 'a', 'd'};
    const double at[] = {0.0, 0.0, 0.1, 0.1, 0.2, 0.2};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(log.events[i].by, want[i]) << i;
        EXPECT_DOUBLE_EQ(log.events[i].t, at[i]) << i;
    }
}

TEST(ArenaFight, HarmlessSidesRunOutTheClockAndTheDefenderKeepsTheTie) {
    const ac::FightLog log = ac::simulate(feather(1.0), feather(1.0), 4);
    EXPECT_EQ(log.seconds, 60.0);
    EXPECT_EQ(log.winner, 'd');
    // Every basic attack is logged though it hurts nobody: one a second from the 11th step on.
    EXPECT_EQ(times_of(log, 'a', "basic").size(), 59u);
    EXPECT_EQ(times_of(log, 'd', "basic").size(), 59u);
    for (const ac::FightEvent &e : log.events)
        EXPECT_EQ(e.dmg, 0.0);
    // A larger share of health left wins the time-out.
    ac::Snapshot scratcher = feather(1.0);
    scratcher.attack = 1.0;
    const ac::FightLog won = ac::simulate(scratcher, feather(1.0), 4);
    EXPECT_EQ(won.seconds, 60.0);
    EXPECT_EQ(won.winner, 'a');
}

TEST(ArenaFight, EveryHitDrawsTwiceEvenWithoutACritChance) {
    ac::Snapshot s = feather(10.0);
    s.attack = 100.0;
    const ac::FightLog log = ac::simulate(s, dummy(1e9), 77);
    ac::Mulberry32 draw = ac::rng(77);
    for (size_t i = 0; i < 5; ++i) {
        draw(); // the crit roll, made though it cannot succeed
        const double spread = 0.95 + draw() * 0.1;
        EXPECT_EQ(log.events[i].dmg, 100.0 * spread) << i;
        EXPECT_FALSE(log.events[i].crit);
    }
}

TEST(ArenaFight, AFoeKilledByTheFirstHitTakesNoMore) {
    ac::Snapshot s = feather(0.0);
    s.attack = 1000.0;
    s.skills = {{"flurry", 1.0, 5, 1.0, 0}};
    const ac::FightLog log = ac::simulate(s, dummy(10.0), 5);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].kind, "flurry");
    EXPECT_EQ(log.events[0].hp_d, 0.0);
    EXPECT_GT(log.events[0].dmg, 10.0);
    EXPECT_EQ(log.winner, 'a');
    // The fight ends with the step of the kill.
    EXPECT_DOUBLE_EQ(log.seconds, 0.6);
}

TEST(ArenaFight, TheLogIsCutOnlyAfterTheFightIsDecided) {
    // Fifty-one hits a swing, two swings a step: the kill comes long after the kept events.
    ac::Snapshot s = feather(20.0);
    s.attack = 1.0;
    s.hp = 1000.0;
    s.skills = {{"storm", 1.0, 50, 0.0, 1}};
    const ac::FightLog log = ac::simulate(s, dummy(5000.0), 6);
    EXPECT_EQ(log.events.size(), ac::MAX_EVENTS);
    EXPECT_GT(log.events.back().hp_d, 0.0);
    EXPECT_EQ(log.winner, 'a');
    EXPECT_LT(log.seconds, 60.0);
}

TEST(ArenaFight, OneSeededFightIsPinnedEventByEvent) {
    // Reckoned once by a separate implementation of the shared rules; any change here parts the device
    // from the server.
    struct Row {
        double t;
        char by;
        const char *kind;
        double dmg;
        bool crit;
        double hp_a, hp_d;
    } const want[] = {
#include "arena_golden_fight.inc"
    };
    const ac::FightLog log = ac::simulate(duelist(), guard(), 20270102);
    EXPECT_EQ(log.winner, 'a');
    EXPECT_EQ(log.seconds, 4.5);
    ASSERT_EQ(log.events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const ac::FightEvent &e = log.events[i];
        EXPECT_EQ(e.t, want[i].t);
        EXPECT_EQ(e.by, want[i].by);
        EXPECT_EQ(e.kind, want[i].kind);
        EXPECT_EQ(e.dmg, want[i].dmg);
        EXPECT_EQ(e.crit, want[i].crit);
        EXPECT_EQ(e.hp_a, want[i].hp_a);
        EXPECT_EQ(e.hp_d, want[i].hp_d);
    }
    // The wire form carries the same.
    const Dict wire = ac::to_json(log);
    EXPECT_EQ(json::text(wire, "winner"), "a");
    ASSERT_EQ(json::list(wire, "events").size(), std::size(want));
    const Dict &last = json::list(wire, "events").back().as_object();
    EXPECT_EQ(json::text(last, "by"), "a");
    EXPECT_EQ(json::text(last, "kind"), "skill_bolt");
    EXPECT_EQ(json::num(last, "hp_d", -1), 0.0);
}

TEST(ArenaBots, ABotScalesThePlayersFighterByItsBand) {
    struct Case {
        const char *band;
        double lo, hi;
        int64_t offset;
    } cases[] = {
        {"weaker", 0.7, 0.8, -80},
        {"equal", 0.92, 1.08, 0},
        {"stronger", 1.15, 1.3, 80},
        {"legendary", 0.92, 1.08, 0},
    };
    ac::Snapshot mine = duelist();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.band);
        for (int64_t seed = 0; seed < 200; ++seed) {
            const ac::Bot bot = ac::bot_for(seed, mine, c.band);
            ac::Mulberry32 draw = ac::rng(seed);
            const double scale = bot.snap.attack / mine.attack;
            draw();
            ASSERT_GE(scale, c.lo - 1e-12);
            ASSERT_LT(scale, c.hi + 1e-12);
            EXPECT_DOUBLE_EQ(bot.snap.hp, mine.hp * scale);
            EXPECT_DOUBLE_EQ(bot.snap.heal_per_s, mine.heal_per_s * scale);
            EXPECT_EQ(bot.name, ac::BOT_NAMES[size_t(std::floor(draw() * 8))]);
            EXPECT_EQ(bot.points_offset, c.offset);
            EXPECT_EQ(bot.snap.attack_speed, mine.attack_speed);
            EXPECT_EQ(bot.snap.crit, mine.crit);
            EXPECT_EQ(bot.snap.skills.size(), mine.skills.size());
            EXPECT_TRUE(bot.snap.familiar.has_value());
        }
    }
    // Seed 0 draws 0.2664… then 0.0003…: an equal bot at 0.92 + 0.2664… × 0.16, the first name.
    const ac::Bot first = ac::bot_for(0, mine, "equal");
    EXPECT_DOUBLE_EQ(first.snap.attack, 120.0 * (0.92 + 0.26642920868471265 * 0.16));
    EXPECT_EQ(first.name, "Ash Sentinel");
}

TEST(ArenaBots, ARivalsLookComesFromItsNameAndBand) {
    // Hashes reckoned once outside this code.
    struct Case {
        Dict rival;
        Dict look;
    } cases[] = {
        {Dict{{"bot", true}, {"name", "Pale Lancer"}, {"band", "stronger"}},
         Dict{{"gender", "male"}, {"garb", 22}, {"weapon", "weapon_legendary_g2"}}},
        {Dict{{"bot", true}, {"name", "Ash Sentinel"}, {"band", "weaker"}},
         Dict{{"gender", "male"}, {"garb", 0}, {"weapon", "weapon_epic_g4"}}},
        // A missing band reads as "equal"; an unknown one takes the equal blades but hashes as sent.
        {Dict{{"bot", true}, {"name", "Grave Warden"}},
         Dict{{"gender", "female"}, {"garb", 0}, {"weapon", "weapon_legendary_g2"}}},
        {Dict{{"bot", true}, {"name", "Gloom Archer"}, {"band", "mythic"}},
         Dict{{"gender", "male"}, {"garb", 20}, {"weapon", "weapon_legendary_g1"}}},
        // A player keeps the look the server sent, or none.
        {Dict{{"name", "Pale Lancer"},
              {"band", "stronger"},
              {"look", Dict{{"gender", "female"}, {"garb", 90}}}},
         Dict{{"gender", "female"}, {"garb", 90}}},
        {Dict{{"bot", "yes"}, {"name", "Pale Lancer"}}, Dict{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(json::text(c.rival, "name"));
        EXPECT_EQ(ac::bot_look(c.rival), c.look);
    }
}
