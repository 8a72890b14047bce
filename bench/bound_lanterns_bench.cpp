// The spirits' record: reading it (`_saved`, the read-time steps) and checking it (`valid`) for a player
// who owns all twelve spirits with full battle and sync slots and 60 copies, and loading a save with and
// without that record.
#include "game/content_db.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// All twelve spirits, three in battle slots, three in sync slots, five copies of each.
Dict full_spirits(const BoundLanterns &lanterns) {
    Dict instances;
    List owned;
    Dict mastery;
    Dict copies;
    int level = 10;
    for (const auto &entry : lanterns.definitions()) {
        if (lanterns.is_retired(entry.key()))
            continue;
        const std::string id(entry.key());
        Dict record = lanterns._record(id);
        record["normal_level"] = level;
        level += 5;
        instances[id] = std::move(record);
        owned.emplace_back(id);
        mastery[id] = Dict{{"base_uid", id}, {"kills", 0}, {"bond_xp", 0}, {"spares_generated", 0}};
        copies[id] = List{2, 1, 1, 1, 0};
    }
    List slots{owned[3], owned[4], owned[5]};
    List sync{owned[0], owned[1], owned[2]};
    Dict saved{{"version", 2},
               {"revision", 40},
               {"owned", owned},
               {"instances", std::move(instances)},
               {"slots", std::move(slots)},
               {"cooldowns", Dict{}},
               {"equipped", ""},
               {"cooldown_remaining", 0.0},
               {"copies", std::move(copies)},
               {"copies_model", 1},
               {"copy_ratio", 4},
               {"inventory", Dict{{"expansions", 0}}},
               {"sync", Dict{{"opened", List{true, true, true}}, {"slots", std::move(sync)}}}};
    Dict state{{"rng_state", "7"}, {"highest_stage", 1}, {"bound_lanterns", std::move(saved)}};
    Dict read = lanterns._saved(state);
    return read;
}

void BM_SavedAndValid(benchmark::State &st) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const ContentDB db(pack);
    BoundLanterns lanterns;
    lanterns.configure_from(&db);
    const Dict state{{"rng_state", "7"}, {"highest_stage", 1}, {"bound_lanterns", full_spirits(lanterns)}};
    if (!lanterns.valid(state))
        st.SkipWithError("the spirit record is not valid");
    for (auto _ : st) {
        Dict saved = lanterns._saved(state);
        const bool ok = lanterns.valid(state);
        benchmark::DoNotOptimize(saved);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SavedAndValid)->Unit(benchmark::kMicrosecond);

// Loading a new character's save over the shipped content: 0 without spirits, 1 with the full record.
void BM_LoadSave(benchmark::State &st) {
    test_support::GameFixture fx;
    auto game = std::make_unique<GameState>(fx.services);
    game->new_game("female", "class_muhurcu");
    if (st.range(0) == 1)
        game->state()["bound_lanterns"] = full_spirits(game->part<BoundLanterns>());
    if (!json::flag(game->save_game(), "ok"))
        st.SkipWithError("the save was not written");
    for (auto _ : st) {
        auto fresh = std::make_unique<GameState>(fx.services, game->data());
        Dict r = fresh->load_game(false);
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LoadSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
