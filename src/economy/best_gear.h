#pragma once
// Best gear: for each kind of worn gear, an owned piece stronger than the one worn, so the battle
// screen's prompt can offer it with one tap. It holds no saved state; the prompt asks for
// `suggestions` twice a second and calls `equip` on a tap.

#include "base/json.h"

#include <array>
#include <string_view>

class GameState;

namespace best_gear {

// The order of the suggestions, and their card titles.
inline constexpr std::array<std::string_view, 4> ORDER = {"weapon", "accessory", "mantle", "soul"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> TITLES = {{
    {"weapon", "Stronger Weapon"},
    {"accessory", "Stronger Talisman"},
    {"mantle", "Stronger Mantle"},
    {"soul", "Stronger Soulblade"},
}};
inline constexpr std::string_view PATH = "data/presentation/best_gear_v1.json";

// The presentation document (colours); empty when it is missing or not a record.
const Dict &visual(const GameState &game);
// At most one suggestion per kind, in ORDER: {kind, id, name, value, worn, icon, rotation, label,
// color} and, for mantles, `revision`.
List suggestions(GameState &game);
// The first suggestion, or empty.
Dict top(GameState &game);
// Equips the suggestion through its kind's own operation; the result record.
Dict equip(GameState &game, const Dict &suggestion);

} // namespace best_gear
