// The arena: one fight of a full minute between two fighters at the bounds with ten skills each, as
// the server settles it, and one fighter snapshot of the late-game character, which the arena screen
// builds up to six of when it opens.

#include "cloud/arena_client.h"
#include "presets/arena_snapshot.h"

#include "late_skills_game.h"

#include <benchmark/benchmark.h>

namespace {

namespace ac = arena_client;

// Strikes as often as the bounds allow, and heals as fast as it is hurt, so the fight runs all 600
// steps and the log fills.
ac::Snapshot at_the_bounds() {
    ac::Snapshot s;
    s.attack = 1.0;
    s.hp = ac::MAX_HP;
    s.attack_speed = ac::MAX_ATTACK_SPEED;
    s.crit = 0.5;
    s.crit_mult = ac::MAX_CRIT_MULT;
    s.dmg_mult = 1.0;
    s.heal_per_s = ac::MAX_HEAL_PER_S;
    for (size_t i = 0; i < ac::MAX_SKILLS; ++i)
        s.skills.push_back(ac::Skill{"s" + std::to_string(i), ac::MAX_COEF, ac::MAX_HITS,
                                     i % 2 == 0 ? ac::MIN_COOLDOWN : 0.0, i % 2 == 0 ? 0 : 1});
    s.familiar = ac::Familiar{ac::MAX_COEF, ac::MIN_EVERY_S};
    return s;
}

void BM_ArenaFightAtTheBounds(benchmark::State &state) {
    const ac::Snapshot a = at_the_bounds();
    const ac::Snapshot d = at_the_bounds();
    int64_t seed = 1;
    for (auto _ : state) {
        ac::FightLog log = ac::simulate(a, d, seed++);
        benchmark::DoNotOptimize(log);
        if (log.seconds != ac::SIM_SECONDS)
            state.SkipWithError("the fight ended early");
    }
}
BENCHMARK(BM_ArenaFightAtTheBounds)->Unit(benchmark::kMicrosecond);

void BM_ArenaSnapshotLateGame(benchmark::State &state) {
    LateSkillsGame late;
    for (auto _ : state) {
        ac::Snapshot snap = arena_snapshot::build(*late.game, arena_snapshot::CURRENT);
        benchmark::DoNotOptimize(snap);
    }
}
BENCHMARK(BM_ArenaSnapshotLateGame)->Unit(benchmark::kMillisecond);

} // namespace
