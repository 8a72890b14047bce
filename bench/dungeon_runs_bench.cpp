// A dungeon run's step and its settlement on a late-game character over the shipped content: one
// fight step of each kind with twelve foes on the field, and `finish` with saves off.
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shop/dungeon_keys.h"
#include "support/game_fixture.h"
#include "support/late_game.h"
#include "trials/dungeons.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr const char *KINDS[] = {"hollow_cave", "mourning_rift", "unslain_ember",
                                 "vigil_grove", "drill_yard",    "world_boss"};

struct RunWorld {
    RunWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        for (const char *colour : {"glow", "violet", "verdigris"})
            dungeon_keys::add(game->state(), colour, 1000);
    }
    // A fresh field fight, then the run of `id`; false when it would not start.
    bool enter(const std::string &id) {
        game->state()[dungeons::KEY] = dungeons::empty();
        if (!json::flag(game->begin_stage(1), "ok"))
            return false;
        const Dict entered = id == "world_boss"
                                 ? dungeons::enter_world_boss(*game, "bench", "w1", "boss_unslain_wyrm")
                                 : dungeons::enter(*game, id, 1, true);
        return json::flag(entered, "ok");
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

// One step of the fight in a run kept going: twelve foes that neither fall nor end the run.
void BM_DungeonTick(benchmark::State &st) {
    RunWorld w;
    const std::string id = KINDS[st.range(0)];
    st.SetLabel(id);
    if (!w.enter(id))
        return st.SkipWithError("the run did not start");
    CombatState &c = w.game->combat();
    for (Enemy &e : c.enemies)
        e.hp = e.max_hp = 1e15;
    for (int n = 0; c.enemies.size() < 12; ++n) {
        Enemy copy = c.enemies.front();
        copy.uid = "bench_" + std::to_string(n);
        copy.terminal = false;
        c.enemies.push_back(copy);
    }
    for (auto _ : st) {
        c.terminal_elapsed = 0.0;
        c.hero_hp = c.hero_max_hp;
        // The rift boss's own patterns call in adds: the field stays at twelve.
        if (c.enemies.size() > 12)
            c.enemies.resize(12);
        w.game->tick(1.0 / 30.0);
        if (c.mode != FightMode::Dungeon) {
            st.SkipWithError("the run ended");
            break;
        }
    }
    st.counters["foes"] = double(c.enemies.size());
}
BENCHMARK(BM_DungeonTick)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A run's settlement in one commit, with the saves off.
void BM_DungeonFinish(benchmark::State &st) {
    RunWorld w;
    const std::string id = KINDS[st.range(0)];
    st.SetLabel(id);
    for (auto _ : st) {
        st.PauseTiming();
        if (!w.enter(id)) {
            st.SkipWithError("the run did not start");
            break;
        }
        w.game->combat().dungeon.hits = 120;
        w.game->combat().dungeon.kills = 9;
        st.ResumeTiming();
        dungeons::finish(*w.game, true);
    }
}
BENCHMARK(BM_DungeonFinish)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
