// The HELP library on the game screen with a tile for every help page: building it and laying it
// out, and the whole frame with it up, redrawn in full on the software renderer at 720 × 1280.
#include "headless_game.h"
#include "screens/tutorial/help_library_ui.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &library_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("help_library", 60, 20);
    return *game;
}

void open_library(MainScreen &host) {
    help_library_ui::open(host);
}

void BM_HelpLibraryBuild(benchmark::State &state) {
    headless_game::window_builds(state, library_run(), open_library);
    state.counters["tiles"] = double(help_library_ui::page_ids(*library_run().shell.screen()).size());
}
BENCHMARK(BM_HelpLibraryBuild)->Unit(benchmark::kMillisecond);

void BM_HelpLibraryFrame(benchmark::State &state) {
    headless_game::window_frames(state, library_run(), open_library);
    state.counters["tiles"] = double(help_library_ui::page_ids(*library_run().shell.screen()).size());
}
BENCHMARK(BM_HelpLibraryFrame)->Unit(benchmark::kMillisecond);

} // namespace
