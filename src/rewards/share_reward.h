#pragma once
// Share reward: the one-time reward for sharing the game.

#include "rewards/one_time_reward.h"

#include <string_view>

namespace share_reward {

inline constexpr std::string_view KEY = "share_reward";
using Reward = one_time_reward::Reward<KEY>;
inline constexpr auto &valid = Reward::valid;
inline constexpr auto &claimed = Reward::claimed;
inline constexpr auto &grant = Reward::grant;
inline constexpr int64_t DIAMONDS = one_time_reward::DIAMONDS;
inline constexpr const Feature &FEATURE = Reward::FEATURE;

} // namespace share_reward
