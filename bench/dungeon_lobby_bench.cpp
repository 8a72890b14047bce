// The dungeon lobby on the game screen: building "DungeonWindow" and laying it out, and the whole
// frame with the lobby up, redrawn in full on the software renderer at 720 × 1280.
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "headless_game.h"
#include "progression/dungeons_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The game up over a save that has opened every dungeon.
HeadlessGame &lobby_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("dungeon_lobby", 200, 40);
    return *game;
}

void BM_DungeonWindowBuild(benchmark::State &state) {
    HeadlessGame &r = lobby_run();
    MainScreen &host = *r.shell.screen();
    for (auto _ : state) {
        dungeons_ui::show(host, "mourning_rift");
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DungeonWindowBuild)->Unit(benchmark::kMillisecond);

void BM_DungeonLobbyFrame(benchmark::State &state) {
    HeadlessGame &r = lobby_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    dungeons_ui::show(host, "mourning_rift");
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    host._close_modal();
}
BENCHMARK(BM_DungeonLobbyFrame)->Unit(benchmark::kMillisecond);

} // namespace
