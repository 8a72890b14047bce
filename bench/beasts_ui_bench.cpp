// The beasts' lair: whole frames with the farm's walkers stepping, fully redrawn on the software
// renderer at 720 by 1280.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "screens/beasts/beasts_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace ui = beasts_ui;

HeadlessGame &lair_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("beasts_lair", 1);
        ui::_sample(*made->shell.screen());
        return made;
    }();
    return *run;
}

void BM_LairFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = lair_run();
    MainScreen &host = *run.shell.screen();
    ui::show(host);
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_LairFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
