#pragma once
// The constellation: crafted stars placed in signs, adding to the hero and to stage gains.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace constellation {
// Only with constellation state.
void apply_to_stats(Dict &stats, const Dict &state);
// Completed signs' element amplify into `orb_amplify`.
void apply_amplify(Dict &stats, const Dict &state);
} // namespace constellation
