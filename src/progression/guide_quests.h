#pragma once
// Guide quests: the first-steps guide and its counters.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "combat/strike_hooks.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace guide_quests {

inline constexpr std::string_view KEY = "guide_quests";

// Adds `amount` to the guide's counter `kind` (the counters are made when missing). The guide makes
// its sub-state when it starts; before that nothing is counted. A counter stops at 1e12.
void bump(SavedState &state, std::string_view kind, int64_t amount = 1);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill counts as one "kill".
void count_kill(GameState &game, int64_t stage);
inline constexpr KillPayout KILL_PAYOUT{count_kill, "rd_guide"};

// What the fight asks of the guide: every skill cast counts as a use.
void count_cast(GameState &game, std::string_view id);
inline constexpr CastStep CAST_STEP{count_cast};

} // namespace guide_quests
