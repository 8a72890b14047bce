// The reward sheet's whole page frame with sixteen tiles mid-reveal (tiles popping and counting up,
// the rays turning, coins in the air), drawn on the software renderer at 720 by 1280 over the game
// screen; and the first build of a sheet, its pool of tiles and its parts, on that screen.
#include "engine/app.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "ui/reward_reveal.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

namespace {

// Halfway: the first tiles have landed and sent their coins, the last are still popping.
constexpr double MIDWAY = 1.0;

List sixteen_rows() {
    const char *types[] = {"gold",  "diamond", "xp",          "ash_iron",
                           "cubes", "dice",    "wyrm_cinder", "lantern_oil"};
    const char *rarities[] = {"", "Legendary", "", "Rare", "Epic", "", "Mythic", ""};
    List rows;
    for (int i = 0; i < 16; ++i) {
        Dict row{{"type", types[i % 8]}, {"amount", 1250.0 * (i + 1) * (i + 1)}};
        if (*rarities[i % 8])
            row["rarity"] = rarities[i % 8];
        rows.push_back(std::move(row));
    }
    return rows;
}

RewardRevealSheet &open_midway(HeadlessGame &run, bool low_fx) {
    MainScreen &host = *run.shell.screen();
    if (RewardRevealSheet *shown = reward_reveal::sheet(host))
        while (shown->showing())
            shown->_confirm();
    if (GameState *game = host.game())
        json::rec_mut(game->state().edit(), "settings")["low_effects"] = low_fx;
    ResultSheet spec;
    spec.outcome = "victory";
    spec.name = "bench";
    spec.rewards = sixteen_rows();
    RewardRevealSheet &sheet = *reward_reveal::present(host, std::move(spec));
    run.app.frame(FIXED_STEP);
    sheet.advance(MIDWAY - sheet.elapsed());
    return sheet;
}

void BM_RewardRevealFrameSixteenTilesMidway(benchmark::State &state) {
    HeadlessGame &run = headless_game::started("reward_reveal");
    const bool low_fx = state.range(0) == 1, bare = state.range(0) == 2;
    RewardRevealSheet &sheet = open_midway(run, low_fx);
    if (bare)
        sheet._confirm();
    run.app.painter().set_full_redraws(true);
    int64_t n = 0;
    for (auto _ : state) {
        run.app.frame(FIXED_STEP);
        if (!bare && ++n % 8 == 0) {
            state.PauseTiming();
            open_midway(run, low_fx);
            state.ResumeTiming();
        }
    }
    run.app.painter().set_full_redraws(false);
    state.counters["flyers"] = double(sheet.flyer_count());
    state.SetLabel(bare ? "the page alone" : low_fx ? "low effects" : "rays, glows and coins");
}
// 0: the sheet with every effect; 1: with low effects (no rays, glows or coins); 2: the page under it
// alone, for comparison.
BENCHMARK(BM_RewardRevealFrameSixteenTilesMidway)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RewardRevealFirstBuild(benchmark::State &state) {
    HeadlessGame &run = headless_game::started("reward_reveal");
    MainScreen &host = *run.shell.screen();
    for (auto _ : state) {
        auto sheet = std::make_unique<RewardRevealSheet>(host);
        benchmark::DoNotOptimize(sheet.get());
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RewardRevealFirstBuild)->Unit(benchmark::kMillisecond);

} // namespace
