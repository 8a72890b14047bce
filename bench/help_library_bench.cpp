// The HELP library on the game screen with a tile for every help page: building it and laying it
// out, and the whole frame with it up, redrawn in full on the software renderer at 720 × 1280.
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "headless_game.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "ui/help_library_ui.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &library_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("help_library", 60, 20);
    return *game;
}

void BM_HelpLibraryBuild(benchmark::State &state) {
    HeadlessGame &r = library_run();
    MainScreen &host = *r.shell.screen();
    for (auto _ : state) {
        help_library_ui::open(host);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
    state.counters["tiles"] = double(help_library_ui::page_ids(host).size());
}
BENCHMARK(BM_HelpLibraryBuild)->Unit(benchmark::kMillisecond);

void BM_HelpLibraryFrame(benchmark::State &state) {
    HeadlessGame &r = library_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    help_library_ui::open(host);
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    state.counters["tiles"] = double(help_library_ui::page_ids(host).size());
    host._close_modal();
}
BENCHMARK(BM_HelpLibraryFrame)->Unit(benchmark::kMillisecond);

} // namespace
