#pragma once
// Guide quests: the first-steps guide and its counters.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace guide_quests {

inline constexpr std::string_view KEY = "guide_quests";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace guide_quests
