#pragma once
// Share reward: the one-time reward for sharing the game. For now only its saved-state check; the
// feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace share_reward {

inline constexpr std::string_view KEY = "share_reward";

// True without the sub-state; otherwise `version` 1 and a truth value `claimed`. The reason is the
// key alone.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace share_reward
