#pragma once
// Warden garbs: the garb ranks the player owns and the one worn. The hero stat recalculation reads the
// worn rank; the garb screens grow this module.

#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wardens_garb {
// The profile's worn garb rank when the player owns it, else 0.
int64_t worn(const Dict &state);
// Whether the player owns the garb of that rank.
bool owns(const Dict &state, int64_t rank);
// Every garb the appearance page shows, in display order: none until the garb table arrives.
List listed();
// The lines that describe a garb row's bonus, its value written as a whole number.
std::vector<std::string> bonus_lines(const Dict &garb);
} // namespace wardens_garb
