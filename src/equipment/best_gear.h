#pragma once
// Best gear: for each kind of worn gear, an owned piece stronger than the one worn, so the battle
// screen's prompt can offer it with one tap. It holds no saved state; the prompt asks for
// `suggestions` twice a second and calls `equip` on a tap.

#include "base/json.h"
#include "game/content_documents.h"
#include "game/features.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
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

// The cards' colours (hex texts such as "b8b8b8"), from an optional document: a colour it does not
// give is the kind's fallback.
struct Look {
    // By rarity label ("Common") and by soul ("essence_shadow").
    std::map<std::string, std::string, std::less<>> rarity_colors;
    std::map<std::string, std::string, std::less<>> soul_colors;
    // The mantles' colour; "" for the fallback.
    std::string class_color;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};

// A kind of gear the prompt offers, declared by the kind's owner and listed at the composition root
// in ORDER: `suggest` appends at most one suggestion, `equip` wears one through the owner's operation.
struct GearKind {
    std::string_view kind;
    void (*suggest)(GameState &game, const Look &look, List &out);
    Dict (*equip)(GameState &game, const Dict &suggestion);
};
struct GearKindList {
    std::span<const GearKind> kinds;
};
// A feature's kinds, each placed by its order key (the order the drawer offers them in).
struct FeatureKinds {
    std::span<const Placed<GearKind>> kinds{};
};
// The game's kinds, flattened from the feature list at the composition root.
const GearKindList &shipped_kinds();

// The kinds of the collection and the soul weapons.
void suggest_collection_weapon(GameState &game, const Look &look, List &out);
void suggest_collection_accessory(GameState &game, const Look &look, List &out);
void suggest_soul(GameState &game, const Look &look, List &out);
Dict equip_collection_weapon(GameState &game, const Dict &suggestion);
Dict equip_collection_accessory(GameState &game, const Dict &suggestion);
Dict equip_soul(GameState &game, const Dict &suggestion);
inline constexpr GearKind COLLECTION_WEAPON{"weapon", suggest_collection_weapon, equip_collection_weapon};
inline constexpr GearKind COLLECTION_ACCESSORY{"accessory", suggest_collection_accessory,
                                               equip_collection_accessory};
inline constexpr GearKind SOUL{"soul", suggest_soul, equip_soul};

// For a kind's `suggest`: the strongest candidate so far. Ties keep the first, NaN never wins, and
// nothing at or below the worn piece's value is kept.
struct Best {
    std::optional<Dict> record;
    double value = 0.0;
    void offer(double v, double worn, const std::function<Dict()> &make);
};
// The colour `table` gives `key`, or `fallback`.
std::string colour(const std::map<std::string, std::string, std::less<>> &table, std::string_view key,
                   const char *fallback);

// The colours of the game's content database; no colours without one.
const Look &visual(const GameState &game);
// At most one suggestion per kind, in ORDER: {kind, id, name, value, worn, icon, rotation, label,
// color} and, for mantles, `revision`. `value` and `worn` are the strengths compared: for a weapon
// against a bag weapon in hand, the hero's attack with each (a preview copy per ask, only then).
List suggestions(GameState &game);
// The first suggestion, or empty.
Dict top(GameState &game);
// Equips the suggestion through its kind's own operation; the result record.
Dict equip(GameState &game, const Dict &suggestion);

} // namespace best_gear
