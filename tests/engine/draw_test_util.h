#pragma once
// Helpers of the drawing tests: generated sprites and pixel probes.

#include "engine/geometry.h"
#include "engine/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace draw_test {

// Colours compared in bytes, within `tolerance` per channel.
inline ::testing::AssertionResult near_color(const Color &got, const Color &want, int tolerance = 3) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    int d = std::max({std::abs(b(got.r) - b(want.r)), std::abs(b(got.g) - b(want.g)),
                      std::abs(b(got.b) - b(want.b)), std::abs(b(got.a) - b(want.a))});
    if (d <= tolerance)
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

} // namespace draw_test
