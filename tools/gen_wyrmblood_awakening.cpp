// Writes the wyrmblood awakening's ladder from the constants below: gen_wyrmblood_awakening <packaged
// data folder>. The output is committed under data/; a test regenerates it and compares byte for byte,
// so change the constants here, never the file. Steps may be added at the end, never taken away: saves
// hold the number of steps lit.
//
// Prices are whole numbers compounded in integers and every factor is a whole number of hundredths, so
// everything prints the same everywhere.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t GRADES = 7;
constexpr int64_t STARS = 5;
constexpr int64_t DEPTHS = 80;

// Hundredths a step of grade 1 adds to each stat (str, hp, vit, cri, luk); each grade adds as much
// again, so the last grade's steps weigh seven times the first's.
constexpr std::array<int64_t, 5> FIRST_GRADE_HUNDREDTHS = {2, 2, 1, 1, 1};

List ladder() {
    List rows;
    for (int64_t g = 1; g <= GRADES; ++g)
        for (int64_t s = 0; s < STARS; ++s) {
            const int64_t step = (g - 1) * STARS + s;
            List row{g, s, compounded(20, 12, step)};
            for (int64_t h : FIRST_GRADE_HUNDREDTHS)
                row.emplace_back(double(100 + h * g) / 100.0);
            rows.emplace_back(std::move(row));
        }
    return rows;
}

List cinder_reward() {
    List out;
    for (int64_t depth = 1; depth <= DEPTHS; ++depth)
        out.emplace_back(compounded(60, 7, depth - 1));
    return out;
}

Dict awakening() {
    return Dict{{"rows", ladder()},
                {"sparks_to_awaken", 10},
                {"random_cost_percent", List{0, 25, 50, 100}},
                {"random_weights", List{8, 14, 20, 26, 18, 10, 4}},
                {"random_values", List{-2, -1, 0, 1, 2, 3, 5}},
                {"cinder_reward", cinder_reward()},
                {"unlock_pages", 4},
                {"stats", List{"str", "hp", "vit", "cri", "luk"}}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_wyrmblood_awakening <data folder>\n");
        return 2;
    }
    RealFileSystem root(argv[1]);
    return write_document(root, "progression/wyrmblood_awakening_v1.json", awakening()) ? 0 : 1;
}
