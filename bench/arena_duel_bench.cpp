// The battle page while an arena duel plays back, headless on the software renderer at 720 by 1280:
// one whole frame (tick, HUD refresh with the duel HUD, snapshot and a full redraw) with both
// fighters trading a hit every tenth of a second; a duel that ends is started again, untimed.
#include "combat/combat_state.h"
#include "engine/app.h"
#include "game/game_state.h"
#include "shell/shell.h"
#include "trials/arena_duel.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

namespace {

// A minute of hits, the two sides in turn, neither falling before the end.
Dict long_duel() {
    List events;
    double hp_a = 50000, hp_d = 50000;
    for (int step = 1; step < 590; ++step) {
        const bool mine = step % 2 == 1;
        (mine ? hp_d : hp_a) -= 40;
        events.emplace_back(Dict{{"t", step * 0.1},
                                 {"by", mine ? "a" : "d"},
                                 {"kind", "basic"},
                                 {"dmg", 40.0},
                                 {"crit", step % 7 == 0},
                                 {"hp_a", hp_a},
                                 {"hp_d", hp_d}});
    }
    return Dict{{"ok", true},
                {"won", true},
                {"log", Dict{{"winner", "a"}, {"events", std::move(events)}, {"seconds", 59.0}}},
                {"me", Dict{{"name", "Cinder4821"}, {"hp", 50000.0}}},
                {"them", Dict{{"name", "Grave Warden"},
                              {"hp", 50000.0},
                              {"look", Dict{{"gender", "male"}, {"garb", 2}, {"weapon", ""}}}}}};
}

void BM_BattlePageFrameDuringDuel(benchmark::State &state) {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("arena_duel", 1);
    GameState *game = run->shell.screen() ? run->shell.screen()->game() : nullptr;
    if (!game)
        return state.SkipWithError("no game");
    static const Dict reply = long_duel();
    const auto ensure_duel = [&] {
        if (!arena_duel::active(*game))
            arena_duel::start(*game, reply);
        // Past the count, into the trading of hits.
        while (game->combat().arena && game->combat().arena->t < 1.0)
            game->tick(arena_duel::MAX_STEP);
        return arena_duel::active(*game);
    };
    if (!ensure_duel())
        return state.SkipWithError("the duel did not start");
    run->app.frame(FIXED_STEP);
    run->app.painter().set_full_redraws(true);
    for (auto _ : state) {
        run->app.frame(FIXED_STEP);
        if (!arena_duel::active(*game)) {
            state.PauseTiming();
            ensure_duel();
            state.ResumeTiming();
        }
    }
    run->app.painter().set_full_redraws(false);
    state.SetLabel(run->shell.screen()->find("ArenaDuelHud") ? "duel HUD up" : "no duel HUD");
}
BENCHMARK(BM_BattlePageFrameDuringDuel)->Unit(benchmark::kMillisecond);

} // namespace
