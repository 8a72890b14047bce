// The spirits in the fight: the late-game fight with its skills acting (see tick_skills_bench.cpp)
// with and without three rarity-5 role spirits slotted, their roles active, over 10,000 steps — the
// cost of a step and the heap allocations a step makes once the fight runs; and one hit through
// `_damage_enemy` with and without them; and the stat columns' `apply` over the three slotted spirits.

#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "late_skills_game.h"
#include "spirits/spirit_stats.h"
#include "support/spirit_party.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Counted only while a benchmark asks; this program runs nothing else.
std::atomic<int64_t> spirit_bench_allocations{0};
} // namespace

void *operator new(std::size_t size) {
    spirit_bench_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double STEP = 1.0 / 30.0;
constexpr int STEPS = 10000;
// Steps before counting, so the fight's own tables have grown to their size.
constexpr int WARM_STEPS = 300;

// Three shipped role spirits at rarity 5, so their roles open.
List role_party() {
    List party;
    for (const char *id : {"spirit_crown_ghost", "spirit_storm_kite", "spirit_stone_lantern"})
        party.emplace_back(Dict{{"id", id}, {"rarity", 5}});
    return party;
}

struct SpiritFight : LateSkillsGame {
    explicit SpiritFight(bool spirits)
        : LateSkillsGame([spirits](GameState &g) {
              if (spirits)
                  test_support::bind_spirits(g, role_party(), [](Dict &) {});
          }) {}
    bool start(benchmark::State &bench) {
        const int64_t far = std::min<int64_t>(1201, data->max_stage());
        if (const Dict started = game->begin_stage(far); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return false;
        }
        return true;
    }
};

void tick_pass(benchmark::State &bench, bool spirits) {
    SpiritFight w(spirits);
    GameState &g = *w.game;
    if (spirits && g.part<BoundLanterns>().active_roles(g.state()).size() != 3) {
        bench.SkipWithError("the three roles are not active");
        return;
    }
    double wall = 0.0;
    int64_t steps = 0;
    int64_t allocations = 0;
    // Each step's own count, made room for before counting starts.
    std::vector<int64_t> per_step;
    per_step.reserve(STEPS);
    for (auto _ : bench) {
        if (!w.start(bench))
            return;
        for (int i = 0; i < WARM_STEPS + STEPS; ++i) {
            for (Enemy &e : g.combat().enemies)
                e.hp = 0.0;
            const int64_t before = spirit_bench_allocations.load(std::memory_order_relaxed);
            const auto start = std::chrono::steady_clock::now();
            g.tick(STEP);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (i < WARM_STEPS)
                continue;
            const int64_t made = spirit_bench_allocations.load(std::memory_order_relaxed) - before;
            allocations += made;
            if (per_step.size() < per_step.capacity())
                per_step.push_back(made);
            wall += took;
            ++steps;
        }
    }
    bench.counters["us_per_step"] = steps > 0 ? wall * 1e6 / double(steps) : 0.0;
    bench.counters["allocs_per_step"] = steps > 0 ? double(allocations) / double(steps) : 0.0;
    // The mean counts the build hash taken at each new field cycle; the median is a step of the fight.
    if (!per_step.empty()) {
        std::nth_element(per_step.begin(), per_step.begin() + per_step.size() / 2, per_step.end());
        bench.counters["median_allocs_per_step"] = double(per_step[per_step.size() / 2]);
    }
    bench.counters["sim_s_per_wall_s"] = wall > 0.0 ? double(steps) * STEP / wall : 0.0;
}

void BM_TickLateGameNoSpirits(benchmark::State &bench) {
    tick_pass(bench, false);
}
BENCHMARK(BM_TickLateGameNoSpirits)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TickLateGameThreeRoleSpirits(benchmark::State &bench) {
    tick_pass(bench, true);
}
BENCHMARK(BM_TickLateGameThreeRoleSpirits)->Unit(benchmark::kMillisecond)->Iterations(1);

void damage_pass(benchmark::State &bench, bool spirits) {
    SpiritFight w(spirits);
    GameState &g = *w.game;
    if (!w.start(bench))
        return;
    Enemy target;
    target.uid = "bench_target";
    target.id = "enemy_01";
    target.hp = target.max_hp = 1e300;
    g.combat().enemies.push_back(target);
    for (auto _ : bench) {
        Enemy &e = g.combat().enemies.back();
        e.hp = 1e300;
        benchmark::DoNotOptimize(
            g.fight().damage_enemy(e, 100.0, "physical", true, false, false, "normal_1"));
    }
}

void BM_DamageEnemyNoSpirits(benchmark::State &bench) {
    damage_pass(bench, false);
}
BENCHMARK(BM_DamageEnemyNoSpirits);

void BM_DamageEnemyThreeRoleSpirits(benchmark::State &bench) {
    damage_pass(bench, true);
}
BENCHMARK(BM_DamageEnemyThreeRoleSpirits);

// The columns summed afresh each time, as a recalculation does once the spirits changed.
void BM_SpiritStatColumnsApply(benchmark::State &bench) {
    SpiritFight w(true);
    GameState &g = *w.game;
    const BoundLanterns &lanterns = g.part<BoundLanterns>();
    const Dict &state = g.state();
    HeroStats stats = g.fight().fight_stats();
    const double attack = stats.attack;
    const double health = stats.health;
    for (auto _ : bench) {
        stats.attack = attack;
        stats.health = health;
        spirit_stats::apply(lanterns, stats, state);
        benchmark::DoNotOptimize(stats.attack);
    }
}
BENCHMARK(BM_SpiritStatColumnsApply)->Unit(benchmark::kMicrosecond);

} // namespace
