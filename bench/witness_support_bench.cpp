// The support's two fight hooks: spawning a regular enemy through `spawn_enemy` with the opening cut
// at its cap and without one, and one `_damage_enemy` hit that both the support's element and skill
// factor and the orb's target factor change.

#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "support/combat_content.h"
#include "support/game_probe.h"

#include <benchmark/benchmark.h>

namespace {

// A fight on stage 1 with nothing spawned, whose hero stats `tune` sets through the oath companion's
// stat step.
struct SupportFight {
    test_support::CombatGame game;
    explicit SupportFight(void (*tune)(GameState &, HeroStats &)) {
        GameState &g = game.g();
        GameProbe(g).stat_hooks().step("oath_companions")->apply = tune;
        g.begin_stage(1);
        g.recalculate();
        g.fight().spawn_queue().clear();
        g.combat().enemies.clear();
    }
};

void spawn_pass(benchmark::State &bench, void (*tune)(GameState &, HeroStats &)) {
    SupportFight w(tune);
    GameState &g = w.game.g();
    for (auto _ : bench) {
        g.spawn_enemy("enemy_01", false);
        benchmark::DoNotOptimize(g.combat().enemies.back().hp);
        g.combat().enemies.pop_back();
    }
}

void BM_SpawnEnemyWithOpeningCut(benchmark::State &bench) {
    spawn_pass(bench, [](GameState &, HeroStats &s) { s.witness_opening_cut = 0.8; });
}
BENCHMARK(BM_SpawnEnemyWithOpeningCut)->Unit(benchmark::kNanosecond);

void BM_SpawnEnemyWithoutOpeningCut(benchmark::State &bench) {
    spawn_pass(bench, [](GameState &, HeroStats &s) { s.witness_opening_cut = 0.0; });
}
BENCHMARK(BM_SpawnEnemyWithoutOpeningCut)->Unit(benchmark::kNanosecond);

void BM_DamageEnemyWitnessAndOrbFactors(benchmark::State &bench) {
    SupportFight w([](GameState &, HeroStats &s) {
        s.witness_affinity.water = 0.2;
        s.orb_amplify.water = 0.1;
        s.witness_skill_damage = 0.3;
        s.orb_normal_damage = 0.15;
    });
    GameState &g = w.game.g();
    Enemy target;
    target.uid = "bench_target";
    target.id = "enemy_01";
    target.hp = target.max_hp = 1e300;
    g.combat().enemies.push_back(target);
    for (auto _ : bench) {
        Enemy &e = g.combat().enemies.back();
        e.hp = 1e300;
        benchmark::DoNotOptimize(
            g.fight().damage_enemy(e, 100.0, "water", true, false, false, "", "skill_1", "skill_bolt"));
    }
}
BENCHMARK(BM_DamageEnemyWitnessAndOrbFactors)->Unit(benchmark::kNanosecond);

} // namespace
