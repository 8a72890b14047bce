// The shop's packs tab on the shipped catalogue with three stage caches on the banner: the whole
// frame, redrawn in full on the software renderer at 720 × 1280, and the tab's first build (the
// offer check, the banner and every ware card) into a fresh page, laid out.
#include "debug/shop_packs_scene.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/shop/shop_packs.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &packs_run() {
    static std::unique_ptr<HeadlessGame> game = [] {
        std::unique_ptr<HeadlessGame> g = headless_game::playing_at("shop_packs", 1, 1);
        auto *atlas = dynamic_cast<AtlasMain *>(g->shell.screen());
        shop_packs_scene::seed(*atlas->game());
        atlas->shop.tab = "packs";
        atlas->_navigate(7);
        for (int i = 0; i < 4; ++i)
            g->app.frame(FIXED_STEP);
        return g;
    }();
    return *game;
}

void BM_PacksTabFrame(benchmark::State &state) {
    HeadlessGame &r = packs_run();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_PacksTabFrame)->Unit(benchmark::kMillisecond);

void BM_PacksTabBuild(benchmark::State &state) {
    HeadlessGame &r = packs_run();
    MainScreen &host = *r.shell.screen();
    // Built beside the shown tab, inside the page's own scroll column.
    auto *column = dynamic_cast<VBoxContainer *>(host.find("ShopTabPanel"));
    if (!column)
        return state.SkipWithError("no shop page");
    for (auto _ : state) {
        auto *page = column->make_child<VBoxContainer>("BenchPacksPage");
        page->set_h_size_flags(EXPAND_FILL);
        shop_packs::build(host, *page);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        r.app.tree().free_later(column->remove_child(page));
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PacksTabBuild)->Unit(benchmark::kMillisecond);

} // namespace
