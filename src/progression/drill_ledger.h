#pragma once
// Drill ledger: drill grades and the stats bought with their points.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace drill_ledger {

inline constexpr std::string_view KEY = "drill_ledger";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// The ledger's rules (`sp_goal` and the rest); empty while none are authored.
Dict doc(const GameState &game);
// Training points earned by `damage` in a drill: whole, 0 to 1e12.
int64_t sp_of(const GameState &game, double damage);

} // namespace drill_ledger
