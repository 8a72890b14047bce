// The window kit on the game screen, headless on the dummy video driver: building a window of 50
// list cards, the first frame that shows it on the software renderer (720 x 1280), its drawing
// time split into fills (plates, bars, glyphs) and text, the frames that follow, and the panel's
// plate at a size not drawn before.
#include "base/files.h"
#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/input.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "shell/shell.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace wk = window_kit;

// The game screen up over an empty data folder (the creation window shows; kit windows replace it).
HeadlessGame &run() {
    return headless_game::started("window_kit");
}

// A window of 50 task rows, each with an icon, a title, a subtitle, a bar, a chip and an action.
VBoxContainer *task_window(MainScreen &host) {
    VBoxContainer *box = wk::window(host, "DAILY TASKS", "TaskWindow");
    const char *states[] = {"claim", "pending", "go", "claimed", "locked"};
    for (int i = 0; i < 50; ++i) {
        wk::CardSpec c;
        c.name = "Task" + std::to_string(i);
        c.icon = "assets/presentation/icons/task.png";
        c.title = "Defeat " + std::to_string(20 + i) + " enemies on the ashen road";
        c.subtitle = "Road of ash";
        c.progress = std::make_pair(double(i % 21), 20.0);
        c.state = i % 5 == 0 ? "ready" : i % 5 == 3 ? "done" : "";
        c.chip = wk::Reward{"assets/presentation/icons/gold.png", std::to_string(100 * (i + 1))};
        wk::ActionSpec a;
        a.state = states[i % 5];
        a.name = "TaskAction" + std::to_string(i);
        c.action = a;
        wk::list_card(host, *box, c);
    }
    return box;
}

int count_controls(Node &n) {
    int c = dynamic_cast<Control *>(&n) ? 1 : 0;
    for (Node *child : n.children())
        c += count_controls(*child);
    return c;
}

void BM_BuildWindowOf50ListCards(benchmark::State &state) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    int controls = 0;
    for (auto _ : state) {
        VBoxContainer *box = task_window(host);
        benchmark::DoNotOptimize(box);
        state.PauseTiming();
        controls = count_controls(*box);
        host._close_modal();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_BuildWindowOf50ListCards)->Unit(benchmark::kMillisecond);

