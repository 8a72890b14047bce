#pragma once
// Umbral orb: slotted orb items, its level and fragments.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace umbral_orb {

inline constexpr std::string_view KEY = "umbral_orb";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace umbral_orb
