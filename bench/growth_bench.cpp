// Training quotes and purchases on a late-game character over the shipped content: a MAX quote that
// spans more than two million levels, a quote that previews the build on the probe, a memo hit, and a
// purchase with its commit (saves on, to the scratch folder).
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "growth/growth_runtime.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct GrowthWorld {
    GrowthWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        game->recalculate();
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

GrowthWorld &growth_world() {
    static GrowthWorld w;
    return w;
}

void BM_GrowthMaxQuoteOverTwoMillionLevels(benchmark::State &st) {
    GameState &g = *growth_world().game;
    json::rec_mut(g.state(), "training")["attack"] = 0;
    g.state()["gold"] = 1e300;
    int64_t count = 0;
    for (auto _ : st) {
        const Dict q = growth_runtime::quote(g, "attack", -1);
        count = json::whole(q, "count");
        benchmark::DoNotOptimize(count);
    }
    st.counters["levels"] = double(count);
}
BENCHMARK(BM_GrowthMaxQuoteOverTwoMillionLevels)->Unit(benchmark::kMicrosecond);

// A level quote always previews: its effect is the health the levels would give.
void BM_GrowthQuoteWithPreview(benchmark::State &st) {
    GameState &g = *growth_world().game;
    g.state()["xp"] = 1e300;
    growth_runtime::QuoteContext context;
    Dict q;
    for (auto _ : st) {
        q = growth_runtime::quote(g, "level", 10, &context);
        benchmark::DoNotOptimize(q);
    }
    if (!json::flag(q, "ok") || !(json::num(q, "after_value") > json::num(q, "before")))
        st.SkipWithError(json::text(q, "message").c_str());
}
BENCHMARK(BM_GrowthQuoteWithPreview)->Unit(benchmark::kMicrosecond);

void BM_GrowthMemoHit(benchmark::State &st) {
    GameState &g = *growth_world().game;
    g.state()["gold"] = 1e12;
    const std::string key = growth_runtime::quote_key(g, "attack", 10);
    growth_runtime::cached_quote(g, "attack", 10, nullptr, key);
    for (auto _ : st)
        benchmark::DoNotOptimize(growth_runtime::cached_quote(g, "attack", 10, nullptr, key));
}
BENCHMARK(BM_GrowthMemoHit)->Unit(benchmark::kNanosecond);

// A fresh character, whose every save is written: the purchase with its synchronous save.
void BM_GrowthBuyWithCommit(benchmark::State &st) {
    test_support::GameFixture fx;
    GameState g(fx.services, growth_world().data);
    g.new_game("female", "class_muhurcu");
    Dict r;
    for (auto _ : st) {
        st.PauseTiming();
        json::rec_mut(g.state(), "training")["health"] = 100;
        g.state()["gold"] = 1e12;
        const Dict q = growth_runtime::quote(g, "health", 1);
        st.ResumeTiming();
        r = growth_runtime::buy(g, q);
        benchmark::DoNotOptimize(r);
    }
    if (!json::flag(r, "ok"))
        st.SkipWithError(json::text(r, "message").c_str());
}
BENCHMARK(BM_GrowthBuyWithCommit)->Unit(benchmark::kMicrosecond);

} // namespace
