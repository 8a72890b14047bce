#pragma once
// Daily check-in: days claimed this round. For now only its saved-state check; the feature's rules
// grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace attendance {

inline constexpr std::string_view KEY = "attendance";

// True without the sub-state; otherwise `claimed` is a number from 0 to 20 and `last_day` a number.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace attendance
