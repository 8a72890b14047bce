#pragma once
// Quest summons: the task rewards paid in diamonds and the weapon summon they unlock. The game state
// keeps one for its life.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <string_view>

class GameState;

class QuestSummon {
public:
    // Adds the wallets, quest rewards and weapon summon records when missing, and makes their
    // counters whole numbers.
    // For a plain record or the saved state, whose entries it stamps.
    template <class State> void ensure(State &state) const;
    // When `wallets` is present it must hold `diamond` as a whole number from 0 to 1e12; then
    // `quest_rewards` and `weapon_summons`, where present, must be records.
    bool valid(const Dict &state, SaveCheck &check) const;
    // The task rows and their claims. For now the one row is the first Soul weapon's: done once a Soul
    // weapon is owned, it leads to the Equipment route and pays `FIRST_SOUL_REWARD` Diamonds.
    static constexpr int64_t FIRST_SOUL_REWARD = 100;
    static constexpr const char *UNAVAILABLE = "This task reward is unavailable.";
    static constexpr const char *CHANGED = "This reward request has already changed. Review it again.";
    static constexpr const char *WALLET_FULL = "Diamond wallet is full.";
    static constexpr const char *UNSAVED = "Reward could not be saved. Please try again.";
    static constexpr const char *CLAIMED = "Task claimed: +%d Diamonds.";
    List rows(const Dict &state) const;
    Dict claim(GameState &game, std::string_view id, int64_t expected_revision) const;
};

namespace quest_summon {
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"quest_summon", valid_saved};

// What the fight asks of it (src/combat/fight_payouts.h): a cleared field cycle counts one chest of
// the quest rewards.
void count_chest(GameState &game);
inline constexpr GameStep CYCLE_CLEARED{count_chest};
// A new character starts with the sub-state.
void ensure_new(GameState &game, Dict &state);
inline constexpr LoadStep NEW_CHARACTER{ensure_new};
} // namespace quest_summon
