#pragma once
// Community reward: the one-time reward for joining the community.

#include "rewards/one_time_reward.h"

#include <string_view>

namespace discord_reward {

inline constexpr std::string_view KEY = "discord_reward";
// The community server's invite is a build setting: `app_version::DISCORD_URL`.
using Reward = one_time_reward::Reward<KEY>;
inline constexpr auto &valid = Reward::valid;
inline constexpr auto &claimed = Reward::claimed;
inline constexpr auto &grant = Reward::grant;
inline constexpr int64_t DIAMONDS = one_time_reward::DIAMONDS;
inline constexpr const Feature &FEATURE = Reward::FEATURE;

} // namespace discord_reward
