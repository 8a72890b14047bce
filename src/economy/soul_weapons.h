#pragma once
// Soul weapons: blueprints, owned weapons and the equipped one. The game state keeps one runtime for
// its life.

#include "base/json.h"
#include "save/save_reader.h"

class SoulWeapons {
public:
    // Adds the sub-state of a new character when missing.
    void ensure(Dict &state) const;
    // True without the sub-state; otherwise its rules (for now: it must be a record). Only reads, so
    // the save thread may call it.
    bool valid(const Dict &state, SaveCheck &check) const;
};
