#pragma once
// Constellation: crafted stars and the slots they fill.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace constellation {

inline constexpr std::string_view KEY = "constellation";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace constellation
