#pragma once
// New path gifts: daily gifts of a new character's first days.

#include "base/json.h"
#include "base/save_check.h"

namespace new_path {
// The sub-state of a new character.
Dict fresh();
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace new_path
