#pragma once
// The paper-doll hero look: whether it exists for a gender and which sword it draws.

#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace paperdoll_look {
// False while the paper-doll look is switched off.
bool available(std::string_view gender);
// The sword look for the profile's chosen weapon or the given collection weapon.
std::string resolve_sword(const Dict &state, std::string_view active_weapon_id);
// The ready swords by id ({icon, rarity_row, grade_col, event, ...}); empty until the look's sword
// table is drawn.
const Dict &swords();
// The sword drawn for a collection weapon type id ("weapon_<rarity>_g<1..4>", or the Deathless
// "weapon_immortal"), picked among `available` (the ready swords when empty); "" when none fits.
std::string sword_for_weapon(std::string_view weapon_id, const Dict &available = {});
} // namespace paperdoll_look
