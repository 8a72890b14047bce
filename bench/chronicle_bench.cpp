// The chronicle on the game screen: preparing a chapter's trial (two copies of the saved state), one
// player frame during the fight, building "ChronicleWindow" with every chapter, and the whole frame
// of the player's fight and of the book, redrawn in full on the software renderer at 720 × 1280.
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "screens/trials/morvane_chronicle_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "trials/chronicle_trial.h"
#include "trials/morvane_chronicle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace mc = morvane_chronicle;

// The benchmarks share one game held in a static, so those that open a player or a window close it
// again and flush the freed nodes. Preparing a trial needs only the game state and the book, while
// the others work on the main screen. The two whole-frame benchmarks differ only in the opener
// they give chronicle_frame, which steps the tree and cleans up for both.
HeadlessGame &chronicle_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("chronicle", 40, 30);
    return *game;
}

void BM_ChroniclePrepareChapter(benchmark::State &state) {
    GameState &world = *chronicle_run().shell.screen()->game();
    const mc::Document &book = mc::doc(world);
    const ChronicleChapter &ch = mc::chapter(book, 2);
    for (auto _ : state) {
        // A new trial is made on each pass, so its construction and the stage lookup are timed
        // along with the preparation.
        ChronicleTrial trial(world.services(), world.data());
        benchmark::DoNotOptimize(trial.prepare_chapter(world, ch, "easy", mc::eq_stage(book, "easy", 2), 1,
                                                       book.boss_attack_factor, book.horde_alive));
    }
}
BENCHMARK(BM_ChroniclePrepareChapter)->Unit(benchmark::kMillisecond);

// The player in its fight; the book's first chapter is open on a new save.
ChroniclePlayer *fighting_player(MainScreen &host, Tree &tree) {
    // Starts the chapter, skips ahead and steps the tree once, and only then looks for the trial.
    // Null means that the chapter was refused or that no fight came of it.
    ChroniclePlayer *p = ChroniclePlayer::play(host, "easy", 1);
    if (!p)
        return nullptr;
    p->_skip();
    tree.step(FIXED_STEP);
    return p->trial() ? p : nullptr;
}

void BM_ChroniclePlayerStep(benchmark::State &state) {
    HeadlessGame &r = chronicle_run();
    MainScreen &host = *r.shell.screen();
    ChroniclePlayer *p = fighting_player(host, r.app.tree());
    if (!p)
        return state.SkipWithError("the chapter did not start");
    for (auto _ : state) {
        // Kept open: the hero never falls and the clock is held back.
        p->trial()->combat().hero_hp = p->trial()->combat().hero_max_hp;
        p->trial()->combat().terminal_elapsed = 0.0;
        p->step(FIXED_STEP);
    }
    // The player is told to quit before the flush, so that its nodes do not stay in the shared
    // game.
    p->_quit();
    r.app.tree().flush_frees();
}
BENCHMARK(BM_ChroniclePlayerStep)->Unit(benchmark::kMicrosecond);

void BM_ChronicleWindowBuild(benchmark::State &state) {
    HeadlessGame &r = chronicle_run();
    MainScreen &host = *r.shell.screen();
    for (auto _ : state) {
        // One pass covers the window's opening and then the chapter lists 1, 2 and 3 in turn.
        morvane_chronicle_ui::show(host);
        morvane_chronicle_ui::chapters(host, "easy", 1);
        morvane_chronicle_ui::chapters(host, "easy", 2);
        morvane_chronicle_ui::chapters(host, "easy", 3);
        // Layout is run by hand inside the timing, since no frame is stepped here to do it.
        if (UiContext *ui = host.ui())
            ui->run_layout();
        // Closing and freeing are left out of the timing but done on every pass, or the windows
        // would pile up in the tree.
        state.PauseTiming();
        host._close_modal();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChronicleWindowBuild)->Unit(benchmark::kMillisecond);

// The opener returns the player to keep fighting, or null when it opened something without one.
template <class Open> void chronicle_frame(benchmark::State &state, Open open) {
    HeadlessGame &r = chronicle_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    ChroniclePlayer *p = open(host, tree);
    // One step before the loop keeps the first frame after opening out of the timing.
    tree.step(FIXED_STEP);
    for (auto _ : state) {
        // The trial is tested on every pass, and the hero's health and the clock are reset before
        // the step so the fight does not run out. With the book open there is no player and this
        // is skipped.
        if (p && p->trial()) {
            p->trial()->combat().hero_hp = p->trial()->combat().hero_max_hp;
            p->trial()->combat().terminal_elapsed = 0.0;
        }
        tree.step(FIXED_STEP);
    }
    // Read before the cleanup, while the stats still belong to the timed frames.
    state.counters["draw_calls"] = backend->stats().draw_calls;
    if (p)
        p->_quit();
    host._close_modal();
    tree.flush_frees();
}

void BM_ChroniclePlayerFightFrame(benchmark::State &state) {
    chronicle_frame(state, [](MainScreen &host, Tree &tree) { return fighting_player(host, tree); });
}
BENCHMARK(BM_ChroniclePlayerFightFrame)->Unit(benchmark::kMillisecond);

void BM_ChronicleBookFrame(benchmark::State &state) {
    // Null tells chronicle_frame that there is no fight to hold open; its closing of the modal
    // then puts the book away.
    chronicle_frame(state, [](MainScreen &host, Tree &) -> ChroniclePlayer * {
        morvane_chronicle_ui::show(host);
        return nullptr;
    });
}
BENCHMARK(BM_ChronicleBookFrame)->Unit(benchmark::kMillisecond);

} // namespace
