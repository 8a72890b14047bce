/*
 * Paints five region pictures pixel by pixel from formulas and saves them as PNG files. Each scene
 * function gives a pixel a base colour, lets later tests overwrite it and stores the result once,
 * so the order of the tests decides what lies in front. Shade variation comes from hash and
 * treelines from ridge, with no random source, so a rebuild repeats the same pixels. The write
 * function runs the scene functions from a table and stamps the folder only after the last save.
 */
#include "artgen_scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace artgen_scenes {

namespace {

constexpr Color INK = Color::bytes(0x10, 0x12, 0x18);
constexpr Color STONE = Color::bytes(0x30, 0x32, 0x38);
constexpr Color STONE_LIGHT = Color::bytes(0x4a, 0x4a, 0x49);
constexpr Color BONE_DARK = Color::bytes(0x77, 0x74, 0x60);
constexpr Color MOSS = Color::bytes(0x59, 0x63, 0x4b);
constexpr Color SOIL = Color::bytes(0x3a, 0x33, 0x28);
constexpr Color NIGHT = Color::bytes(0x1b, 0x1e, 0x24);
constexpr Color DUSK = Color::bytes(0x2c, 0x30, 0x38);
constexpr Color FOG = Color::bytes(0x4d, 0x5a, 0x5c);
constexpr Color TREE = Color::bytes(0x22, 0x2b, 0x24);
constexpr Color REED = Color::bytes(0x6f, 0x7a, 0x45);
constexpr Color WATER = Color::bytes(0x2a, 0x3c, 0x44);

// A small fixed hash of a point: the same speckles every build.
uint32_t hash(int x, int y, uint32_t salt = 0) {
    // Unsigned arithmetic wraps by definition, so overflow here is harmless. Each texture passes
    // its own salt; changing one reshuffles that texture alone.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A skyline height for column x: a few overlapping humps, periodic over `width`.
double ridge(int x, int width, double base, double amplitude, int humps) {
    const double t = 2.0 * 3.14159265358979 * double(x) / double(width);
    // The weights add up to 1, so the result stays within base ± amplitude: 110 and 14 give rows
    // 96 to 124. Rows count downwards, so callers fill where y is greater.
    return base + amplitude * (0.6 * std::sin(t * humps) + 0.4 * std::sin(t * (humps * 2 + 1) + 1.3));
}

} // namespace

Image first_scene() {
    constexpr int W = 480, H = 200;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The factor would pass 1 below row 110, but the bricks, flagstones and ground repaint
            // everything from row 58 down.
            Color c = NIGHT.blended(DUSK, float(y) / 110.0f);
            // The back wall: courses of bricks behind the lane.
            if (y >= 58 && y < 130) {
                const int course = (y - 58) / 12;
                // Odd courses shift by half a 28-pixel brick to stagger the joints: course 0 has
                // them at x = 0 and 28, course 1 at 14 and 42.
                const int cell = ((course % 2) ? x + 14 : x) % 28;
                c = (y - 58) % 12 == 0 || cell == 0
                        ? INK
                        : STONE.lightened(0.02f * float(hash(x / 28, course) % 3));
            }
            // Two belfry towers rising over the wall.
            const int tower = x % 240;
            if (((tower >= 40 && tower < 70) || (tower >= 160 && tower < 182)) && y >= 12 && y < 58)
                c = tower < 100 ? STONE_LIGHT.darkened(0.25f) : STONE.darkened(0.1f);
            // Must follow the tower test, which would otherwise paint over the opening. Only the
            // wider tower, columns 40 to 69, gets one.
            if (tower >= 48 && tower < 62 && y >= 22 && y < 36)
                c = INK; // the bell opening
            // Flagstones between the wall and the ground.
            if (y >= 130 && y < GROUND_ROW) {
                const int row = (y - 130) / 9;
                const int cell = ((row % 2) ? x + 11 : x) % 22;
                c = (y - 130) % 9 == 0 || cell == 0 ? INK.lightened(0.06f)
                                                    : STONE.lightened(0.03f * float(row));
                // Tested after the joints, so moss can grow over them too, on roughly one pixel in
                // 97.
                if (hash(x, y, 3) % 97 == 0)
                    c = MOSS.darkened(0.3f);
            }
            // The ground band where the feet stand, then the soil under it.
            if (y >= GROUND_ROW)
                c = y < GROUND_ROW + 6 ? GROUND_BAND : SOIL.lightened(0.03f * float(hash(x, y, 5) % 3));
            // Starts below the six-row band so that GROUND_BAND stays one flat colour there.
            if (y >= GROUND_ROW + 6 && hash(x, y, 7) % 61 == 0)
                c = BONE_DARK;
            img.set_pixel(x, y, c);
        }
    return img;
}

