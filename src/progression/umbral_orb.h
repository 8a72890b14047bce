#pragma once
// The umbral orb: slotted orb items adding elemental and target damage.

#include "base/json.h"
#include "base/save_check.h"

#include <cstdint>
#include <string_view>

namespace umbral_orb {
// Only with orb state.
void apply_to_stats(Dict &stats, const Dict &state);

inline constexpr std::string_view KEY = "umbral_orb";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace umbral_orb
