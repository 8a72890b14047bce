// The promotion trial and its screens on the shipped content, headless on the dummy video driver: one
// fight step of a horde trial with the brood and its mother kept standing, building the codex of
// every rank, one step of the ceremony's timeline, and whole frames fully redrawn on the software
// renderer at 720 by 1280 with the trial's intro up and with the ceremony playing, beside the battle
// page alone.
#include "combat/game_fight.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "growth/promotion.h"
#include "screens/combat/defeat_panel.h"
#include "screens/growth/promotion_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Rank 2, with the stage that opens the horde trial of rank 3 cleared.
HeadlessGame &trial_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        const std::string dir = headless_game::scratch("promotion_trial");
        headless_game::write_save(dir, 15,
                                  [](Dict &state) { json::rec_mut(state, "promotion")["rank"] = 2; });
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 60; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void keep_standing(GameState &game) {
    for (Enemy &e : game.combat().enemies)
        if (e.alive())
            e.hp = e.max_hp = 1e12;
    game.combat().hero_hp = game.combat().hero_max_hp = 1e12;
}

// Starts the horde trial when none runs (the field must be fighting first).
bool horde_running(HeadlessGame &run) {
    GameState &game = *run.shell.screen()->game();
    for (int i = 0; i < 600 && game.combat().mode != FightMode::Trial; ++i) {
        if (game.combat().phase() == FightPhase::Fighting && game.combat().mode == FightMode::Field)
            game.promote();
        else
            run.app.frame(FIXED_STEP);
    }
    return game.combat().mode == FightMode::Trial && game.combat().trial.kind == TrialKind::Horde;
}

void BM_HordeTrialTick(benchmark::State &state) {
    HeadlessGame &run = trial_run();
    GameState &game = *run.shell.screen()->game();
    if (!horde_running(run)) {
        state.SkipWithError("the horde trial did not start");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        game.tick(1.0 / 30.0);
        if (++n % 30 == 0) {
            state.PauseTiming();
            keep_standing(game);
            game.combat().terminal_elapsed = 0.0;
            if (!horde_running(run)) {
                state.ResumeTiming();
                state.SkipWithError("the horde trial ended");
                break;
            }
            state.ResumeTiming();
        }
    }
    state.counters["alive"] = double(game.combat().enemies.size());
    game.stop_combat();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_HordeTrialTick)->Unit(benchmark::kMicrosecond);

void BM_CodexBuild(benchmark::State &state) {
    HeadlessGame &run = trial_run();
    MainScreen &host = *run.shell.screen();
    for (auto _ : state) {
        promotion_ui::show_codex(host);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(promotion::rank_table(host.db()).rows.size());
}
BENCHMARK(BM_CodexBuild)->Unit(benchmark::kMillisecond);

// One step of the timeline while every part is still moving in.
void BM_CeremonyStep(benchmark::State &state) {
    HeadlessGame &run = trial_run();
    MainScreen &host = *run.shell.screen();
    promotion_ui::show_ceremony(host, 3);
    run.app.frame(FIXED_STEP);
    promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(host);
    if (!layer) {
        state.SkipWithError("no ceremony");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        layer->advance(1.0 / 600.0);
        if (++n % 1200 == 0) {
            state.PauseTiming();
            promotion_ui::show_ceremony(host, 3);
            run.app.frame(FIXED_STEP);
            layer = promotion_ui::ceremony(host);
            state.ResumeTiming();
        }
    }
    if (layer)
        layer->close();
    for (int i = 0; i < 30; ++i)
        run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_CeremonyStep)->Unit(benchmark::kMicrosecond);

// The battle page alone, for comparison.
void BM_BattlePageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = trial_run();
    run.shell.screen()->_close_modal();
    defeat_panel::close(*run.shell.screen());
    run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
}
BENCHMARK(BM_BattlePageFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_TrialIntroFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = trial_run();
    MainScreen &host = *run.shell.screen();
    // The stage boss this run keeps losing leaves its defeat panel up, which a player taps away
    // before reaching the intro; drawn beneath, it would be counted as the intro's.
    defeat_panel::close(host);
    promotion_ui::show_intro(host);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find("PromotionTrialIntro"))
        state.SkipWithError("the intro did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_TrialIntroFrame720x1280)->Unit(benchmark::kMillisecond);

// The ceremony with every part in, played again every two seconds before it closes itself.
void BM_CeremonyFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = trial_run();
    MainScreen &host = *run.shell.screen();
    auto play = [&host, &run] {
        // A won trial comes with no defeat panel; the boss this run keeps losing leaves one up.
        defeat_panel::close(host);
        promotion_ui::show_ceremony(host, 3);
        run.app.frame(FIXED_STEP);
        if (promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(host))
            layer->advance(2.2 - layer->elapsed());
        return promotion_ui::ceremony(host) != nullptr;
    };
    if (!play()) {
        state.SkipWithError("no ceremony");
        return;
    }
    headless_game::page_frames(state, run, {}, play, 120);
    if (promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(host))
        layer->close();
    for (int i = 0; i < 30; ++i)
        run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_CeremonyFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
