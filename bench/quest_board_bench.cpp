// The quest board: the HUD's once-a-second readiness test on a record from yesterday, one counter
// bump, building the window on each of its four tabs (the 30 shipped quests and the three bonus rows),
// and whole frames with the board up, fully redrawn on the software renderer at 720 by 1280.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "quests/quest_board.h"
#include "screens/quests/quest_board_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace qb = quest_board;

HeadlessGame &quest_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("quest_board", 40);
        GameState &game = *made->shell.screen()->game();
        qb::bump(game, "combines", 25);
        qb::bump(game, "stage_clears", 12);
        return made;
    }();
    return *run;
}

void BM_AnyReadyOnANewDay(benchmark::State &state) {
    GameState &game = *quest_run().shell.screen()->game();
    qb::roll_day(game);
    // Yesterday's record: every call rolls a copy.
    game.state().rec_mut(qb::KEY)["day"] = qb::today(game) - 1;
    bool ready = false;
    for (auto _ : state) {
        ready = qb::any_ready(game);
        benchmark::DoNotOptimize(ready);
    }
    state.counters["ready"] = ready ? 1 : 0;
    qb::roll_day(game);
}
BENCHMARK(BM_AnyReadyOnANewDay)->Unit(benchmark::kMicrosecond);

void BM_Bump(benchmark::State &state) {
    GameState &game = *quest_run().shell.screen()->game();
    qb::roll_day(game);
    for (auto _ : state)
        qb::bump(game, "play_seconds", 1);
}
BENCHMARK(BM_Bump)->Unit(benchmark::kNanosecond);

void BM_WindowBuildFourTabs(benchmark::State &state) {
    HeadlessGame &run = quest_run();
    MainScreen &host = *run.shell.screen();
    GameState &game = *host.game();
    for (auto _ : state) {
        for (std::string_view tab : quest_board_ui::TABS) {
            quest_board_ui::set_tab(host, tab);
            quest_board_ui::show(host);
            if (UiContext *ui = host.ui())
                ui->run_layout();
        }
        state.PauseTiming();
        host._close_modal();
        // A counter moved: no kept window matches, so the next round builds again.
        qb::bump(game, "play_seconds", 1);
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowBuildFourTabs)->Unit(benchmark::kMillisecond);

void BM_BoardFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = quest_run();
    MainScreen &host = *run.shell.screen();
    quest_board_ui::set_tab(host, "daily");
    quest_board_ui::show(host);
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_BoardFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
