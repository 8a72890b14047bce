// The hero's stats on a late-game character over the shipped content: a full recalculation with the
// default hooks, handing out the stats, the build fingerprint, the light fingerprint the tick compares
// every step, and a won stage paid and settled with saves off.
#include "base/format.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct World {
    // Made directly over the fixture's services: the fixture's signal recorders would grow every step.
    World() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->auto_save_enabled = false;
        game->rng.set_state(17);
        game->new_game("female", "class_muhurcu");
        late_game(*game);
    }

    // Five hundred items with affixes, the best three worn, ranks and training far along.
    static void late_game(GameState &g) {
        g.state["level"] = 2400;
        g.state["highest_stage"] = 1200;
        std::vector<std::string> ids;
        for (const auto &kv : g.data->items)
            ids.emplace_back(kv.key());
        if (ids.empty())
            ids.emplace_back("item_001");
        List inventory;
        for (int i = 0; i < 500; ++i) {
            List affixes;
            for (const char *a : {"flat_attack", "attack_percent", "crit_multiplier"})
                affixes.emplace_back(Dict{{"id", a}, {"value", 0.5 + i % 7}});
            inventory.emplace_back(Dict{{"uid", "i" + std::to_string(i + 1)},
                                        {"item_id", ids[size_t(i) % ids.size()]},
                                        {"level", 1 + i % 10},
                                        {"upgrade", i % 11},
                                        {"affixes", affixes},
                                        {"locked", false},
                                        {"spent_iron", 0},
                                        {"spent_gold", 0}});
        }
        g.state["inventory"] = inventory;
        g._uid = 500;
        g.state["training"] =
            Dict{{"attack", 150000},          {"health", 140000},        {"recovery", 90000},
                 {"crit_chance", 800},        {"crit_multiplier", 6000}, {"death_strike", 40},
                 {"death_strike_chance", 300}};
        Dict ranks;
        for (int i = 1; i <= 25; ++i)
            ranks[fill("skill_%02d", {i})] = 1 + i % 10;
        g.state["skill_ranks"] = ranks;
        g.state["skill_slots"] = List{"skill_01", "skill_02", "skill_03"};
        g._recalculate();
    }

    void fight(int64_t stage) {
        game->combat["phase"] = "fighting";
        game->combat["stage"] = stage;
        game->combat["mode"] = "field";
        game->combat["encounter_phase"] = "terminal";
        game->combat["elapsed"] = 30.0;
        game->_set_combat_snapshot_hash(game->_build_hash());
    }

    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

World &world() {
    static World w;
    return w;
}

void BM_Recalculate(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st) {
        g._recalculate();
        benchmark::DoNotOptimize(g._stats);
    }
}
BENCHMARK(BM_Recalculate);

void BM_HeroStatsCopy(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(g.hero_stats());
}
BENCHMARK(BM_HeroStatsCopy);

void BM_BuildHash(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(g._build_hash());
}
BENCHMARK(BM_BuildHash);

void BM_LightFingerprintPerTick(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(g._build_light_fingerprint());
}
BENCHMARK(BM_LightFingerprintPerTick);

void BM_FinishStageVictory(benchmark::State &st) {
    World &w = world();
    for (auto _ : st) {
        st.PauseTiming();
        w.fight(600);
        st.ResumeTiming();
        w.game->_finish_stage(true);
    }
}
BENCHMARK(BM_FinishStageVictory);

} // namespace
