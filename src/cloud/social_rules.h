#pragma once
// Rules shared by the online social features. So far the name check a local profile passes
// before it is saved.

#include <string_view>

namespace social_rules {
// Whether a player name is offensive. No word list ships yet, so no name is.
bool name_has_profanity(std::string_view name);
} // namespace social_rules
