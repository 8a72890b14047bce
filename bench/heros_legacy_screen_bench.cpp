// The hero's legacy window up over the fight, headless on the dummy video driver over the shipped
// content with every relic at the gate: whole frames fully redrawn on the software renderer at 720 by
// 1280.
#include "game/game_state.h"
#include "screens/relics/heros_legacy_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "shop/proposed_economy.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &legacy_run() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("heros_legacy", 1);
    return *run;
}

void BM_HerosLegacyFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = legacy_run();
    MainScreen &host = *run.shell.screen();
    GameState &game = *host.game();
    game.part<ProposedEconomy>().ensure(game.state());
    Dict &relics = json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics");
    for (const Value &id : json::list(json::rec(game.part<ProposedEconomy>().rules(), "relic"), "ids"))
        relics[id.get_string()] = Dict{{"level", 20}, {"xp", 0}, {"copies", 5}};
    heros_legacy_ui::show(host);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find(heros_legacy_ui::NAME))
        state.SkipWithError("the legacy window did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_HerosLegacyFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
