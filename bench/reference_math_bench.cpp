// The growth rules search how many training levels a budget buys by calling main_prefix over and over
// near the top of the range; the block table is what keeps that cheap. Also the build of the table
// itself and the whole-number main price.
#include "game/reference_math.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace rm = reference_math;

namespace {

// Levels spread around 2,275,000 so the binary search does not always land on the same block.
constexpr int64_t LEVELS = 64;
int64_t level_near_top(int64_t i) {
    return 2'275'000 - 3'200 + (i % LEVELS) * 100 + i % 7;
}

void BM_MainPrefixTable(benchmark::State &state) {
    benchmark::DoNotOptimize(rm::_main_table());
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rm::_main_prefix_table(level_near_top(i++)));
}
BENCHMARK(BM_MainPrefixTable);

void BM_MainPrefixWalk(benchmark::State &state) {
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rm::_main_prefix_walk(level_near_top(i++)));
}
BENCHMARK(BM_MainPrefixWalk);

void BM_MainTableBuild(benchmark::State &state) {
    size_t bytes = 0;
    size_t entries = 0;
    for (auto _ : state) {
        rm::MainTable table = rm::_build_main_table();
        entries = table.first.size();
        bytes = table.first.capacity() * sizeof(int64_t) + table.before.capacity() * sizeof(double);
        benchmark::DoNotOptimize(table);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MainTableBuild)->Unit(benchmark::kMicrosecond);

void BM_AttackHealthCost(benchmark::State &state) {
    int64_t n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rm::attack_health_cost(n));
        n = n * 7 % 84'991 + 1;
    }
}
BENCHMARK(BM_AttackHealthCost);

} // namespace
