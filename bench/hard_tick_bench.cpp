// The hardest fight a far player runs, fought out: the late-game character on a far stage of the
// shipped content with the shipped catalogue skills in every open slot and Auto on, three support
// companions, three rarity-5 role spirits, the combat inscription page written, the hero swinging and
// struck, enemies dying of their wounds; and a new character's first stage fought the same way.
// Reports simulated seconds per wall second, the worst step, the heap allocations of a step (mean
// and median) and how often a due skill was refused for mana.

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "late_skills_game.h"
#include "spirits/bound_lanterns.h"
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
std::atomic<int64_t> hard_tick_allocations{0};
} // namespace

void *operator new(std::size_t size) {
    hard_tick_allocations.fetch_add(1, std::memory_order_relaxed);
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
constexpr int STEPS = 6000;
// Steps before counting, so the fight's own tables have grown to their size.
constexpr int WARM_STEPS = 300;

void everything_acting(GameState &g) {
    List party;
    for (const char *id : {"spirit_crown_ghost", "spirit_storm_kite", "spirit_stone_lantern"})
        party.emplace_back(Dict{{"id", id}, {"rarity", 5}});
    test_support::bind_spirits(g, party, [](Dict &) {});
    test_support::inscribe_combat_page(g);
}

// Fights `stage` for STEPS steps after the warm-up, starting it again whenever the hero falls.
void fight(benchmark::State &bench, GameState &g, int64_t stage) {
    int64_t refusals = 0;
    auto counting = g.event().connect([&](const std::string &message) {
        if (message == "Not enough Mana.")
            ++refusals;
    });
    double wall = 0.0;
    double worst = 0.0;
    int64_t steps = 0;
    int64_t allocations = 0;
    int64_t falls = 0;
    int64_t refused = 0;
    std::vector<int64_t> per_step;
    per_step.reserve(size_t(STEPS) * 4);
    for (auto _ : bench) {
        if (const Dict started = g.begin_stage(stage); !json::flag(started, "ok")) {
            bench.SkipWithError(json::text(started, "message").c_str());
            return;
        }
        for (int i = 0; i < WARM_STEPS + STEPS; ++i) {
            if (g.combat().hero_hp <= 0.0) {
                ++falls;
                g.begin_stage(stage);
            }
            const int64_t before = hard_tick_allocations.load(std::memory_order_relaxed);
            const int64_t refusals_before = refusals;
            const auto start = std::chrono::steady_clock::now();
            g.tick(STEP);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (i < WARM_STEPS)
                continue;
            const int64_t made = hard_tick_allocations.load(std::memory_order_relaxed) - before;
            allocations += made;
            refused += refusals - refusals_before;
            if (per_step.size() < per_step.capacity())
                per_step.push_back(made);
            wall += took;
            worst = std::max(worst, took);
            ++steps;
        }
    }
    const double n = double(std::max<int64_t>(1, steps));
    bench.counters["sim_s_per_wall_s"] = wall > 0.0 ? double(steps) * STEP / wall : 0.0;
    bench.counters["worst_tick_us"] = worst * 1e6;
    bench.counters["allocs_per_step"] = double(allocations) / n;
    if (!per_step.empty()) {
        std::nth_element(per_step.begin(), per_step.begin() + per_step.size() / 2, per_step.end());
        bench.counters["median_allocs_per_step"] = double(per_step[per_step.size() / 2]);
    }
    bench.counters["mana_refusals_per_step"] = double(refused) / n;
    bench.counters["hero_falls"] = double(falls);
}

void BM_TickLateGameFoughtEverythingActing(benchmark::State &bench) {
    LateSkillsGame w(everything_acting);
    GameState &g = *w.game;
    if (g.part<BoundLanterns>().active_roles(g.state()).size() != 3) {
        bench.SkipWithError("the three roles are not active");
        return;
    }
    bench.counters["skills_acting"] = double(catalogue_skill_runtime::equipped(g).size());
    fight(bench, g, std::min<int64_t>(1201, w.data->max_stage()));
}
BENCHMARK(BM_TickLateGameFoughtEverythingActing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TickNewCharacterFought(benchmark::State &bench) {
    test_support::GameFixture fx;
    const auto data = std::make_shared<const ContentDB>(fx.pack);
    GameState g(fx.services, data);
    g.set_auto_save_enabled(false);
    g.set_save_path("");
    g.rng().set_state(17);
    g.new_game("female", "class_muhurcu");
    fight(bench, g, 1);
}
BENCHMARK(BM_TickNewCharacterFought)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
