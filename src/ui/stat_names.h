#pragma once
// The names players read for hero stat ids, for the screens that list stats by id (a bag item's stats
// and the hero's stats with it worn). A stat the table does not name is left off a list rather than
// shown by its id.

#include "base/find_row.h"

#include <array>
#include <string_view>

namespace stat_names {

struct StatName {
    std::string_view id;
    std::string_view name;
    // Held as a fraction (0.05) and read as a percentage (5%).
    bool fraction = false;
};

inline constexpr std::array<StatName, 5> NAMES = {{
    {"attack", "Attack"},
    {"health", "Health"},
    {"defense", "Defense"},
    {"element_power", "Element Power"},
    {"crit_chance", "Critical Chance", true},
}};

inline const StatName *find(std::string_view id) {
    return find_row::where(NAMES, &StatName::id, id);
}

} // namespace stat_names
