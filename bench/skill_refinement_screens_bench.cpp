// The MODS window and the refinement grounds, headless on the dummy video driver: the MODS window of
// a learned attack skill and the grounds window, each built with its first layout; one tick of the grounds'
// one-second timer while a run counts down; and whole frames with the MODS window open, fully redrawn on the
// software renderer at 720 by 1280.
#include "combat/catalogue_skill_runtime.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "screens/skills/skill_grounds_ui.h"
#include "screens/skills/skill_mods_ui.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"
#include "skills/skill_mods.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &refining() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("skill_refinement_screens", 1);
    return *run;
}

MainScreen &host_of(HeadlessGame &run) {
    return *run.shell.screen();
}

// The catalogue's first attack skill, learned at level 25 with two rolled rows.
std::string refinement_skill(GameState &game) {
    std::string id;
    for (const auto &row : catalogue_skill_runtime::catalogue(game).rows)
        if (row.effect == catalogue_skill_runtime::Effect::Damage) {
            id = row.id;
            break;
        }
    game.state().rec_mut("skill_ranks")[id] = skill_mods::content(game).skill_level + 20;
    return id;
}

void BM_OpenModsWindow(benchmark::State &state) {
    HeadlessGame &run = refining();
    MainScreen &host = host_of(run);
    const std::string id = refinement_skill(*host.game());
    for (auto _ : state) {
        skill_mods_ui::show(host, id);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenModsWindow)->Unit(benchmark::kMillisecond);

// The grounds window built with its first layout, the yard's hero painted anew each time.
void BM_OpenGroundsWindow(benchmark::State &state) {
    HeadlessGame &run = refining();
    MainScreen &host = host_of(run);
    skill_grounds_ui::set_picked(host, {refinement_skill(*host.game())});
    for (auto _ : state) {
        skill_grounds_ui::show(host);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGroundsWindow)->Unit(benchmark::kMillisecond);

void BM_GroundsTimerTick(benchmark::State &state) {
    HeadlessGame &run = refining();
    MainScreen &host = host_of(run);
    const std::string id = refinement_skill(*host.game());
    skill_grounds_ui::set_picked(host, {id});
    GameState &game = *host.game();
    if (json::whole(skill_mods::grounds(game.state()), "until") <= 0)
        skill_mods::grounds_start(game, {id});
    skill_grounds_ui::show(host);
    run.app.frame(FIXED_STEP);
    auto *timer = dynamic_cast<Timer *>(host.find("GroundsTimer"));
    if (!timer) {
        state.SkipWithError("no run counts down");
        return;
    }
    for (auto _ : state)
        timer->advance(1.0);
    host._close_modal();
}
BENCHMARK(BM_GroundsTimerTick)->Unit(benchmark::kMicrosecond);

void BM_FrameWithModsWindow720x1280(benchmark::State &state) {
    HeadlessGame &run = refining();
    MainScreen &host = host_of(run);
    skill_mods_ui::show(host, refinement_skill(*host.game()));
    run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
}
BENCHMARK(BM_FrameWithModsWindow720x1280)->Unit(benchmark::kMillisecond);

} // namespace
