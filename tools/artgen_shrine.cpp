/*
 * Paints the reliquary's pictures from functions over a square running from -1 to 1 on both axes
 * with y down, and saves them as PNG files. The backdrop gives a colour for every point, while the
 * effigies and the glyph also answer whether a point belongs to the picture. write goes through
 * backdrop, effigies and glyph in that order and stops at the first that fails.
 */
#include "artgen_shrine.h"

#include "artgen_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace artgen_shrine {

namespace {

// Matched by position to EFFIGIES, so a new or moved id there needs its tint moved here too.
constexpr Color SHRINE_TINTS[] = {Color::bytes(0xd0, 0x8a, 0x3c), Color::bytes(0x6c, 0x5c, 0xd8),
                                  Color::bytes(0xc0, 0x3c, 0x4c), Color::bytes(0xe0, 0x6a, 0x2a)};

Color shrine_mix(Color a, Color b, float k) {
    k = std::clamp(k, 0.0f, 1.0f);
    return Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.0f);
}

} // namespace

Image backdrop() {
    const Color deep = Color::bytes(0x10, 0x0c, 0x16), stone = Color::bytes(0x3a, 0x30, 0x40),
                glow = Color::bytes(0x6a, 0x50, 0x7a);
    return artgen_files::painted(360, 480, [&](float x, float y) {
        // The wall is full stone at the top (y = -1) and full deep at the bottom (y = 1).
        Color c = shrine_mix(deep, stone, 0.5f - 0.5f * y);
        // Four arches in a two-by-two vault, lit from inside.
        const float cx = x < 0 ? -0.5f : 0.5f, cy = y < 0 ? -0.35f : 0.55f;
        const float dx = x - cx, dy = y - cy;
        const bool arch = std::abs(dx) < 0.36f && dy > -0.2f && dy < 0.38f;
        // The 1.2 flattens the crown: it reaches 0.36 to each side but only 0.3 above the arch's
        // shoulders.
        const bool crown = std::hypot(dx, (dy + 0.2f) * 1.2f) < 0.36f;
        if (arch || crown)
            c = shrine_mix(deep, glow, 0.6f - 0.5f * std::hypot(dx, dy));
        return c;
    });
}

Image effigy(size_t index) {
    const Color tint = SHRINE_TINTS[index % std::size(SHRINE_TINTS)];
    const Color dark = Color::bytes(0x1c, 0x16, 0x20), seal = Color::bytes(0xf0, 0xa8, 0x38);
    return artgen_files::covered(160, 200, [&](float x, float y, Color &c) {
        // The seal ring behind the figure.
        const float ring = std::hypot(x, (y + 0.35f) * 0.8f);
        const bool head = std::hypot(x, y + 0.45f) < 0.2f;
        // The robe's half-width grows from 0.18 at y = -0.3 to 0.63 at y = 0.9.
        const bool robe = y > -0.3f && y < 0.9f && std::abs(x) < 0.18f + 0.45f * (y + 0.3f) / 1.2f;
        const bool base = y > 0.85f && std::abs(x) < 0.8f;
        // The figure is tested first, so it hides the base and the seal ring wherever they
        // overlap.
        if (head || robe) {
            c = shrine_mix(dark, tint, 0.55f + 0.35f * (1.0f - std::abs(x)));
            return true;
        }
        if (base) {
            c = dark;
            return true;
        }
        if (ring > 0.62f && ring < 0.7f) {
            c = seal;
            return true;
        }
        return false;
    });
}

Image inspect_glyph() {
    const Color bone = Color::bytes(0xf1, 0xe6, 0xcb);
    return artgen_files::covered(48, 48, [&](float x, float y, Color &c) {
        // A lens ring up and left, its handle down and right.
        const float ring = std::hypot(x + 0.18f, y + 0.18f);
        // The axes turned by 45 degrees: along runs down the handle and across measures its
        // thickness.
        const float along = (x + y) * 0.7071f, across = (x - y) * 0.7071f;
        c = bone;
        return (ring > 0.42f && ring < 0.6f) || (along > 0.55f && along < 1.2f && std::abs(across) < 0.12f);
    });
}

int write(const std::string &root) {
    const std::string dir(DIR);
    // A picture drawn before, by this run or another step of it, is kept.
    auto save = [&](const std::string &path, const auto &draw) {
        // The picture is drawn only when the file is missing, since draw is called after the
        // check.
        return std::filesystem::exists(std::filesystem::path(root) / path) ||
               artgen_files::save(root, path, draw());
    };
    if (!save(dir + "/backdrop.png", [] { return backdrop(); }))
        return 1;
    for (size_t i = 0; i < std::size(EFFIGIES); ++i)
        if (!save(dir + "/" + std::string(EFFIGIES[i]) + ".png", [i] { return effigy(i); }))
            return 1;
    return save(INSPECT, [] { return inspect_glyph(); }) ? 0 : 1;
}

} // namespace artgen_shrine
