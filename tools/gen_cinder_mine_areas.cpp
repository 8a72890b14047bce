// Writes the cinder mine's areas table from the growth constants below: gen_cinder_mine_areas <packaged
// data folder>. The output is committed under data/; a test regenerates it and compares byte for byte,
// so change the constants here, never the file. Rows may be added at the end between releases but
// never taken away: saved clears name areas by number.
//
// Every number but the stone chance is a whole number made with integer arithmetic, and the chance is
// a whole number of halves, so everything prints the same everywhere.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t FLOORS = 15;
constexpr int64_t PER_FLOOR = 5;

// One area in the column order of the table: the boss area closes its floor with tougher foes and
// fewer waves before the boss; the boxes and the stone chance grow with the floor.
List area_row(int64_t n) {
    const int64_t floor = (n - 1) / PER_FLOOR + 1;
    const bool boss = n % PER_FLOOR == 0;
    const int64_t step = n - 1;
    return List{boss ? 1 : 0,
                compounded(boss ? 900 : 300, 14, step),
                compounded(boss ? 40 : 18, 12, step),
                compounded(20, 10, step),
                compounded(6, 10, step),
                compounded(2, 8, step),
                compounded(400, 11, step),
                compounded(90, 11, step),
                compounded(25, 9, step),
                1 + floor / 6,
                boss ? 2 : 2 + (n - 1) % PER_FLOOR / 2,
                double(8 + floor) / 2.0,
                compounded(3, 6, step),
                1 + floor / 3,
                floor >= 3 ? 1 + floor / 5 : 0,
                std::min<int64_t>(40, 2 + step / 2),
                100 + step * 4};
}

Dict areas() {
    const List columns{"boss",      "health",      "attack",   "gold",     "exp",     "cube",
                       "box_gold",  "box_exp",     "box_cube", "monsters", "repeat",  "stone_prob",
                       "box_stone", "box_emerald", "box_dia",  "miss",     "accuracy"};
    List rows;
    for (int64_t n = 1; n <= FLOORS * PER_FLOOR; ++n)
        rows.emplace_back(area_row(n));
    return Dict{{"columns", columns}, {"areas", rows}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_cinder_mine_areas <data folder>\n");
        return 2;
    }
    RealFileSystem root(argv[1]);
    return write_document(root, "adventure/cinder_mine_areas_v1.json", areas()) ? 0 : 1;
}
