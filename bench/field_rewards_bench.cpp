// Field rewards and draws on the shipped content, for a new character and the late-game one: one
// counted field kill (its rolls, hooks, share of gold and experience and equipment drop), the main
// thread's part of a chest commit (the snapshot's deep copy and the hand-off to the save thread, then
// the whole commit), the four previews a summon screen asks for in one frame with a cold and a warm
// memo, and one 33-draw.

#include "combat/combat_state.h"
#include "save/game_saver.h"
#include "shop/proposed_economy.h"
#include "support/fight_probe.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Shipped {
    explicit Shipped(bool late) : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->set_save_path("");
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        if (late) {
            // The late-game fixture's slots name skills the shipped catalogue lacks; the chest's save
            // must pass the check like a real player's.
            const Value slots = game->state()["skill_slots"];
            test_support::late_game(*game);
            game->state()["skill_slots"] = slots;
        }
        game->state()["highest_stage"] = std::max<int64_t>(1, json::whole(game->state(), "highest_stage"));
    }
    int64_t stage() const { return json::whole(game->state(), "highest_stage") > 1 ? 1201 : 1; }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

Dict &cycle(GameState &g) {
    return g.state()["field_cycle"].as_object();
}

Enemy fallen(GameState &g, int64_t n) {
    Enemy e;
    e.uid = "b" + std::to_string(n);
    e.id = "enemy_01";
    e.hp = 0.0;
    e.position = {200.0, GameState::LANE_Y};
    e.field_stage = g.combat().stage;
    e.field_run = json::whole(cycle(g), "run");
    e.field_cycle = json::whole(cycle(g), "cycle");
    return e;
}

void clear_kills(GameState &g) {
    Dict &c = cycle(g);
    c["kills"] = 0;
    c["seen"] = List{};
    c["gold_paid"] = 0;
    c["xp_paid"] = 0;
}

void BM_CountedFieldKill(benchmark::State &bench, bool late) {
    Shipped w(late);
    GameState &g = *w.game;
    if (!json::flag(g.begin_stage(w.stage()), "ok")) {
        bench.SkipWithError("the stage did not start");
        return;
    }
    const int64_t target = json::whole(g.field_cycle_snapshot(), "target");
    int64_t n = 0;
    for (auto _ : bench) {
        if (json::whole(cycle(g), "kills") + 1 >= target) {
            bench.PauseTiming();
            clear_kills(g);
            bench.ResumeTiming();
        }
        FightProbe(g)._record_field_kill(fallen(g, ++n));
    }
    bench.counters["target"] = double(target);
}
BENCHMARK_CAPTURE(BM_CountedFieldKill, new_character, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountedFieldKill, late_game, true)->Unit(benchmark::kMicrosecond);

// The chest of a full cycle, saved on the thread as in the running game; only the main thread is
// timed, the write is waited for outside the timing.
void chest_commit(benchmark::State &bench, bool late, bool whole) {
    Shipped w(late);
    GameState &g = *w.game;
    g.set_save_path(GameState::SAVE_FILE_NAME);
    g.set_auto_save_enabled(true);
    g.set_async_transaction_saves(true);
    if (!json::flag(g.begin_stage(w.stage()), "ok")) {
        bench.SkipWithError("the stage did not start");
        return;
    }
    const int64_t target = json::whole(g.field_cycle_snapshot(), "target");
    for (auto _ : bench) {
        bench.PauseTiming();
        g.saver().wait_for_save();
        Dict &c = cycle(g);
        c["kills"] = target;
        Enemy chest = fallen(g, 0);
        chest.field_chest = true;
        bench.ResumeTiming();
        if (whole) {
            g.fight().commit_field_cycle(&chest);
        } else {
            auto snapshot = std::make_shared<Dict>(g.path_transaction_snapshot());
            g.saver().save_async(true, false, [snapshot] {});
        }
    }
    g.saver().wait_for_save();
}

void BM_ChestSnapshotAndHandOff(benchmark::State &bench, bool late) {
    chest_commit(bench, late, false);
}
BENCHMARK_CAPTURE(BM_ChestSnapshotAndHandOff, new_character, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChestSnapshotAndHandOff, late_game, true)->Unit(benchmark::kMicrosecond);

void BM_ChestCommitMainThread(benchmark::State &bench, bool late) {
    chest_commit(bench, late, true);
}
BENCHMARK_CAPTURE(BM_ChestCommitMainThread, new_character, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChestCommitMainThread, late_game, true)->Unit(benchmark::kMicrosecond);

// A summon screen's frame: the 1, 10, 11 and 33 previews; cold builds the memo anew each frame.
void BM_FourPreviewsInAFrame(benchmark::State &bench, bool cold) {
    Shipped w(true);
    GameState &g = *w.game;
    for (auto _ : bench) {
        if (cold)
            g.advance_frame_serial();
        for (int64_t count : {1, 10, 11, 33})
            benchmark::DoNotOptimize(g.collection_summon_preview(count));
    }
}
BENCHMARK_CAPTURE(BM_FourPreviewsInAFrame, cold_memo, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FourPreviewsInAFrame, warm_memo, false)->Unit(benchmark::kMicrosecond);

// One 33-draw in the running game (saves deferred, so the commit only marks the save).
void BM_Draw33(benchmark::State &bench, bool late) {
    Shipped w(late);
    GameState &g = *w.game;
    g.set_auto_save_enabled(true);
    g.set_defer_saves(true);
    for (auto _ : bench) {
        json::rec_mut(g.state(), "wallets")["diamond"] = 1'000'000;
        const int64_t sequence = json::whole(json::rec(g.state(), ProposedEconomy::KEY), "sequence");
        const Dict r = g.summon_collection_weapons(33, sequence);
        if (!json::flag(r, "ok")) {
            bench.SkipWithError(json::text(r, "message").c_str());
            return;
        }
    }
}
BENCHMARK_CAPTURE(BM_Draw33, new_character, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Draw33, late_game, true)->Unit(benchmark::kMicrosecond);

} // namespace
