// The content database over the shipped data: the horizon for a far best stage, a whole load with the
// generated ladder, the offer catalogue's own load, raising the horizon 1,000 stages at a time, and
// making one far generated record.
#include "base/files.h"
#include "game/content_db.h"
#include "shop/offers.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

namespace {

FileSystem &shipped() {
    static PackFileSystem pack(DRAVIK_PACK_DIR);
    return pack;
}

size_t printed_size(const Dict &row) {
    return json::print(row).text.size();
}

constexpr int FAR_HIGHEST = 100'000;
constexpr int EXTENSIONS = 20;

// The stage horizon for a far best stage on a freshly loaded shipped catalogue: time and the growth of
// the peak resident size. Registered first, so no other benchmark has raised the peak before it.
void BM_HorizonExtension(benchmark::State &st) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : st) {
        st.PauseTiming();
        auto db = std::make_shared<const ContentDB>(shipped());
        st.ResumeTiming();
        db->ensure_horizon(FAR_HIGHEST);
        st.PauseTiming();
        st.counters["max_stage"] = double(db->max_stage());
        db.reset();
        st.ResumeTiming();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    st.counters["peak_rss_growth_kb"] = double(after.ru_maxrss - before.ru_maxrss);
}
BENCHMARK(BM_HorizonExtension)->Iterations(10)->Unit(benchmark::kMicrosecond);

void BM_LoadWithGeneration(benchmark::State &state) {
    for (auto _ : state) {
        auto db = std::make_unique<ContentDB>(shipped());
        benchmark::DoNotOptimize(db->max_stage());
        if (!db->errors.empty())
            state.SkipWithError("shipped content has errors");
        // Start-up loads once; tearing the tables down is not part of it.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadWithGeneration)->Unit(benchmark::kMillisecond);

// The offer catalogue's share of the load: reading and checking the file, then its rows' items
// against the rest of the content.
void BM_OfferCatalogueLoad(benchmark::State &state) {
    const ContentDB db(shipped());
    for (auto _ : state) {
        std::vector<std::string> errors;
        auto loaded = offers::load(shipped(), errors);
        offers::resolve(db, loaded.get(), errors);
        if (!errors.empty())
            state.SkipWithError("the shipped catalogue has errors");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_OfferCatalogueLoad)->Unit(benchmark::kMillisecond);

// Each iteration adds 1,000 stages to one database.
void BM_EnsureHorizonThousand(benchmark::State &state) {
    ContentDB db(shipped());
    int highest = db.max_stage();
    for (auto _ : state) {
        highest += 1000;
        db.ensure_horizon(highest - 200);
    }
    state.counters["stages"] = double(db.max_stage());
}
BENCHMARK(BM_EnsureHorizonThousand)->Iterations(EXTENSIONS)->Unit(benchmark::kMillisecond);

// Making one far generated record on request (each iteration a stage not made before), and what a
// record weighs as printed JSON.
void BM_FarStageRecord(benchmark::State &state) {
    ContentDB db(shipped());
    db.ensure_horizon(FAR_HIGHEST);
    int number = FAR_HIGHEST / 2;
    size_t bytes = 0;
    for (auto _ : state) {
        const StageRecord row = db.stage(number);
        state.PauseTiming();
        if (row.empty()) {
            state.SkipWithError("no record at a stage within the horizon");
            break;
        }
        bytes = printed_size(*row);
        number = number < db.max_stage() ? number + 1 : FAR_HIGHEST / 2;
        state.ResumeTiming();
    }
    state.counters["bytes_per_generated_stage"] = double(bytes);
}
BENCHMARK(BM_FarStageRecord)->Unit(benchmark::kMicrosecond);

} // namespace
