// The cinder mine over the shipped content on a late-game character: the save of one kill (a
// checkpoint commit with saves on, written at once and with saves deferred as the mine screen runs
// them), one step of the mine battle with twelve foes on the field, and the entry quote (it copies the
// whole saved state for the build fingerprint).
#include "adventure/cinder_mine_runtime.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "save/game_saver.h"
#include "shop/dungeon_keys.h"
#include "support/fight_setup.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr double STEP = 1.0 / 30.0;

struct MineBenchWorld {
    MineBenchWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_save_path(GameState::SAVE_FILE_NAME);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        // The late-game fixture's skills are ones the shipped catalogue lacks; every kill's save must
        // pass the check like a real player's.
        const Value slots = game->state()["skill_slots"];
        const Value ranks = game->state()["skill_ranks"];
        test_support::late_game(*game);
        game->state()["skill_slots"] = slots;
        game->state()["skill_ranks"] = ranks;
        for (Value &item : game->state()["inventory"].as_array()) {
            Dict &row = item.as_object();
            const Value *def = data->items.if_contains(json::text(row, "item_id"));
            row["level"] = def && def->is_object() ? json::whole(def->get_object(), "level_min", 1) : 1;
        }
        game->state()["equipped"] = Dict{{"weapon", ""}, {"armor", ""}, {"talisman", ""}};
        dungeon_keys::add(game->state(), "glow", 100);
        game->saver().wait_for_save();
        rt = std::make_unique<CinderMineRuntime>(*game);
    }
    // Enters area 1 and keeps the adventure record as the entry saved it.
    std::string enter() {
        const Dict opened = rt->begin(*game, rt->quote(*game, 1, 1));
        entry = json::rec(game->state().view(), "adventure");
        return json::flag(opened, "ok") ? "" : json::text(opened, "message");
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
    std::unique_ptr<CinderMineRuntime> rt;
    Dict entry;
};

// Saves go to the save thread as in the running game; only the main thread is timed, and each write
// is waited for outside the timing.
void mine_checkpoint_per_kill(benchmark::State &st, bool deferred) {
    MineBenchWorld w;
    w.game->set_async_transaction_saves(true);
    w.game->set_defer_saves(deferred);
    if (const std::string refused = w.enter(); !refused.empty()) {
        st.SkipWithError(refused.c_str());
        return;
    }
    int64_t n = 0;
    for (auto _ : st) {
        // A run sees a few hundred deaths at most: start its record over well before the bound.
        if (n % 200 == 199) {
            st.PauseTiming();
            w.game->state()["adventure"] = w.entry;
            st.ResumeTiming();
        }
        w.rt->trial()->death_queue().push_back(CinderMineTrial::Death{"e" + std::to_string(++n), false, 1.0});
        const Dict saved = w.rt->checkpoint(*w.game);
        if (!json::flag(saved, "ok")) {
            st.SkipWithError(json::text(saved, "message").c_str());
            return;
        }
        st.PauseTiming();
        w.game->saver().wait_for_save();
        st.ResumeTiming();
    }
    st.counters["inventory"] = double(json::list(w.game->state(), "inventory").size());
}

void BM_MineCheckpointPerKillSavedAtOnce(benchmark::State &st) {
    mine_checkpoint_per_kill(st, false);
}
BENCHMARK(BM_MineCheckpointPerKillSavedAtOnce)->Unit(benchmark::kMillisecond);

void BM_MineCheckpointPerKillSavesDeferred(benchmark::State &st) {
    mine_checkpoint_per_kill(st, true);
}
BENCHMARK(BM_MineCheckpointPerKillSavesDeferred)->Unit(benchmark::kMillisecond);

// A battle whose twelve foes never fall; a new one replaces it when the time limit ends it.
std::unique_ptr<CinderMineTrial> twelve_foe_battle(const MineBenchWorld &w) {
    const cinder_mine_schema::AreaTable &t = cinder_mine_schema::areas(w.data.get());
    auto trial =
        std::make_unique<CinderMineTrial>(w.game->services(), w.data, cinder_mine_schema::area_row(t, 1),
                                          cinder_mine_schema::waves_of(t, 1), Element::Fire);
    if (!json::flag(trial->prepare_mine(*w.game, 1), "ok"))
        return nullptr;
    trial->fight().spawn_queue().clear();
    trial->combat().enemies.clear();
    for (int i = 0; i < 12; ++i) {
        Enemy e = test_support::foe("e" + std::to_string(i), 180.0 + 24.0 * i, 1e300);
        e.attack = 0.0;
        trial->combat().enemies.push_back(std::move(e));
    }
    trial->combat().hero_hp = trial->combat().hero_max_hp;
    return trial;
}

void BM_MineTrialTickTwelveFoes(benchmark::State &st) {
    MineBenchWorld w;
    auto trial = twelve_foe_battle(w);
    if (!trial) {
        st.SkipWithError("the battle did not start");
        return;
    }
    int64_t battles = 1;
    for (auto _ : st) {
        if (!trial->ended_by().empty()) {
            st.PauseTiming();
            trial = twelve_foe_battle(w);
            ++battles;
            st.ResumeTiming();
        }
        for (Enemy &e : trial->combat().enemies)
            e.hp = e.max_hp;
        trial->tick(STEP);
    }
    st.counters["foes"] = double(trial->combat().enemies.size());
    st.counters["battles"] = double(battles);
    st.counters["fighting"] = trial->combat().phase() == FightPhase::Fighting ? 1.0 : 0.0;
}
BENCHMARK(BM_MineTrialTickTwelveFoes)->Unit(benchmark::kMicrosecond);

void BM_MineQuoteLateGame(benchmark::State &st) {
    MineBenchWorld w;
    if (w.rt->quote(*w.game, 1, 1).empty())
        st.SkipWithError("no quote");
    for (auto _ : st)
        benchmark::DoNotOptimize(w.rt->quote(*w.game, 1, 1));
}
BENCHMARK(BM_MineQuoteLateGame)->Unit(benchmark::kMillisecond);

} // namespace
