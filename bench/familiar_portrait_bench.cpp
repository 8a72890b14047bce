// The familiar portrait over a running boss fight, headless on the software renderer at 720 by 1280,
// with a battle and a weapon familiar equipped and artgen's strike sheets packaged: one
// portrait step while the HUD gate holds, a 30-hit strike's effect (twelve bursts) and the frame
// that first draws it, and the whole battle page frame with the portrait and a strike playing.
#include "engine/app.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "screens/companions/familiar_portrait.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &armed() {
    static const std::string dir = headless_game::new_game_save("familiar_portrait", [](Dict &state) {
        state["level"] = 30;
        state["highest_stage"] = 60;
        state["familiars"] =
            Dict{{"version", 1},
                 {"owned", Dict{{"fox:4", 1}, {"scythe:4", 1}, {"fire:4", 1}}},
                 {"equipped", Dict{{"battle", "fox:4"}, {"weapon", "scythe:4"}, {"attribute", "fire:4"}}}};
    });
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 3; ++i)
            r->app.frame(FIXED_STEP);
        headless_game::keep_boss(*r);
        for (int i = 0; i < 60; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    headless_game::keep_boss(*run);
    return *run;
}

FamiliarPortrait *portrait(HeadlessGame &run) {
    return dynamic_cast<FamiliarPortrait *>(run.shell.screen()->find_child("FamiliarPortrait"));
}

// Thirty hits on the fighting enemies.
FamiliarStrikeEvent strike(HeadlessGame &run) {
    FamiliarStrikeEvent e;
    e.hits = 30;
    e.element = "fire";
    e.damage = 4.2e6;
    e.combo = true;
    for (const Enemy &enemy : run.shell.screen()->game()->combat().enemies)
        if (enemy.alive())
            e.points.push_back({enemy.uid, enemy.position});
    for (size_t i = 0; !e.points.empty() && e.points.size() < 30; ++i)
        e.points.push_back(e.points[i]);
    return e;
}

void BM_FamiliarPortraitStepSettled(benchmark::State &state) {
    HeadlessGame &run = armed();
    FamiliarPortrait *widget = portrait(run);
    if (!widget || !widget->is_visible_in_tree())
        return state.SkipWithError("the portrait is not shown");
    for (auto _ : state)
        widget->step(FIXED_STEP);
}
BENCHMARK(BM_FamiliarPortraitStepSettled)->Unit(benchmark::kMicrosecond);

void BM_FamiliarStrikeFirstFrame12Bursts(benchmark::State &state) {
    HeadlessGame &run = armed();
    FamiliarPortrait *widget = portrait(run);
    if (!widget)
        return state.SkipWithError("no portrait");
    const FamiliarStrikeEvent payload = strike(run);
    run.app.painter().set_full_redraws(true);
    for (auto _ : state) {
        Control *root = widget->play_strike_fx(payload);
        run.app.frame(FIXED_STEP);
        state.PauseTiming();
        if (root)
            root->queue_free();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_FamiliarStrikeFirstFrame12Bursts)->Unit(benchmark::kMillisecond);

// The whole page, fully redrawn, with the portrait up and no strike.
void BM_BattlePageFrameWithPortrait720x1280(benchmark::State &state) {
    HeadlessGame &run = armed();
    FamiliarPortrait *widget = portrait(run);
    if (!widget)
        return state.SkipWithError("no portrait");
    run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run);
    state.SetLabel(widget->is_visible_in_tree() ? "portrait shown" : "portrait hidden");
}
BENCHMARK(BM_BattlePageFrameWithPortrait720x1280)->Unit(benchmark::kMillisecond);

// The whole page, fully redrawn, with the portrait up and a strike always playing.
void BM_BattlePageFrameWithPortraitAndStrike720x1280(benchmark::State &state) {
    HeadlessGame &run = armed();
    FamiliarPortrait *widget = portrait(run);
    if (!widget)
        return state.SkipWithError("no portrait");
    const FamiliarStrikeEvent payload = strike(run);
    widget->play_strike_fx(payload);
    headless_game::page_frames(state, run, {}, [&] {
        widget->play_strike_fx(payload);
        return true;
    });
    state.SetLabel(widget->is_visible_in_tree() ? "portrait shown" : "portrait hidden");
}
BENCHMARK(BM_BattlePageFrameWithPortraitAndStrike720x1280)->Unit(benchmark::kMillisecond);

} // namespace
