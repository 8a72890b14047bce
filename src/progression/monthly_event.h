#pragma once
// Monthly event: its wallet, pass and shop. For now only its saved-state check; the feature's
// rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace monthly_event {

inline constexpr std::string_view KEY = "monthly_event";

// True without the sub-state; otherwise its rules (for now: it must be a record). The reason is the
// key alone.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace monthly_event
