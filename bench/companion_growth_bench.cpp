// Companion growth in the fight and in the stat recalculation, over the shipped companion documents
// with all four companions joined, each with every passive at level 20 and seven open option lines:
// one hit through `_damage_enemy` on a boss of the companions' warden context and on a plain enemy
// (beside the same boss hit with no companion joined), and both stat steps (`companions_v2::apply`, then
// `companion_options::apply`) on one hero record.

#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "companions/companion_options.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

namespace {

// Writes the save records by hand instead of joining through play, then asks for one
// recalculation. Three companions are entered under the witness key, and the fourth rests on the
// owned record in `oath_companions`.
void growth_join_all(GameState &g) {
    Dict &state = g.state().edit();
    state["oath_companions"] = Dict{{"owned", true}, {"rank", 1}};
    Dict members;
    for (const char *id : {"veyra", "neral", "sera"})
        members[id] = Dict{{"joined", true}, {"tracks", Dict{}}};
    state[witness_support::KEY] = Dict{{"version", 1}, {"revision", 1}, {"members", std::move(members)}};
    // The ids of passives and companions come from the loaded content, so the levels and options
    // below follow the documents when a companion or passive is added.
    const companions_v2::Content &c = companions_v2::doc(g);
    Dict levels;
    Dict options;
    for (const companions_v2::Companion &m : c.companions) {
        Dict mine;
        for (const companions_v2::Passive &p : m.passives)
            mine[p.id] = 20;
        levels[m.id] = std::move(mine);
        List lines;
        // Even lines get attack and odd lines crit, so i = 0, 2, 4, 6 give four attack lines and i
        // = 1, 3, 5 give three crit lines.
        for (int i = 0; i < 7; ++i)
            lines.emplace_back(Dict{{"stat", i % 2 ? "crit" : "attack"}, {"tier", 3}, {"locked", false}});
        options[m.id] = Dict{{"lines", std::move(lines)}, {"step", 21}};
    }
    state[companions_v2::KEY] = Dict{{"version", 1}, {"revision", 1}, {"levels", std::move(levels)}};
    state[companion_options::KEY] = Dict{{"version", 1}, {"revision", 1}, {"members", std::move(options)}};
    // Must come after the three records are in place: the writes above only change the saved
    // state, and the fight reads its companion totals from the hero's stats.
    g.recalculate();
}

// A fight fixture whose root also carries the two shipped companion documents. They are added by
// the callback given to `game`, which is built before the constructor body runs, so the content is
// there when the join asks for it.
struct GrowthFight {
    test_support::CombatGame game{[](fixture::Root &root) {
        for (std::string_view path : {companions_v2::PATH, companion_options::PARTY_PATH})
            root.files[std::string(path)] = test_support::shipped_document(std::string(path));
    }};
    // The stage is begun first and then emptied of queued and standing enemies, leaving the pass's
    // own target as the one enemy.
    explicit GrowthFight(bool joined = true) {
        GameState &g = game.g();
        g.begin_stage(1);
        g.fight().spawn_queue().clear();
        g.combat().enemies.clear();
        if (joined)
            growth_join_all(g);
    }
};

void growth_damage_pass(benchmark::State &bench, bool boss, bool joined = true) {
    GrowthFight w(joined);
    GameState &g = w.game.g();
    // Without this check a join that had no effect would be timed as if it were the companion
    // case, and would look like the run with no companion.
    if (joined && g.fight().fight_stats().companions_v2.empty()) {
        bench.SkipWithError("no companion totals");
        return;
    }
    Enemy target;
    target.uid = "bench_target";
    target.id = boss ? "boss_kilnlord" : "enemy_01";
    target.boss = boss;
    // A hit worth about 100 is far below the precision of a double at 1e300, so the target cannot
    // die and leave the list during the run.
    target.hp = target.max_hp = 1e300;
    g.combat().enemies.push_back(target);
    for (auto _ : bench) {
        // The target was copied into the list, so the hit has to go to the list's element, looked
        // up again on each pass.
        Enemy &e = g.combat().enemies.back();
        e.hp = 1e300;
        benchmark::DoNotOptimize(
            g.fight().damage_enemy(e, 100.0, "physical", true, false, false, "normal_1"));
    }
}

void BM_DamageEnemyFourCompanionsBoss(benchmark::State &bench) {
    growth_damage_pass(bench, true);
}
BENCHMARK(BM_DamageEnemyFourCompanionsBoss)->Unit(benchmark::kNanosecond);

void BM_DamageEnemyNoCompanionBoss(benchmark::State &bench) {
    growth_damage_pass(bench, true, false);
}
BENCHMARK(BM_DamageEnemyNoCompanionBoss)->Unit(benchmark::kNanosecond);

void BM_DamageEnemyFourCompanionsPlain(benchmark::State &bench) {
    growth_damage_pass(bench, false);
}
BENCHMARK(BM_DamageEnemyFourCompanionsPlain)->Unit(benchmark::kNanosecond);

void BM_CompanionStatStepsFourCompanions(benchmark::State &bench) {
    GrowthFight w;
    GameState &g = w.game.g();
    const companions_v2::Content &c = companions_v2::doc(g);
    const Dict &state = g.state();
    const HeroStats base = g.fight().fight_stats();
    for (auto _ : bench) {
        // Both steps change the record in place. Starting from a fresh copy keeps bonuses from
        // piling up over the iterations; the copy itself is part of the measured time.
        HeroStats stats = base;
        companions_v2::apply(stats, c, state);
        companion_options::apply(stats, state);
        benchmark::DoNotOptimize(stats.attack);
    }
}
BENCHMARK(BM_CompanionStatStepsFourCompanions)->Unit(benchmark::kMicrosecond);

} // namespace
