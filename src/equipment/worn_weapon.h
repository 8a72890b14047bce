#pragma once
// The one weapon the hero wears. The collection's equipped weapon counts while it is active (owned,
// with effects and an icon); otherwise the bag's worn weapon item does, as the hero's stats already
// take them. The bag's "E", the gear page, the best-gear card and both equip operations read it here,
// so none of them can name another weapon than the one in the hero's hand.

#include <string>
#include <string_view>

class GameState;

namespace worn_weapon {

struct Worn {
    // The collection type worn, or the bag item's uid; never both.
    std::string type_id;
    std::string uid;
    // The name a player reads, without the item's upgrade rank.
    std::string name;
    bool empty() const { return type_id.empty() && uid.empty(); }
    bool from_bag() const { return !uid.empty(); }
    bool operator==(const Worn &) const = default;
};

Worn of(const GameState &game);

// The message of an equip that put on `name`: "X equipped.", or "X equipped in place of Y." when the
// weapon worn `before` came off for it.
std::string equip_message(std::string_view name, const Worn &before, const Worn &now);

} // namespace worn_weapon
