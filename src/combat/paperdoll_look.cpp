#include "combat/paperdoll_look.h"

#include <array>
#include <cstdlib>

bool paperdoll_look::available(std::string_view /*gender*/) {
    return false;
}

std::string paperdoll_look::resolve_sword(const Dict & /*state*/, std::string_view /*active_weapon_id*/) {
    return "";
}

const Dict &paperdoll_look::swords() {
    static const Dict none;
    return none;
}

namespace {

// Rarity row and grade column of a collection weapon id; false for any other id.
bool weapon_cell(std::string_view id, int64_t &row, int64_t &column) {
    if (id == "weapon_immortal") {
        row = 6;
        column = 3;
        return true;
    }
    constexpr std::string_view PREFIX = "weapon_";
    if (!id.starts_with(PREFIX))
        return false;
    id.remove_prefix(PREFIX.size());
    constexpr std::array<std::string_view, 6> RARITIES = {"common", "great",     "rare",
                                                          "epic",   "legendary", "mythic"};
    for (size_t r = 0; r < RARITIES.size(); ++r) {
        const std::string_view rarity = RARITIES[r];
        if (id.size() != rarity.size() + 3 || !id.starts_with(rarity) || id.substr(rarity.size(), 2) != "_g")
            continue;
        const char grade = id.back();
        if (grade < '1' || grade > '4')
            return false;
        row = int64_t(r);
        column = 4 - (grade - '0');
        return true;
    }
    return false;
}

} // namespace

std::string paperdoll_look::sword_for_weapon(std::string_view weapon_id, const Dict &available) {
    int64_t row = 0, column = 0;
    if (!weapon_cell(weapon_id, row, column))
        return "";
    const Dict &pool = available.empty() ? swords() : available;
    std::string best;
    int64_t best_distance = 0, best_column = 0;
    for (const auto &kv : pool) {
        const Dict *sword = kv.value().if_object();
        if (!sword || json::flag(*sword, "event") || json::whole(*sword, "rarity_row", -1) != row)
            continue;
        const int64_t col = json::whole(*sword, "grade_col", -1000);
        const int64_t distance = std::llabs(col - column);
        // The nearest column wins; on a tie the higher one.
        if (best.empty() || distance < best_distance || (distance == best_distance && col > best_column)) {
            best = std::string(kv.key());
            best_distance = distance;
            best_column = col;
        }
    }
    return best;
}
