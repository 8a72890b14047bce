// The summon windows over the fight on the developer scene's summoning state, headless on the dummy
// video driver over the shipped content: whole frames of each window fully redrawn on the software
// renderer at 720 by 1280 (the budget is 4 ms a frame), and the mantle summon's x10 reveal, the
// largest deal of cards these windows open.

#include "debug/summon_windows_scene.h"
#include "screens/mantles/class_summons_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "ui/summon_reveal.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

HeadlessGame &summon_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("summon_windows", 20);
        summon_windows_scene::seed(*made->shell.screen()->game());
        return made;
    }();
    return *run;
}

void window_frame(benchmark::State &state, std::string_view window) {
    HeadlessGame &run = summon_run();
    MainScreen &host = *run.shell.screen();
    if (!summon_windows_scene::open(host, window)) {
        state.SkipWithError("no such window");
        return;
    }
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}

// Twenty mantles dealt in the reveal, frames timed while the cards fall.
void BM_MantleRevealFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = summon_run();
    MainScreen &host = *run.shell.screen();
    std::vector<std::string> ids(20, "mantle_ash_linen");
    ids.back() = "mantle_ashstorm_shroud";
    class_summons_ui::results(host, ids, 10);
    if (!summon_reveal::find(host))
        state.SkipWithError("the reveal did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_MantleRevealFrame720x1280)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (std::string_view window : summon_windows_scene::WINDOWS)
        benchmark::RegisterBenchmark(("BM_SummonWindowFrame720x1280/" + std::string(window)).c_str(),
                                     [window](benchmark::State &state) { window_frame(state, window); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
