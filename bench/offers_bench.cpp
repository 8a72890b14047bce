// The offers' `check` over the full shipped catalogue, as the game runs it once a second of play when
// the hero's level, best stage or rank moved and on every won stage: a late save with every offer
// already judged, a month card and the stage fund running, so nothing opens or pays.
#include "game/game_state.h"
#include "shop/offers.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_OffersCheckFullCatalogue(benchmark::State &state) {
    static std::unique_ptr<HeadlessGame> run = headless_game::playing_at("offers_check", 240, 1);
    GameState &game = *run->shell.screen()->game();
    offers::check(game);
    for (const char *id : {"card_30", "growth_fund", "week_card"})
        offers::grant(game, id, std::string("bench:") + id);
    offers::check(game);
    size_t opened = 0;
    for (auto _ : state) {
        const std::vector<std::string> got = offers::check(game);
        opened += got.size();
        benchmark::DoNotOptimize(got);
    }
    state.counters["offers"] = double(offers::all(game).size());
    state.counters["opened"] = double(opened);
}
BENCHMARK(BM_OffersCheckFullCatalogue)->Unit(benchmark::kMicrosecond);

} // namespace
