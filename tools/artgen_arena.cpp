/*
 * Computes a backdrop and an icon pixel by pixel from the colours and sizes in the header, and
 * saves them under the given root. write() saves the backdrop first and stops at the first
 * failure, so the icon is then not attempted.
 */
#include "artgen_arena.h"

#include "artgen_files.h"

#include <algorithm>
#include <cmath>

namespace artgen_arena {

// Two tiers of dark arches on the wall, the sand floor below, darker toward the edges.
Image backdrop() {
    Image image(BACKDROP_W, BACKDROP_H);
    const Color arch = WALL.darkened(0.6f);
    const int floor_top = BACKDROP_H * 2 / 3;
    for (int py = 0; py < BACKDROP_H; ++py)
        for (int px = 0; px < BACKDROP_W; ++px) {
            Color c = py >= floor_top
                          ? SAND.darkened(0.3f * float(py - floor_top) / float(BACKDROP_H - floor_top))
                          : WALL;
            for (int tier = 0; tier < 2 && py < floor_top; ++tier) {
                // The tiers span rows 70 to 170 and 200 to 300, both clear of the floor at 320.
                const int top = 70 + tier * 130, bottom = top + 100;
                const int cell = px % 54, centre = 27;
                const float dx = std::fabs(float(cell - centre));
                const bool inside =
                    py < bottom && dx < 16 && (py > top + 16 || std::hypot(dx, float(top + 16 - py)) < 16);
                if (inside && py > top)
                    c = arch;
            }
            const float edge = std::fabs(float(px) / float(BACKDROP_W) - 0.5f) * 2;
            image.set_pixel(px, py, c.darkened(0.35f * edge));
        }
    return image;
}

// A round-bottomed shield with a light rim, on a clear ground.
Image defence_icon() {
    Image image(ICON, ICON, Color(0, 0, 0, 0));
    for (int py = 2; py < ICON - 1; ++py)
        for (int px = 3; px < ICON - 3; ++px) {
            // Straight sides down to row 18, then a square-root curve: row 24 gives 13 *
            // sqrt(7/13), about 9.5 pixels either side of the centre.
            const float half =
                py < 18 ? 13.0f : 13.0f * std::sqrt(std::max(0.0f, 1.0f - float(py - 18) / 13.0f));
            const float dx = std::fabs(float(px) - 15.5f);
            if (dx > half)
                continue;
            image.set_pixel(px, py, dx > half - 2 || py < 4 ? SHIELD.lightened(0.45f) : SHIELD);
        }
    return image;
}

int write(const std::string &root) {
    if (!artgen_files::save(root, BACKDROP, backdrop()) ||
        !artgen_files::save(root, DEFENCE_ICON, defence_icon()))
        return 1;
    return 0;
}

} // namespace artgen_arena
