/*
 * Paints two backdrops pixel by pixel from integer tiling and distance falloffs, then saves both
 * under the given root. Each pixel's colour is built up in layers, so the order of the steps
 * decides what covers what. Saving stops at the first picture that fails.
 */
#include "artgen_help.h"

#include "artgen_files.h"

#include <algorithm>
#include <cmath>

namespace artgen_help {

// Stone courses with the hearth's glow rising from its mouth at the bottom middle.
Image forge_backdrop() {
    Image image(BACKDROP_W, BACKDROP_H);
    const Color mortar = FORGE_STONE.darkened(0.5f), ember = Color::bytes(0xf0, 0x8a, 0x3c);
    for (int py = 0; py < BACKDROP_H; ++py)
        for (int px = 0; px < BACKDROP_W; ++px) {
            // Courses are 30 pixels high with blocks 44 wide; odd courses shift by half a block,
            // 22, so the upright joints do not line up.
            const int course = py / 30;
            const int shift = course % 2 ? 22 : 0;
            Color c = (py % 30 < 2 || (px + shift) % 44 < 2) ? mortar : FORGE_STONE;
            const float mouth_x = std::fabs(float(px) - BACKDROP_W * 0.5f);
            // The half-width narrows from 70 just below row 330 to about 55 at the bottom row.
            if (py > 330 && mouth_x < 70 - float(py - 330) * 0.1f)
                c = Color::bytes(0x20, 0x12, 0x0c);
            // Blended last, so it tints stone, mortar and mouth alike: 0.75 ember at (135, 400),
            // nothing from 260 pixels out.
            const float d = std::hypot(float(px) - BACKDROP_W * 0.5f, float(py) - 400.0f) / 260.0f;
            c = c.blended(ember, std::max(0.0f, 0.75f * (1.0f - d)));
            image.set_pixel(px, py, c);
        }
    return image;
}

// A cool wall with three shelves, each holding a row of small lit reliquaries.
Image relics_backdrop() {
    Image image(BACKDROP_W, BACKDROP_H);
    const Color shelf = Color::bytes(0x5a, 0x44, 0x30), gold = Color::bytes(0xd8, 0xb0, 0x58);
    for (int py = 0; py < BACKDROP_H; ++py)
        for (int px = 0; px < BACKDROP_W; ++px) {
            Color c = RELICS_WALL.darkened(0.25f * float(py) / float(BACKDROP_H));
            for (int row = 0; row < 3; ++row) {
                const int top = 120 + row * 110;
                if (py >= top && py < top + 10)
                    c = shelf;
                // Division truncates toward zero, so pixels left of 20 also get slot 0 and need
                // the px >= 20 test below. The limit of five drops a sixth slot that the right
                // edge would cut.
                const int slot = (px - 20) / 46;
                const int sx = 20 + slot * 46;
                if (px >= 20 && slot < 5 && px >= sx + 8 && px < sx + 30 && py >= top - 34 && py < top)
                    c = gold.darkened(0.3f * float(top - py) / 34.0f);
            }
            image.set_pixel(px, py, c);
        }
    return image;
}

int write(const std::string &root) {
    if (!artgen_files::save(root, FORGE_BACKDROP, forge_backdrop()) ||
        !artgen_files::save(root, RELICS_BACKDROP, relics_backdrop()))
        return 1;
    return 0;
}

} // namespace artgen_help
