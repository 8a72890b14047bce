#pragma once
// Quest summons: the task rewards paid in diamonds and the weapon summon they unlock. The game state
// keeps one for its life.

#include "base/json.h"
#include "base/save_check.h"

class QuestSummon {
public:
    // Adds the wallets, quest rewards and weapon summon records when missing, and makes their
    // counters whole numbers.
    void ensure(Dict &state) const;
    // When `wallets` is present it must hold `diamond` as a whole number from 0 to 1e12; then
    // `quest_rewards` and `weapon_summons`, where present, must be records.
    bool valid(const Dict &state, SaveCheck &check) const;
};