Image mire_scene() {
    constexpr int W = 480, H = 200;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Color c = MIRE_SKY_TOP.blended(FOG, float(y) / 150.0f);
            // The treeline ends by row 124, so rows 125 to 149 are solid trees down to the water.
            if (y > ridge(x, W, 110.0, 14.0, 3))
                c = TREE;
            if (y >= 150 && y < GROUND_ROW)
                c = WATER.lightened(0.05f * float(hash(x / 6, y, 9) % 3));
            if (y >= GROUND_ROW)
                c = y < GROUND_ROW + 6 ? MIRE_GROUND : MIRE_MUD;
            img.set_pixel(x, y, c);
        }
    return img;
}

Image mire_sky() {
    constexpr int W = 320, H = 120;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Color c = MIRE_SKY_TOP.blended(FOG, float(y) / float(H - 1));
            if (y > ridge(x, W, 100.0, 8.0, 2))
                c = TREE.lightened(0.15f);
            img.set_pixel(x, y, c);
        }
    return img;
}

Image mire_back() {
    constexpr int W = 320, H = 150;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A bank of fog along the whole top row, then the treeline and the bank where feet stand.
            Color c = FOG.darkened(0.1f);
            // The ridge never rises above row 24, which keeps the rows over it pure fog.
            if (y > ridge(x, W, 40.0, 16.0, 3))
                c = TREE.lightened(0.04f * float(hash(x / 5, y / 7, 11) % 3));
            if (y >= 96 && y < MIRE_FOOT_ROW)
                c = WATER.blended(TREE, 0.3f);
            if (y >= MIRE_FOOT_ROW)
                c = y < MIRE_FOOT_ROW + 6 ? MIRE_GROUND
                                          : MIRE_MUD.lightened(0.03f * float(hash(x, y, 13) % 3));
            img.set_pixel(x, y, c);
        }
    return img;
}

Image mire_front() {
    constexpr int W = 320, H = 64;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Reeds stand up from the mud; the band above them stays clear.
            const int reed_top = 12 + int(hash(x / 3, 0, 17) % 10);
            Color c(0, 0, 0, 0);
            if (y >= 24)
                c = MIRE_MUD.darkened(0.05f * float(hash(x, y, 19) % 3));
            else if (y >= reed_top && (x / 3) % 4 == 0)
                c = REED.darkened(0.2f * float(y - reed_top) / 12.0f);
            img.set_pixel(x, y, c);
        }
    return img;
}

int write(const std::string &root) {
    const std::filesystem::path dir = std::filesystem::path(root) / DIR;
    std::error_code ec;
    // The error code is not read; a folder that could not be made shows up as a failed save below.
    std::filesystem::create_directories(dir, ec);
    const struct {
        const char *name;
        Image (*draw)();
    } pictures[] = {{"region_01_scene.png", first_scene},
                    {"region_02_scene.png", mire_scene},
                    {"region_02_sky.png", mire_sky},
                    {"region_02_back.png", mire_back},
                    {"region_02_front.png", mire_front}};
    for (const auto &p : pictures) {
        const std::string path = (dir / p.name).string();
        // The first failure ends the run, leaving earlier pictures in place and writing no new
        // stamp.
        if (!p.draw().save_png(path)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::ofstream stamp(dir / ".artgen");
    stamp << std::size(pictures) << "\n";
    if (!stamp) {
        std::fprintf(stderr, "artgen: cannot write the stamp in %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_scenes
