// The numbers behind the battle page: the frame-time sampler's marks with it off (as every shipped
// and desktop build runs it) and on (a development build on the phone), and one chance text of a
// late-game hero.
#include "base/clock.h"
#include "combat/acc_dodge_pct.h"
#include "combat/proto_perf.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/proto_perf_sampler.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_TickLapOff(benchmark::State &st) {
    proto_perf::TickProfiler profiler(false);
    for (auto _ : st) {
        proto_perf::tick_lap(&profiler, "spawn");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickLapOff);

void BM_TickLapOn(benchmark::State &st) {
    SystemClock clock;
    proto_perf::TickProfiler profiler(true, &clock);
    proto_perf::Laps taken;
    for (auto _ : st) {
        proto_perf::tick_lap(&profiler, "spawn");
        benchmark::ClobberMemory();
    }
    profiler.take_laps(taken);
}
BENCHMARK(BM_TickLapOn)->Unit(benchmark::kMicrosecond);

void BM_BeginEndMainOff(benchmark::State &st) {
    SystemClock clock;
    ProtoPerf perf(false, &clock);
    for (auto _ : st) {
        perf.begin_main();
        perf.end_main();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BeginEndMainOff);

void BM_BeginEndMainOn(benchmark::State &st) {
    SystemClock clock;
    ProtoPerf perf(true, &clock);
    for (auto _ : st) {
        perf.begin_main();
        perf.end_main();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BeginEndMainOn)->Unit(benchmark::kMicrosecond);

// With the frame's seven sections and two tick laps to hand over, as a battle frame has them.
void BM_BattleFrameMarksOn(benchmark::State &st) {
    SystemClock clock;
    ProtoPerf perf(true, &clock);
    perf.tick().set_on(true, &clock);
    proto_perf::TickProfiler *lent = &perf.tick();
    for (auto _ : st) {
        perf.begin_main();
        proto_perf::tick_begin(lent);
        proto_perf::tick_lap(lent, "head");
        proto_perf::tick_lap(lent, "spawn");
        for (const char *name : {"pre", "pre2", "encounter", "tick", "orbs_bars", "snapshot", "hud"})
            perf.lap(name);
        perf.end_main();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BattleFrameMarksOn)->Unit(benchmark::kMicrosecond);

void BM_Suffix(benchmark::State &st) {
    test_support::GameFixture fx;
    auto data = std::make_shared<const ContentDB>(fx.pack);
    auto game = std::make_shared<GameState>(fx.services, data);
    game->set_auto_save_enabled(false);
    game->new_game("female", "class_muhurcu");
    test_support::late_game(*game);
    game->recalculate();
    acc_dodge_pct::Binding host;
    host.bind(game);
    for (auto _ : st)
        benchmark::DoNotOptimize(acc_dodge_pct::suffix(host, "dodge", 50));
}
BENCHMARK(BM_Suffix)->Unit(benchmark::kMicrosecond);

} // namespace
