// Skill brands in the late-game fight: the brand a cast carries (`active`) and the strike hook per hit
// with the five brands on the bar, and one field tick with twelve bleeding enemies standing in (the
// branded skills strike them too).

#include "combat/catalogue_skill_runtime.h"
#include "combat/game_fight.h"
#include "skills/skill_brands.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Made directly over the fixture's services: the fixture's signal recorders would grow every step.
struct BrandedGame {
    BrandedGame() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->set_save_path("");
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game_with_skills(*game);
        branded = test_support::late_game_branded(*game, true);
        branded.resize(std::min<size_t>(branded.size(), 5));
        game->begin_stage(std::min<int64_t>(1201, data->max_stage()));
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
    std::vector<std::string> branded;
};

Enemy standing_enemy(int i) {
    Enemy e;
    e.uid = "bench_" + std::to_string(i);
    e.id = "enemy_01";
    e.type = EnemyKind::Normal;
    e.hp = e.max_hp = 1e15;
    e.attack = 1.0;
    e.interval = 2.0;
    e.attack_timer = 1.0;
    e.position = {120.0 + 4.0 * i, GameState::LANE_Y};
    return e;
}

void BM_BrandActivePerCast(benchmark::State &bench) {
    BrandedGame w;
    GameState &g = *w.game;
    size_t acting = 0;
    for (auto _ : bench)
        for (const std::string &id : w.branded) {
            const BrandRecord r = skill_brands::active(g, id);
            acting += r.empty() ? 0 : 1;
            benchmark::DoNotOptimize(r);
        }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * int64_t(w.branded.size()));
    bench.counters["acting"] = double(acting) / double(std::max<int64_t>(1, bench.iterations()));
}
BENCHMARK(BM_BrandActivePerCast)->Unit(benchmark::kNanosecond);

void BM_BrandOnStrikePerHit(benchmark::State &bench) {
    BrandedGame w;
    GameState &g = *w.game;
    g.combat().enemies = {standing_enemy(0)};
    std::vector<BrandRecord> records;
    for (const std::string &id : w.branded)
        records.push_back(skill_brands::active(g, id));
    for (auto _ : bench) {
        // Below full health, so the leech heals within its budget every second.
        g.combat().hero_hp = g.combat().hero_max_hp * 0.5;
        g.combat().elapsed += 0.01;
        for (const BrandRecord &r : records)
            skill_brands::on_strike(g, r, g.combat().enemies[0], 1000.0);
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * int64_t(records.size()));
}
BENCHMARK(BM_BrandOnStrikePerHit)->Unit(benchmark::kNanosecond);

// With `bleeding` false the same tick without bleeds, to set beside it.
void field_tick_twelve(benchmark::State &bench, bool bleeding_enemies) {
    BrandedGame w;
    GameState &g = *w.game;
    g.fight().spawn_queue().clear();
    g.combat().enemies.clear();
    for (int i = 0; i < 12; ++i) {
        Enemy e = standing_enemy(i);
        if (bleeding_enemies)
            e.brand_bleed = BrandBleed{5, 100.0, 1e9, 0.0, 0.0};
        g.combat().enemies.push_back(std::move(e));
    }
    for (auto _ : bench) {
        g.combat().hero_hp = g.combat().hero_max_hp;
        // The bleed skill's own strikes refresh a bleed to its few seconds: one that ran out starts again.
        for (Enemy &e : g.combat().enemies)
            if (bleeding_enemies && !e.brand_bleed)
                e.brand_bleed = BrandBleed{5, 100.0, 1e9, 0.0, 0.0};
        g.tick(1.0 / 30.0);
    }
    int64_t bleeding = 0;
    for (const Enemy &e : g.combat().enemies)
        bleeding += e.brand_bleed ? 1 : 0;
    bench.counters["bleeding"] = double(bleeding);
    bench.counters["enemies"] = double(g.combat().enemies.size());
}

void BM_FieldTickTwelveEnemies(benchmark::State &bench) {
    field_tick_twelve(bench, false);
}
BENCHMARK(BM_FieldTickTwelveEnemies)->Unit(benchmark::kMicrosecond);

void BM_FieldTickTwelveBleedingEnemies(benchmark::State &bench) {
    field_tick_twelve(bench, true);
}
BENCHMARK(BM_FieldTickTwelveBleedingEnemies)->Unit(benchmark::kMicrosecond);

} // namespace
