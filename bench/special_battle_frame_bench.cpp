// The special battle frame over a held world, headless on the software renderer at 720 by 1280: the
// snapshot it sends with twelve enemies and a telegraph, the dock refresh with ten slots, one layout
// pass, and the whole frame of the developer scene with a full redraw.
#include "debug/special_battle_scene.h"
#include "engine/app.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "presentation/special_battle_frame.h"
#include "shell/atlas_main.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// One running game shared by the four benchmarks below. `run` owns the app, while `frame` only
// points into its tree and stays null when the scene did not open, so each benchmark checks it
// before its timed loop.
struct Scene {
    std::unique_ptr<HeadlessGame> run;
    SpecialBattleFrame *frame = nullptr;
};

// The game in play with the developer scene's trial fighting in the frame.
Scene &scene() {
    // Built on the first call and kept for the rest of the process, so changes one benchmark
    // leaves in the trial are seen by the next.
    static Scene s = [] {
        Scene made;
        static const std::string dir = headless_game::new_game_save("special_battle");
        dummy_video();
        made.run = std::make_unique<HeadlessGame>(dir);
        made.run->app.start();
        for (int i = 0; i < 3; ++i)
            made.run->app.frame(FIXED_STEP);
        auto *host = dynamic_cast<AtlasMain *>(made.run->shell.screen());
        Control *opened = host ? special_battle_scene::open(*host) : nullptr;
        for (int i = 0; i < 30; ++i)
            made.run->app.frame(FIXED_STEP);
        // Null in three cases: the scene did not open, no node has this name, or the node is of
        // another type.
        made.frame =
            opened ? dynamic_cast<SpecialBattleFrame *>(opened->find("SpecialBattleFrame")) : nullptr;
        return made;
    }();
    return s;
}

// Enemies stand in a row 10 apart: index 0 at x 200, index 11 at x 310, all at y 160.
Enemy walker(int i) {
    Enemy e;
    e.uid = "bench_" + std::to_string(i);
    e.id = "enemy_bone_walker";
    e.hp = e.max_hp = 1e9;
    e.position = Point{200.0 + 10.0 * i, 160.0};
    return e;
}

void BM_SpecialPush12EnemiesAndTelegraph(benchmark::State &state) {
    Scene &s = scene();
    if (!s.frame || !s.frame->trial)
        return state.SkipWithError("the scene did not open");
    GameState &trial = *s.frame->trial;
    // A copy, because the live list is cleared next and must be put back for the benchmarks that
    // share this trial.
    const std::vector<Enemy> kept = trial.combat().enemies;
    trial.combat().enemies.clear();
    for (int i = 0; i < 12; ++i)
        trial.combat().enemies.push_back(walker(i));
    // Halfway through its countdown, 1.0 of 2.0 left. The timed loop runs no app frames, only
    // pushes.
    trial.combat().boss_telegraph.active = true;
    trial.combat().boss_telegraph.remaining = 1.0;
    trial.combat().boss_telegraph.duration = 2.0;
    for (auto _ : state)
        s.frame->push();
    trial.combat().enemies = kept;
    trial.combat().boss_telegraph = BossTelegraph{};
}
BENCHMARK(BM_SpecialPush12EnemiesAndTelegraph)->Unit(benchmark::kMicrosecond);

void BM_SpecialRefreshTenSlots(benchmark::State &state) {
    Scene &s = scene();
    if (!s.frame || !s.frame->trial)
        return state.SkipWithError("the scene did not open");
    GameState &trial = *s.frame->trial;
    trial.state()["active_slot_floor"] = 10;
    List ids;
    // Odd slots get `skill_s01` and even ones `skill_22`, five of each.
    for (int i = 0; i < 10; ++i)
        ids.emplace_back(i % 2 ? "skill_s01" : "skill_22");
    trial.state()["skill_slots"] = ids;
    // The same trial is handed over again after its slots changed, outside the timed loop.
    s.frame->set_trial(&trial);
    for (auto _ : state)
        s.frame->refresh();
    // Reports how many slots the frame really holds, to check against the ten asked for.
    state.counters["slots"] = double(s.frame->slots().size());
}
BENCHMARK(BM_SpecialRefreshTenSlots)->Unit(benchmark::kMicrosecond);

void BM_SpecialLayoutPass(benchmark::State &state) {
    Scene &s = scene();
    if (!s.frame)
        return state.SkipWithError("the scene did not open");
    UiContext *ui = s.frame->ui();
    for (auto _ : state) {
        s.frame->lay_out();
        // Without a UI context the pass times `lay_out` alone.
        if (ui)
            ui->run_layout();
    }
}
BENCHMARK(BM_SpecialLayoutPass)->Unit(benchmark::kMicrosecond);

void BM_SpecialBattleSceneFrame720x1280(benchmark::State &state) {
    Scene &s = scene();
    if (!s.frame)
        return state.SkipWithError("the scene did not open");
    s.run->app.painter().set_full_redraws(true);
    for (auto _ : state)
        s.run->app.frame(FIXED_STEP);
    // Switched back because the app outlives this benchmark.
    s.run->app.painter().set_full_redraws(false);
}
BENCHMARK(BM_SpecialBattleSceneFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
