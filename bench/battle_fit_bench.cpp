// The battle page's fit and slot row, headless at 720 by 1280 over a new character's fight: one fit
// pass on the battle page, the rectangles every battle snapshot carries (about 30 a second), and a
// row of ten slots built with every slot open and five skills in them.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"
#include "support/screen_probe.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The game is built on the first call and kept for the whole process, so the benchmarks here share
// one page and each starts from the state the previous one left.
HeadlessGame &battle_page() {
    static std::unique_ptr<HeadlessGame> run = [] {
        const std::string dir = headless_game::new_game_save("battle_fit", [](Dict &state) {
            // Raising the floor to the cap opens the whole row, while the five ids below fill only
            // its first slots, so the build covers both filled and empty ones.
            state["active_slot_floor"] = GameState::ACTIVE_SKILL_CAP;
            state["skill_slots"] = List{"skill_s01", "skill_s02", "skill_s03", "skill_s30", "skill_s05"};
        });
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 10; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void BM_FitBattleLayout(benchmark::State &state) {
    HeadlessGame &run = battle_page();
    MainScreen &screen = *run.shell.screen();
    // No game frame runs between passes, so from the second pass on the fit meets a page it has
    // already fitted.
    for (auto _ : state)
        screen._fit_battle_layout();
}
BENCHMARK(BM_FitBattleLayout)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRectangles(benchmark::State &state) {
    HeadlessGame &run = battle_page();
    MainScreen &screen = *run.shell.screen();
    // One iteration is all six queries together, so the reported time is per snapshot, not per
    // rectangle.
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen._combat_arena_rect());
        benchmark::DoNotOptimize(screen._combat_reference_arena_rect());
        benchmark::DoNotOptimize(screen._combat_boss_hud_rect());
        benchmark::DoNotOptimize(screen._combat_epic_hud_bottom());
        benchmark::DoNotOptimize(screen._combat_epic_band_top());
        benchmark::DoNotOptimize(screen._boss_time_remaining());
    }
}
BENCHMARK(BM_SnapshotRectangles)->Unit(benchmark::kMicrosecond);

// Only making the holder and filling it is timed; counting and teardown run with the clock paused.
void BM_BuildTenActiveSlots(benchmark::State &state) {
    HeadlessGame &run = battle_page();
    MainScreen &screen = *run.shell.screen();
    Tree &tree = run.app.tree();
    for (auto _ : state) {
        auto *holder = screen.make_child<VBoxContainer>("SlotBench");
        screen._build_active_slots(*holder);
        state.PauseTiming();
        // Read before the slots are forgotten below; each pass overwrites it, so the last build's
        // count is reported.
        state.counters["slots"] = double(screen.skill_buttons().size());
        ScreenProbe(screen).forget_skill_slots();
        // The loop runs no frames, so both queues are flushed by hand, or detached rows would pile
        // up over the iterations.
        tree.free_later(screen.remove_child(holder));
        tree.flush_deferred();
        tree.flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTenActiveSlots)->Unit(benchmark::kMillisecond);

} // namespace
