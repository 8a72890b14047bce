#pragma once
// Growth points: points earned by levels and spent on growth stats.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace growth_points {

inline constexpr std::string_view KEY = "growth_points";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace growth_points
