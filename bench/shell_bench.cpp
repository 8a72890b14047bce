// The game screen, headless on the dummy video driver: start-up to the first frame (and to play,
// over a save whose best stage is the argument), a page rebuild per route, and a window opened and
// closed.
#include "base/clock.h"
#include "base/files.h"
#include "debug/page_cache_scene.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/loading_band.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "full_collection.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
            json::whole(run.shell.screen()->game()->state(), "highest_stage") != state.range(0))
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

// A route switch to the test shop page and back: built fresh each time (the cache emptied, as
// before the cache), against served from the cache.
void BM_ShopPageSwitch(benchmark::State &state) {
    Run &run = playing();
    auto &screen = dynamic_cast<AtlasMain &>(*run.shell.screen());
    const bool cached = state.range(0) != 0;
    screen._close_modal();
    page_cache_scene::install(screen);
    screen._navigate(0);
    for (auto _ : state) {
        if (!cached)
            screen._drop_page_cache();
        screen._navigate(page_cache_scene::ROUTE);
        screen._navigate(0);
        run.app.frame(FIXED_STEP);
    }
    state.SetLabel(cached ? "cached" : "fresh");
    screen.clear_page_builders();
    screen._drop_page_cache();
}
BENCHMARK(BM_ShopPageSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The test window opened and closed: built each time, against shown again from the park.
void BM_WindowReopen(benchmark::State &state) {
    Run &run = playing();
    auto &screen = dynamic_cast<AtlasMain &>(*run.shell.screen());
    const bool reuse = state.range(0) != 0;
    screen._close_modal();
    screen.window_park_minute = 1;
    for (auto _ : state) {
        if (!reuse)
            screen._window_park_drop("page_cache");
        page_cache_scene::show_window(screen);
        screen._close_modal();
        run.app.tree().flush_frees();
    }
    state.SetLabel(reuse ? "reused" : "built");
    screen._free_parked_windows();
    screen.window_park_minute = -1;
}
BENCHMARK(BM_WindowReopen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A late game's saved state: the best stage far out and every collection type owned.
Dict late_game_state() {
    RealFileSystem files(scratch("late"));
    PackFileSystem pack(DRAVIK_PACK_DIR);
    SystemClock clock;
    ServerClock server(clock);
    GameServices services{&files, &pack, &clock, &server};
    auto db = std::make_shared<ContentDB>(pack);
    db->ensure_horizon(100000);
    GameState game(services, db);
    own_every_collection_type(game);
    game.state()["highest_stage"] = 100000;
    game.state()["selected_stage"] = 100000;
    game.state()["level"] = 4000;
    return game.state();
}

// The keys every rebuild and window open compute, on a new game and on a late one.
void BM_PageAndWindowKeys(benchmark::State &state) {
    Run &run = playing();
    auto &screen = dynamic_cast<AtlasMain &>(*run.shell.screen());
    const bool window = state.range(0) != 0;
    const bool late = state.range(1) != 0;
    Dict kept;
    if (late) {
        static const Dict late_state = late_game_state();
        kept = screen.game()->state();
        screen.game()->state() = late_state;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(window ? screen._window_park_key("mail", {}) : screen._page_cache_key(7));
    if (late)
        screen.game()->state() = std::move(kept);
    state.SetLabel(std::string(window ? "window key" : "route 7 key") +
                   (late ? ", late game" : ", new game"));
}
BENCHMARK(BM_PageAndWindowKeys)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// A start-up that warms up as in a window (the software renderer counting as a display), run to
// the cover's release; false when it never got there. No band value is handed over, as in a new
// process.
bool warm_start_up(Run &run, int extra_frames = 0) {
    run.app.start();
    auto released = [&run] {
        const auto &steps = run.shell.screen()->boot_steps();
        return std::find(steps.begin(), steps.end(), "release") != steps.end();
    };
    for (int i = 0; i < 2000 && !released(); ++i)
        run.app.frame(FIXED_STEP);
    for (int i = 0; i < extra_frames; ++i)
        run.app.frame(FIXED_STEP);
    return released();
}

// The boot warm-up over the placeholder pages, from the start to the cover's release; the counters
// are the warm-up's own report (milliseconds per step and in all).
void BM_BootWarmUp(benchmark::State &state) {
    dummy_video();
    const std::string dir = scratch("warm");
    write_save(dir, 1);
    Dict report;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>(dir, true);
        state.ResumeTiming();
        if (!warm_start_up(*run))
            state.SkipWithError("the start-up never released its cover");
        state.PauseTiming();
        report = static_cast<AtlasMain *>(run->shell.screen())->boot_warm_report;
        run.reset();
        state.ResumeTiming();
    }
    for (const auto &[label, ms] : report)
        state.counters[std::string(label)] = json::num(report, label, 0.0);
    state.counters.erase("since_start");
    state.counters.erase("warm_start");
    fs::remove_all(dir);
}
BENCHMARK(BM_BootWarmUp)->Iterations(5)->Unit(benchmark::kMillisecond);

// The first frame of a page after start-up, on the run's own software renderer: argument 0 with no
// warm-up (a headless start), 1 after the warm-up built the page once under the cover; argument 1
// is the route. Timed: the frame after the page was built (layout, drawing the whole screen).
void BM_FirstPageFrameAfterStartUp(benchmark::State &state) {
    dummy_video();
    const bool warm = state.range(0) == 1;
    const int route = int(state.range(1));
    const std::string dir = scratch("first_page_" + std::to_string(route));
    write_save(dir, 1);
    for (auto _ : state) {
        auto run = std::make_unique<Run>(dir, warm);
        // Until the cover has run out and gone.
        if (!warm_start_up(*run, 90)) {
            state.SkipWithError("the start-up never released its cover");
            break;
        }
        run->shell.screen()->_navigate(route);
        const auto start = std::chrono::steady_clock::now();
        run->app.frame(FIXED_STEP);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetLabel(warm ? "after the warm-up" : "no warm-up");
    fs::remove_all(dir);
}
// One frame of the battle page while the glyph prewarm runs (argument 1): its slice of one size and
// outline pair and a full redraw of the screen at 720 x 1280 on the software renderer. A fresh run,
// so each slice is rendered for the first time; the first slice goes when the prewarm starts, the
// timed frames take the rest. Argument 0: the same frames without the prewarm.
constexpr int prewarm_frames() {
    const int chars = (127 - 32) + 5; // printable ASCII and the five extra marks
    int frames = 0;
    for (int size : AtlasMain::PREWARM_SIZES) {
        const int slice = AtlasMain::prewarm_slice(size);
        frames += int(AtlasMain::PREWARM_OUTLINES.size()) * ((chars + slice - 1) / slice);
    }
    return frames;
}
void BM_BattleFrameWithGlyphPrewarmStep(benchmark::State &state) {
    dummy_video();
    const std::string dir = scratch("prewarm");
    write_save(dir, 1);
    Run run(dir);
    run.app.start();
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    auto &screen = *static_cast<AtlasMain *>(run.shell.screen());
    run.app.painter().set_full_redraws(true);
    if (state.range(0) == 1)
        screen._prewarm_glyphs();
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run.app.frame(FIXED_STEP);
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["pairs_done"] = screen.glyphs_prewarmed;
    state.counters["worst_ms"] = worst;
    run.app.painter().set_full_redraws(false);
    fs::remove_all(dir);
}
BENCHMARK(BM_BattleFrameWithGlyphPrewarmStep)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(prewarm_frames() - 1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FirstPageFrameAfterStartUp)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 5})
    ->Args({1, 5})
    ->Args({0, 6})
    ->Args({1, 6})
    ->Args({0, 7})
    ->Args({1, 7})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
