/*
 * Draws a strip of square frames for each entry of the tint table and writes a JSON frame list
 * beside it. For each entry, write draws the strip, saves the PNG, then streams the list. Picture
 * and list take their layout from the same CELL and FRAMES, so the offsets in the list match the
 * drawn cells. The first failure ends the run with 1 and leaves the sheets written before it in
 * place.
 */
#include "artgen_familiar_fx.h"

#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace artgen_familiar_fx {

namespace {

constexpr const char *SHEET_DIR = "assets/presentation/skill_fx/";

struct Tinted {
    std::string_view name;
    Color tint;
};
// The element tints of the familiars, and the violet of a strike without an element.
constexpr Tinted SHEETS[] = {
    {"fire", Color::bytes(0xff, 0x7a, 0x3a)}, {"water", Color::bytes(0x5f, 0xb0, 0xff)},
    {"wind", Color::bytes(0x7f, 0xe0, 0xa0)}, {"earth", Color::bytes(0xe0, 0xb0, 0x60)},
    {"void", Color::bytes(0xb4, 0x8c, 0xff)},
};

Image sheet(Color tint) {
    Image img(CELL * FRAMES, CELL);
    for (int f = 0; f < FRAMES; ++f) {
        // Runs from 0 to 1 over the strip, so FRAMES must stay above 1. The ring's radius goes
        // from 7.2 to 21.6 pixels, its half width from 7.68 to 3.84 and its strength from 1 to
        // 0.25.
        const float t = float(f) / float(FRAMES - 1);
        const float radius = CELL * (0.15f + 0.3f * t);
        const float width = CELL * (0.16f - 0.08f * t);
        const float fade = 1.0f - 0.75f * t;
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const float d = std::hypot(x + 0.5f - CELL * 0.5f, y + 0.5f - CELL * 0.5f);
                const float ring = std::max(0.0f, 1.0f - std::abs(d - radius) / width);
                // A white-hot core at the start, gone by the middle.
                const float core = std::max(0.0f, 1.0f - d / (CELL * 0.2f)) * std::max(0.0f, 1.0f - 2.0f * t);
                const float a = std::min(1.0f, ring * fade + core);
                if (a <= 0.0f)
                    continue;
                // The core's share of the alpha: 1 turns the pixel white, 0 leaves the pure tint.
                const float w = core / std::max(a, 0.001f);
                img.set_pixel(f * CELL + x, y,
                              Color(tint.r + (1 - tint.r) * w, tint.g + (1 - tint.g) * w,
                                    tint.b + (1 - tint.b) * w, a));
            }
    }
    return img;
}

} // namespace

int write(const std::string &root) {
    const std::filesystem::path dir = std::filesystem::path(root) / SHEET_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Tinted &s : SHEETS) {
        const std::filesystem::path base = dir / ("familiar_strike_" + std::string(s.name));
        if (!sheet(s.tint).save_png(base.string() + ".png")) {
            std::fprintf(stderr, "artgen: cannot write %s.png\n", base.c_str());
            return 1;
        }
        std::ofstream frames(base.string() + ".json");
        frames << "{\"frames\": [";
        for (int f = 0; f < FRAMES; ++f)
            frames << (f ? ", " : "") << "{\"frame\": {\"x\": " << f * CELL << ", \"y\": 0, \"w\": " << CELL
                   << ", \"h\": " << CELL << "}, \"duration\": 60}";
        frames << "]}\n";
        // A failed open or write leaves the stream in a failed state, so one test after the last
        // write covers both.
        if (!frames) {
            std::fprintf(stderr, "artgen: cannot write %s.json\n", base.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace artgen_familiar_fx
