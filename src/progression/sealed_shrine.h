#pragma once
// Sealed shrine: the statues and their levels.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace sealed_shrine {

inline constexpr std::string_view KEY = "sealed_shrine";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace sealed_shrine
