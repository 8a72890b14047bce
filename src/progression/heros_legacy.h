#pragma once
// Heroes' legacy: legacy runs, their results and the legacy level.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace heros_legacy {

inline constexpr std::string_view KEY = "heros_legacy";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace heros_legacy
