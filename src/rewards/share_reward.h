#pragma once
// Share reward: the one-time reward for sharing the game.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "rewards/one_time_reward.h"

#include <string_view>

namespace share_reward {

inline constexpr std::string_view KEY = "share_reward";

// True without the sub-state; otherwise `version` 1 and a truth value `claimed`. The reason is the
// key alone.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

inline constexpr int64_t DIAMONDS = one_time_reward::DIAMONDS;
inline bool claimed(const Dict &state) {
    return one_time_reward::claimed(state, KEY);
}
// Pays the reward once: "+5000 Diamonds", "Already claimed", "Create a character first." or "The
// reward could not be saved.".
inline Dict grant(GameState &game) {
    return one_time_reward::grant(game, KEY);
}

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "share_reward",
    .saved = SAVED,
};

} // namespace share_reward
