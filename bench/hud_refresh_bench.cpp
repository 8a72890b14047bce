// The HUD refresh over a running boss fight on the battle page with all ten skill slots open, headless
// at 720 by 1280: one whole refresh, the per-frame bars, and the HUD's node lookup hit and miss.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

HeadlessGame &ten_slot_boss_fight() {
    static const std::string dir = headless_game::new_game_save("hud_refresh", [](Dict &state) {
        state["active_slot_floor"] = GameState::ACTIVE_SKILL_CAP;
        List slots;
        Dict ranks;
        for (int i = 1; i <= GameState::ACTIVE_SKILL_CAP; ++i) {
            const std::string id = (i < 10 ? "skill_s0" : "skill_s") + std::to_string(i);
            slots.push_back(Value(id));
            ranks[id] = 3;
        }
        state["skill_slots"] = slots;
        state["skill_ranks"] = ranks;
    });
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    headless_game::keep_boss(*run);
    return *run;
}

void BM_UpdateHudBossTenSlots(benchmark::State &state) {
    HeadlessGame &run = ten_slot_boss_fight();
    MainScreen &screen = *run.shell.screen();
    for (auto _ : state)
        screen._update_hud();
    state.counters["slots"] = double(screen.skill_buttons().size());
    state.SetLabel(headless_game::boss_up(run) ? "boss fighting" : "no boss");
}
BENCHMARK(BM_UpdateHudBossTenSlots)->Unit(benchmark::kMicrosecond);

void BM_SyncBarsFast(benchmark::State &state) {
    HeadlessGame &run = ten_slot_boss_fight();
    MainScreen &screen = *run.shell.screen();
    screen._update_hud();
    for (auto _ : state)
        screen._sync_bars_fast();
}
BENCHMARK(BM_SyncBarsFast)->Unit(benchmark::kMicrosecond);

// 0: a node that is there, 1: one that is not (a remembered miss).
void BM_HudFind(benchmark::State &state) {
    HeadlessGame &run = ten_slot_boss_fight();
    MainScreen &screen = *run.shell.screen();
    const char *name = state.range(0) == 0 ? "StageBossButton" : "NoSuchHudNode";
    screen._hud_find(&screen, name);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen._hud_find(&screen, name));
    state.SetLabel(state.range(0) == 0 ? "hit" : "miss");
}
BENCHMARK(BM_HudFind)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
