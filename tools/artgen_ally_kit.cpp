/*
 * Draws two small pictures pixel by pixel and saves them as PNG files under a root folder. write()
 * builds the star, then the sheet, and hands each to ally_save(), which leaves an existing file
 * alone; the image is computed even then, since it is passed in finished. frame_color() is public,
 * so a caller can ask for the very fill a frame was drawn with.
 */
#include "artgen_ally_kit.h"

#include "engine/image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace artgen_ally_kit {

namespace {

Color ally_rgb(Rgb c) {
    return Color(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f);
}

// A five-pointed star, sampled four times a pixel for soft edges.
Image ally_star(int size) {
    Image image(size, size);
    const Color gold = ally_rgb({240, 192, 64}), rim = ally_rgb({150, 96, 24});
    auto inside = [](float x, float y, float outer) {
        const float r = std::hypot(x, y);
        // The angle is zero straight up, because y grows downward, and folding it by two steps of
        // 36 degrees makes five equal sectors. At 0 degrees t is 1 and the edge lies at the full
        // outer radius; at 36 degrees t is 0 and the edge falls to 0.45 of it, so an outer of 0.95
        // has its notches at about 0.43.
        float a = std::atan2(x, -y);
        const float step = float(M_PI) / 5.0f;
        a = std::fmod(std::fabs(a), 2 * step);
        const float t = std::fabs(a - step) / step; // 1 at a point, 0 between two
        const float edge = outer * (0.45f + 0.55f * t * t);
        return r < edge;
    };
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int outer = 0, inner = 0;
            for (int s = 0; s < 4; ++s) {
                const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(size) * 2 - 1;
                const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(size) * 2 - 1;
                outer += inside(x, y, 0.95f) ? 1 : 0;
                inner += inside(x, y, 0.8f) ? 1 : 0;
            }
            if (outer == 0)
                continue;
            // Gold needs all four samples inside the smaller star, so a pixel on its border takes
            // the rim colour. Alpha counts the larger star: 2 samples of 4 give 0.5.
            const Color c = inner == 4 ? gold : rim;
            image.set_pixel(px, py, c.with_alpha(float(outer) / 4.0f));
        }
    return image;
}

// Each frame filled with its colour, its number told by that many white tally bars along its top
// and a runner's dark block that steps forward frame by frame.
Image ally_sheet() {
    const int rows = (SHEET_FRAMES + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
    Image image(SHEET_COLUMNS * SHEET_CELL, rows * SHEET_CELL);
    for (int i = 0; i < SHEET_FRAMES; ++i) {
        const int x0 = (i % SHEET_COLUMNS) * SHEET_CELL, y0 = (i / SHEET_COLUMNS) * SHEET_CELL;
        const Color fill = ally_rgb(frame_color(i));
        for (int y = 0; y < SHEET_CELL; ++y)
            for (int x = 0; x < SHEET_CELL; ++x)
                image.set_pixel(x0 + x, y0 + y, fill);
        // Bars are 4 wide and 7 apart, so frame 7 has its eighth bar at 53 to 56, still inside the
        // 64-pixel cell. More frames or a narrower cell would spill into the neighbour.
        for (int bar = 0; bar <= i; ++bar)
            for (int y = 4; y < 14; ++y)
                for (int x = 4 + bar * 7; x < 8 + bar * 7; ++x)
                    image.set_pixel(x0 + x, y0 + y, Color(1, 1, 1, 1));
        const int runner = 8 + i * 4;
        for (int y = 36; y < 58; ++y)
            for (int x = runner; x < runner + 12; ++x)
                image.set_pixel(x0 + x, y0 + y, Color(0.1f, 0.08f, 0.06f, 1));
    }
    return image;
}

int ally_save(const std::string &root, const char *path, const Image &image) {
    const std::filesystem::path file = std::filesystem::path(root) / path;
    // A picture drawn before, by this run or another step of it, is kept.
    if (std::filesystem::exists(file))
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!image.save_png(file.string())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
        return 1;
    }
    return 0;
}

} // namespace

Rgb frame_color(int i) {
    static constexpr Rgb COLORS[SHEET_FRAMES] = {{200, 60, 60},  {60, 170, 70},  {60, 90, 210},
                                                 {220, 190, 40}, {170, 70, 200}, {40, 190, 190},
                                                 {230, 130, 40}, {130, 130, 130}};
    // Adding the count before the second remainder brings negative indexes into range: -1 gives 7,
    // and 8 gives 0.
    return COLORS[((i % SHEET_FRAMES) + SHEET_FRAMES) % SHEET_FRAMES];
}

int write(const std::string &root) {
    if (ally_save(root, STAR, ally_star(64)))
        return 1;
    return ally_save(root, RUN_SHEET, ally_sheet());
}

} // namespace artgen_ally_kit
