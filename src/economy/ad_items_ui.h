#pragma once
// The advert blessings' window: each blessing with its multiplier and whether it runs now.
// Watching an advert for a blessing comes with the advert placements.

#include <array>
#include <string_view>

class ScreenHost;

namespace ad_items_ui {

// The icon of each blessing, in `ad_items::ITEMS` order.
struct IconRow {
    std::string_view id, path;
};
inline constexpr std::array<IconRow, 4> ICONS = {{
    {"gold", "assets/presentation/icons/blessings/gold.png"},
    {"xp", "assets/presentation/icons/blessings/xp.png"},
    {"cube", "assets/presentation/icons/blessings/cube.png"},
    {"equip", "assets/presentation/icons/blessings/equip.png"},
}};
inline constexpr const char *TITLE = "Blessings";

std::string_view icon(std::string_view id);
// Opens the blessings window.
void show(ScreenHost &host);

} // namespace ad_items_ui
