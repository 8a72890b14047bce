// Skill refinements over the shipped content: the cooldown hook a cast asks with five rows on the
// skill, and a whole re-roll of five rows with its commit (snapshot, recalculation, the save deferred
// so the commit only marks it; the late-game fixture is no state a save would accept).
#include "combat/catalogue_skill_runtime.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "skills/skill_mods.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr const char *SKILL = "skill_s01";

struct ModsWorld {
    // Made directly over the fixture's services: the fixture's signal recorders would grow every call.
    ModsWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        json::rec_mut(game->state(), "skill_ranks")[SKILL] = 120;
        auto row = [](const char *opt, double value) {
            return Dict{{"opt", opt}, {"tier", "keen"}, {"value", value}, {"locked", false}};
        };
        Dict sub = skill_mods::empty();
        sub["refine"] = Dict{{SKILL, Dict{{"rows", List{row("damage", 12), row("cooldown", 6), row("mana", 4),
                                                        row("cooldown", 7), row("resist", 2)}}}}};
        sub["rng_state"] = "99";
        game->state()[skill_mods::KEY] = std::move(sub);
        game->recalculate();
    }
    void fund() {
        json::rec_mut(game->state(), "oath_inscriptions")["balance"] = 1000;
        json::rec_mut(game->state().rec_mut(skill_mods::KEY), "stones")[SKILL] = 1000;
    }

    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

ModsWorld &mods_world() {
    static ModsWorld w;
    return w;
}

void BM_CooldownHookFiveRows(benchmark::State &st) {
    const GameState &g = *mods_world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(skill_mods::cooldown(g.state(), SKILL, 8.0));
}
BENCHMARK(BM_CooldownHookFiveRows)->Unit(benchmark::kNanosecond);

void BM_EffectiveCooldownFiveRows(benchmark::State &st) {
    const GameState &g = *mods_world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(catalogue_skill_runtime::eff_cooldown(g, SKILL, 8.0));
}
BENCHMARK(BM_EffectiveCooldownFiveRows)->Unit(benchmark::kNanosecond);

void BM_RefineWithDeferredCommit(benchmark::State &st) {
    ModsWorld &w = mods_world();
    GameState &g = *w.game;
    g.set_auto_save_enabled(true);
    g.set_defer_saves(true);
    for (auto _ : st) {
        st.PauseTiming();
        w.fund();
        st.ResumeTiming();
        const Dict r = skill_mods::refine(g, SKILL);
        if (!json::flag(r, "ok"))
            st.SkipWithError(json::text(r, "message").c_str());
        benchmark::DoNotOptimize(r);
    }
    g.set_defer_saves(false);
    g.set_auto_save_enabled(false);
}
BENCHMARK(BM_RefineWithDeferredCommit)->Unit(benchmark::kMicrosecond);

} // namespace
