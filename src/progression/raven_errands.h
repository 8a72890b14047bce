#pragma once
// Raven errands: the raven sent out on timed errands. For now only its saved-state check; the
// feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace raven_errands {

inline constexpr std::string_view KEY = "raven_errands";

// True without the sub-state; otherwise `n`, `until`, `arrive` and `revision` are numbers of at least
// 0 and `n` is from 1 to 31.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace raven_errands
