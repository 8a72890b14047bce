// The guild hall over a full guild of 20 members with two applications, headless on the software
// renderer at 720 by 1280: building the hall from the held view, and a frame with it open redrawn whole.
#include "cloud/cloud_sync.h"
#include "engine/app.h"
#include "screens/cloud/guild_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

HeadlessGame &hall_run() {
    static HeadlessGame &run = []() -> HeadlessGame & {
        dummy_video();
        auto *r = new HeadlessGame(headless_game::new_game_save("guild_hall"));
        r->app.start();
        for (int i = 0; i < 30; ++i)
            r->app.frame(FIXED_STEP);
        guild_ui::show_hall_sample(*r->shell.screen());
        for (int i = 0; i < 10; ++i)
            r->app.frame(FIXED_STEP);
        return *r;
    }();
    return run;
}

bool full_hall(HeadlessGame &run) {
    MainScreen &screen = *run.shell.screen();
    return screen.find("GuildHeader") && screen.find("GuildMember_gs0m19");
}

void BM_GuildHallBuiltOnAFullMemberList(benchmark::State &state) {
    HeadlessGame &run = hall_run();
    if (!full_hall(run))
        return state.SkipWithError("no full hall");
    MainScreen &screen = *run.shell.screen();
    for (auto _ : state) {
        guild_ui::show(screen, false);
        run.app.frame(FIXED_STEP);
    }
}
BENCHMARK(BM_GuildHallBuiltOnAFullMemberList)->Unit(benchmark::kMillisecond);

void BM_GuildHallFrameOnAFullMemberList(benchmark::State &state) {
    HeadlessGame &run = hall_run();
    if (!full_hall(run))
        return state.SkipWithError("no full hall");
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_GuildHallFrameOnAFullMemberList)->Unit(benchmark::kMillisecond);

} // namespace
