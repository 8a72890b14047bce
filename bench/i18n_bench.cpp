// The language catalogue's look-ups against a large catalogue, and parsing the packaged table.

#include "base/files.h"
#include "engine/text_layout.h"
#include "i18n/i18n.h"
#include "i18n/pattern_translation.h"
#include "support/test_paths.h"

#include <benchmark/benchmark.h>

namespace {

// 5,000 rows: mostly exact texts, one in ten a template, as a full translation would hold.
PatternTranslation &large_catalogue() {
    static PatternTranslation made = [] {
        PatternTranslation t(
            "de", [](std::string_view text, std::string_view loc) { return upper_case(text, loc); });
        for (int i = 0; i < 5000; ++i) {
            const std::string n = std::to_string(i);
            if (i % 10 == 0)
                t.add("Reward " + n + " of %d gold", "Belohnung " + n + " von %d Gold");
            else
                t.add("Item name number " + n, "Gegenstand Nummer " + n);
        }
        return t;
    }();
    return made;
}

void BM_MessageExact(benchmark::State &state) {
    PatternTranslation &t = large_catalogue();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.message("Item name number 2501"));
}
BENCHMARK(BM_MessageExact);

// A new filled text each time, so the cache never answers.
void BM_MessageTemplateHit(benchmark::State &state) {
    PatternTranslation &t = large_catalogue();
    int64_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.message("Reward 2500 of " + std::to_string(++n) + " gold"));
}
BENCHMARK(BM_MessageTemplateHit);

void BM_MessageMiss(benchmark::State &state) {
    PatternTranslation &t = large_catalogue();
    int64_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(t.message("Remnant of nothing known " + std::to_string(++n)));
}
BENCHMARK(BM_MessageMiss);

void BM_ParseShippedTable(benchmark::State &state) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const std::string text = pack.read_text(i18n::CSV_PATH).value_or("");
    for (auto _ : state)
        benchmark::DoNotOptimize(i18n::parse_table(text));
}
BENCHMARK(BM_ParseShippedTable)->Unit(benchmark::kMillisecond);

} // namespace
