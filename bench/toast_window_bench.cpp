// A toast up over a window: the whole frame with TASK REWARDS open, redrawn in full on the software
// renderer at 720 × 1280, without a toast (0) and with one kept up (1), which the frame keeps clear of
// the window's texts.
#include "engine/render_backend.h"
#include "headless_game.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &toast_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("toast_window", 40, 1);
    return *game;
}

void BM_WindowFrameWithToast(benchmark::State &state) {
    HeadlessGame &r = toast_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    if (!frames.backend())
        return state.SkipWithError("no software renderer");
    const bool toast = state.range(0) == 1;
    host._show_quest_rewards();
    tree.step(FIXED_STEP);
    int64_t n = 0;
    for (auto _ : state) {
        // A toast lasts a few seconds: it is put up again, untimed, before it goes.
        if (toast && n++ % 60 == 0) {
            state.PauseTiming();
            host._toast_message("Not enough Diamonds.");
            state.ResumeTiming();
        }
        tree.step(FIXED_STEP);
    }
    state.SetLabel(toast ? "toast up" : "no toast");
    host._close_modal();
}
BENCHMARK(BM_WindowFrameWithToast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
