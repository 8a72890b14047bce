// The boss skill warnings over a running boss fight, headless on the software renderer at 720 by
// 1280, its boss held in one telegraph: the plate's per-frame update with the main game watched,
// the plate's picture recorded, and the whole battle page frame with the plate and the vignette
// (tick, HUD, snapshot and a full redraw).
#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "presentation/boss_skill_fx.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The benchmarks work on one game held in a static, so what one leaves in it the next one finds.
// Each asks for that game, which runs keep_boss on every call, then writes a hand-made telegraph
// into the combat state through charging and finds the warnings node by name. The two plate
// benchmarks run frames before timing and then drive that node directly, while the page benchmark
// hands its loop to page_frames.
HeadlessGame &boss_fight() {
    static const std::string dir = headless_game::new_game_save("boss_skill_fx");
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    headless_game::keep_boss(*run);
    return *run;
}

// The boss charging a pattern with art, two seconds before it fires; null without a boss.
const BossTelegraph *charging(HeadlessGame &run) {
    // Static so the returned pointer stays good after the call; a later call refills the same
    // object, which earlier pointers then see.
    static BossTelegraph held;
    GameState &game = *run.shell.screen()->game();
    // The first living enemy marked boss or terminal is taken.
    for (const Enemy &e : game.combat().enemies)
        if ((e.boss || e.terminal) && e.alive()) {
            held = {};
            held.active = true;
            held.boss_uid = e.uid;
            held.pattern_id = "sentry_cleave";
            held.label = "Grave Cleave";
            held.duration = 3.0;
            held.remaining = 2.0;
            // Kept in step with the two times above: 3.0 long with 2.0 left means 1.0 has passed,
            // a third of the whole.
            held.progress = 1.0 / 3.0;
            game.combat().boss_telegraph = held;
            return &held;
        }
    return nullptr;
}

// Null when the found child is of another type as well, so callers test the result before using
// it.
BossSkillFx *warnings(HeadlessGame &run) {
    return dynamic_cast<BossSkillFx *>(run.shell.screen()->find_child("BossSkillFx"));
}

void BM_PlateUpdateOneSourceTelegraphing(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    const BossTelegraph *held = charging(run);
    BossSkillFx *fx = warnings(run);
    if (!held || !fx)
        return state.SkipWithError("no boss or no warnings node");
    run.app.frame(FIXED_STEP);
    GameState &game = *run.shell.screen()->game();
    for (auto _ : state) {
        // Written back before every step, so the plate is always updated with 2.0 seconds left,
        // whatever the last step changed.
        game.combat().boss_telegraph = *held;
        fx->step(FIXED_STEP);
    }
    // Read after the loop, so the label shows whether the timed steps ended with a plate up.
    state.SetLabel(fx->plate_key().empty() ? "no plate" : "plate up");
}
BENCHMARK(BM_PlateUpdateOneSourceTelegraphing)->Unit(benchmark::kMicrosecond);

void BM_PlateRedrawRecording(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    const BossTelegraph *held = charging(run);
    BossSkillFx *fx = warnings(run);
    if (!held || !fx)
        return state.SkipWithError("no boss or no warnings node");
    run.app.frame(FIXED_STEP);
    run.app.frame(FIXED_STEP);
    std::vector<CanvasItem *> drawn;
    // The plate's subtree is walked with an explicit stack and its canvas items are gathered once,
    // outside the timing.
    if (Node *plate = fx->find_child("BossSkillWarning")) {
        std::vector<Node *> open{plate};
        while (!open.empty()) {
            Node *n = open.back();
            open.pop_back();
            if (auto *c = dynamic_cast<CanvasItem *>(n))
                drawn.push_back(c);
            for (Node *child : n->children())
                open.push_back(child);
        }
    }
    // Looked up separately because the walk covers only what hangs below the plate.
    if (auto *vignette = dynamic_cast<CanvasItem *>(fx->find_child("BossSkillVignette")))
        drawn.push_back(vignette);
    for (auto _ : state)
        for (CanvasItem *c : drawn) {
            // Marked again on each pass so that there is a picture to record.
            c->queue_redraw();
            c->update_draw_list();
        }
    state.counters["items"] = double(drawn.size());
}
BENCHMARK(BM_PlateRedrawRecording)->Unit(benchmark::kMicrosecond);

void BM_BattlePageFrameTelegraphing720x1280(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    const BossTelegraph *held = charging(run);
    if (!held)
        return state.SkipWithError("no boss");
    GameState &game = *run.shell.screen()->game();
    // 1: under low effects, without the vignette.
    const bool low = state.range(0) == 1;
    // The settings must be an object before as_object is used on them below.
    if (!game.state()["settings"].is_object())
        game.state()["settings"] = Dict{};
    game.state()["settings"].as_object()["low_effects"] = low;
    // Both callbacks capture held by reference, so a pointer renewed by the second is the one the
    // first copies from.
    headless_game::page_frames(
        state, run, [&] { game.combat().boss_telegraph = *held; },
        [&] {
            held = charging(run);
            return held != nullptr;
        });
    // The game outlives this run, so low effects must not stay on for the next one.
    game.state()["settings"].as_object()["low_effects"] = false;
    BossSkillFx *fx = warnings(run);
    state.SetLabel(std::string(fx && !fx->plate_key().empty() ? "plate up" : "no plate") +
                   (low ? ", low effects" : ", vignette"));
}
BENCHMARK(BM_BattlePageFrameTelegraphing720x1280)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
