// The combat-event router: one hit on the hero from a creature of the fight, through the leaf
// host's steps, the router's twelve and the real battle view and mixer of a running game; and the
// overlay check every frame makes, on a host of 40 children already in order.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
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

HeadlessGame &fighting() {
    static const std::string dir = headless_game::new_game_save("router");
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 120; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void BM_RouteOneHit(benchmark::State &state) {
    HeadlessGame &run = fighting();
    MainScreen &screen = *run.shell.screen();
    GameState &game = *screen.game();
    if (game.combat().enemies.empty()) {
        Enemy e;
        e.uid = "bench_enemy";
        e.id = "enemy_02";
        e.type = EnemyKind::Fast;
        e.hp = e.max_hp = 10;
        game.combat().enemies.push_back(e);
    }
    const CombatEvent hit = combat_events::hero_hit(12.0, 0.0, {}, game.combat().enemies.front().uid, "");
    for (auto _ : state)
        screen._combat_event_timed(hit);
}
BENCHMARK(BM_RouteOneHit)->Unit(benchmark::kMicrosecond);

void BM_OverlayOrderAlreadyKept(benchmark::State &state) {
    MainScreen host(HostServices{});
    for (int i = 0; i < 37; ++i)
        host.make_child<Control>("Page")->set_z_index(i % 30);
    for (int z : {90, 100, 110})
        host.make_child<Control>("Layer")->set_z_index(z);
    for (auto _ : state)
        host.enforce_overlay_order();
    if (host.overlay_moves() != 0)
        state.SkipWithError("an ordered host moved its layers");
}
BENCHMARK(BM_OverlayOrderAlreadyKept)->Unit(benchmark::kMicrosecond);

} // namespace
