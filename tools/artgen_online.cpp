/*
 * Paints two pictures pixel by pixel, a hilly dusk with a gold band and a white disc with a
 * coloured ring, and saves each at its fixed path. The write function pairs each path with its
 * painter and calls the painter only when the file is missing, so a changed painter shows only
 * once the old file is removed. It stops at the first save that fails.
 */
#include "artgen_online.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace artgen_online {

namespace {

// A dusk sky over a row of dark hills, with a gold band along the bottom for the version ribbon.
Image header_picture() {
    constexpr int W = 720, H = 176;
    Image image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float t = float(y) / float(H - 1);
            Color c(0.22f + 0.30f * t, 0.12f + 0.12f * t, 0.16f + 0.02f * t, 1.0f);
            // Two waves of different length keep the hills from looking regular; their line stays
            // between 0.47 and 0.77 of the height.
            const float hill =
                0.62f + 0.10f * std::sin(float(x) * 0.018f) + 0.05f * std::sin(float(x) * 0.051f);
            if (t > hill)
                c = Color(0.09f, 0.07f, 0.07f, 1.0f);
            // Tested after the hills so that the band covers them, in the last six rows.
            if (y >= H - 6)
                c = Color(0.80f, 0.62f, 0.30f, 1.0f);
            image.set_pixel(x, y, c);
        }
    return image;
}

// A white disc ringed in four colours, soft at its edges.
Image mark_picture() {
    constexpr int S = 64;
    const Color ring[] = {Color(0.26f, 0.52f, 0.96f), Color(0.20f, 0.66f, 0.33f), Color(0.98f, 0.74f, 0.02f),
                          Color(0.92f, 0.26f, 0.21f)};
    Image image(S, S);
    for (int py = 0; py < S; ++py)
        for (int px = 0; px < S; ++px) {
            Color out(0, 0, 0, 0);
            for (int s = 0; s < 4; ++s) {
                const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / S * 2 - 1;
                const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / S * 2 - 1;
                const float r = std::hypot(x, y);
                if (r > 1.0f)
                    continue;
                Color c = Color(1, 1, 1, 1);
                if (r > 0.42f && r < 0.78f) {
                    // atan2 gives angles from minus to plus pi, so negative ones are lifted by a
                    // full turn. With y down the quarters run clockwise from the right, the first
                    // being the lower right. The `% 4` catches an angle that rounds up to the full
                    // turn.
                    float a = std::atan2(y, x);
                    if (a < 0)
                        a += 2 * float(std::numbers::pi);
                    c = ring[int(a / (float(std::numbers::pi) / 2)) % 4];
                }
                out = Color(out.r + c.r * 0.25f, out.g + c.g * 0.25f, out.b + c.b * 0.25f, out.a + 0.25f);
            }
            // Divides the sum by the coverage so that edge pixels keep their full colour: two
            // white samples add up to 0.5 with alpha 0.5, and come out white at half alpha.
            if (out.a > 0)
                out = Color(out.r / out.a, out.g / out.a, out.b / out.a, out.a);
            image.set_pixel(px, py, out);
        }
    return image;
}

} // namespace

int write(const std::string &root) {
    for (const auto &[path, draw] :
         {std::pair{PATCH_HEADER, &header_picture}, std::pair{SIGN_IN_MARK, &mark_picture}}) {
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(std::filesystem::path(root) / path))
            continue;
        if (!artgen_files::save(root, path, draw()))
            return 1;
    }
    return 0;
}

} // namespace artgen_online
