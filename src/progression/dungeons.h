#pragma once
// Daily dungeons: entries, levels and best runs.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace dungeons {

inline constexpr std::string_view KEY = "dungeons";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace dungeons
