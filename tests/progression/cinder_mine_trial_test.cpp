// The cinder mine's battle: every wave of an area has the same size and turns the roster by one, a
// boss area ends on stage 5's terminal foe and a plain area on its own clear, 65 s of fight time end
// any run, and each death reaches the runtime's queue exactly once.

#include "adventure/cinder_mine_trial.h"

#include "adventure/cinder_mine_schema.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_support;
using Death = CinderMineTrial::Death;

// Fight seconds in one tick, so play(80.0) comes to about 2400 ticks.
constexpr double STEP = 1.0 / 30.0;

// The test catalogue with three foes on stage 5, which the content repeats through its waves, so the
// roster has something to turn.
fixture::Root &mine_trial_root() {
    // The static reference builds the root once per process, on the first call. Every world here
    // reads that one catalogue, so a test must not edit it.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        r.files["data/balance.json"] = shipped_document("data/balance.json");
        List &enemies = r.doc("data/enemies.json")["enemies"].as_array();
        for (const char *id : {"enemy_b", "enemy_c"})
            enemies.emplace_back(Dict{{"id", id}, {"prototype", true}, {"name_en", id}, {"role", "normal"}});
        // Index 4 is the fifth stage. Its waves are replaced outright by a single one naming three
        // foes, which fixes the expected roster as a, b, c in that order.
        Dict &stage5 = r.doc("data/stages.json")["stages"].as_array()[4].as_object();
        auto spawn = [](const char *id) { return Dict{{"enemy_id", id}, {"count", 1}}; };
        stage5["waves"] =
            List{Dict{{"wave", 1}, {"spawns", List{spawn("enemy_a"), spawn("enemy_b"), spawn("enemy_c")}}}};
        r.write();
    });
    return root;
}

// Fixture areas: a boss area whose waves are 8 foes strong, a plain one of 4, and a row saved before
// the evasion and accuracy columns.
const std::vector<double> BOSS_AREA{1, 500, 7, 10, 3, 1, 100, 20, 5, 2, 2, 5.5, 2, 1, 1, 0.5, 150};
// Counting values from 0: value 0 marks a boss area, 1 is foe health, 9 times 4 is the wave size,
// 10 is the wave count, to which a plain area adds one, and 15 and 16 are evasion and accuracy.
// This row therefore gives 3 waves of 4 foes with 300 health.
const std::vector<double> PLAIN_AREA{0, 300, 5, 10, 3, 1, 100, 20, 5, 1, 2, 5.5, 2, 1, 1, 0.5, 150};
// PLAIN_AREA with its last value dropped. The length decides: at 16 values both evasion and
// accuracy are expected to come from stage 5, although 0.5 still stands at index 15.
const std::vector<double> LEGACY_AREA{0, 300, 5, 10, 3, 1, 100, 20, 5, 1, 2, 5.5, 2, 1, 1, 0.5};

// Makes the row the sole area of a table and asks for area 1, as areas count from 1. The trial is
// built with this same number, 2 for BOSS_AREA and 3 for PLAIN_AREA.
int64_t waves_of(const std::vector<double> &row) {
    cinder_mine_schema::AreaTable t;
    t.areas = {row};
    return cinder_mine_schema::waves_of(t, 1);
}

struct MineTrialWorld {
    MineTrialWorld() : f(nullptr, &mine_trial_root().pack()) {
        world = f.make();
        EXPECT_TRUE(json::flag(world->new_game(), "ok"));
    }
    // Returns a trial already standing in wave 1, because prepare_mine opens the fight. The tests
    // declare it after the world, so it is destroyed first.
    std::unique_ptr<CinderMineTrial> trial(const std::vector<double> &row, Element element = Element::None) {
        auto t =
            std::make_unique<CinderMineTrial>(world->services(), world->data(), row, waves_of(row), element);
        // 11 is an arbitrary run id that the first test reads back through run_id().
        const Dict opened = t->prepare_mine(*world, 11);
        EXPECT_TRUE(json::flag(opened, "ok")) << json::text(opened, "message");
        // Set after the opening, so the fight starts from the same generator state whatever the
        // opening drew.
        t->rng().set_state(5);
        return t;
    }
    // Declared before the world because the world is made from it; members are destroyed in
    // reverse, so the fixture also outlives the world.
    GameFixture f;
    std::unique_ptr<GameState> world;
};

