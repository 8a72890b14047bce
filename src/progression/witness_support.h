#pragma once
// Witness support: the support companions, their training tracks and income.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace witness_support {

inline constexpr std::string_view KEY = "witness_support_v1";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace witness_support
