#pragma once
// The sealed shrine: statues whose options add to the hero, the soul weapon and the elements.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace sealed_shrine {
// Summed option values by stat (`character_atk`, `character_hp`, `soul_weapon_atk`, ...); empty without
// shrine state.
Dict totals(const Dict &state);
// Element and skill amplify into the stats; stores `sealed_shrine`.
void apply_to_stats(Dict &stats, const Dict &state);
} // namespace sealed_shrine
