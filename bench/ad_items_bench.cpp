// The AD ITEMS window over the battle page, headless on the software renderer at 720 by 1280: one
// frame (full redraw) in which the window's one-second refresh rewrites every blessing's line, with
// the gold blessing running and the others idle.
#include "engine/app.h"
#include "engine/timer.h"
#include "screens/shop/ad_items_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &window_game() {
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        const std::string dir = headless_game::new_game_save("ad_items");
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 3; ++i)
            r->app.frame(FIXED_STEP);
        MainScreen &screen = *r->shell.screen();
        ad_items_ui::prepare_sample(screen);
        ad_items_ui::show(screen);
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void BM_AdItemsWindowFrameWithRefresh(benchmark::State &state) {
    HeadlessGame &run = window_game();
    MainScreen &screen = *run.shell.screen();
    auto *tick = dynamic_cast<Timer *>(screen.find("AdItemsTick"));
    if (!tick)
        return state.SkipWithError("no window");
    run.app.painter().set_full_redraws(true);
    for (auto _ : state) {
        // The second is up: the refresh runs in this frame.
        tick->advance(tick->time_left());
        run.app.frame(FIXED_STEP);
    }
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_AdItemsWindowFrameWithRefresh)->Unit(benchmark::kMillisecond);

} // namespace
