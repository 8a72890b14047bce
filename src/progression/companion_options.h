#pragma once
// Companion options: lines, steps and looks of the witnesses.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace companion_options {

inline constexpr std::string_view KEY = "companion_options";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace companion_options
