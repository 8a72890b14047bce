// The monthly event: the whole frame with the event window up on each tab (tasks, pass, shop and
// packs), redrawn in full on the software renderer at 720 × 1280, the VIGIL PASS page again with the
// pass half filled as its scene shows it (target under 4 ms), and one `tick` of an event in
// progress, which the HUD button runs once a second.
#include "debug/monthly_event_scene.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/events/monthly_event_ui.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace me = monthly_event;
namespace ui = monthly_event_ui;

HeadlessGame &vigil_run() {
    static std::unique_ptr<HeadlessGame> game = [] {
        std::unique_ptr<HeadlessGame> g = headless_game::playing_at("monthly_event", 40, 1);
        ui::prepare_sample(*g->shell.screen());
        return g;
    }();
    return *game;
}

void BM_MonthlyEventFrame(benchmark::State &state) {
    const std::string tab(ui::TABS[size_t(state.range(0))]);
    state.SetLabel(tab);
    headless_game::window_frames(state, vigil_run(), [tab](MainScreen &host) {
        ui::set_tab(host, tab);
        ui::show(host);
    });
}
BENCHMARK(BM_MonthlyEventFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MonthlyEventPassFrame(benchmark::State &state) {
    headless_game::window_frames(state, vigil_run(),
                                 [](MainScreen &host) { monthly_event_scene::build_pass(host); });
}
BENCHMARK(BM_MonthlyEventPassFrame)->Unit(benchmark::kMillisecond);

void BM_MonthlyEventTick(benchmark::State &state) {
    GameState &game = *vigil_run().shell.screen()->game();
    for (auto _ : state)
        benchmark::DoNotOptimize(me::tick(game));
}
BENCHMARK(BM_MonthlyEventTick)->Unit(benchmark::kMicrosecond);

} // namespace
