// Layout and drawing of a 500-control screen: a header row, then a scroll list of 70 cards, each a
// panel holding a picture, a title, a wrapped description and a button. Frames are drawn whole
// (forced), after one label on screen changed, and with nothing changed.
#include "card_screen.h"
#include "dummy_video.h"
#include "engine/canvas_item.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/render_backend.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using card_screen::Screen;

// A built screen drawn by the software renderer into a 720 x 1280 frame; no `backend` when that
// renderer does not open.
struct PaintedScreen {
    PaintedScreen() {
        s.build();
        backend = SdlRenderBackend::software(720, 1280);
    }
    bool video = (dummy_video(), true); // before the screen opens its fonts
    Screen s;
    std::unique_ptr<SdlRenderBackend> backend;
    CanvasPainter painter;

    // Its layout step, then the paint and the present.
    void frame() {
        s.tree.step(1.0 / 60);
        painter.paint(s.tree.root(), *backend, BLACK);
        backend->end_frame();
    }
};

// A built screen with the nested strip, the pointer routed through it, laid out once.
struct RoutedScreen {
    RoutedScreen() {
        s.build(true);
        s.tree.step(1.0 / 60);
    }
    bool video = (dummy_video(), true); // before the screen opens its fonts
    Screen s;
    InputRouter router{s.tree};
};

// `per_event`: the time of one of the `events` each iteration sends.
void count_per_event(benchmark::State &state, int events) {
    state.counters["per_event"] = benchmark::Counter(events, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_LayoutFromScratch(benchmark::State &state) {
    dummy_video();
    int controls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Screen>();
        s->build();
        controls = s->controls;
        state.ResumeTiming();
        s->tree.step(1.0 / 60);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMillisecond);

void BM_LayoutAfterOneLabelChange(benchmark::State &state) {
    dummy_video();
    Screen s;
    s.build();
    s.tree.step(1.0 / 60);
    int n = 0;
    for (auto _ : state) {
        s.changing->set_text(++n % 2 ? "Relic of the ashen gate, polished" : "Relic of the ashen gate");
        s.tree.step(1.0 / 60);
    }
}
BENCHMARK(BM_LayoutAfterOneLabelChange)->Unit(benchmark::kMillisecond);

void BM_FullFrameSoftware720x1280(benchmark::State &state) {
    PaintedScreen p;
    if (!p.backend)
        return state.SkipWithError("no software renderer");
    p.painter.set_full_redraws(true);
    p.s.tree.step(1.0 / 60);
    for (auto _ : state)
        p.frame();
    state.counters["style_box_cache_bytes"] = double(p.backend->picture_bytes());
    state.counters["cached_looks"] = double(p.backend->picture_count());
}
BENCHMARK(BM_FullFrameSoftware720x1280)->Unit(benchmark::kMillisecond);

void BM_FrameAfterVisibleLabelChangeSoftware720x1280(benchmark::State &state) {
    PaintedScreen p;
    if (!p.backend)
        return state.SkipWithError("no software renderer");
    p.frame();
    int n = 0;
    for (auto _ : state) {
        p.s.visible->set_text(++n % 2 ? "Relic of the ashen gate, polished" : "Relic of the ashen gate");
        p.frame();
    }
}
BENCHMARK(BM_FrameAfterVisibleLabelChangeSoftware720x1280)->Unit(benchmark::kMillisecond);

void BM_FrameWithNothingChangedSoftware720x1280(benchmark::State &state) {
    PaintedScreen p;
    if (!p.backend)
        return state.SkipWithError("no software renderer");
    p.frame();
    for (auto _ : state)
        p.frame();
}
BENCHMARK(BM_FrameWithNothingChangedSoftware720x1280)->Unit(benchmark::kMillisecond);

// One pointer event routed through the screen with the sideways strip nested in the list: a press
// and a release on a strip button (hit test, bubbling, capture, the scroll areas around it), and a
// mouse move hovering over a card. `per_event` is the time of one event.
void BM_RoutePointerTap(benchmark::State &state) {
    RoutedScreen r;
    int taps = 0;
    Control *strip = static_cast<Control *>(r.s.scroll->find("Strip"));
    auto *tab = static_cast<Button *>(strip->find("Tab"));
    tab->pressed.connect([&] { ++taps; });
    Vec2 at = tab->global_rect().position + Vec2(10, 10);
    for (auto _ : state) {
        r.router.pointer_down(at);
        r.router.pointer_up(at);
    }
    if (taps != int(state.iterations()))
        state.SkipWithError("the tap did not reach the button");
    count_per_event(state, 2);
    state.counters["controls"] = r.s.controls;
}
BENCHMARK(BM_RoutePointerTap)->Unit(benchmark::kMicrosecond);

void BM_RouteMouseHover(benchmark::State &state) {
    RoutedScreen r;
    int n = 0;
    for (auto _ : state)
        r.router.mouse_hover(Vec2(300 + float(++n % 2), 600));
    count_per_event(state, 1);
}
BENCHMARK(BM_RouteMouseHover)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// What the software renderer costs with nothing on screen: the floor under the figure above.
void BM_EmptyFrameSoftware720x1280(benchmark::State &state) {
    dummy_video();
    auto backend = SdlRenderBackend::software(720, 1280);
    if (!backend)
        return state.SkipWithError("no software renderer");
    for (auto _ : state) {
        backend->begin_frame(BLACK);
        backend->end_frame();
    }
}
BENCHMARK(BM_EmptyFrameSoftware720x1280)->Unit(benchmark::kMillisecond);

} // namespace
