#pragma once
// Warden garbs: the garb ranks the player owns and the one worn. The hero stat recalculation reads the
// worn rank; the garb screens grow this module.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace wardens_garb {
// The profile's worn garb rank when the player owns it, else 0.
int64_t worn(const Dict &state);
// Whether the player owns the garb of that rank.
bool owns(const Dict &state, int64_t rank);
} // namespace wardens_garb
