// Drawing figures: replaying retained draw lists on the software renderer, ear clipping, cache hits,
// threaded PNG decoding and texture uploads, cache bytes.
#include "dummy_video.h"
#include "engine/canvas.h"
#include "engine/canvas_item.h"
#include "engine/loader.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "support/content_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

// A packaged root with generated pictures, made once per run.
struct BenchPack : fixture::Root {
    // Fills the file table in memory first and writes it out at the end; a picture added after
    // `write()` would not reach the pack.
    BenchPack() {
        // Noise, so the PNG is as hard to decode as real art.
        GradientNoise noise(7, 0.02, 4);
        Image big(1024, 1024);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                // Maps noise from about -1..1 to 0..1. A sample of 0.5 becomes 0.75, which gives
                // the pixel (0.75, 0.6, 0.25).
                float v = float(noise.get(x, y) * 0.5 + 0.5);
                big.set_pixel(x, y, Color(v, v * 0.8f, 1 - v, 1));
            }
        files["assets/big.png"] = big.encode_png().value_or("");
        for (int i = 0; i < 50; ++i) {
            // Width and red both depend on i, so the fifty pictures differ: sprite 17 is 81 pixels
            // wide with red 0.34.
            Image img(64 + i, 64, Color(float(i) / 50, 0.5f, 0.2f, 1));
            files["assets/sprite_" + std::to_string(i) + ".png"] = img.encode_png().value_or("");
        }
        write();
    }
};

// The pack is made on the first call and kept for the process, so generating and encoding the
// pictures stays outside the timed loops.
FileSystem &bench_pack() {
    static BenchPack p;
    return p.pack();
}

// The position sits in the replay state, apart from the commands, so a list can be recorded again
// without placing the item anew.
struct Item {
    DrawList list;
    ReplayState state;
};

// One item of the scene: a picture, or a tinted box with an outline.
void draw_item(Canvas &c, int i, const TextureRef &tex) {
    // An empty texture reference selects the box, so the callers choose the kind of item by what
    // they pass.
    if (tex) {
        c.draw_texture_rect(tex, Rect2(0, 0, 48, 48));
    } else {
        c.draw_rect(Rect2(0, 0, 40, 24), Color(0.2f, 0.3f + float(i % 7) / 10, 0.5f, 0.9f));
        c.draw_rect(Rect2(0, 0, 40, 24), WHITE, false, 2);
    }
}

void record_item(Item &item, int i, const TextureRef &tex) {
    // The list is reused, so the old commands must go first; otherwise a second recording would
    // draw the item twice.
    item.list.clear();
    Canvas c(item.list);
    draw_item(c, i, tex);
}

