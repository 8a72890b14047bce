#pragma once
// Soul weapons: blueprints, owned weapons and the equipped one. The game state keeps one runtime for
// its life.

#include "base/json.h"
#include "base/save_check.h"

#include <string>

class SoulWeapons {
public:
    // Adds the sub-state of a new character when missing.
    void ensure(Dict &state) const;

    // The equipped soul weapon's id ("" without one) and its flat attack bonus.
    std::string equipped_id(const Dict &state) const;
    double attack_bonus(const Dict &state) const;
    // True without the sub-state; otherwise its rules (for now: it must be a record). Only reads, so
    // the save thread may call it.
    bool valid(const Dict &state, SaveCheck &check) const;
};
