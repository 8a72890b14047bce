#pragma once
// The equipment collection: discovered types, Soul Splinters and the collection slots. The game state
// keeps one runtime for its life.

#include "base/json.h"

class EquipmentCollection {
public:
    // Adds the sub-state of a new character when missing.
    void ensure(Dict &state) const;
};
