// The beasts in the fight: the late-game fight with its skills acting (see tick_skills_bench.cpp)
// without beasts and with all sixteen shipped beasts owned, a triggered partner beside the hero and
// two mounts ridden, over 10,000 steps; and the beasts' share of the stat recalculation with the
// sixteen owned.

#include "beasts/beasts.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "late_skills_game.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr double STEP = 1.0 / 30.0;
constexpr int STEPS = 10000;
constexpr int WARM_STEPS = 300;

// Every shipped beast owned and half awakened; the partner counts active skills and the two seats
// hold rideable beasts.
Dict every_beast(const beasts::Content &c) {
    Dict owned;
    int64_t partner = 0;
    std::vector<int64_t> riders;
    for (const beasts::Beast &b : c.beasts) {
        owned[std::to_string(b.index)] = Dict{{"level", 10}, {"exp", 0}, {"awaken", 3}, {"copies", 0}};
        if (!partner && b.trigger == "skill_casts" && b.condition > 0.0)
            partner = b.index;
        if (b.rideable() && riders.size() < 2)
            riders.push_back(b.index);
    }
    Dict sub = beasts::empty();
    sub["owned"] = std::move(owned);
    sub["partner"] = partner;
    sub["mount"] = riders.empty() ? 0 : riders[0];
    sub["mount2"] = riders.size() < 2 ? 0 : riders[1];
    return sub;
}

struct BeastFight : LateSkillsGame {
    explicit BeastFight(bool with_beasts)
        : LateSkillsGame([with_beasts](GameState &g) {
              if (with_beasts)
                  g.state()[beasts::KEY] = every_beast(beasts::content(*g.data()));
          }) {}
};

void tick_pass(benchmark::State &bench, bool with_beasts) {
    BeastFight w(with_beasts);
    GameState &g = *w.game;
    if (with_beasts && beasts::mounts(beasts::content(*w.data), g.state()).size() != 2) {
        bench.SkipWithError("two mounts are not ridden");
        return;
    }
    double wall = 0.0;
    int64_t steps = 0;
    int64_t fired = 0;
    ScopedConnection counting = g.combat_event().connect(
        [&](const CombatEvent &e) { fired += std::holds_alternative<BeastSkillEvent>(e) ? 1 : 0; });
    for (auto _ : bench) {
        const int64_t far = std::min<int64_t>(1201, w.data->max_stage());
        if (const Dict started = g.begin_stage(far); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return;
        }
        for (int i = 0; i < WARM_STEPS + STEPS; ++i) {
            for (Enemy &e : g.combat().enemies)
                e.hp = 0.0;
            const auto start = std::chrono::steady_clock::now();
            g.tick(STEP);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (i < WARM_STEPS)
                continue;
            wall += took;
            ++steps;
        }
    }
    bench.counters["us_per_step"] = steps > 0 ? wall * 1e6 / double(steps) : 0.0;
    // The partner's buffs that fired, so a run shows the triggers at work.
    bench.counters["beast_skills"] = double(fired);
}

void BM_TickLateGameNoBeasts(benchmark::State &bench) {
    tick_pass(bench, false);
}
BENCHMARK(BM_TickLateGameNoBeasts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TickLateGamePartnerAndTwoMounts(benchmark::State &bench) {
    tick_pass(bench, true);
}
BENCHMARK(BM_TickLateGamePartnerAndTwoMounts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ApplyToStatsSixteenBeasts(benchmark::State &bench) {
    BeastFight w(true);
    const beasts::Content &c = beasts::content(*w.data);
    const Dict state = w.game->state().view();
    for (auto _ : bench) {
        HeroStats stats;
        stats.attack = 1000.0;
        stats.health = 5000.0;
        beasts::apply_to_stats(c, stats, state, 1200);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_ApplyToStatsSixteenBeasts)->Unit(benchmark::kMicrosecond);

} // namespace
