#pragma once
// New path gifts: daily gifts of a new character's first days.

#include "base/json.h"

namespace new_path {
// The sub-state of a new character.
Dict fresh();
} // namespace new_path
