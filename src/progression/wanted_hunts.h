#pragma once
// Wanted hunts: region hunts and their tiers.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace wanted_hunts {

inline constexpr std::string_view KEY = "wanted_hunts";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace wanted_hunts
