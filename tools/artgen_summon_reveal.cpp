/*
 * Every effect sheet comes from a brightness function sampled per pixel and per frame. The table
 * SHEETS pairs such a function with a cell size and a frame count; sheet_image lays the cells out
 * in a grid and turns brightness into the alpha of white pixels. write saves the sheets, then the
 * diamond, and puts down the stamp last, so a run that fails on a picture returns before stamping.
 * A new row in SHEETS is enough for a new sheet: the loop and the stamped count follow the table.
 */
#include "artgen_summon_reveal.h"

#include "artgen_ambient.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string_view>

namespace artgen_summon_reveal {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The brightness of one pixel of a frame: (x, y) in shares of the frame from its centre (-0.5..0.5),
// t the frame's place in its run (0..1).
using Shade = std::function<float(float x, float y, float t)>;

// w and h are the size of one frame, not of the whole sheet.
struct SheetArt {
    std::string_view name;
    int w, h, frames;
    Shade shade;
};

// A linear falloff: 1 where d is 0, down to 0 at `width` on either side, so soft(0.03, 0.05) is
// 0.4. The width must stay above 0.
float soft(float d, float width) {
    return std::max(0.0f, 1.0f - std::abs(d) / width);
}

const SheetArt SHEETS[] = {
    {"rays", 112, 112, 16,
     [](float x, float y, float t) {
         // The run turns the pattern by an eighth of a circle, the spacing of its eight rays, so
         // the last frame looks like the first.
         const float r = std::hypot(x, y), a = std::atan2(y, x) + t * 2 * PI / 8;
         // sin - 1 is 0 on a ray's crest, so angles whose sine is 0.4 or less stay dark.
         return soft(std::sin(a * 8) - 1, 0.6f) * soft(r, 0.5f);
     }},
    {"flare", 96, 96, 8,
     [](float x, float y, float t) {
         const float r = std::hypot(x, y);
         return soft(r, 0.12f + 0.35f * t) * (1 - 0.7f * t);
     }},
    {"beam", 64, 256, 6,
     [](float x, float y, float t) {
         // The factor 1.2 takes the core above 1, and the clamp in sheet_image flattens it to full
         // white.
         return soft(x, 0.16f + 0.06f * std::sin(t * 2 * PI)) * soft(y, 0.5f) * 1.2f;
     }},
    {"streaks", 192, 192, 7,
     [](float x, float y, float t) {
         const float r = std::hypot(x, y), a = std::atan2(y, x);
         return soft(std::sin(a * 12) - 1, 0.15f) * soft(r - (0.1f + 0.35f * t), 0.08f) * (1 - 0.6f * t);
     }},
    {"sparkles", 96, 128, 14,
     [](float x, float y, float t) {
         float best = 0;
         for (int i = 0; i < 6; ++i) {
             // y grows downwards, so a shrinking py makes the spark rise; i % 3 staggers the
             // heights.
             const float px = -0.35f + 0.14f * float(i), py = 0.4f - 0.8f * t - 0.07f * float(i % 3);
             best = std::max(best, soft(std::hypot(x - px, y - py), 0.05f));
         }
         return best * (1 - 0.5f * t);
     }},
    {"halo", 96, 96, 12,
     [](float x, float y, float t) {
         const float r = std::hypot(x, y);
         return soft(r - 0.36f, 0.05f + 0.03f * std::sin(t * 2 * PI)) + 0.3f * soft(r, 0.36f);
     }},
};

Image sheet_image(const SheetArt &art, bool tabs) {
    // Rounded up: 14 frames take 4 rows of 4, and the last two cells stay empty.
    const int rows = (art.frames + COLUMNS - 1) / COLUMNS;
    Image img(art.w * COLUMNS, art.h * rows);
    for (int f = 0; f < art.frames; ++f) {
        const int ox = (f % COLUMNS) * art.w, oy = (f / COLUMNS) * art.h;
        // Reaches 1 on the last frame; a single frame takes 0 instead of dividing by 0.
        const float t = art.frames > 1 ? float(f) / float(art.frames - 1) : 0.0f;
        for (int y = 0; y < art.h; ++y)
            for (int x = 0; x < art.w; ++x) {
                const float v = std::clamp(
                    art.shade((x + 0.5f) / float(art.w) - 0.5f, (y + 0.5f) / float(art.h) - 0.5f, t), 0.0f,
                    1.0f);
                if (v > 0)
                    img.set_pixel(ox + x, oy + y, Color(1, 1, 1, v));
            }
        if (tabs) {
            const int side = artgen_ambient::tab_side(art.w, art.h);
            img.fill_rect({ox, oy, side, side}, artgen_ambient::frame_tab(f));
        }
    }
    return img;
}

// A cut gem: a pale blue rhombus with a light upper facet.
Image diamond_icon() {
    constexpr int SIDE = 32;
    Image img(SIDE, SIDE);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const float dx = std::abs(x + 0.5f - SIDE / 2.0f) / (SIDE * 0.45f);
            // The widest line lies at 12.8, and the two divisors put the top tip near 3.8 and the
            // bottom one at 30.4.
            const float dy = (y + 0.5f - SIDE * 0.4f) / (y < SIDE * 0.4f ? SIDE * 0.28f : SIDE * 0.55f);
            if (dx + std::abs(dy) > 1)
                continue;
            img.set_pixel(x, y, dy < 0 ? Color::bytes(0xc8, 0xf2, 0xff) : Color::bytes(0x5c, 0xc4, 0xf2));
        }
    return img;
}

} // namespace

int write(const std::string &root, bool frame_tabs) {
    const std::filesystem::path dir = std::filesystem::path(root) / DIR;
    std::error_code ec;
    // ec keeps these calls from throwing. It is not read, so a missing folder shows up through the
    // saves below.
    std::filesystem::create_directories(dir, ec);
    std::filesystem::create_directories((std::filesystem::path(root) / DIAMOND).parent_path(), ec);
    for (const SheetArt &art : SHEETS) {
        const std::filesystem::path file = dir / (std::string(art.name) + ".png");
        if (!sheet_image(art, frame_tabs).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    const std::filesystem::path diamond = std::filesystem::path(root) / DIAMOND;
    if (!diamond_icon().save_png(diamond.string())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", diamond.c_str());
        return 1;
    }
    std::ofstream stamp(dir / ".artgen");
    stamp << std::size(SHEETS) << "\n";
    if (!stamp) {
        std::fprintf(stderr, "artgen: cannot write the stamp of %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_summon_reveal
