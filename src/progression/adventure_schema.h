#pragma once
// Adventure map: chapters, runs and the cinder mine.
// For now its saved-state check and its empty form; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace adventure_schema {

inline constexpr std::string_view KEY = "adventure";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// The record before any run: no candles, no chapter won, no run yet.
Dict empty();

} // namespace adventure_schema
