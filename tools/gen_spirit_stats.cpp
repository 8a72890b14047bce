// Writes the spirits' stat columns from the constants below: gen_spirit_stats <packaged data folder>.
// The output is committed under data/; a test regenerates it and compares byte for byte, so change the
// constants here, never the file. Every cell is a whole number (the game divides it by `divisor`), so
// everything prints the same everywhere.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t TOP_LEVEL = 600;
constexpr int64_t DIVISOR = 20;

// One column per form below Legendary, six awakening steps for Legendary, Mythic and Primal, and one for
// Eternal, which is only ever reached at its step 0.
List columns() {
    List out;
    for (int64_t form = 0; form < 4; ++form)
        out.emplace_back(List{form, 0});
    for (int64_t form = 4; form <= 7; ++form)
        for (int64_t step = 0; step < (form == 7 ? 1 : 6); ++step)
            out.emplace_back(List{form, step});
    return out;
}

// A row per level from 0; a column further along starts higher and grows faster.
List table(int64_t base, int64_t per_column, int64_t growth, int64_t growth_divisor) {
    const int64_t width = int64_t(columns().size());
    List rows;
    for (int64_t level = 0; level <= TOP_LEVEL; ++level) {
        List row;
        for (int64_t c = 0; c < width; ++c)
            row.emplace_back(base + per_column * c + level * (growth + c) / growth_divisor);
        rows.emplace_back(std::move(row));
    }
    return rows;
}

// Every role spirit gives attack and health; the gold and experience helpers lean on their stat.
Dict abilities() {
    const Dict both{{"attack", 1}, {"health", 1}};
    Dict out;
    for (const char *id : {"spirit_ember_moth", "spirit_frost_wisp", "spirit_storm_kite", "spirit_venom_lamp",
                           "spirit_dawn_halo", "spirit_dusk_shade", "spirit_tide_orb", "spirit_gale_feather",
                           "spirit_stone_lantern", "spirit_crown_ghost"})
        out[id] = both;
    out["spirit_gold_firefly"] = Dict{{"attack", 1}, {"health", 1}, {"gold", 2}};
    out["spirit_sage_candle"] = Dict{{"attack", 1}, {"health", 1}, {"xp", 2}};
    return out;
}

Dict document() {
    return Dict{{"columns", columns()},
                {"attack_hp", table(10, 4, 2, 10)},
                {"gold_exp", table(5, 2, 1, 20)},
                {"abilities", abilities()},
                {"divisor", DIVISOR},
                {"partner_effect", 1.1}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_spirit_stats <data folder>\n");
        return 2;
    }
    RealFileSystem root(argv[1]);
    return write_document(root, "progression/spirit_stats_v1.json", document()) ? 0 : 1;
}
