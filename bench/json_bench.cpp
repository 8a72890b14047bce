// Sorted printing and parsing of a save-sized document, next to a plain memcpy of the same size.
#include "base/json.h"
#include "save_document.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench_document::document;
using bench_document::document_text;

// Each run builds and frees a whole printed text, so the cost of its memory is part of the time.
// The length is known only after printing, so `bytes` is declared outside the loop and keeps the
// last run's value for the counters.
void BM_PrintSorted(benchmark::State &state) {
    const Value &doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        json::Printed p = json::print_sorted(doc);
        bytes = p.text.size();
        benchmark::DoNotOptimize(p.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    // Size of one printed text, not a total over the runs: 512,000 bytes would show as 500.
    state.counters["doc_kb"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_PrintSorted);

// Same document and same loop as BM_PrintSorted with only the `Reals` mode changed, so the gap
// between the two results is the cost of that mode.
void BM_PrintSortedCanonical(benchmark::State &state) {
    const Value &doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        json::Printed p = json::print_sorted(doc, json::Reals::Canonical);
        bytes = p.text.size();
        benchmark::DoNotOptimize(p.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PrintSortedCanonical);

// Leaves out the sorting, which makes it the baseline for what ordering the keys adds.
void BM_PrintInsertionOrder(benchmark::State &state) {
    const Value &doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        json::Printed p = json::print(doc);
        bytes = p.text.size();
        benchmark::DoNotOptimize(p.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PrintInsertionOrder);

void BM_Parse(benchmark::State &state) {
    const std::string &text = document_text();
    for (auto _ : state) {
        json::Parsed p = json::parse(text);
        if (!p.ok())
            state.SkipWithError(p.error.c_str());
        benchmark::DoNotOptimize(p.value);
    }
    // Throughput counts the input text here, whose length is fixed before the loop, while the
    // print benchmarks count their output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Parse);

void BM_Memcpy(benchmark::State &state) {
    const std::string &text = document_text();
    // Allocated once before the timing, so the loop measures the copy alone.
    std::vector<char> to(text.size());
    for (auto _ : state) {
        std::memcpy(to.data(), text.data(), text.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume the copied bytes are read; without it the repeated copies
        // could be removed as dead stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Memcpy);

} // namespace
