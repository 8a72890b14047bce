// The combat tick on the combat test catalogue: one full pass of stage 1 in the field (its waves, the
// walks, the chest and the restart beat), enemies slain as soon as they stand. Reports simulated
// seconds per wall second and the worst single tick.

#include "support/combat_content.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr double STEP = 1.0 / 30.0;

void BM_TickFieldStage(benchmark::State &bench) {
    test_support::CombatGame cg;
    GameState &g = cg.g();
    double simulated = 0.0;
    double wall = 0.0;
    double worst = 0.0;
    for (auto _ : bench) {
        g.begin_stage(1);
        const int64_t run = json::whole(json::rec(g.state, "field_cycle"), "run");
        // One pass ends when the field starts its next run.
        for (int i = 0; i < 3000 && json::whole(json::rec(g.state, "field_cycle"), "run") == run; ++i) {
            for (Value &e : json::list_mut(g.combat, "enemies"))
                e.as_object()["hp"] = 0.0;
            const auto start = std::chrono::steady_clock::now();
            g.tick(STEP);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            wall += took;
            worst = std::max(worst, took);
            simulated += STEP;
        }
    }
    bench.counters["sim_s_per_wall_s"] = wall > 0.0 ? simulated / wall : 0.0;
    bench.counters["worst_tick_us"] = worst * 1e6;
    bench.counters["ticks_per_pass"] = simulated / STEP / double(std::max<int64_t>(1, bench.iterations()));
}
BENCHMARK(BM_TickFieldStage)->Unit(benchmark::kMillisecond);

} // namespace
