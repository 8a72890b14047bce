#pragma once
// Advert gold: the gold pill and its daily use. So far the saved-state check and the defeat panel's
// offer; the pill's timing comes with the HUD pill.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace ad_gold {

inline constexpr std::string_view KEY = "ad_gold";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

inline constexpr double INTERVAL = 600.0;
inline constexpr double VISIBLE = 30.0;
inline constexpr double FIRST_WAIT = 180.0;
inline constexpr int64_t DAILY_LIMIT = 1000000;
inline constexpr double FARM_CYCLES = 6.0;

// The stored record {version, day, claimed, wait, shown}, a fresh one when absent; `claimed` restarts
// on a new day. Not stored.
Dict view(const Dict &state, int64_t today);
// The gold a claim pays now: six field cycles' wave gold of the highest stage, rounded down.
double amount(const Dict &state, const GameState &game);
// The defeat panel may offer the gold: a stage is cleared, claims are left today, and the pill is up
// or due within half its interval.
bool defeat_ready(const Dict &state, int64_t today);
// Pays the advert gold from the defeat panel in one saved operation: {ok, message, gold}.
Dict claim_defeat(GameState &game);

} // namespace ad_gold
