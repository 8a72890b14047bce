// Wanted hunts: one fight step of a hunt with a full wave on the field, building "WantedLodge" for a
// region of ten hunts, and the whole frame with the lodge up, redrawn in full on the software
// renderer at 720 × 1280.
#include "combat/combat_state.h"
#include "combat/enemy.h"
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "quests/wanted_hunts.h"
#include "screens/quests/wanted_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "shop/dungeon_keys.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int64_t WANTED_BENCH_REGION = 8;

// One step of a hunt kept going: twelve foes of its wave that neither fall nor end it.
void BM_WantedTick(benchmark::State &st) {
    test_support::GameFixture fx;
    auto data = std::make_shared<const ContentDB>(fx.pack);
    GameState game(fx.services, data);
    game.set_auto_save_enabled(false);
    game.set_async_transaction_saves(false);
    game.new_game("female", "class_muhurcu");
    test_support::late_game(game);
    dungeon_keys::add(game.state(), "glow", 10);
    if (!json::flag(game.begin_stage(1), "ok") || !json::flag(wanted_hunts::start(game, 0), "ok"))
        return st.SkipWithError("the hunt did not start");
    CombatState &c = game.combat();
    for (Enemy &e : c.enemies)
        e.hp = e.max_hp = 1e15;
    for (int n = 0; c.enemies.size() < 12; ++n) {
        Enemy copy = c.enemies.front();
        copy.uid = "bench_" + std::to_string(n);
        c.enemies.push_back(copy);
    }
    for (auto _ : st) {
        c.terminal_elapsed = 0.0;
        c.hero_hp = c.hero_max_hp;
        game.tick(1.0 / 30.0);
        if (c.mode != FightMode::Dungeon) {
            st.SkipWithError("the hunt ended");
            break;
        }
    }
    st.counters["foes"] = double(c.enemies.size());
}
BENCHMARK(BM_WantedTick)->Unit(benchmark::kMicrosecond);

// The game up over a save that has opened every hunt region.
HeadlessGame &lodge_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("wanted_lodge", 300, 40);
    return *game;
}

void open_lodge(MainScreen &host) {
    wanted_ui::show(host, WANTED_BENCH_REGION);
}

void BM_WantedLodgeBuild(benchmark::State &state) {
    headless_game::window_builds(state, lodge_run(), open_lodge);
}
BENCHMARK(BM_WantedLodgeBuild)->Unit(benchmark::kMillisecond);

void BM_WantedLodgeFrame(benchmark::State &state) {
    headless_game::window_frames(state, lodge_run(), open_lodge);
}
BENCHMARK(BM_WantedLodgeFrame)->Unit(benchmark::kMillisecond);

} // namespace