// 500 flat and 500 textured items spread over a 720 x 1280 frame.
void replay_items(benchmark::State &state, bool rerecord) {
    dummy_video();
    auto backend = SdlRenderBackend::software(720, 1280);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Image art(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            art.set_pixel(x, y, Color(float(x) / 32, float(y) / 32, 0.5f, (x + y) % 5 ? 1 : 0));
    TextureRef tex = Texture::create(art);
    std::vector<Item> items(1000);
    for (int i = 0; i < 1000; ++i) {
        record_item(items[size_t(i)], i, i < 500 ? nullptr : tex);
        // The two strides scatter the items without random numbers, so the overlap is the same in
        // each run. Item 100 lands at 3700 % 680 = 300 and 5300 % 1240 = 340.
        items[size_t(i)].state.transform =
            Transform2D::translation({float((i * 37) % 680), float((i * 53) % 1240)});
    }
    for (auto _ : state) {
        // Records the same commands as before, so the difference between the two benchmarks is the
        // cost of recording and not of a changed picture.
        if (rerecord)
            for (int i = 0; i < 1000; ++i)
                record_item(items[size_t(i)], i, i < 500 ? nullptr : tex);
        backend->begin_frame(BLACK);
        for (const Item &item : items)
            replay(item.list, item.state, *backend);
        backend->end_frame();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
    state.counters["vertices"] = backend->stats().vertices;
}

void BM_ReplayUnchangedLists(benchmark::State &state) {
    replay_items(state, false);
}
void BM_ReplayReRecordedLists(benchmark::State &state) {
    replay_items(state, true);
}
BENCHMARK(BM_ReplayUnchangedLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayReRecordedLists)->Unit(benchmark::kMillisecond);

// The same scene as canvas item nodes through the frame's draw order.
class BenchItem : public CanvasItem {
public:
    // Keeps its index and texture because `draw` is called later, by the renderer, and has to
    // produce the same item each time.
    BenchItem(std::string name, int i, TextureRef tex)
        : CanvasItem(std::move(name)), index(i), texture(std::move(tex)) {}
    int index;
    TextureRef texture;

protected:
    void draw(Canvas &c) override { draw_item(c, index, texture); }
};

void render_items(benchmark::State &state, bool rerecord) {
    dummy_video();
    auto backend = SdlRenderBackend::software(720, 1280);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    TextureRef tex = Texture::create(Image(32, 32, Color(0.8f, 0.4f, 0.2f, 1)));
    Node root("root");
    std::vector<BenchItem *> items;
    for (int i = 0; i < 1000; ++i) {
        // The root owns the nodes; `items` holds plain pointers that stay valid while the root
        // lives and only serve to mark them for redrawing.
        auto *item = root.make_child<BenchItem>("I" + std::to_string(i), i, i < 500 ? nullptr : tex);
        item->set_position({float((i * 37) % 680), float((i * 53) % 1240)});
        items.push_back(item);
    }
    for (auto _ : state) {
        // Marks the nodes as changed so that their drawing code runs again in this frame. Without
        // it the frame can use the commands they kept.
        if (rerecord)
            for (BenchItem *item : items)
                item->queue_redraw();
        backend->begin_frame(BLACK);
        render_canvas(root, *backend);
        backend->end_frame();
    }
    state.counters["items"] = backend->stats().items;
}

void BM_RenderCanvasItemsUnchanged(benchmark::State &state) {
    render_items(state, false);
}
void BM_RenderCanvasItemsRedrawn(benchmark::State &state) {
    render_items(state, true);
}
BENCHMARK(BM_RenderCanvasItemsUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCanvasItemsRedrawn)->Unit(benchmark::kMillisecond);

// Radii alternate between 100 and 40, giving a star with fifty spikes and fifty inward corners, so
// a simple triangle fan would not do. Point 0 is (100, 0), and point 25, at a quarter turn, is
// about (0, 40).
void BM_EarClip100PointOutline(benchmark::State &state) {
    std::vector<Vec2> star;
    for (int i = 0; i < 100; ++i) {
        float a = float(i) * 6.2831853f / 100.0f;
        float r = i % 2 ? 40.0f : 100.0f;
        star.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(triangulate_polygon(star));
}
BENCHMARK(BM_EarClip100PointOutline)->Unit(benchmark::kMicrosecond);

void BM_TextureCacheHitByPath(benchmark::State &state) {
    dummy_video();
    SystemClock clock;
    ResourceCache cache(bench_pack(), clock);
    // Loads the fifty sprites beforehand, so the loop measures lookups in a filled cache and never
    // a decode. The path is built outside the loop for the same reason.
    for (int i = 0; i < 50; ++i)
        cache.texture("assets/sprite_" + std::to_string(i) + ".png");
    const std::string path = "assets/sprite_17.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.texture(path));
}
BENCHMARK(BM_TextureCacheHitByPath)->Unit(benchmark::kNanosecond);

// Request on a worker, then take: the wall time of one threaded decode of a 1024 x 1024 PNG.
void BM_DecodePng1024OnWorker(benchmark::State &state) {
    dummy_video();
    SystemClock clock;
    ResourceCache cache(bench_pack(), clock);
    Loader loader(cache);
    loader.start();
    for (auto _ : state) {
        loader.request("assets/big.png");
        Resource res = loader.take("assets/big.png");
        benchmark::DoNotOptimize(res);
        state.PauseTiming();
        // The local reference is dropped before the cache is told to release, so nothing here
        // still holds the picture and the next request has to decode it again.
        res = Resource();
        cache.release_unpinned();
        state.ResumeTiming();
    }
    loader.stop();
}
// Real time is used because the decode runs on another thread, whose work the calling thread's
// processor time would miss.
BENCHMARK(BM_DecodePng1024OnWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadTexture1024(benchmark::State &state) {
    dummy_video();
    auto backend = SdlRenderBackend::software(64, 64);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Image img(1024, 1024, Color(0.3f, 0.6f, 0.9f, 1));
    for (auto _ : state) {
        state.PauseTiming();
        // A new texture on each pass means the backend has no earlier upload to reuse. Creating it
        // is off the clock; only `prepare` is timed.
        TextureRef tex = Texture::create(img);
        state.ResumeTiming();
        backend->prepare(*tex, Filter::Linear);
        state.PauseTiming();
        // The reference goes before `release_unused`, which could otherwise still count the
        // texture as in use and let uploads pile up.
        tex.reset();
        backend->release_unused();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UploadTexture1024)->Unit(benchmark::kMillisecond);

void BM_CacheBytesAfter50Images(benchmark::State &state) {
    dummy_video();
    SystemClock clock;
    size_t bytes = 0;
    for (auto _ : state) {
        // A new cache on each pass, so the time covers loading all fifty sprites from the pack,
        // and the byte count belongs to those sprites alone.
        ResourceCache cache(bench_pack(), clock);
        for (int i = 0; i < 50; ++i)
            cache.texture("assets/sprite_" + std::to_string(i) + ".png");
        bytes = cache.bytes();
    }
    state.counters["cache_bytes"] = double(bytes);
}
BENCHMARK(BM_CacheBytesAfter50Images)->Unit(benchmark::kMillisecond);

} // namespace
