// The hero page's "Enhance" section, headless on the dummy video driver over the shipped content:
// building the training rows with their first quotes and layout, one 0.5 s refresh with nothing
// changed, one purchase with its flush, and whole frames of the hero page fully redrawn on the
// software renderer at 720 by 1280.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "screens/growth/growth_panel.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &hero_run() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("hero_page", 1);
    return *run;
}

MainScreen &hero_host(HeadlessGame &run) {
    MainScreen &host = *run.shell.screen();
    if (host.page_index() != 5) {
        host._navigate(5);
        for (int i = 0; i < 3; ++i)
            run.app.frame(FIXED_STEP);
    }
    return host;
}

void BM_EnhanceBuild(benchmark::State &state) {
    HeadlessGame &run = hero_run();
    MainScreen &host = hero_host(run);
    Tree &tree = run.app.tree();
    for (auto _ : state) {
        state.PauseTiming();
        auto column = std::make_unique<VBoxContainer>("BenchEnhance");
        VBoxContainer *target = dynamic_cast<VBoxContainer *>(host.find("Page"))->add(std::move(column));
        state.ResumeTiming();
        growth_panel::build(host, *target, false);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        tree.free_later(target->parent()->remove_child(target));
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnhanceBuild)->Unit(benchmark::kMillisecond);

void BM_EnhanceQuietRefresh(benchmark::State &state) {
    HeadlessGame &run = hero_run();
    MainScreen &host = hero_host(run);
    growth_panel::GrowthPanel *panel = growth_panel::find(host);
    if (!panel) {
        state.SkipWithError("no training panel");
        return;
    }
    panel->refresh();
    for (auto _ : state)
        panel->refresh();
}
BENCHMARK(BM_EnhanceQuietRefresh)->Unit(benchmark::kMicrosecond);

void BM_EnhancePurchaseAndFlush(benchmark::State &state) {
    HeadlessGame &run = hero_run();
    MainScreen &host = hero_host(run);
    growth_panel::GrowthPanel *panel = growth_panel::find(host);
    if (!panel) {
        state.SkipWithError("no training panel");
        return;
    }
    int64_t bought = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A frame between two purchases, as between two taps: the row bought from is quoted again.
        host.game()->state()["gold"] = 1e12;
        run.app.frame(FIXED_STEP);
        const int64_t before = json::whole(json::rec(host.game()->state(), "training"), "attack");
        state.ResumeTiming();
        panel->tap("attack", false);
        panel->flush();
        state.PauseTiming();
        bought += json::whole(json::rec(host.game()->state(), "training"), "attack") - before;
        state.ResumeTiming();
    }
    state.counters["levels"] = double(bought);
}
BENCHMARK(BM_EnhancePurchaseAndFlush)->Unit(benchmark::kMicrosecond);

void BM_HeroPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = hero_run();
    MainScreen &host = hero_host(run);
    (void)host;
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
}
BENCHMARK(BM_HeroPageFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
