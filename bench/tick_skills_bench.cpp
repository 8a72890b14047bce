// The late-game fight with its skills acting: the late character on a far stage of the shipped
// content with the shipped catalogue skills in every open slot, Auto on, three support companions and
// its gear, enemies slain as soon as they stand in, with its attack skills at level 40 and without and
// with the brands and stones. Reports simulated seconds per wall second.

#include "late_skills_game.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr double SKILLS_STEP = 1.0 / 30.0;

// The slotted attack skills at level 40, without and with the five brands and a page of stones: what
// the brands and stones cost a step.
void late_branded_pass(benchmark::State &bench, bool branded) {
    LateSkillsGame w;
    GameState &g = *w.game;
    const size_t attack = test_support::late_game_branded(g, branded).size();
    const int64_t far = std::min<int64_t>(1201, w.data->max_stage());
    double simulated = 0.0;
    double wall = 0.0;
    for (auto _ : bench) {
        if (const Dict started = g.begin_stage(far); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return;
        }
        const int64_t run = json::whole(json::rec(g.state(), "field_cycle"), "run");
        for (int i = 0; i < 3000 && json::whole(json::rec(g.state(), "field_cycle"), "run") == run; ++i) {
            for (Enemy &e : g.combat().enemies)
                e.hp = 0.0;
            const auto start = std::chrono::steady_clock::now();
            g.tick(SKILLS_STEP);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            simulated += SKILLS_STEP;
        }
    }
    bench.counters["sim_s_per_wall_s"] = wall > 0.0 ? simulated / wall : 0.0;
    bench.counters["attack_skills"] = double(attack);
}

void BM_TickLateGameLevel40Skills(benchmark::State &bench) {
    late_branded_pass(bench, false);
}
BENCHMARK(BM_TickLateGameLevel40Skills)->Unit(benchmark::kMillisecond);

void BM_TickLateGameFiveBrandsAndStones(benchmark::State &bench) {
    late_branded_pass(bench, true);
}
BENCHMARK(BM_TickLateGameFiveBrandsAndStones)->Unit(benchmark::kMillisecond);

} // namespace
