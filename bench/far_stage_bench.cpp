// A far player over the shipped content: the first content load of the process (documents read, stages
// numbered and priced, the generated ladder set up), then loading a save whose best stage is 100,000
// into a freshly loaded database, as a phone does after a restart, without and with the offline step
// (whose save rewrites the files; there `.bak` holds an earlier far save too, as it does after any
// second save). Both report the process's peak resident size, so run this program on its own for
// that figure.
#include "base/files.h"
#include "base/json.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "save/save_paths.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

namespace {

constexpr int FAR_BEST = 100'000;

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Registered first and run once: nothing has read the content documents before it.
void BM_FirstContentLoad(benchmark::State &st) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    for (auto _ : st) {
        ContentDB db(pack);
        if (!db.errors.empty())
            st.SkipWithError("shipped content has errors");
        benchmark::DoNotOptimize(db.max_stage());
    }
    st.counters["peak_rss_MiB"] = peak_mib();
}
BENCHMARK(BM_FirstContentLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// A character at best stage 100,000 who has cleared every stage on the way, saved once (or `saves`
// times, a minute apart, so that `.bak` holds the save before the last).
struct FarSave {
    explicit FarSave(int saves = 1) {
        auto data = std::make_shared<const ContentDB>(f.pack);
        GameState game(f.services, data);
        ok = json::flag(game.new_game("female", "class_muhurcu"), "ok");
        game.state()["highest_stage"] = FAR_BEST;
        game.state()["personal_best"] = FAR_BEST;
        game.state()["selected_stage"] = FAR_BEST;
        List clears;
        clears.reserve(FAR_BEST);
        for (int n = 1; n <= FAR_BEST; ++n)
            clears.emplace_back(n);
        game.state()["first_clears"] = std::move(clears);
        for (int i = 0; i < saves && ok; ++i) {
            f.clock.advance_seconds(60.0);
            Dict saved = game.save_game();
            ok = ok && json::flag(saved, "ok");
            message = json::text(saved, "message");
        }
        save_path = game.save_path();
        last_seen = json::whole(game.state(), "last_seen");
    }
    test_support::GameFixture f;
    std::string save_path;
    int64_t last_seen = 0;
    bool ok = false;
    std::string message;
};

void BM_LoadFarSave(benchmark::State &st) {
    FarSave far;
    if (!far.ok) {
        st.SkipWithError(("the far save was not written: " + far.message).c_str());
        return;
    }
    for (auto _ : st) {
        st.PauseTiming();
        auto data = std::make_shared<const ContentDB>(far.f.pack);
        auto game = std::make_unique<GameState>(far.f.services, data);
        st.ResumeTiming();
        Dict r = game->load_game(false);
        st.PauseTiming();
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        st.counters["max_stage"] = double(data->max_stage());
        game.reset();
        data.reset();
        st.ResumeTiming();
    }
    st.counters["peak_rss_MiB"] = peak_mib();
}
BENCHMARK(BM_LoadFarSave)->Unit(benchmark::kMillisecond);

// The load as the game makes it: with the offline step an hour after the last save, whose save
// replaces the save file and `.bak`. Both go back to the two far saves before every round.
void BM_LoadFarSaveWithOfflineStep(benchmark::State &st) {
    FarSave far(2);
    const SavePaths paths(far.save_path);
    const std::optional<std::string> primary = far.f.disk.read_text(paths.save());
    const std::optional<std::string> backup = far.f.disk.read_text(paths.bak());
    if (!far.ok || !primary || !backup) {
        st.SkipWithError(("the far saves were not written: " + far.message).c_str());
        return;
    }
    st.counters["bak_KB"] = double(backup->size()) / 1000.0;
    st.counters["save_KB"] = double(primary->size()) / 1000.0;
    for (auto _ : st) {
        st.PauseTiming();
        far.f.disk.write_text(paths.save(), *primary);
        far.f.disk.write_text(paths.bak(), *backup);
        auto data = std::make_shared<const ContentDB>(far.f.pack);
        auto game = std::make_unique<GameState>(far.f.services, data);
        st.ResumeTiming();
        Dict r = game->load_game(true, far.last_seen + 3600);
        st.PauseTiming();
        if (!json::flag(r, "ok") || json::rec(r, "offline").empty()) {
            st.SkipWithError(("no offline step: " + json::text(r, "message")).c_str());
            break;
        }
        game.reset();
        data.reset();
        st.ResumeTiming();
    }
    st.counters["peak_rss_MiB"] = peak_mib();
}
BENCHMARK(BM_LoadFarSaveWithOfflineStep)->Unit(benchmark::kMillisecond);

} // namespace
