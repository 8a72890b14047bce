#pragma once
// Quest summons: the task rewards paid in diamonds and the weapon summon they unlock. The game state
// keeps one for its life.

#include "base/json.h"

class QuestSummon {
public:
    // Adds the wallets, quest rewards and weapon summon records when missing, and makes their
    // counters whole numbers.
    void ensure(Dict &state) const;
};
