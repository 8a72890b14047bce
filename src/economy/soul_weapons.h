#pragma once
// Soul weapons: blueprints, owned weapons and the equipped one. The game state keeps one runtime for
// its life.

#include "base/json.h"

class SoulWeapons {
public:
    // Adds the sub-state of a new character when missing.
    void ensure(Dict &state) const;
};
