// The oath inscriptions window on the game screen during an automatic change: the whole frame with
// the main window up, redrawn in full on the software renderer at 720 × 1280, while the run takes a
// step and rebuilds the window every 0.15 s (one change a step, so the run rarely ends; an ended run
// is started again outside the timing).
#include "companions/oath_inscriptions.h"
#include "debug/oaths_scene.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace oi = oath_inscriptions;
namespace ou = oath_inscriptions_ui;

HeadlessGame &oath_window_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("oath_window", 40, 30);
    return *game;
}

void oath_window_restart(MainScreen &host) {
    GameState &g = *host.game();
    Dict record = oi::view(g.state());
    record["balance"] = oi::CAP;
    g.state()[oi::KEY] = record;
    ou::start_auto(host, "combat", oi::TOP_TIER, "xp", 20);
    ou::show_page(host, "combat");
}

void BM_OathWindowFrameDuringARun(benchmark::State &state) {
    HeadlessGame &r = oath_window_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend || !host.game())
        return state.SkipWithError("no software renderer or no game");
    oaths_scene::seed(*host.game());
    oath_window_restart(host);
    tree.step(FIXED_STEP);
    tree.step(FIXED_STEP);
    double steps = 0;
    for (auto _ : state) {
        const int64_t done = ou::choices(host).run ? ou::choices(host).run->done : 0;
        tree.step(FIXED_STEP);
        const auto &run = ou::choices(host).run;
        if (run && run->done != done)
            steps += 1;
        if (!run || !run->active) {
            state.PauseTiming();
            oath_window_restart(host);
            state.ResumeTiming();
        }
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
    state.counters["steps"] = steps;
    host._close_modal();
}
BENCHMARK(BM_OathWindowFrameDuringARun)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
