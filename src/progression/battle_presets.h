#pragma once
// Battle presets: five saved loadouts the player switches between from the skills page. For now a
// preset keeps the skill slots; the companion and beast screens add the rest of the loadout.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>

class GameState;

namespace battle_presets {

inline constexpr std::string_view KEY = "battle_presets";
inline constexpr int64_t COUNT = 5;
inline constexpr std::array<std::string_view, COUNT> NAMES = {"I", "II", "III", "IV", "V"};
inline constexpr const char *STALE_MESSAGE = "This preset no longer fits your hero. Nothing changed.";

// The index of the preset in use, 0 without the sub-state.
int64_t active(const Dict &state);

// Stores the current loadout into the preset being left and restores the chosen one, or saves the
// current loadout into a chosen preset that holds none yet.
Dict apply(GameState &game, int64_t index);

// True without the sub-state; otherwise `active` within the presets and at most COUNT preset records
// of text slots. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace battle_presets
