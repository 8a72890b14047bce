#pragma once
// New path gifts: daily gifts of a new character's first days.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace new_path {
inline constexpr std::string_view KEY = "new_path";
// The sub-state of a new character.
Dict fresh();
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// A new character's gifts start once its story is reconciled.
void start(GameState &game, Dict &state);
inline constexpr LoadStep NEW_CHARACTER{start};
} // namespace new_path
