// The advert gold pill on the battle page, headless on the software renderer at 720 by 1280: one
// whole frame (tick, HUD, the pill's slide and a full redraw) while the pill slides in, brought up
// again whenever its slide ends; and the Ash Hour's multiplier as the game's rewards read it.
#include "engine/app.h"
#include "game/game_state.h"
#include "rewards/ash_hour.h"
#include "shell/shell.h"
#include "ui/ad_gold_hud.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &battle_game() {
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        const std::string dir = headless_game::new_game_save("ad_gold");
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        r->shell.screen()->game()->state()["highest_stage"] = 3;
        return r;
    }();
    return *run;
}

void BM_BattlePageFrameWithThePillSliding(benchmark::State &state) {
    HeadlessGame &run = battle_game();
    MainScreen &screen = *run.shell.screen();
    auto *hud = dynamic_cast<AdGoldHud *>(screen.find("AdGoldHud"));
    if (!hud)
        return state.SkipWithError("no battle page");
    run.app.painter().set_full_redraws(true);
    int frame = 0;
    for (auto _ : state) {
        // The slide takes 0.35 s: 21 frames at the fixed step.
        if (frame++ % 21 == 0)
            hud->debug_force_offer();
        run.app.frame(FIXED_STEP);
    }
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_BattlePageFrameWithThePillSliding)->Unit(benchmark::kMillisecond);

void BM_AshHourMult(benchmark::State &state) {
    HeadlessGame &run = battle_game();
    const GameState &game = *run.shell.screen()->game();
    for (auto _ : state)
        benchmark::DoNotOptimize(ash_hour::mult(game));
}
BENCHMARK(BM_AshHourMult)->Unit(benchmark::kNanosecond);

} // namespace
