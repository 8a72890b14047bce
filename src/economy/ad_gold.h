#pragma once
// Advert gold: the gold pill and its daily use.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace ad_gold {

inline constexpr std::string_view KEY = "ad_gold";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace ad_gold
