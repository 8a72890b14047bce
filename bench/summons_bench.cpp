// The summons on a character at stage 200 over the shipped content, each committed with its save to the
// data folder as the game does it: one x10 class summon (twenty mantles on the feature's own stream,
// receipt and digests included) and one 33-pull of spirits (the spirit record put back between pulls,
// outside the timing, so the inventory never fills).
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/class_summons.h"
#include "spirits/spirit_summon.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct SummonWorld {
    SummonWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = fx.make(data);
        game->rng().set_state(23);
        game->new_game("female", "class_muhurcu");
        game->set_async_transaction_saves(false);
        game->state()["level"] = 300;
        game->state()["highest_stage"] = 200;
        List clears;
        for (int64_t n = 1; n <= 200; ++n)
            clears.emplace_back(n);
        game->state()["first_clears"] = std::move(clears);
        game->state().rec_mut("wallets")["diamond"] = class_summons::LIMIT / 2;
        game->recalculate();
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

SummonWorld &summon_world() {
    static SummonWorld w;
    return w;
}

void BM_ClassSummonTenWithSave(benchmark::State &st) {
    GameState &g = *summon_world().game;
    for (auto _ : st) {
        const Dict shown = g.part<ClassSummons>().quote(g, 10, "diamond");
        const Dict result = g.part<ClassSummons>().draw(g, shown);
        if (!json::flag(result, "ok"))
            st.SkipWithError(json::text(result, "message").c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ClassSummonTenWithSave)->Unit(benchmark::kMillisecond);

void BM_SpiritSummonThirtyThreeWithSave(benchmark::State &st) {
    GameState &g = *summon_world().game;
    for (auto _ : st) {
        st.PauseTiming();
        g.state().erase("bound_lanterns");
        g.state().rec_mut("wallets")["diamond"] = class_summons::LIMIT / 2;
        st.ResumeTiming();
        const Dict result = spirit_summon::summon(g, 33);
        if (!json::flag(result, "ok"))
            st.SkipWithError(json::text(result, "message").c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SpiritSummonThirtyThreeWithSave)->Unit(benchmark::kMillisecond);

} // namespace
