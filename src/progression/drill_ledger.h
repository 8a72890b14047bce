#pragma once
// Drill ledger: drill grades and the stats bought with their points.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace drill_ledger {

inline constexpr std::string_view KEY = "drill_ledger";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace drill_ledger
