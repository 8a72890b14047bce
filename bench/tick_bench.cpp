// The combat tick, reporting simulated seconds per wall second and the worst single tick. Enemies are
// slain as soon as they stand in: one full pass of stage 1 in the field on the combat test catalogue
// (its waves, the walks, the chest and the restart beat), the same with catalogue skills acting, a
// new character's first stage on the shipped content, the late-game character on a far stage of the
// shipped content with none of its slotted skills in the catalogue, and a boss challenge after a field
// pass. Stage 1 and the far stage are also fought out: the hero's swings, the enemies' strikes and
// every hit. The fight with everything acting is in hard_tick_bench.cpp.

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "support/combat_content.h"
#include "support/late_game.h"
#include "support/skill_content.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr double STEP = 1.0 / 30.0;

void slay_all(GameState &g) {
    for (Enemy &e : g.combat().enemies)
        e.hp = 0.0;
}

int64_t field_run(const GameState &g) {
    return json::whole(json::rec(g.state(), "field_cycle"), "run");
}

// Plays `stage` from its start until the field begins its next run, once per iteration.
void play_passes(benchmark::State &bench, GameState &g, int64_t stage, bool slay = true) {
    double simulated = 0.0;
    double wall = 0.0;
    double worst = 0.0;
    for (auto _ : bench) {
        if (const Dict started = g.begin_stage(stage); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return;
        }
        const int64_t run = field_run(g);
        for (int i = 0; i < 3000 && field_run(g) == run; ++i) {
            if (slay)
                slay_all(g);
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

void BM_TickFieldStage(benchmark::State &bench) {
    test_support::CombatGame cg;
    play_passes(bench, cg.g(), 1);
}
BENCHMARK(BM_TickFieldStage)->Unit(benchmark::kMillisecond);

void BM_TickFieldStageFought(benchmark::State &bench) {
    test_support::CombatGame cg;
    play_passes(bench, cg.g(), 1, false);
}
BENCHMARK(BM_TickFieldStageFought)->Unit(benchmark::kMillisecond);

// One field pass of stage 10 on the combat test catalogue, then its boss challenge fought out: the
// intro, the pattern cycle with its strikes and knockback, until the boss falls, the hero falls or
// the time runs out.
void BM_TickBossStage(benchmark::State &bench) {
    test_support::CombatGame cg([](fixture::Root &root) {
        Dict &boss = root.doc("data/bosses.json")["bosses"].as_array()[0].as_object();
        auto pattern = [](const char *id, Dict effect) {
            return Dict{{"id", id}, {"telegraph_seconds", 1.2}, {"effect", std::move(effect)}};
        };
        boss["patterns"] =
            List{pattern("p1", Dict{{"kind", "volley"}, {"attack_coefficient", 0.2}, {"hits", 3}}),
                 pattern("p2", Dict{{"kind", "summon"}, {"count", 2}}),
                 pattern("p3", Dict{{"kind", "barrier"}, {"duration", 3.0}, {"reduction", 0.3}})};
        boss["minimum_gap_after_pattern_seconds"] = 1.0;
        boss["initial_pattern_delay_seconds"] = 1.0;
        root.doc("data/combat/boss_knockback_v1.json") =
            Dict{{"distance_world_units", 120.0}, {"cooldown_seconds", 4.0}};
    });
    GameState &g = cg.g();
    g.state()["highest_stage"] = 20;
    double simulated = 0.0;
    double wall = 0.0;
    double worst = 0.0;
    auto step = [&](bool slay) {
        if (slay)
            slay_all(g);
        const auto start = std::chrono::steady_clock::now();
        g.tick(STEP);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wall += took;
        worst = std::max(worst, took);
        simulated += STEP;
    };
    for (auto _ : bench) {
        g.rng().set_state(20261231);
        if (const Dict started = g.begin_stage(10); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return;
        }
        const int64_t run = field_run(g);
        for (int i = 0; i < 3000 && field_run(g) == run; ++i)
            step(true);
        if (const Dict started = g.begin_stage_boss(); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return;
        }
        for (int i = 0; i < 3000 && g.combat().phase() == FightPhase::Fighting; ++i)
            step(false);
        g.combat().restart_timer = 1e9;
    }
    bench.counters["sim_s_per_wall_s"] = wall > 0.0 ? simulated / wall : 0.0;
    bench.counters["worst_tick_us"] = worst * 1e6;
    bench.counters["ticks_per_pass"] = simulated / STEP / double(std::max<int64_t>(1, bench.iterations()));
}
BENCHMARK(BM_TickBossStage)->Unit(benchmark::kMillisecond);

// The same pass with six catalogue skills acting: five slotted (a cooldown, a charge, a stacking, an
// always-on and a buff skill) and one that needs no slot.
void BM_TickFieldStageSlottedSkills(benchmark::State &bench) {
    test_support::SkillGame sg;
    sg.g().state()["active_slot_floor"] = 5;
    sg.learn_and_slot({"skill_bolt", "skill_count", "skill_stack", "skill_might", "skill_rally"});
    json::rec_mut(sg.g().state(), "skill_ranks")["skill_free"] = 1;
    play_passes(bench, sg.g(), 1);
}
BENCHMARK(BM_TickFieldStageSlottedSkills)->Unit(benchmark::kMillisecond);

// Made directly over the fixture's services: the fixture's signal recorders would grow every step.
struct Shipped {
    Shipped() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->set_save_path("");
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

void BM_TickNewCharacterFirstStage(benchmark::State &bench) {
    Shipped w;
    play_passes(bench, *w.game, 1);
}
BENCHMARK(BM_TickNewCharacterFirstStage)->Unit(benchmark::kMillisecond);

void BM_TickLateGameFarStage(benchmark::State &bench) {
    Shipped w;
    test_support::late_game(*w.game);
    const int64_t far = std::min<int64_t>(1201, w.data->max_stage());
    play_passes(bench, *w.game, far);
}
BENCHMARK(BM_TickLateGameFarStage)->Unit(benchmark::kMillisecond);

void BM_TickLateGameFarStageFought(benchmark::State &bench) {
    Shipped w;
    test_support::late_game(*w.game);
    const int64_t far = std::min<int64_t>(1201, w.data->max_stage());
    play_passes(bench, *w.game, far, false);
}
BENCHMARK(BM_TickLateGameFarStageFought)->Unit(benchmark::kMillisecond);

} // namespace
