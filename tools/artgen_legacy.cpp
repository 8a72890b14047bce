#include "artgen_legacy.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace artgen_legacy {

namespace {

constexpr Color HALL_DARK = Color::bytes(0x14, 0x10, 0x0d);
constexpr Color HALL_STONE = Color::bytes(0x33, 0x2a, 0x22);
constexpr Color HALL_RIM = Color::bytes(0xc0, 0x8a, 0x3e);
constexpr Color HALL_GLOW = Color::bytes(0xec, 0xb8, 0x5e);

Color hall_mix(Color a, Color b, float t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

} // namespace

Image hall_scene() {
    Image img(HALL_W, HALL_H, HALL_DARK);
    const int floor_top = HALL_H - 30;
    for (int y = 0; y < HALL_H; ++y)
        for (int x = 0; x < HALL_W; ++x) {
            Color c = hall_mix(HALL_DARK, HALL_STONE, float(y) / float(floor_top));
            // Three arches, each an opening with a rim, lit from the floor.
            const int arch = x * 3 / HALL_W;
            const float cx = (float(arch) + 0.5f) * float(HALL_W) / 3.0f;
            const float half = float(HALL_W) / 3.0f * 0.32f;
            const float dx = (float(x) - cx) / half;
            const float top = 28.0f + 40.0f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - dx * dx)));
            const bool inside = std::fabs(dx) < 1.0f && float(y) > top && y < floor_top;
            const bool rim = std::fabs(dx) < 1.08f && !inside && float(y) > top - 4.0f && y < floor_top;
            if (inside)
                c = hall_mix(HALL_DARK, HALL_GLOW, 0.35f * float(y - top) / float(floor_top - top));
            else if (rim)
                c = HALL_RIM;
            if (y >= floor_top)
                c = hall_mix(HALL_RIM, HALL_DARK, float(y - floor_top) / 30.0f);
            img.set_pixel(x, y, c);
        }
    return img;
}

int write(const std::string &root) {
    const std::filesystem::path dir = std::filesystem::path(root) / DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "legacy_hall_scene.png").string();
    if (!hall_scene().save_png(path)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return 1;
    }
    std::ofstream stamp(dir / ".artgen");
    stamp << 1 << "\n";
    if (!stamp) {
        std::fprintf(stderr, "artgen: cannot write the stamp in %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_legacy