std::vector<std::string> queued_ids(const CinderMineTrial &t) {
    std::vector<std::string> ids;
    for (const SpawnEntry &e : t.fight().spawn_queue())
        ids.push_back(e.id);
    return ids;
}

// Clears the field as if every foe of the wave had fallen, and calls the next wave.
void next_wave(CinderMineTrial &t) {
    // Emptying both lists by hand sends no death, so waves skipped this way add nothing to the
    // death queue.
    t.fight().spawn_queue().clear();
    t.combat().enemies.clear();
    t.next_wave();
}

void spawn_all(CinderMineTrial &t) {
    // Loops over a copy of the queue, so the iterators stay good even if spawning changes the
    // original.
    for (const SpawnEntry &e : std::deque<SpawnEntry>(t.fight().spawn_queue()))
        t.spawn_enemy(e.id, e.elite);
    // The originals are still queued after the loop; left there, later ticks could spawn the same
    // foes a second time.
    t.fight().spawn_queue().clear();
}

// Ticks until the run ends, keeping the hero standing; at most `seconds` of fight.
void play(CinderMineTrial &t, double seconds = 80.0) {
    // The tick limit keeps a run that fails to end from hanging the test. The default of 80 s lies
    // beyond the 65 s limit, so a working trial stops the loop through ended_by().
    for (int i = 0; i < int(seconds / STEP) && t.ended_by().empty(); ++i) {
        // Refilled before each tick, so damage cannot add up over the run and end it as a loss.
        t.combat().hero_hp = t.combat().hero_max_hp;
        t.tick(STEP);
    }
}

TEST(CinderMineTrial, AHeroOfAnyStageFightsOnStageFiveWithAnUntouchedCopy) {
    MineTrialWorld w;
    // A new hero has cleared nothing, so reaching stage 5 below proves that the opening does not
    // depend on progress.
    ASSERT_EQ(json::whole(w.world->state().view(), "highest_stage"), 0);
    auto t = w.trial(PLAIN_AREA);
    EXPECT_EQ(t->combat().stage, 5);
    EXPECT_EQ(t->combat().mode, FightMode::Adventure);
    EXPECT_EQ(t->run_id(), 11);
    EXPECT_EQ(json::whole(t->state().view(), "highest_stage"), 0) << "the raised stage was only for opening";
    EXPECT_FALSE(json::flag(t->state(), "auto_progress"));
    // Stage 5's foes, each once, in the order they first appear.
    std::vector<std::string> listed;
    for (const Value &wave : json::list(*w.world->data()->stage(5), "waves"))
        for (const Value &spawn : json::list(wave.get_object(), "spawns"))
            listed.push_back(json::text(spawn.get_object(), "enemy_id"));
    // With more than three entries in the stage, the three-name roster below shows that duplicates
    // were dropped and not merely absent.
    ASSERT_GT(listed.size(), 3u) << "the stage lists its foes more than once";
    EXPECT_EQ(t->roster(), (std::vector<std::string>{"enemy_a", "enemy_b", "enemy_c"}));
}

