// The Umbral Orb over the shipped table on a new character at orb level 24: the stat hook with
// four awakened Mythic pieces of four lines each and every resonance node claimed, a summon of 60
// into an empty pending list with its commit (the save included), and `equip_best` over 60 pending
// pieces with saving off, so it times the choosing and the four commits' own work.
#include "game/content_db.h"
#include "game/game_state.h"
#include "relics/umbral_orb.h"
#include "relics/umbral_pieces.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int64_t ORB_LEVEL = 24;

struct OrbWorld {
    OrbWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        game->set_async_transaction_saves(false);
        game->state()["highest_stage"] = 400;
        game->set_entropy([] { return uint64_t(99); });
        const umbral_orb::Content &c = umbral_orb::doc(data.get());
        Dict r = umbral_orb::empty();
        r["level"] = ORB_LEVEL;
        Dict slots;
        for (const umbral_orb::PieceType &t : c.types) {
            umbral_orb::Piece p{t.id, umbral_orb::MYTHIC, ORB_LEVEL, 120.0, {}, 3};
            for (const char *element : {"fire", "all", "water", "wind"})
                p.options.push_back({element, 8.0});
            slots[t.id] = umbral_orb::to_json(p);
        }
        r["slots"] = slots;
        List claimed;
        for (size_t i = 0; i < c.resonance.size(); ++i)
            claimed.emplace_back(int64_t(i));
        r["resonance"] = claimed;
        game->state()[umbral_orb::KEY] = r;
        game->recalculate();
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

OrbWorld &world() {
    static OrbWorld w;
    return w;
}

void BM_UmbralApplyToStats(benchmark::State &st) {
    GameState &g = *world().game;
    const umbral_orb::Content &c = umbral_orb::doc(g);
    const HeroStats base = g.hero_stats();
    for (auto _ : st) {
        HeroStats stats = base;
        umbral_orb::apply_to_stats(stats, c, g.state());
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_UmbralApplyToStats)->Unit(benchmark::kMicrosecond);

void BM_UmbralSummon60AndCommit(benchmark::State &st) {
    GameState &g = *world().game;
    int64_t rolled = 0;
    for (auto _ : st) {
        Dict &r = g.state()[umbral_orb::KEY].as_object();
        r["pending"] = List{};
        r["mana"] = 1e9;
        const Dict result = umbral_orb::summon(g, 60);
        rolled = int64_t(json::list(result, "items").size());
        benchmark::DoNotOptimize(result);
    }
    st.counters["rolled"] = double(rolled);
}
BENCHMARK(BM_UmbralSummon60AndCommit)->Unit(benchmark::kMillisecond);

void BM_UmbralEquipBestOver60Pending(benchmark::State &st) {
    GameState &g = *world().game;
    const umbral_orb::Content &c = umbral_orb::doc(g);
    // Sixty rolled pieces, and worn pieces each of them beats.
    Rng rng(5);
    List pending;
    for (int i = 0; i < 60; ++i)
        pending.emplace_back(umbral_orb::to_json(umbral_orb::roll(c, rng, ORB_LEVEL)));
    Dict weak;
    for (const umbral_orb::PieceType &t : c.types)
        weak[t.id] = umbral_orb::to_json(umbral_orb::Piece{t.id, 0, 1, 0.0, {}, 0});
    g.set_auto_save_enabled(false);
    for (auto _ : st) {
        Dict &r = g.state()[umbral_orb::KEY].as_object();
        r["pending"] = pending;
        r["slots"] = weak;
        const Dict result = umbral_orb::equip_best(g);
        benchmark::DoNotOptimize(result);
    }
    g.set_auto_save_enabled(true);
}
BENCHMARK(BM_UmbralEquipBestOver60Pending)->Unit(benchmark::kMicrosecond);

} // namespace
