// The rewards hub on the battle page, headless on the software renderer at 720 by 1280: one whole
// frame (tick, HUD, the reward buttons' polls and a full redraw) with the hub open over its sample,
// both sections full; and one `any`, the question the Prizes button asks once a second.
#include "engine/app.h"
#include "game/game_state.h"
#include "screens/rewards/rewards_hub.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &hub_game() {
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        const std::string dir = headless_game::new_game_save("rewards_hub");
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        MainScreen &screen = *r->shell.screen();
        screen.game()->state()["highest_stage"] = 3;
        rewards_hub::prepare_sample(screen);
        return r;
    }();
    return *run;
}

void BM_BattlePageFrameWithTheHubOpen(benchmark::State &state) {
    HeadlessGame &run = hub_game();
    MainScreen &screen = *run.shell.screen();
    rewards_hub::show(screen);
    run.app.frame(FIXED_STEP);
    if (!screen.modal_box() || screen.modal_box()->name() != rewards_hub::WINDOW_NAME)
        return state.SkipWithError("the hub did not open");
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_BattlePageFrameWithTheHubOpen)->Unit(benchmark::kMillisecond);

void BM_RewardsHubAny(benchmark::State &state) {
    HeadlessGame &run = hub_game();
    const GameState &game = *run.shell.screen()->game();
    for (auto _ : state)
        benchmark::DoNotOptimize(rewards_hub::any(game));
}
BENCHMARK(BM_RewardsHubAny)->Unit(benchmark::kMicrosecond);

} // namespace
