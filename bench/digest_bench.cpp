/*
 * Measures hashing and gzip throughput, with a plain 1 MB copy as the yardstick for what the
 * memory alone allows. The copy and the hash work on generated noise, while the gzip pair shares
 * one JSON document, because noise would hardly compress. Rates count uncompressed bytes in both
 * gzip directions, so the two can be compared.
 */
#include "base/digest.h"
#include "save_document.h"

#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr size_t MB = 1024 * 1024;

std::string filler(size_t size) {
    std::string s(size, '\0');
    // The seed is fixed, so runs see identical bytes, and it must not be zero: the shifts and xors
    // below would then yield zeros for ever.
    uint32_t x = 2463534242u;
    for (char &c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

void BM_Memcpy1MB(benchmark::State &state) {
    const std::string src = filler(MB);
    std::string dst(MB, '\0');
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), MB);
        benchmark::DoNotOptimize(dst.data());
        // Tells the compiler that memory is observed here, so it cannot drop the repeated copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MB);
}
BENCHMARK(BM_Memcpy1MB);

void BM_Sha256_1MB(benchmark::State &state) {
    const std::string src = filler(MB);
    for (auto _ : state)
        benchmark::DoNotOptimize(digest::sha256_hex(src));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MB);
}
BENCHMARK(BM_Sha256_1MB);

void BM_GzipCompress500KBJson(benchmark::State &state) {
    const std::string &text = bench_document::document_text();
    size_t packed = 0;
    for (auto _ : state) {
        auto gz = digest::gzip_compress(text);
        packed = gz->size();
        benchmark::DoNotOptimize(gz);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Packed size over original size, so smaller is better: 0.2 means a fifth remains.
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(text.size());
}
BENCHMARK(BM_GzipCompress500KBJson);

void BM_GzipDecompress500KBJson(benchmark::State &state) {
    const std::string &text = bench_document::document_text();
    const std::string gz = *digest::gzip_compress(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(digest::gzip_decompress(gz, text.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GzipDecompress500KBJson);

} // namespace
