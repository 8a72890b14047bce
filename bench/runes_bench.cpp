// Runes over the shipped catalogue on a late-game character: the rune layers of one recalculation with
// every socket of a reforged blade filled, every word awakened and resonating and every rune tempered,
// the whole recalculation around them, the saved record's check on a bag of 500 kinds of rune, a
// field kill's drop roll that misses and one that hits, and a 30-rune altar draw with its save.
#include "base/rng.h"
#include "base/save_check.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "relics/runes.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times the rune functions against two prepared games, each a function-local static built on first
// use, before the timed loop that asks for it. The layer, recalculation, record-check and kill
// benchmarks share the character from world(), while the altar draw keeps its own. The kill runs
// write a stream into the shared rune record, so that game is not reset between benchmarks.
// Benchmarks that could silently time a refusal or the wrong roll look at their last result after
// the loop and report an error.
constexpr const char *BLADE = "weapon_mythic_g1";

struct RuneWorld {
    RuneWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        game->state()["promotion"] = Dict{{"rank", 2}, {"revision", 0}};
        Dict &col = game->state().rec_mut("equipment_collection");
        json::rec_mut(col, "types")[BLADE] = Dict{{"copies", 1}, {"enhancement_level", 0}};
        json::rec_mut(col, "equipped")["weapon"] = BLADE;
        const runes::Content &c = runes::doc(data.get());
        Dict r = runes::empty();
        Dict mastery, resonance;
        List awakened;
        for (const runes::Rune &rune : c.runes)
            mastery[rune.id] = c.max_level;
        for (const runes::Word &w : c.runewords) {
            resonance[w.id] = c.resonance_max;
            awakened.emplace_back(w.id);
        }
        // The longest word, then the rest of the sockets from the top of the catalogue.
        const runes::Word *longest = &c.runewords.front();
        // The strict comparison keeps the first of several words of equal length. The catalogue
        // must hold at least one word, since the search starts from its front.
        for (const runes::Word &w : c.runewords)
            if (w.runes.size() > longest->runes.size())
                longest = &w;
        List row;
        for (const std::string &id : longest->runes)
            row.emplace_back(id);
        // The reforge level is the number of salt entries, so it follows the catalogue when steps
        // are added.
        r["reforge"] = int64_t(c.reforge_salt.size());
        // The row's size, not i, ends the loop: with a cap of 6 and a word of 4 runes, i takes 0
        // and 1 and adds the last and next-to-last runes. A word that already fills the cap adds
        // none. The catalogue needs at least as many runes as there are sockets left, or the index
        // would wrap.
        for (size_t i = 0; row.size() < size_t(c.socket_cap); ++i)
            row.emplace_back(c.runes[c.runes.size() - 1 - i].id);
        r["sockets"] = Dict{{BLADE, row}};
        r["mastery"] = mastery;
        r["resonance"] = resonance;
        r["awakened"] = awakened;
        game->state()[runes::KEY] = r;
        // The record was written straight into the state, so the stats have to be worked out again
        // before a benchmark reads them.
        game->recalculate();
    }
    // Declaration order matters: data is built from fx.pack and game from fx.services and data.
    // Destruction runs in reverse, so the game goes first.
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

RuneWorld &world() {
    static RuneWorld w;
    return w;
}

void BM_RuneLayersOfOneRecalculation(benchmark::State &st) {
    GameState &g = *world().game;
    // A copy, so apply writes its layers here and not into the game's own stats.
    HeroStats stats = *g.stats();
    for (auto _ : st) {
        runes::apply(g, stats);
        benchmark::DoNotOptimize(stats);
    }
    st.counters["layers"] = double(stats.rune_layers.size());
}
BENCHMARK(BM_RuneLayersOfOneRecalculation)->Unit(benchmark::kMicrosecond);

void BM_RecalculateWithAFullBlade(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st) {
        g.recalculate();
        benchmark::DoNotOptimize(g.stats());
    }
}
BENCHMARK(BM_RecalculateWithAFullBlade)->Unit(benchmark::kMicrosecond);

