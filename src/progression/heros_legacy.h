#pragma once
// Heroes' legacy: legacy runs, their results and the legacy level.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace heros_legacy {

inline constexpr std::string_view KEY = "heros_legacy";

// The factor of relic attack and health bonuses at the player's legacy level. The legacy ladder
// arrives with the feature; until then it is 1.
double relic_atk_hp_factor(const Dict &state);
// The percent a finished legacy run left on a relic (`results`), 0 when none; at most 1000.
double relic_result_percent(const Dict &state, std::string_view relic_id);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace heros_legacy
