// Growth points on a late-game character over the shipped content: ten rapid taps of "+" while saves
// are deferred (each only marks the save), and the stat recalculation with every growth stat spent, so
// all three growth steps do their work; then the same with every wyrmblood page open and a high rung of
// the awakening lit, so each growth stat's factor reads the pages, the awakening and the shrine.
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/growth_points.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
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
        game->recalculate();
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
        w.game->recalculate();
        benchmark::DoNotOptimize(w.game->stats());
    }
}
BENCHMARK(BM_RecalculateWithEveryGrowthStat)->Unit(benchmark::kMicrosecond);

void BM_RecalculateWithWyrmbloodAndItsAwakening(benchmark::State &st) {
    GrowthWorld &w = growth_world();
    w.spend_everything();
    GameState &g = *w.game;
    const wyrmblood::Content &pages = wyrmblood::doc(g);
    const int64_t deepest = pages.page_unlock_depth.empty() ? 1 : pages.page_unlock_depth.back();
    g.state().erase(wyrmblood::KEY);
    wyrmblood::credit(g, 1000, deepest);
    Dict record = wyrmblood::view(g.state());
    Dict awaken = wyrmblood_awakening::empty();
    awaken["step"] = int64_t(wyrmblood_awakening::doc(g).rows.size()) - 1;
    record["awaken"] = std::move(awaken);
    g.state()[wyrmblood::KEY] = std::move(record);
    for (auto _ : st) {
        g.recalculate();
        benchmark::DoNotOptimize(g.stats());
    }
    g.state().erase(wyrmblood::KEY);
}
BENCHMARK(BM_RecalculateWithWyrmbloodAndItsAwakening)->Unit(benchmark::kMicrosecond);

// The growth-point factors alone: every growth stat's factor, as one recalculation reads them.
void BM_GrowthFactorsWithAllThreeRead(benchmark::State &st) {
    GrowthWorld &w = growth_world();
    GameState &g = *w.game;
    g.state().erase(wyrmblood::KEY);
    wyrmblood::credit(g, 1000, 1'000'000);
    Dict record = wyrmblood::view(g.state());
    Dict awaken = wyrmblood_awakening::empty();
    awaken["step"] = int64_t(wyrmblood_awakening::doc(g).rows.size()) - 1;
    record["awaken"] = std::move(awaken);
    g.state()[wyrmblood::KEY] = std::move(record);
    const ContentDB *db = g.data().get();
    for (auto _ : st) {
        double sum = 0.0;
        for (const char *stat : {"str", "hp", "vit", "cri", "luk"})
            sum += growth_points::point_factor(db, g.state(), stat);
        benchmark::DoNotOptimize(sum);
    }
    g.state().erase(wyrmblood::KEY);
}
BENCHMARK(BM_GrowthFactorsWithAllThreeRead)->Unit(benchmark::kMicrosecond);

} // namespace
