#pragma once
// Advert summons: free draws funded by rewarded adverts.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace ad_summons {

inline constexpr std::string_view KEY = "ad_summons";

// Seconds until the next advert draw of "weapon" or "accessory" equipment; 0 when ready, as every
// draw is until the advert cooldowns arrive.
double gear_wait(const Dict &state, std::string_view category);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace ad_summons
