// The encounter presentation: taking one kill's gold into the feed; one redraw of the layer with
// the stage-clear banner and three gain rows, recorded, and on the software renderer at 1080 by
// 1920; and the whole battle page of a running boss fight with that banner and those rows, drawn
// whole on the software renderer at 720 by 1280.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/shell.h"
#include "ui/encounter_presentation.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const Dict &won_payout(int64_t stage) {
    static Dict payout;
    payout = {{"stage", stage}, {"success", true}, {"gold", 1284500}, {"xp", 2781}, {"ash_iron", 14}};
    return payout;
}

// A running boss fight that lasts, its layer showing a won result's banner and three gain rows.
HeadlessGame &showing() {
    static const std::string dir = headless_game::new_game_save("encounter");
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        GameState &game = *r->shell.screen()->game();
        for (int i = 0; i < 900 && game.combat().mode != FightMode::Boss; ++i) {
            if (game.boss_challenge_ready())
                game.begin_stage_boss();
            r->app.frame(FIXED_STEP);
        }
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    GameState &game = *run->shell.screen()->game();
    for (Enemy &e : game.combat().enemies)
        e.hp = e.max_hp = 1e12;
    game.combat().hero_hp = game.combat().hero_max_hp = 1e12;
    game.combat().terminal_elapsed = 0.0;
    EncounterPresentation &layer = *run->shell.screen()->encounter_presentation();
    layer.receive(combat_events::result(won_payout(game.combat().stage)), game.combat());
    return *run;
}

void label(benchmark::State &state, const EncounterPresentation &layer) {
    state.SetLabel(std::string(text_of(layer.state)) + ", " + std::to_string(layer.gain_rows().size()) +
                   " rows");
}

void BM_ReceiveNormalGoldGain(benchmark::State &state) {
    EncounterPresentation layer;
    CombatState combat;
    combat.stage = 7;
    const CombatEvent gain = combat_events::normal_gold_gain(12.5, 7, "e3", {});
    for (auto _ : state)
        layer.receive(gain, combat);
    benchmark::DoNotOptimize(layer.gain_rows().size());
}
BENCHMARK(BM_ReceiveNormalGoldGain)->Unit(benchmark::kMicrosecond);

void BM_LayerRedrawRecorded(benchmark::State &state) {
    HeadlessGame &run = showing();
    EncounterPresentation &layer = *run.shell.screen()->encounter_presentation();
    for (auto _ : state) {
        layer.queue_redraw();
        layer.update_draw_list();
    }
    state.counters["commands"] = double(layer.draw_list().commands.size());
    label(state, layer);
}
BENCHMARK(BM_LayerRedrawRecorded)->Unit(benchmark::kMillisecond);

// 0: the banner and three rows; 1: the banner alone; 2: the rows alone; 3: nothing (the frame's own
// clear and finish).
void BM_LayerRedrawSoftware1080x1920(benchmark::State &state) {
    HeadlessGame &run = showing();
    EncounterPresentation &layer = *run.shell.screen()->encounter_presentation();
    auto backend = SdlRenderBackend::software(1080, 1920);
    if (!backend)
        return state.SkipWithError("no software renderer");
    const float stretch = float(stretch_scale_for({1080, 1920}));
    const Transform2D view = Transform2D::scaling({stretch, stretch});
    const PresentationState shown = layer.state;
    layer.hide_gain_feed = state.range(0) == 1 || state.range(0) == 3;
    if (state.range(0) >= 2)
        layer.state = PresentationState::Field;
    for (auto _ : state) {
        layer.queue_redraw();
        backend->begin_frame(BLACK);
        render_canvas(layer, *backend, view);
        backend->end_frame();
    }
    label(state, layer);
    layer.hide_gain_feed = false;
    layer.state = shown;
}
BENCHMARK(BM_LayerRedrawSoftware1080x1920)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The game's own frame, drawn whole, with the layer shown (0) or hidden (1); the result is paid
// out again before its rows expire.
void BM_BattlePageFrameWithBannerAndRows720x1280(benchmark::State &state) {
    HeadlessGame &run = showing();
    GameState &game = *run.shell.screen()->game();
    EncounterPresentation &layer = *run.shell.screen()->encounter_presentation();
    layer.set_visible(state.range(0) == 0);
    run.app.painter().set_full_redraws(true);
    int64_t n = 0;
    for (auto _ : state) {
        run.app.frame(FIXED_STEP);
        if (++n % 60 == 0) {
            state.PauseTiming();
            layer.receive(combat_events::result(won_payout(game.combat().stage)), game.combat());
            state.ResumeTiming();
        }
    }
    run.app.painter().set_full_redraws(false);
    layer.set_visible(true);
    label(state, layer);
    if (state.range(0) == 1)
        state.SetLabel("layer hidden");
}
BENCHMARK(BM_BattlePageFrameWithBannerAndRows720x1280)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
