#pragma once
// Advert bonus: milestone rewards for watched adverts and the daily doubling of a result's reward.
// So far the saved-state check and the doubling; the milestone chests come with the shop.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string>
#include <string_view>

class GameState;

namespace ad_bonus {

inline constexpr std::string_view KEY = "ad_bonus";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

inline constexpr int64_t X2_PER_DAY = 3;

// Today's record {day, ads, x2}: the stored one when it is today's, else a fresh one (not stored).
Dict view(const Dict &state, int64_t today);
// Doublings left today.
int64_t x2_left(const Dict &state, int64_t today);
// The rows {type, amount} a doubling of `reward` pays: "boss" pays gold and xp, "dungeon" its wallet
// rows; any other kind pays nothing.
List x2_rows(std::string_view kind, const Dict &reward);
// "x2" (no blessing lifts a doubling yet).
std::string x2_caption(const Dict &state, std::string_view kind, const Dict &reward);
// Doublings are left today and the reward has something to double.
bool x2_available(const GameState &game, std::string_view kind, const Dict &reward);
// Pays the doubled rows in one saved transaction: {ok, message, rows}.
Dict x2_claim(GameState &game, std::string_view kind, const Dict &reward);

} // namespace ad_bonus