TEST(CinderMineTrial, WavesKeepTheirSizeTurnTheRosterAndHeal) {
    struct Case {
        const char *what;
        std::vector<double> row;
        int64_t waves;
        size_t foes;
    } cases[] = {
        {"a boss area: column 10 waves", BOSS_AREA, 2, 8},
        {"a plain area: one wave more", PLAIN_AREA, 3, 4},
    };
    const std::vector<std::string> roster{"enemy_a", "enemy_b", "enemy_c"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MineTrialWorld w;
        auto t = w.trial(c.row);
        for (int64_t wave = 1; wave <= c.waves; ++wave) {
            SCOPED_TRACE(wave);
            // Wave 1 was opened by prepare_mine, so the helper is called from wave 2 on.
            if (wave > 1) {
                t->combat().hero_hp = 10.0;
                next_wave(*t);
                // The heal is 6% of the health stat and is capped at it: with a stat of 200, a
                // hero at 10 would rise to 22.
                const double health = t->fight().hero_health_stat();
                EXPECT_DOUBLE_EQ(t->combat().hero_hp, std::min(health, 10.0 + 0.06 * health));
            }
            EXPECT_EQ(t->combat().wave, wave);
            EXPECT_EQ(t->combat().encounter_phase(), EncounterPhase::Wave);
            const std::vector<std::string> ids = queued_ids(*t);
            ASSERT_EQ(ids.size(), c.foes);
            // The start moves on by one foe a wave and wraps round. Wave 1 of a plain area is b,
            // c, a, b, wave 2 is c, a, b, c, and wave 3 is a, b, c, a.
            for (size_t i = 0; i < ids.size(); ++i)
                EXPECT_EQ(ids[i], roster[(i + size_t(wave)) % roster.size()]) << i;
        }
        t->combat().hero_hp = 10.0;
        next_wave(*t);
        EXPECT_EQ(t->combat().wave, c.waves) << "no wave past the count";
        EXPECT_DOUBLE_EQ(t->combat().hero_hp, 10.0) << "no heal once the waves are over";
    }
}

