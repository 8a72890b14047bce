#pragma once
// Novice diary: the missions of a new player's diary.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace novice_diary {

inline constexpr std::string_view KEY = "novice_diary";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// The saved diary, or an empty record (never written).
const Dict &view(const Dict &state);
// Until the diary's rules arrive a saved diary runs its `tier` ("novice" when it names none) and is
// never finished.
std::string tier(const Dict &state);
bool finished(const Dict &state);
// The diary's score as saved; 0 without a diary.
int64_t score(const Dict &state);

} // namespace novice_diary