// Resident memory now, in MiB (0 where /proc is missing).
double rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// A window of about 800 controls opened and closed, the first argument times over; with the
// second argument 1 each is shown for a frame and a frame follows its closing, with 0 no frame
// runs in between (windows replaced from one handler, a loop of tests). What stays behind: nodes in
// the tree, live nodes, calls and layout requests still queued, memory; and how long the frame
// that shows the window takes at the start and at the end, and the frame after the last closing.
void BM_OpenCloseWindowOf50ListCards(benchmark::State &state) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    const int cycles = int(state.range(0));
    const bool frames = state.range(1) != 0;
    double first_ms = 0, last_ms = 0, next_ms = 0, nodes = 0, objects = 0, rss = 0, calls = 0, layouts = 0;
    int controls = 0;
    for (auto _ : state) {
        host._close_modal();
        r.app.frame(FIXED_STEP);
        const int64_t nodes_before = tree.node_count();
        const int64_t objects_before = Node::live_count();
        const double rss_before = rss_mib();
        const int sample = std::max(1, cycles / 10);
        first_ms = last_ms = 0;
        for (int i = 0; i < cycles; ++i) {
            VBoxContainer *box = task_window(host);
            controls = count_controls(*host.overlay());
            benchmark::DoNotOptimize(box);
            if (frames) {
                const auto start = std::chrono::steady_clock::now();
                r.app.frame(FIXED_STEP);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                if (i < sample)
                    first_ms += ms / sample;
                if (i >= cycles - sample)
                    last_ms += ms / sample;
            }
            host._close_modal();
            if (frames)
                r.app.frame(FIXED_STEP);
            else
                tree.flush_frees();
        }
        calls = double(tree.pending_calls());
        layouts = double(host.ui() ? host.ui()->queued() : 0);
        nodes = double(tree.node_count() - nodes_before);
        objects = double(Node::live_count() - objects_before);
        rss = rss_mib() - rss_before;
        const auto start = std::chrono::steady_clock::now();
        r.app.frame(FIXED_STEP);
        next_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["controls"] = controls;
    state.counters["nodes_left"] = nodes;
    state.counters["objects_left"] = objects;
    state.counters["calls_queued"] = calls;
    state.counters["layouts_queued"] = layouts;
    state.counters["rss_growth_MiB"] = rss;
    state.counters["next_frame_ms"] = next_ms;
    if (frames) {
        state.counters["first_frame_ms"] = first_ms;
        state.counters["last_frame_ms"] = last_ms;
    }
}
BENCHMARK(BM_OpenCloseWindowOf50ListCards)
    ->Args({50, 1})
    ->Args({300, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Hands every call to the software renderer, timing the text apart from everything else.
class SplitTiming : public RenderBackend {
public:
    explicit SplitTiming(SdlRenderBackend &inner) : inner_(inner) {}
    double text_ms = 0, fill_ms = 0;
    int text_calls = 0, fill_calls = 0;

    Vec2i size() const override { return inner_.size(); }
    void begin_frame(Color clear) override { inner_.begin_frame(clear); }
    void end_frame() override { inner_.end_frame(); }
    void draw(const DrawCall &call) override {
        const auto start = std::chrono::steady_clock::now();
        inner_.draw(call);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (call.kind == DrawKind::Text) {
            text_ms += ms;
            ++text_calls;
        } else {
            fill_ms += ms;
            ++fill_calls;
        }
    }
    void prepare(const Texture &texture, Filter filter) override { inner_.prepare(texture, filter); }
    std::optional<Image> read_pixels() override { return inner_.read_pixels(); }
    bool wants_pictures() const override { return inner_.wants_pictures(); }
    std::optional<Picture> look_picture(const std::string &look, Vec2 scale, const Rect2 &rect,
                                        const Rect2 &middle, std::span<const Vertex> vertices,
                                        std::span<const int> indices) override {
        // Making a plate's picture is part of filling it.
        const auto start = std::chrono::steady_clock::now();
        auto p = inner_.look_picture(look, scale, rect, middle, vertices, indices);
        fill_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return p;
    }

private:
    SdlRenderBackend &inner_;
};

// The frame after the window was built: layout, recording and drawing the whole screen. Argument 0:
// on a fresh software renderer (no plate pictures kept from before); 1: on one that has drawn the
// window before.
void BM_FirstFrameOfWindowOf50ListCards(benchmark::State &state) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    const bool fresh = state.range(0) == 0;
    double text_ms = 0, fill_ms = 0;
    int calls = 0;
    std::unique_ptr<SdlRenderBackend> kept;
    for (auto _ : state) {
        state.PauseTiming();
        task_window(host);
        if (fresh || !kept)
            kept = SdlRenderBackend::software(720, 1280);
        if (!kept) {
            state.SkipWithError("no software renderer");
            break;
        }
        SplitTiming split(*kept);
        CanvasPainter painter;
        tree.set_render_pass([&] {
            painter.paint(tree.root(), split, BLACK);
            split.end_frame();
        });
        state.ResumeTiming();
        tree.step(FIXED_STEP);
        state.PauseTiming();
        text_ms += split.text_ms;
        fill_ms += split.fill_ms;
        calls = split.text_calls + split.fill_calls;
        tree.set_render_pass({});
        host._close_modal();
        tree.flush_frees();
        state.ResumeTiming();
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["fill_ms"] = fill_ms / n;
    state.counters["text_ms"] = text_ms / n;
    state.counters["draw_calls"] = calls;
}
BENCHMARK(BM_FirstFrameOfWindowOf50ListCards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every frame of the open window drawn whole (forced), on a software renderer that drew it before:
// what a window costs while it stays up and something in it keeps changing.
void BM_FullFrameOfWindowOf50ListCards(benchmark::State &state) {
    HeadlessGame &r = run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    auto backend = SdlRenderBackend::software(720, 1280);
    if (!backend)
        return state.SkipWithError("no software renderer");
    task_window(host);
    CanvasPainter painter;
    painter.set_full_redraws(true);
    tree.set_render_pass([&] {
        painter.paint(tree.root(), *backend, BLACK);
        backend->end_frame();
    });
    tree.step(FIXED_STEP);
    for (auto _ : state) {
        painter.paint(tree.root(), *backend, BLACK);
        backend->end_frame();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
    state.counters["picture_bytes"] = double(backend->picture_bytes());
    tree.set_render_pass({});
    host._close_modal();
    tree.flush_frees();
}
BENCHMARK(BM_FullFrameOfWindowOf50ListCards)->Unit(benchmark::kMillisecond);

// The window's panel plate at a size the renderer has not drawn before (a window that grew by a
// row): its picture is made, uploaded and drawn, on a software renderer that keeps its pictures.
void BM_PanelPlateAtAFreshSize(benchmark::State &state) {
    dummy_video();
    auto backend = SdlRenderBackend::software(720, 1280);
    if (!backend)
        return state.SkipWithError("no software renderer");
    auto plate = ui_kit::flat(Color::bytes(0x1e, 0x16, 0x11, 0xf5), Color::bytes(0xc9, 0x94, 0x47), 2, 8);
    int grow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DrawList list;
        Canvas canvas(list);
        plate->draw(canvas, Rect2(79, 201, 562, float(877 + grow++ % 300)));
        backend->begin_frame(BLACK);
        state.ResumeTiming();
        replay(list, {}, *backend);
        backend->end_frame();
    }
    state.counters["pictures_made"] = double(backend->pictures_made());
}
BENCHMARK(BM_PanelPlateAtAFreshSize)->Unit(benchmark::kMillisecond);

} // namespace
