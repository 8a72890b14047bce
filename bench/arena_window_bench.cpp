// The ARENA window over the battle page, headless on the software renderer at 720 by 1280: opening it
// with refresh (both fighters published, rivals asked, and every loadout summary rebuilt: the two
// sides' and the picker's current and five presets, six fighter snapshots), and a frame with the FIGHT
// tab up and redrawn whole.
#include "cloud/cloud_sync.h"
#include "engine/app.h"
#include "game/game_state.h"
#include "presets/battle_presets.h"
#include "screens/cloud/arena_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

HeadlessGame &arena_run(const char *name) {
    dummy_video();
    const std::string dir = headless_game::new_game_save(name);
    auto *r = new HeadlessGame(dir);
    r->app.start();
    for (int i = 0; i < 30; ++i)
        r->app.frame(FIXED_STEP);
    MainScreen &screen = *r->shell.screen();
    // Five presets filled, so the picker has six loadouts to rate.
    if (GameState *game = screen.game())
        for (int64_t i = 0; i < battle_presets::COUNT; ++i)
            battle_presets::save(*game, i);
    arena_ui::show_fight_sample(screen);
    for (int i = 0; i < 10; ++i)
        r->app.frame(FIXED_STEP);
    return *r;
}

void BM_ArenaOpenWithRefreshAndSixSnapshots(benchmark::State &state) {
    static HeadlessGame &run = arena_run("arena_open");
    MainScreen &screen = *run.shell.screen();
    GameState *game = screen.game();
    if (!game || !screen.find("ArenaRival_equal"))
        return state.SkipWithError("no rivals");
    for (auto _ : state) {
        arena_ui::show(screen, true);
        for (int64_t index = -1; index < battle_presets::COUNT; ++index)
            benchmark::DoNotOptimize(arena_ui::loadout(screen, *game, index).power);
        run.app.frame(FIXED_STEP);
    }
}
BENCHMARK(BM_ArenaOpenWithRefreshAndSixSnapshots)->Unit(benchmark::kMillisecond);

void BM_ArenaFightTabFrame(benchmark::State &state) {
    static HeadlessGame &run = arena_run("arena_frame");
    if (!run.shell.screen()->find("ArenaRival_equal"))
        return state.SkipWithError("no rivals");
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_ArenaFightTabFrame)->Unit(benchmark::kMillisecond);

} // namespace
