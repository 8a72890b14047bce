// The screens after a boss fight in a running game: opening the defeat panel kept from the warm-up
// against building it cold (with its layout), and the battle analysis window over 12 sources.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "screens/combat/battle_analysis.h"
#include "screens/combat/defeat_panel.h"
#include "shell/main_screen.h"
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

// Both statics are set up on the first call only, so the benchmarks below share one game and its
// start-up runs once, 60 fixed steps included. The save directory is declared first because the
// lambda that makes the game reads it.
HeadlessGame &running() {
    static const std::string dir = headless_game::new_game_save("boss_result");
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 60; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

// Opening and laying out the panel; `cold` frees the kept one first, so each opening builds it.
void open_panel(benchmark::State &state, bool cold) {
    MainScreen &host = *running().shell.screen();
    for (auto _ : state) {
        // This branch sits inside the timed part, so the free or the prebuild counts towards the
        // figure along with the opening and the layout.
        if (cold)
            defeat_panel::free_cache(host);
        else
            defeat_panel::prebuild(host);
        DefeatPanel *panel = defeat_panel::open(host, Dict{{"success", false}});
        // No frame runs inside the loop, so the layout is asked for here to be part of the
        // measured time.
        if (UiContext *ui = host.ui())
            ui->run_layout();
        benchmark::DoNotOptimize(panel);
        // Closing is kept off the clock, and it comes before the next pass opens the panel again.
        state.PauseTiming();
        defeat_panel::close(host);
        state.ResumeTiming();
    }
    state.SetLabel(cold ? "built cold" : "prebuilt");
}

void BM_DefeatPanelPrebuilt(benchmark::State &state) {
    open_panel(state, false);
}
BENCHMARK(BM_DefeatPanelPrebuilt)->Unit(benchmark::kMillisecond);

void BM_DefeatPanelCold(benchmark::State &state) {
    open_panel(state, true);
}
BENCHMARK(BM_DefeatPanelCold)->Unit(benchmark::kMillisecond);

void BM_AnalysisWindowTwelveSources(benchmark::State &state) {
    MainScreen &host = *running().shell.screen();
    // Four fixed sources, four spirits (300, 350, 400 and 450) and four skills at 1200 each make
    // the twelve entries.
    Dict book{{"normal", 5000.0}, {"other", 40.0}, {"beast", 900.0}, {"familiar", 700.0}};
    for (int i = 0; i < 4; ++i)
        book["spirit:spirit_" + std::to_string(i)] = 300.0 + 50.0 * i;
    for (const char *skill : {"skill_a", "skill_b", "skill_c", "skill_d"})
        book[skill] = 1200.0;
    for (auto _ : state) {
        VBoxContainer *body = battle_analysis::open(host, book, 42.0);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        benchmark::DoNotOptimize(body);
        // The window is closed untimed, so each pass measures one opening with its layout.
        state.PauseTiming();
        host._close_modal();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnalysisWindowTwelveSources)->Unit(benchmark::kMillisecond);

} // namespace