TEST(CinderMineTrial, FoesTakeTheAreaStatsAndTheRunsElement) {
    struct Case {
        const char *what;
        std::vector<double> row;
        bool own_evasion;
    } cases[] = {
        {"17 columns: the area's evasion and accuracy", PLAIN_AREA, true},
        {"16 columns: stage 5's own", LEGACY_AREA, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MineTrialWorld w;
        auto t = w.trial(c.row, Element::Water);
        spawn_all(*t);
        ASSERT_FALSE(t->combat().enemies.empty());
        // The expected stage values depend on the boss and elite flags, so they are worked out per
        // foe.
        for (const Enemy &e : t->combat().enemies) {
            EXPECT_EQ(e.hp, 300.0);
            EXPECT_EQ(e.max_hp, 300.0);
            EXPECT_EQ(e.attack, 5.0);
            EXPECT_EQ(e.affinity_element, Element::Water);
            EXPECT_EQ(e.evasion, c.own_evasion ? 0.5 : GameFight::stage_evasion(5, e.boss, e.elite));
            EXPECT_EQ(e.accuracy, c.own_evasion ? 150.0 : GameFight::stage_accuracy(5, e.boss));
        }
    }
}

TEST(CinderMineTrial, ABossAreaEndsOnTheTerminalFoeAndAPlainAreaOnItsClear) {
    struct Case {
        const char *what;
        std::vector<double> row;
        Death last;
    } cases[] = {
        {"boss area", BOSS_AREA, Death{"", true, 0.0}},
        {"plain area", PLAIN_AREA, Death{"area_clear", true, 0.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MineTrialWorld w;
        auto t = w.trial(c.row);
        t->set_debug_one_hit(true);
        double terminal_health = 0.0;
        // The terminal foe's health is read as it enters, since it may have left the field once
        // the run is over. A plain area sends no such event and leaves the value at 0.
        ScopedConnection heard = t->combat_event().connect([&](const CombatEvent &e) {
            if (std::holds_alternative<TerminalEnterEvent>(e))
                for (const Enemy &foe : t->combat().enemies)
                    if (foe.terminal)
                        terminal_health = foe.max_hp;
        });
        play(*t);
        EXPECT_EQ(t->ended_by(), "won");
        EXPECT_EQ(t->terminal_result(), "won");
        const auto &queue = t->death_queue();
        ASSERT_FALSE(queue.empty());
        // Boss area: 2 waves x 2 x 4 = 16 foes, plus the terminal foe makes 17 entries. Plain
        // area: 3 x 1 x 4 = 12 foes, plus the area_clear entry makes 13.
        const size_t foes = size_t(waves_of(c.row)) * size_t(c.row[9]) * 4;
        EXPECT_EQ(queue.back().terminal, true);
        if (c.row[0] == 1.0) {
            EXPECT_EQ(terminal_health, 500.0) << "the terminal foe has the area's health";
            EXPECT_EQ(queue.size(), foes + 1);
            EXPECT_NE(queue.back().uid, "area_clear");
        } else {
            EXPECT_EQ(queue.size(), foes + 1);
            EXPECT_EQ(queue.back().uid, c.last.uid);
        }
        // The terminal mark may stand on the last entry alone.
        for (size_t i = 0; i + 1 < queue.size(); ++i)
            EXPECT_FALSE(queue[i].terminal) << i;
        for (size_t i = 1; i < queue.size(); ++i)
            EXPECT_LE(queue[i - 1].elapsed, queue[i].elapsed);
        EXPECT_DOUBLE_EQ(queue.back().elapsed, t->active_seconds());
    }
}

TEST(CinderMineTrial, SixtyFiveSecondsOfFightEndTheRunEvenAgainstTheBoss) {
    struct Case {
        const char *what;
        std::vector<double> row;
        bool at_boss;
    } cases[] = {
        {"during the waves", PLAIN_AREA, false},
        {"during the boss", BOSS_AREA, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MineTrialWorld w;
        auto t = w.trial(c.row);
        if (c.at_boss) {
            // Two calls lead from wave 1 to wave 2 and then past the count of 2, where the
            // terminal foe starts.
            next_wave(*t);
            next_wave(*t);
            ASSERT_TRUE(t->combat().terminal_started);
        }
        spawn_all(*t);
        // Health no hero can wear down in time, so the clock is the one thing left to end the run.
        for (Enemy &e : t->combat().enemies)
            e.hp = e.max_hp = 1e15;
        play(*t, 70.0);
        EXPECT_EQ(t->ended_by(), "timeout");
        EXPECT_EQ(t->terminal_result(), "failed");
        EXPECT_GE(t->active_seconds(), CinderMineTrial::TIME_LIMIT);
        // The run ends on a tick, not at the exact second, so a small overshoot is allowed.
        EXPECT_LT(t->active_seconds(), CinderMineTrial::TIME_LIMIT + 0.25);
        const double held = t->active_seconds();
        t->tick(0.25);
        EXPECT_EQ(t->active_seconds(), held) << "seconds after the end are not counted";
    }
}

TEST(CinderMineTrial, EachDeathIsQueuedOnceAndOnlyForAFallenFoe) {
    MineTrialWorld w;
    auto t = w.trial(PLAIN_AREA);
    spawn_all(*t);
    ASSERT_GE(t->combat().enemies.size(), 2u);
    // The ids are copied out because the tick below may remove the fallen foe and shift the list.
    const std::string fallen = t->combat().enemies[0].uid;
    const std::string standing = t->combat().enemies[1].uid;
    t->combat().enemies[0].hp = 0.0;
    t->tick(0.1);
    // Four events follow the tick: the fallen foe, one still standing, the hero and an unknown id.
    // One entry must result, and as no time passes in between, its elapsed value equals
    // active_seconds().
    t->emit_combat(DeathEvent{.is_hero = false, .uid = fallen});
    t->emit_combat(DeathEvent{.is_hero = false, .uid = standing});
    t->emit_combat(DeathEvent{.is_hero = true, .uid = "hero"});
    t->emit_combat(DeathEvent{.is_hero = false, .uid = "e999"});
    ASSERT_EQ(t->death_queue().size(), 1u);
    EXPECT_EQ(t->death_queue().front(), (Death{fallen, false, t->active_seconds()}));
}

TEST(CinderMineTrial, LeavingEndsAnOpenRunOnlyOnce) {
    MineTrialWorld w;
    auto t = w.trial(PLAIN_AREA);
    t->abandon();
    EXPECT_EQ(t->ended_by(), "abandoned");
    EXPECT_EQ(t->terminal_result(), "abandoned");

    auto lost = w.trial(PLAIN_AREA);
    // Health below zero makes the next tick end the run as failed, and the later abandon() must
    // not overwrite that.
    lost->combat().hero_hp = -1.0;
    lost->tick(STEP);
    ASSERT_EQ(lost->ended_by(), "failed");
    lost->abandon();
    EXPECT_EQ(lost->ended_by(), "failed") << "an ended run keeps its end";
}

} // namespace
