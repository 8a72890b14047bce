// The shop page on each of its four tabs at 720 × 1280 on the software renderer: one whole frame
// with the tab shown (the favour clocks and the Wares rows among it), and one `refresh_counters` of
// the kept Conjure page with a favour wait running.
#include "engine/containers.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shell/pages/shop_page.h"
#include "shop/ad_summons.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &shop_run() {
    static std::unique_ptr<HeadlessGame> game = [] {
        std::unique_ptr<HeadlessGame> g = headless_game::playing_at("shop_page", 40, 20);
        auto *atlas = dynamic_cast<AtlasMain *>(g->shell.screen());
        // A blades favour taken: its wait runs on the Conjure page.
        ad_summons::gear(*atlas->game(), "weapon");
        atlas->_navigate(7);
        for (int i = 0; i < 4; ++i)
            g->app.frame(FIXED_STEP);
        return g;
    }();
    return *game;
}

void show_tab(HeadlessGame &r, const char *tab) {
    auto *atlas = dynamic_cast<AtlasMain *>(r.shell.screen());
    atlas->shop.tab = tab;
    atlas->shop.sub = shop_page::DEFAULT_SUB;
    atlas->_rebuild_page();
    for (int i = 0; i < 3; ++i)
        r.app.frame(FIXED_STEP);
}

void BM_ShopPageFrame(benchmark::State &state) {
    HeadlessGame &r = shop_run();
    static const char *TABS[] = {"summon", "packs", "goods", "keys"};
    show_tab(r, TABS[state.range(0)]);
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.SetLabel(TABS[state.range(0)]);
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_ShopPageFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ShopRefreshCounters(benchmark::State &state) {
    HeadlessGame &r = shop_run();
    show_tab(r, "summon");
    auto *atlas = dynamic_cast<AtlasMain *>(r.shell.screen());
    auto *page = dynamic_cast<VBoxContainer *>(atlas->find("Page"));
    if (!page)
        return state.SkipWithError("no shop page");
    for (auto _ : state)
        shop_page::refresh_counters(atlas->shop, *atlas, *page);
}
BENCHMARK(BM_ShopRefreshCounters)->Unit(benchmark::kMicrosecond);

} // namespace
