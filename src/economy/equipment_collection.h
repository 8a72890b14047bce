#pragma once
// The equipment collection: discovered types, Soul Splinters and the collection slots. The game state
// keeps one runtime for its life.

#include "base/json.h"
#include "save/save_reader.h"

class EquipmentCollection {
public:
    // Adds the sub-state of a new character when missing.
    void ensure(Dict &state) const;
    // True without the sub-state; otherwise its rules (for now: it must be a record). Only reads, so
    // the save thread may call it.
    bool valid(const Dict &state, SaveCheck &check) const;
    // Load repair: clears equipped collection entries that point to undiscovered types and answers the
    // categories it cleared. Nothing to clear until the collection's rules land.
    List recover_empty_equipped(Dict &state) const;
};
