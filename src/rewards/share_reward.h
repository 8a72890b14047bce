#pragma once
// Share reward: the one-time reward for sharing the game.

#include "rewards/one_time_reward.h"

#include <string_view>

namespace one_time_reward {
inline constexpr std::string_view SHARE_KEY = "share_reward";
} // namespace one_time_reward

using share_reward = one_time_reward::Reward<one_time_reward::SHARE_KEY>;
