#pragma once
// The rule both one-time community rewards (sharing the game, joining the community) follow, each
// over its own sub-state {version 1, claimed true}: paid once, 5,000 Diamonds, in one saved step.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace one_time_reward {

inline constexpr int64_t DIAMONDS = 5000;
inline constexpr const char *PAID = "+%d %s";
inline constexpr const char *WORD = "Diamonds";
inline constexpr const char *ALREADY = "Already claimed";
inline constexpr const char *NO_CHARACTER = "Create a character first.";
inline constexpr const char *NOT_SAVED = "The reward could not be saved.";

// The sub-state under `key` is a record whose `claimed` is true.
bool claimed(const Dict &state, std::string_view key);
// Pays the reward of `key` once: {ok, message "+5000 Diamonds"}. A failed save leaves it unpaid.
Dict grant(GameState &game, std::string_view key);

} // namespace one_time_reward
