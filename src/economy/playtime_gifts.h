#pragma once
// Playtime gifts: rewards for time played today.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace playtime_gifts {

inline constexpr std::string_view KEY = "playtime_gifts";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace playtime_gifts
