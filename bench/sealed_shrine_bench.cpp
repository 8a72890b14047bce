// The Hushed Reliquary, headless on the dummy video driver over the shipped content with the developer
// scene's state (every currency, two effigies raised): whole frames fully redrawn on the software
// renderer at 720 by 1280 with an effigy window over the hall; and the shrine's stat hook over a
// shrine with every effigy at its highest level.
#include "debug/shrine_scene.h"
#include "game/game_state.h"
#include "growth/sealed_shrine.h"
#include "screens/growth/sealed_shrine_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &shrine_run() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("sealed_shrine", 1);
    return *run;
}

void BM_SealedShrineEffigyFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = shrine_run();
    MainScreen &host = *run.shell.screen();
    shrine_scene::seed(*host.game());
    shrine_scene::open(host, "shrine:effigy0");
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find(sealed_shrine_ui::EFFIGY))
        state.SkipWithError("the effigy window did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_SealedShrineEffigyFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_SealedShrineApplyToStats(benchmark::State &state) {
    HeadlessGame &run = shrine_run();
    GameState &game = *run.shell.screen()->game();
    const ContentDB *db = game.data().get();
    Dict shrine = sealed_shrine::empty();
    for (const std::string &id : sealed_shrine::ids(db))
        json::rec_mut(shrine, "statues")[id] =
            Dict{{"level", sealed_shrine::max_level(db, id)}, {"progress", 0}, {"count", 0}, {"day", -1}};
    Dict saved = game.state();
    saved[sealed_shrine::KEY] = std::move(shrine);
    HeroStats stats;
    for (auto _ : state) {
        sealed_shrine::apply_to_stats(stats, db, saved);
        benchmark::DoNotOptimize(stats);
    }
    if (stats.sealed_shrine.empty())
        state.SkipWithError("the shrine gave nothing");
}
BENCHMARK(BM_SealedShrineApplyToStats)->Unit(benchmark::kMicrosecond);

} // namespace
