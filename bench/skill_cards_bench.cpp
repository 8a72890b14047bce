// Skill cards over the shipped content: a ×33 summon with its commit (saved to disk with fsync, and
// with saves deferred, where the commit only marks the save), and the behaviour sentence of every
// catalogue row (per row).
#include "combat/catalogue_skill_runtime.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/skills/skill_brief_ui.h"
#include "skills/skill_progression.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

namespace {

// Times ticket summons through the game's own call and the building of skill descriptions from the
// catalogue. Both summon benchmarks share one body on a fresh game with auto save on and differ
// only in whether saves are deferred. Each pass refills the wallet, reads the current revision and
// summons with it, and a refused summon ends the run with the game's message. The description
// benchmark needs no game, just the content database.
void summon_33(benchmark::State &st, bool to_disk) {
    test_support::GameFixture f;
    auto game = f.make();
    game->new_game();
    game->state()["highest_stage"] = 1;
    game->set_save_path(GameState::SAVE_FILE_NAME);
    game->set_auto_save_enabled(true);
    game->set_defer_saves(!to_disk);
    for (auto _ : st) {
        game->state().rec_mut("wallets")["skill_ticket"] = 30;
        // Read again in each pass, so the summon gets the current revision even when the one
        // before it moved the number on.
        const int64_t revision = json::whole(skill_progression::view(game->state()), "revision");
        const Dict r = game->summon_skill_cards(33, revision);
        if (!json::flag(r, "ok"))
            st.SkipWithError(json::text(r, "message").c_str());
        benchmark::DoNotOptimize(r);
    }
}

void BM_Summon33SavedToDisk(benchmark::State &st) {
    summon_33(st, true);
}
BENCHMARK(BM_Summon33SavedToDisk)->Unit(benchmark::kMicrosecond);

void BM_Summon33SaveDeferred(benchmark::State &st) {
    summon_33(st, false);
}
BENCHMARK(BM_Summon33SaveDeferred)->Unit(benchmark::kMicrosecond);

void BM_DescribeEveryCatalogueRow(benchmark::State &st) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    std::vector<std::string> ids;
    // The ids are gathered before the timed loop, which then measures `describe` alone.
    for (const catalogue_skill_runtime::Row &row : db.catalogue_skills->rows)
        ids.push_back(row.id);
    for (auto _ : st)
        for (const std::string &id : ids)
            benchmark::DoNotOptimize(skill_brief_ui::describe(db, nullptr, id, 10));
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(ids.size()));
    // Rate and invert together give elapsed time divided by rows: 1000 iterations over 50 rows in
    // 0.1 s make 0.1 / 50000 = 2e-6 s per row.
    st.counters["us_per_row"] = benchmark::Counter(double(st.iterations()) * double(ids.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DescribeEveryCatalogueRow)->Unit(benchmark::kMicrosecond);

} // namespace
