// The game screen, headless on the dummy video driver: start-up to the first frame (and to play,
// over a save whose best stage is the argument), a page rebuild per route, and a window opened and
// closed.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

using Run = HeadlessGame;

using headless_game::scratch;
using headless_game::write_save;

void BM_StartToFirstFrameWithoutSave(benchmark::State &state) {
    dummy_video();
    const std::string dir = scratch("empty");
    for (auto _ : state) {
        Run run(dir);
        run.app.start();
        run.app.frame(FIXED_STEP);
        benchmark::DoNotOptimize(run.shell.screen());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToFirstFrameWithoutSave)->Unit(benchmark::kMillisecond);

// To the first frame, then to the loaded game (the second frame loads the save).
void BM_StartToPlayWithSave(benchmark::State &state) {
    dummy_video();
    const int best = int(state.range(0));
    const std::string dir = scratch("save_" + std::to_string(best));
    write_save(dir, best);
    for (auto _ : state) {
        Run run(dir);
        run.app.start();
        run.app.frame(FIXED_STEP);
        run.app.frame(FIXED_STEP);
        if (!run.shell.screen()->started() ||
            json::whole(run.shell.screen()->game->state, "highest_stage") != state.range(0))
            state.SkipWithError("the save did not load");
    }
    state.SetLabel("best stage " + std::to_string(best));
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToPlayWithSave)->Arg(1)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A run in play, kept for the page and window benchmarks.
Run &playing() {
    static const std::string dir = [] {
        std::string d = scratch("playing");
        write_save(d, 1);
        return d;
    }();
    static std::unique_ptr<Run> run = [] {
        dummy_video();
        auto r = std::make_unique<Run>(dir);
        r->app.start();
        for (int i = 0; i < 3; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void BM_RebuildPage(benchmark::State &state) {
    Run &run = playing();
    MainScreen &screen = *run.shell.screen();
    screen._close_modal();
    screen._navigate(int(state.range(0)));
    for (auto _ : state) {
        screen._rebuild_page();
        run.app.tree().flush_frees();
    }
    screen._navigate(0);
}
BENCHMARK(BM_RebuildPage)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond);

void BM_ModalOpenClose(benchmark::State &state) {
    Run &run = playing();
    MainScreen &screen = *run.shell.screen();
    screen._close_modal();
    for (auto _ : state) {
        VBoxContainer *box = screen._modal("BENCH WINDOW");
        benchmark::DoNotOptimize(box);
        screen._close_modal();
        run.app.tree().flush_frees();
    }
}
BENCHMARK(BM_ModalOpenClose)->Unit(benchmark::kMicrosecond);

} // namespace
