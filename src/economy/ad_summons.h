#pragma once
// Advert summons: free draws funded by rewarded adverts. Each family ("spirit", "familiar", "relic")
// has a few a day on the server clock's whole days; the family's own module makes the draw, and this
// module counts the day's uses in the same save.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <functional>
#include <string_view>

class GameState;

namespace ad_summons {

inline constexpr std::string_view KEY = "ad_summons";
// Free draws of one family a day.
inline constexpr int64_t FAMILY_DAILY = 3;

// Seconds until the next advert draw of "weapon" or "accessory" equipment; 0 when ready, as every
// draw is until the advert cooldowns arrive.
double gear_wait(const Dict &state, std::string_view category);

// The family's free draws left on `day` (whole days of the server clock), never below 0.
int64_t family_left(const Dict &state, std::string_view family, int64_t day);
int64_t family_left(const GameState &game, std::string_view family);
// Runs the family's free draw (`draw`, which commits the game) with one use counted for today; with
// none left it refuses with "Cindra's favours are spent for today.". A refused draw counts nothing.
Dict family(GameState &game, std::string_view family, const std::function<Dict(GameState &)> &draw);

// True without the sub-state; otherwise its rules. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

} // namespace ad_summons
