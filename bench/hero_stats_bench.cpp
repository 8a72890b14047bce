// The hero's stats on a late-game character over the shipped content: a full recalculation with the
// default hooks, handing out the stats, the build fingerprint, the light fingerprint the tick compares
// every step, and a won stage paid and settled with saves off.
#include "base/format.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "support/economy_probe.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct World {
    // Made directly over the fixture's services: the fixture's signal recorders would grow every step.
    World() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
    }

    void fight(int64_t stage) {
        test_support::put_phase(game->combat(), "fighting");
        game->combat().stage = stage;
        game->combat().mode = FightMode::Field;
        game->combat().enter(EncounterPhase::Terminal);
        game->combat().elapsed = 30.0;
        game->economy().set_combat_snapshot_hash(game->economy().build_hash());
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
        g.recalculate();
        benchmark::DoNotOptimize(g.stats());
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
        benchmark::DoNotOptimize(g.economy().build_hash());
}
BENCHMARK(BM_BuildHash);

void BM_LightFingerprintPerTick(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(EconomyProbe(g).build_light_fingerprint());
}
BENCHMARK(BM_LightFingerprintPerTick);

void BM_FinishStageVictory(benchmark::State &st) {
    World &w = world();
    for (auto _ : st) {
        st.PauseTiming();
        w.fight(600);
        st.ResumeTiming();
        w.game->finish_stage(true);
    }
}
BENCHMARK(BM_FinishStageVictory);

// The equip preview's probe alone (a preview copy of the whole saved state), then the whole preview
// with the probe's recalculation, for an item not worn.
std::string unworn_uid(GameState &g) {
    for (const Value &v : json::list(g.state(), "inventory"))
        if (const std::string uid = json::text(v.as_object(), "uid"); !g.is_item_equipped(uid))
            return uid;
    return "";
}

void BM_EquipPreviewProbe(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(g.make_preview());
}
BENCHMARK(BM_EquipPreviewProbe);

void BM_EquipPreview(benchmark::State &st) {
    GameState &g = *world().game;
    const std::string uid = unworn_uid(g);
    for (auto _ : st)
        benchmark::DoNotOptimize(g.preview_equip_stats(uid));
}
BENCHMARK(BM_EquipPreview);

// One forge with saves off; the forged item is taken back so the inventory keeps its size.
void BM_Forge(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st) {
        st.PauseTiming();
        g.state()["forge_timer"] = 0.0;
        g.state()["gold"] = 1000.0;
        g.state()["ash_iron"] = 1000;
        st.ResumeTiming();
        benchmark::DoNotOptimize(g.forge());
        st.PauseTiming();
        g.state()["inventory"].as_array().pop_back();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Forge);

} // namespace
