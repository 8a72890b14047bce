// Frames of the ranking window over the battle page, headless on the software renderer at 720 by 1280
// with every frame redrawn whole: the stage board with all 100 rows held (MORE pressed), and the
// league tab's 30 seats.
#include "cloud/cloud_sync.h"
#include "cloud/social_rules.h"
#include "engine/app.h"
#include "engine/widgets.h"
#include "screens/cloud/leaderboard_ui.h"
#include "screens/cloud/league_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Allocated with new and never deleted, so the returned reference holds until the process ends.
// Both callers keep it in a static, which makes one game per save name.
HeadlessGame &signed_in(const char *name) {
    dummy_video();
    const std::string dir = headless_game::new_game_save(name);
    auto *r = new HeadlessGame(dir);
    r->app.start();
    for (int i = 0; i < 30; ++i)
        r->app.frame(FIXED_STEP);
    // With no cloud object, or one already signed in, this step is skipped and the game is
    // returned as it stands.
    if (CloudSync *cloud = r->shell.screen()->cloud_sync(); cloud && !cloud->signed_in())
        cloud->sign_in();
    for (int i = 0; i < 5; ++i)
        r->app.frame(FIXED_STEP);
    return *r;
}

void ranking_frames(benchmark::State &state, HeadlessGame &run) {
    // Switched on only around the timed loop and off again after it, because the same game is
    // reused when the benchmark function is called again.
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
}

void BM_RankingBoardWithAHundredRowsHeld(benchmark::State &state) {
    // The library may call this function several times while it settles the iteration count; the
    // static runs the setup once, outside the timed loop.
    static HeadlessGame &run = []() -> HeadlessGame & {
        HeadlessGame &r = signed_in("ranking_board");
        MainScreen &screen = *r.shell.screen();
        OnlineSocial *social = leaderboard_ui::sample_social(screen);
        leaderboard_ui::show(screen, social);
        leaderboard_ui::fill(screen, social,
                             leaderboard_ui::sample_board(social, social_rules::BOARD_PAGE, 40));
        // If the button is not found, the press is silently skipped, and the row check below
        // reports it.
        if (auto *more = dynamic_cast<Button *>(screen.find("RankingMore")))
            more->pressed.emit();
        for (int i = 0; i < 10; ++i)
            r.app.frame(FIXED_STEP);
        return r;
    }();
    // A shorter board would draw less and give a flattering time, so the run ends with an error
    // instead.
    if (!run.shell.screen()->find("RankingRow100"))
        return state.SkipWithError("no hundredth row");
    ranking_frames(state, run);
}
BENCHMARK(BM_RankingBoardWithAHundredRowsHeld)->Unit(benchmark::kMillisecond);

void BM_LeagueTableOfThirtySeats(benchmark::State &state) {
    // A game of its own, so the ranking board's window is not on this page.
    static HeadlessGame &run = []() -> HeadlessGame & {
        HeadlessGame &r = signed_in("ranking_league");
        league_ui::show_sample(*r.shell.screen());
        for (int i = 0; i < 10; ++i)
            r.app.frame(FIXED_STEP);
        return r;
    }();
    if (!run.shell.screen()->find("LeagueRow30"))
        return state.SkipWithError("no league table");
    ranking_frames(state, run);
}
BENCHMARK(BM_LeagueTableOfThirtySeats)->Unit(benchmark::kMillisecond);

} // namespace
