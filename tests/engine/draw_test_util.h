#pragma once
// Helpers of the drawing tests: generated sprites, pixel probes and painting a list.

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/render_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace draw_test {

// Colours within `tolerance` bytes per channel; cheap enough to scan a whole picture with.
inline bool close_bytes(const Color &got, const Color &want, int tolerance = 3) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::max({std::abs(b(got.r) - b(want.r)), std::abs(b(got.g) - b(want.g)),
                     std::abs(b(got.b) - b(want.b)), std::abs(b(got.a) - b(want.a))}) <= tolerance;
}

// Colours compared in bytes, within `tolerance` per channel, saying both when they differ.
inline ::testing::AssertionResult near_color(const Color &got, const Color &want, int tolerance = 3) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    if (close_bytes(got, want, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << b(got.r) << "," << b(got.g) << "," << b(got.b) << "," << b(got.a) << ") want ("
           << b(want.r) << "," << b(want.g) << "," << b(want.b) << "," << b(want.a) << ")";
}

// A pixel a drawing test looks at, and the colour it wants there.
struct Probe {
    int x, y;
    Color want;
};

// A w x h transparent image with an opaque block (the "sprite") of colour c at rect r.
inline Image sprite(int w, int h, Rect2i r, Color c) {
    Image img(w, h);
    img.fill_rect(r, c);
    return img;
}

// What `draw` records, replayed under `state` on a fresh w x h software frame cleared to opaque
// black; its pixels (empty when no software renderer opens).
inline Image paint(const std::function<void(Canvas &)> &draw, int w = 64, int h = 64,
                   const ReplayState &state = {}) {
    auto backend = SdlRenderBackend::software(w, h);
    EXPECT_TRUE(backend);
    if (!backend)
        return Image();
    DrawList list;
    Canvas canvas(list);
    draw(canvas);
    backend->begin_frame(Color(0, 0, 0, 1));
    replay(list, state, *backend);
    backend->end_frame();
    return backend->read_pixels().value_or(Image());
}

} // namespace draw_test