void BM_ValidOnABagOf500(benchmark::State &st) {
    RuneWorld &w = world();
    // Copied so that the oversized bag never reaches the shared game. Its counts run from 1 to
    // 500.
    Dict record = json::rec(w.game->state(), runes::KEY);
    Dict bag;
    for (int i = 0; i < 500; ++i)
        bag["rune_kind_" + std::to_string(i)] = 1 + i;
    record["bag"] = bag;
    const Dict state{{"runes", record}};
    SaveCheck check;
    check.data = w.data.get();
    bool ok = false;
    for (auto _ : st) {
        ok = runes::valid(state, check);
        benchmark::DoNotOptimize(ok);
    }
    if (!ok)
        st.SkipWithError("the record should pass");
}
BENCHMARK(BM_ValidOnABagOf500)->Unit(benchmark::kMicrosecond);

// A drop stream whose next roll at `stage` hits or misses, found once.
std::string kill_stream(GameState &g, int64_t stage, bool hit) {
    const runes::Drops::Field &f = runes::doc(g).drops.field;
    // This has to match the chance on_kill uses. For instance, base 0.02 plus 0.0001 a stage gives
    // 0.07 at stage 500, which a cap of 0.05 cuts to 0.05.
    const double chance = std::min(f.chance_cap, f.chance_base + f.chance_per_stage * double(stage));
    // The search has no limit, so both outcomes must be possible: with a chance of 0 it would look
    // for a hit forever.
    for (uint64_t seed = 1;; ++seed) {
        Rng rng(seed);
        // The roll has already advanced rng, so the text comes from a fresh generator with the
        // same seed, still standing before that roll.
        if ((rng.randf() < chance) == hit)
            return Rng(seed).state_text();
    }
}

void on_kill_from(benchmark::State &st, bool hit) {
    GameState &g = *world().game;
    constexpr int64_t STAGE = 500;
    const std::string stream = kill_stream(g, STAGE, hit);
    size_t dropped = 0;
    for (auto _ : st) {
        // Put back before each kill so that each iteration meets the same roll; the cost of this
        // write is part of both timings.
        json::rec_mut(g.state()[runes::KEY].as_object(), "drops")["rng_state"] = stream;
        const Dict drop = runes::on_kill(g, STAGE);
        dropped = json::list(drop, "runes").size();
        benchmark::DoNotOptimize(drop);
    }
    // Catches a chance formula or stream that no longer agrees with on_kill.
    if (dropped != (hit ? 1u : 0u))
        st.SkipWithError("the roll went the other way");
}

void BM_OnKillMiss(benchmark::State &st) {
    on_kill_from(st, false);
}
BENCHMARK(BM_OnKillMiss)->Unit(benchmark::kNanosecond);

void BM_OnKillHit(benchmark::State &st) {
    on_kill_from(st, true);
}
BENCHMARK(BM_OnKillHit)->Unit(benchmark::kNanosecond);

// A new character whose runes are open, saving every change.
struct AltarWorld {
    AltarWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        // With asynchronous saves off, the save's cost falls inside the timed draw.
        game->set_async_transaction_saves(false);
        game->state()["promotion"] = Dict{{"rank", runes::opening_rank(data.get())}, {"revision", 0}};
        game->state()[runes::KEY] = runes::empty();
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

void BM_Summon30AndSave(benchmark::State &st) {
    // Static because the library may call this function several times while it settles the
    // iteration count.
    static AltarWorld w;
    GameState &g = *w.game;
    size_t got = 0;
    for (auto _ : st) {
        // Refilled each time so that a long run cannot empty the wallet and end up timing
        // refusals.
        g.state().rec_mut("wallets")["diamond"] = 1'000'000;
        const Dict result = runes::summon(g, 30, "diamond");
        got = json::list(result, "runes").size();
        benchmark::DoNotOptimize(result);
    }
    if (got != 30)
        st.SkipWithError("the draw was refused");
}
BENCHMARK(BM_Summon30AndSave)->Unit(benchmark::kMillisecond);

} // namespace
