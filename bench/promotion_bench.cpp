// The promotion tab: the memory tree's essence worked out over 2,000 first clears (once per change of
// the clears), the promotion page's first frame over the shipped ranks, and whole frames of the hero
// page on its "Promotion" tab with the page in its panel, fully redrawn on the software renderer at
// 720 by 1280, beside the same frames with the tab empty.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "mantles/memory_tree.h"
#include "screens/growth/promotion_page.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_EssenceOver2000FirstClears(benchmark::State &state) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    db.ensure_horizon(2000);
    List clears;
    for (int64_t n = 1; n <= 2000; ++n)
        clears.emplace_back(n);
    const Dict saved{{"first_clears", clears}};
    int64_t earned = 0;
    for (auto _ : state) {
        earned = memory_tree::earned(&db, saved);
        benchmark::DoNotOptimize(earned);
    }
    state.counters["essence"] = double(earned);
}
BENCHMARK(BM_EssenceOver2000FirstClears)->Unit(benchmark::kMicrosecond);

HeadlessGame &promotion_run() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("promotion_tab", 1);
    return *run;
}

// The hero page on its "Promotion" tab, the page built into the tab's panel as the hero page does.
Control *promotion_panel(HeadlessGame &run) {
    MainScreen &host = *run.shell.screen();
    if (auto *atlas = dynamic_cast<AtlasMain *>(&host))
        atlas->_character_tab = 2;
    host._navigate(5);
    run.app.frame(FIXED_STEP);
    return dynamic_cast<Control *>(host.find("CharacterSectionPanel"));
}

void BM_PromotionPageFirstFrame(benchmark::State &state) {
    HeadlessGame &run = promotion_run();
    MainScreen &host = *run.shell.screen();
    Control *panel = promotion_panel(run);
    if (!panel) {
        state.SkipWithError("no hero page panel");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (Node *old = panel->find_child(promotion_page::NAME))
            run.app.tree().free_later(panel->remove_child(old));
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
        promotion_page::build(host, *panel);
        if (UiContext *ui = host.ui())
            ui->run_layout();
    }
}
BENCHMARK(BM_PromotionPageFirstFrame)->Unit(benchmark::kMillisecond);

void BM_HeroPagePromotionFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = promotion_run();
    MainScreen &host = *run.shell.screen();
    Control *panel = promotion_panel(run);
    if (!panel) {
        state.SkipWithError("no hero page panel");
        return;
    }
    if (!panel->find_child(promotion_page::NAME))
        promotion_page::build(host, *panel);
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._navigate(MainScreen::ROUTE_BATTLE);
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_HeroPagePromotionFrame720x1280)->Unit(benchmark::kMillisecond);

// The same frames with the tab's panel empty, for comparison.
void BM_HeroPageEmptyTabFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = promotion_run();
    MainScreen &host = *run.shell.screen();
    Control *panel = promotion_panel(run);
    if (!panel) {
        state.SkipWithError("no hero page panel");
        return;
    }
    if (Node *old = panel->find_child(promotion_page::NAME))
        run.app.tree().free_later(panel->remove_child(old));
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._navigate(MainScreen::ROUTE_BATTLE);
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_HeroPageEmptyTabFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
