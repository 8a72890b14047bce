// Text: laying out many labels, the translation lookup, and (with the canvas) drawing runs.
#include "base/files.h"
#include "engine/font.h"
#include "engine/text_layout.h"
#include "engine/translation.h"
#include "word_strings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// 10,000 labels of 20 to 60 characters made of short words.
const std::vector<std::string> &labels() {
    // Built on the first call and kept, so the fake and the packaged font are given the same
    // strings.
    static const std::vector<std::string> out = word_strings(7, 10000, 20, 60);
    return out;
}

void lay_out_all(benchmark::State &state, const Font &font) {
    // A label too long for two lines of 240 takes the ellipsis path as well as the wrapping.
    TextLayoutOptions o{.size = 22,
                        .width = 240,
                        .wrap = TextWrap::WordSmart,
                        .max_lines = 2,
                        .overrun = TextOverrun::Ellipsis};
    for (auto _ : state)
        for (const auto &label : labels())
            benchmark::DoNotOptimize(layout_text(font, label, o));
}

void BM_LayoutLabelsFake(benchmark::State &state) {
    auto library = FontLibrary::create(std::make_unique<FakeFontBackend>());
    lay_out_all(state, *library->load("assets/fonts/Body.ttf"));
}
BENCHMARK(BM_LayoutLabelsFake)->Unit(benchmark::kMillisecond);

void BM_LayoutLabelsDejaVu(benchmark::State &state) {
    // Declared before the library and the font, so it is destroyed after both.
    PackFileSystem pack(DRAVIK_PACK_DIR);
    auto library = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    FontRef font = library->default_font();
    // `lay_out_all` takes a reference, so an empty font has to be turned away before it is
    // dereferenced.
    if (!font) {
        state.SkipWithError("no packaged font");
        return;
    }
    lay_out_all(state, *font);
}
BENCHMARK(BM_LayoutLabelsDejaVu)->Unit(benchmark::kMillisecond);

void BM_PrerenderAscii(benchmark::State &state) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    std::string ascii;
    // Codes 32 to 126, from space to tilde: the 95 printable characters, without the delete code
    // 127.
    for (char c = 32; c < 127; ++c)
        ascii += c;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh library each time, so nothing is warm yet.
        auto library = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
        FontRef font = library->default_font();
        state.ResumeTiming();
        if (font)
            font->prerender(ascii, 24, 3);
        // Both handles are dropped by hand while the clock is stopped; left to the end of the
        // scope, their teardown would fall in the timed part.
        state.PauseTiming();
        library.reset();
        font.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrerenderAscii)->Unit(benchmark::kMillisecond);

void BM_TranslateFromLargeCatalogue(benchmark::State &state) {
    auto catalogue = std::make_shared<MapCatalogue>("de");
    for (int i = 0; i < 5000; ++i)
        catalogue->add("Key text number " + std::to_string(i), "Text " + std::to_string(i));
    TranslationService service;
    service.add_catalogue(catalogue);
    service.set_locale("de");
    // The catalogue's keys run from 0 to 4999, so 2500 is found and 9999 is not.
    const std::string hit = "Key text number 2500", miss = "Key text number 9999";
    for (auto _ : state) {
        benchmark::DoNotOptimize(service.tr(hit));
        benchmark::DoNotOptimize(service.tr(miss));
    }
    // Each round makes two lookups, one hit and one miss, so 1,000 rounds count as 2,000 items and
    // the rate is per lookup.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_TranslateFromLargeCatalogue)->Unit(benchmark::kNanosecond);

} // namespace
