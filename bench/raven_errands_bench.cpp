// The raven errands: the HUD's once-a-second `refresh` on a running errand, the errand window's
// once-a-second clock update, and whole frames with the window up, fully redrawn on the software
// renderer at 720 by 1280.
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/trials/raven_errands_ui.h"
#include "shell/shell.h"
#include "trials/raven_errands.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace re = raven_errands;

HeadlessGame &errand_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("raven_errands", 40);
        // The first errand's timer runs.
        re::refresh(*made->shell.screen()->game());
        return made;
    }();
    return *run;
}

void BM_RefreshOnARunningErrand(benchmark::State &state) {
    GameState &game = *errand_run().shell.screen()->game();
    bool started = false;
    for (auto _ : state) {
        started = re::refresh(game);
        benchmark::DoNotOptimize(started);
    }
    state.counters["status"] = double(int(re::status(re::doc(game), game.state(), re::now(game))));
}
BENCHMARK(BM_RefreshOnARunningErrand)->Unit(benchmark::kMicrosecond);

// What the window's tick does each second while the status holds.
void BM_ClockUpdate(benchmark::State &state) {
    HeadlessGame &run = errand_run();
    MainScreen &host = *run.shell.screen();
    GameState &game = *host.game();
    raven_errands_ui::show(host);
    run.app.frame(FIXED_STEP);
    auto *clock = dynamic_cast<Label *>(host.find("ErrandClock"));
    if (!clock) {
        state.SkipWithError("no errand clock");
        return;
    }
    const re::Status built = re::status(re::doc(game), game.state(), re::now(game));
    for (auto _ : state) {
        const double now = re::now(game);
        if (re::status(re::doc(game), game.state(), now) != built)
            break;
        clock->set_text(raven_errands_ui::clock(re::seconds_left(re::doc(game), game.state(), now)));
    }
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_ClockUpdate)->Unit(benchmark::kMicrosecond);

void BM_ErrandFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = errand_run();
    MainScreen &host = *run.shell.screen();
    raven_errands_ui::show(host);
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_ErrandFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
