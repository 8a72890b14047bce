// Writes the dungeon depth tables from the growth constants below: gen_dungeon_tables <packaged data
// folder>. The output is committed under data/; a test regenerates it and compares byte for byte, so
// change the constants here, never the file.
//
// Every number is a whole number made with integer arithmetic, so it prints the same everywhere.

#include "base/files.h"
#include "base/json.h"
#include "write_document.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t DEPTHS = 80;
constexpr int64_t MANTLES = 19;

// Depth 1 holds the start; each depth after it grows by `percent`.
int64_t grown(int64_t start, int64_t percent, int64_t depth) {
    return compounded(start, percent, depth - 1);
}

// Experience, dummy health, (unused), attack, attack-speed factor, evasion, accuracy, mantle index,
// drop percent. The mantle climbs one grade every four depths, its chance falling as it rises.
List cave_row(int64_t depth) {
    const int64_t mantle = std::min<int64_t>(MANTLES - 1, (depth - 1) / 4);
    return List{grown(12, 9, depth),
                grown(400, 12, depth),
                0,
                grown(8, 10, depth),
                1 + (depth - 1) / 20,
                (depth - 1) * 3,
                100 + (depth - 1) * 5,
                mantle,
                std::max<int64_t>(1, 12 - mantle / 2)};
}

// Layer health and the Lantern Oil of a whole shard.
List grove_row(int64_t depth) {
    return List{grown(900, 11, depth), grown(30, 7, depth)};
}

Dict tables() {
    List cave, grove;
    for (int64_t d = 1; d <= DEPTHS; ++d) {
        cave.emplace_back(cave_row(d));
        grove.emplace_back(grove_row(d));
    }
    return Dict{{"cave", cave}, {"grove", grove}};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_dungeon_tables <data folder>\n");
        return 2;
    }
    RealFileSystem root(argv[1]);
    return write_document(root, "progression/dungeon_tables_v1.json", tables()) ? 0 : 1;
}
