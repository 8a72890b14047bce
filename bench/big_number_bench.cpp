// The short number text, over amounts from single digits to the two-letter units.
#include "base/big_number.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_BigNumberShort(benchmark::State &state) {
    std::vector<double> values;
    for (double v = 7.3; v < 1e40; v *= 13.7)
        values.push_back(v);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BigNumber::short_text(values[i]));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_BigNumberShort)->Unit(benchmark::kNanosecond);

} // namespace
