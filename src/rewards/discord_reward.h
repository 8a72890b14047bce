#pragma once
// Community reward: the one-time reward for joining the community. The community server's invite is
// a build setting: `app_version::DISCORD_URL`.

#include "rewards/one_time_reward.h"

#include <string_view>

namespace one_time_reward {
inline constexpr std::string_view DISCORD_KEY = "discord_reward";
} // namespace one_time_reward

using discord_reward = one_time_reward::Reward<one_time_reward::DISCORD_KEY>;
