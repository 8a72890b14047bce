#pragma once
// The umbral orb: slotted orb items adding elemental and target damage.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace umbral_orb {
// Only with orb state.
void apply_to_stats(Dict &stats, const Dict &state);
} // namespace umbral_orb
