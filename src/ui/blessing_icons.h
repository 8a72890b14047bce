#pragma once
// The icon and the status line of each advert blessing, which the boost tray, the blessings window
// and the rewards hub draw.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameState;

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

// "59:59" below an hour, "1:05:09" from an hour on.
std::string time_left(int64_t seconds);
// A blessing's status line: "Gold 300%", and while it runs "  ·  " and its time left.
std::string status_line(const GameState &game, std::string_view id);

} // namespace blessing_icons
