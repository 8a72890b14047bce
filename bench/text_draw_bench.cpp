// Drawing a text run: from the run cache against rasterising it anew.
#include "base/files.h"
#include "engine/text_draw.h"

#include <benchmark/benchmark.h>

namespace {

struct Setup {
    PackFileSystem pack{DRAVIK_PACK_DIR};
    std::shared_ptr<FontLibrary> library = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    FontRef font = library->default_font();
};

// The same run every frame; `cached` keeps the renderer's run cache between frames.
void draw_run(benchmark::State &state, bool cached) {
    Setup s;
    if (!s.font)
        return state.SkipWithError("no packaged font");
    TextRenderer renderer(*s.library);
    DrawList list;
    for (auto _ : state) {
        if (!cached)
            renderer.clear();
        list.clear();
        Canvas canvas(list);
        renderer.draw_text(canvas, *s.font, "Claim rewards x2", {10, 30}, 22, {});
    }
}

void BM_DrawCachedRun(benchmark::State &state) {
    draw_run(state, true);
}
void BM_DrawUncachedRun(benchmark::State &state) {
    draw_run(state, false);
}
BENCHMARK(BM_DrawCachedRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawUncachedRun)->Unit(benchmark::kMicrosecond);

} // namespace
