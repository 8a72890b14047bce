#pragma once
// Advert blessings: gold, experience and drop boosts bought with adverts.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace ad_items {

inline constexpr std::string_view KEY = "ad_items";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace ad_items
