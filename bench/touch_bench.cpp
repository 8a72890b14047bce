// Touch helpers: making the 500-control card screen drag-to-scroll (every scroll area a surface and
// every plain button adopted), built fresh each time; and one tap routed to a tap target inside three
// nested scroll areas (a press and a release, hit test, bubbling, the three areas as drag
// candidates, the target's tap).
#include "card_screen.h"
#include "dummy_video.h"
#include "engine/input.h"
#include "ui/drag_scroll_surface.h"
#include "ui/window_kit.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_DragScrollSurfaceInstallOn500Controls(benchmark::State &state) {
    dummy_video();
    int controls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<card_screen::Screen>();
        s->build(true);
        s->tree.step(1.0 / 60);
        controls = s->controls;
        state.ResumeTiming();
        drag_scroll_surface::install(NodeRef(s->root));
        state.PauseTiming();
        if (!s->scroll->background_drag_enabled())
            state.SkipWithError("the list did not become a surface");
        s.reset();
        state.ResumeTiming();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_DragScrollSurfaceInstallOn500Controls)->Unit(benchmark::kMillisecond);

void BM_TapThroughThreeNestedScrollAreas(benchmark::State &state) {
    dummy_video();
    card_screen::Screen s;
    s.build();
    // In the list: a sideways strip holding a short vertical list holding the target.
    auto *list = static_cast<Control *>(s.scroll->find("List"));
    auto *strip = list->make_child<ScrollContainer>("Strip");
    strip->set_horizontal_mode(ScrollMode::Auto);
    strip->set_vertical_mode(ScrollMode::Off);
    strip->set_custom_minimum_size({0, 200});
    list->move_child(strip, 0);
    auto *row = strip->make_child<HBoxContainer>("StripRow");
    auto *inner = row->make_child<ScrollContainer>("Inner");
    inner->set_custom_minimum_size({600, 200});
    auto *column = inner->make_child<VBoxContainer>("InnerColumn");
    auto *target = column->make_child<PanelContainer>("Target");
    target->set_custom_minimum_size({560, 120});
    auto *rest = column->make_child<Control>("Rest");
    rest->set_custom_minimum_size({560, 600});
    row->make_child<Control>("StripRest")->set_custom_minimum_size({900, 200});
    int taps = 0;
    window_kit::tap_only(*target, [&taps] { ++taps; });
    InputRouter router(s.tree);
    s.tree.step(1.0 / 60);
    const Vec2 at = target->global_rect().position + Vec2(20, 20);
    for (auto _ : state) {
        router.pointer_down(at);
        router.pointer_up(at);
    }
    if (taps != int(state.iterations()))
        state.SkipWithError("the tap did not reach the target");
    state.counters["per_tap"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["controls"] = s.controls;
}
BENCHMARK(BM_TapThroughThreeNestedScrollAreas)->Unit(benchmark::kMicrosecond);

} // namespace
