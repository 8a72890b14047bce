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
} // namespace paperdoll_look
