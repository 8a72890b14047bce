#pragma once
// Rules shared by the online social features. So far the name check a local profile passes
// before it is saved.

#include <cstdint>
#include <string_view>

namespace social_rules {
// Diamonds a change of the hero's body costs.
inline constexpr int64_t GENDER_CHANGE_COST = 5000;
// Whether a player name is offensive. No word list ships yet, so no name is.
bool name_has_profanity(std::string_view name);
} // namespace social_rules
