// A far player over the shipped content: the first content load of the process (documents read, stages
// numbered and priced, the generated ladder set up), then loading a save whose best stage is 100,000
// into a freshly loaded database, as a phone does after a restart. Both report the process's peak
// resident size, so run this program on its own for that figure.
#include "base/files.h"
#include "base/json.h"
#include "game/content_db.h"
#include "game/game_state.h"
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

// A character at best stage 100,000 who has cleared every stage on the way, saved once.
struct FarSave {
    FarSave() {
        auto data = std::make_shared<const ContentDB>(f.pack);
        GameState game(f.services, data);
        ok = json::flag(game.new_game("female", "class_muhurcu"), "ok");
        game.state["highest_stage"] = FAR_BEST;
        game.state["personal_best"] = FAR_BEST;
        game.state["selected_stage"] = FAR_BEST;
        List clears;
        clears.reserve(FAR_BEST);
        for (int n = 1; n <= FAR_BEST; ++n)
            clears.emplace_back(n);
        game.state["first_clears"] = std::move(clears);
        Dict saved = game.save_game();
        ok = ok && json::flag(saved, "ok");
        message = json::text(saved, "message");
    }
    test_support::GameFixture f;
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

} // namespace
