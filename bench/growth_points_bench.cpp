// Growth points on a late-game character over the shipped content: ten rapid taps of "+" while saves
// are deferred (each only marks the save), and the stat recalculation with every growth stat spent, so
// all three growth steps do their work.
#include "game/content_db.h"
#include "game/game_state.h"
#include "progression/growth_points.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct GrowthWorld {
    // Made directly over the fixture's services: the fixture's signal recorders would grow every call.
    GrowthWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        game->_recalculate();
    }

    void spend_everything() {
        Dict &spent = game->state()[growth_points::KEY].as_object()["spent"].as_object();
        for (const char *stat : {"str", "hp", "vit", "cri", "luk", "acc", "dodge"})
            spent[stat] = 40;
    }

    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

GrowthWorld &growth_world() {
    static GrowthWorld w;
    return w;
}

void BM_GrowthTenDeferredSpends(benchmark::State &st) {
    GameState &g = *growth_world().game;
    g.set_auto_save_enabled(true);
    g.set_defer_saves(true);
    for (auto _ : st) {
        st.PauseTiming();
        g.state()[growth_points::KEY].as_object()["spent"] = Dict{};
        st.ResumeTiming();
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(g.growth_points_spend("str", 1));
    }
    st.SetItemsProcessed(st.iterations() * 10);
    g.set_defer_saves(false);
    g.set_auto_save_enabled(false);
}
BENCHMARK(BM_GrowthTenDeferredSpends)->Unit(benchmark::kMicrosecond);

void BM_RecalculateWithEveryGrowthStat(benchmark::State &st) {
    GrowthWorld &w = growth_world();
    w.spend_everything();
    for (auto _ : st) {
        w.game->_recalculate();
        benchmark::DoNotOptimize(w.game->stats());
    }
}
BENCHMARK(BM_RecalculateWithEveryGrowthStat)->Unit(benchmark::kMicrosecond);

} // namespace
