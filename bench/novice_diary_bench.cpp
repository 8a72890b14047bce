// The novice diary: the whole frame with the diary window up on its third day (tracks, tabs and the
// day's rows), redrawn in full on the software renderer at 720 × 1280, and one `view` of the rules
// (every mission measured, the score and what can be claimed).
#include "events/novice_diary.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/events/novice_diary_ui.h"
#include "shell/main_screen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace nd = novice_diary;

HeadlessGame &diary_run() {
    static std::unique_ptr<HeadlessGame> game = [] {
        std::unique_ptr<HeadlessGame> g = headless_game::playing_at("novice_diary", 40, 1);
        GameState &state = *g->shell.screen()->game();
        nd::ensure(state);
        Dict record = nd::view(state.state());
        record["start"] = nd::now(state) - 2 * nd::DAY - 60;
        state.state()[nd::KEY] = record;
        g->shell.screen()->set_meta(novice_diary_ui::DAY_META, Value(int64_t(3)));
        return g;
    }();
    return *game;
}

void BM_NoviceDiaryFrame(benchmark::State &state) {
    headless_game::window_frames(state, diary_run(), [](MainScreen &host) { novice_diary_ui::show(host); });
}
BENCHMARK(BM_NoviceDiaryFrame)->Unit(benchmark::kMillisecond);

// What the window and the HUD button ask of the rules each time: the record, every mission's value,
// the score, whether anything is ready and whether the diary is closed.
void BM_NoviceDiaryView(benchmark::State &state) {
    GameState &game = *diary_run().shell.screen()->game();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nd::view(game.state()));
        int64_t sum = 0;
        for (const nd::Mission &m : nd::doc(game).missions)
            sum += nd::value(game, m);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(nd::score(game));
        benchmark::DoNotOptimize(nd::any_ready(game));
        benchmark::DoNotOptimize(nd::closed(game));
    }
}
BENCHMARK(BM_NoviceDiaryView)->Unit(benchmark::kMicrosecond);

} // namespace
