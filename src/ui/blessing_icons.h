#pragma once
// The icon of each advert blessing, which the boost tray and the blessings window both draw.

#include <array>
#include <string_view>

namespace blessing_icons {

// In `ad_items::ITEMS` order.
struct IconRow {
    std::string_view id, path;
};
inline constexpr std::array<IconRow, 4> ICONS = {{
    {"gold", "assets/presentation/icons/ad_items/blessing_gold.png"},
    {"xp", "assets/presentation/icons/currency_exp.png"},
    {"cube", "assets/presentation/icons/ad_items/blessing_cube.png"},
    {"equip", "assets/presentation/icons/ad_items/blessing_equip.png"},
}};

// The blessing's icon, or "" for an id that is none.
constexpr std::string_view icon(std::string_view id) {
    for (const IconRow &row : ICONS)
        if (row.id == id)
            return row.path;
    return "";
}

} // namespace blessing_icons
