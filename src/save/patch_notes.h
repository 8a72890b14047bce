#pragma once
// Patch notes: the last notes the player has seen. For now only its saved-state check; the online
// features grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace patch_notes {

inline constexpr std::string_view KEY = "patch_notes_seen";

// True when `patch_notes_seen` is absent or text.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace patch_notes
