// The seal mantle windows: whole frames with a mantle's detail open, fully redrawn on the software
// renderer at 720 by 1280, and one step of a held LEVEL UP (the enhance and the detail built anew).
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace ui = seal_mantles_ui;

HeadlessGame &mantles_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("seal_mantles", 1);
        ui::_sample(*made->shell.screen());
        return made;
    }();
    return *run;
}

void BM_DetailFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = mantles_run();
    MainScreen &host = *run.shell.screen();
    host.set_meta(ui::SELECTED_META, Value(ui::SAMPLE_IDS[0]));
    host.set_meta(ui::TAB_META, Value(int64_t(0)));
    ui::_detail(host);
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_DetailFrame720x1280)->Unit(benchmark::kMillisecond);

// What one repeat of the hold does: the enhance on the shown quote, then the detail built and laid out.
void BM_HoldRepeatStep(benchmark::State &state) {
    HeadlessGame &run = mantles_run();
    MainScreen &host = *run.shell.screen();
    GameState &game = *host.game();
    const SealMantles &mantles = game.part<SealMantles>();
    host.set_meta(ui::SELECTED_META, Value(ui::SAMPLE_IDS[0]));
    host.set_meta(ui::AMOUNT_META, Value(int64_t(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Dict &s = game.state().rec_mut(seal_mantles::KEY);
        s["enhancements"] = Dict{{ui::SAMPLE_IDS[0], 0}};
        game.state().rec_mut("equipment_collection")["cubes"] = 1'000'000'000;
        const Dict quote = mantles.enhance_quote(game, ui::SAMPLE_IDS[0], 1);
        state.ResumeTiming();
        const Dict done = mantles.enhance(game, quote);
        benchmark::DoNotOptimize(done);
        ui::_detail(host);
        if (UiContext *u = host.ui())
            u->run_layout();
    }
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_HoldRepeatStep)->Unit(benchmark::kMillisecond);

} // namespace
