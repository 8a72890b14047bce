#pragma once
// The rule both one-time community rewards (sharing the game, joining the community) follow, each
// over its own sub-state {version 1, claimed true}: paid once, 5,000 Diamonds, in one saved step.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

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
// True without the sub-state; otherwise `version` 1 and a truth value `claimed`. The reason is the
// key alone.
bool valid(const Dict &state, std::string_view key, SaveCheck &check);

// One reward's calls over its own key, and everything the game registers of it: its saved sub-state.
// Each reward names its own (`share_reward`, `discord_reward`), so callers write `share_reward::grant`.
template <const std::string_view &KEY> struct Reward {
    static constexpr int64_t DIAMONDS = one_time_reward::DIAMONDS;
    static bool valid(const Dict &state, SaveCheck &check) {
        return one_time_reward::valid(state, KEY, check);
    }
    static bool claimed(const Dict &state) { return one_time_reward::claimed(state, KEY); }
    // "+5000 Diamonds", "Already claimed", "Create a character first." or "The reward could not be
    // saved.".
    static Dict grant(GameState &game) { return one_time_reward::grant(game, KEY); }
    static constexpr Feature FEATURE{.name = KEY, .saved = {KEY, valid}};
};

} // namespace one_time_reward
