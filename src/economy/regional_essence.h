#pragma once
// Regional essences: the souls wallet of each region and its offline carry. The game state keeps one
// runtime for its life.

#include "base/json.h"
#include "base/save_check.h"

class RegionalEssence {
public:
    // Adds the sub-state of a new character when missing; its offline anchor is `last_seen`.
    void ensure(Dict &state) const;
    // True without the sub-state; otherwise its rules (for now: it must be a record). Only reads, so
    // the save thread may call it.
    bool valid(const Dict &state, SaveCheck &check) const;
};
