// The runes window on the game screen: each tab's whole frame redrawn on the software renderer at
// 720 × 1280 over the scenes' bag of runes, one rebuild of the window, and a bulk run of shattering
// through the window's runner (one save at its end).
#include "debug/runes_scene.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "relics/runes.h"
#include "screens/relics/runes_ui.h"
#include "screens/relics/runes_ui_text.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &runes_window_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("runes_window", 40, 30);
    return *game;
}

void BM_RunesWindowTabFrame(benchmark::State &state) {
    HeadlessGame &r = runes_window_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend || !host.game())
        return state.SkipWithError("no software renderer or no game");
    runes_scene::seed(*host.game());
    runes_ui::show_tab(host, runes_ui::TABS[size_t(state.range(0))]);
    tree.step(FIXED_STEP);
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    host._close_modal();
}
BENCHMARK(BM_RunesWindowTabFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_RunesWindowRebuild(benchmark::State &state) {
    HeadlessGame &r = runes_window_run();
    MainScreen &host = *r.shell.screen();
    if (!host.game())
        return state.SkipWithError("no game");
    runes_scene::seed(*host.game());
    for (auto _ : state)
        runes_ui::show_tab(host, "blade");
    host._close_modal();
}
BENCHMARK(BM_RunesWindowRebuild)->Unit(benchmark::kMillisecond)->Iterations(50);

// Shattering `range` copies one a step, as ALL does with that many in the bag.
void BM_RunesBulkShatter(benchmark::State &state) {
    HeadlessGame &r = runes_window_run();
    MainScreen &host = *r.shell.screen();
    GameState *game = host.game();
    if (!game)
        return state.SkipWithError("no game");
    runes_scene::seed(*game);
    const std::string id = runes::doc(*game).runes.front().id;
    const int64_t steps = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        Dict record = runes::view(*game);
        json::rec_mut(record, "bag")[id] = steps;
        game->state()[runes::KEY] = std::move(record);
        state.ResumeTiming();
        const Dict result =
            runes_ui::_many(*game, runes_ui::BULK_ALL, [&] { return game->rune_shatter(id, 1); });
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RunesBulkShatter)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
