#pragma once
// Daily shop goods: the shop's advert rewards, each claimable a fixed number of times per UTC day of
// the server clock. A static module over the saved sub-state {version 1, day, used}.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <span>
#include <string_view>

class GameState;

namespace shop_goods {

inline constexpr std::string_view KEY = "shop_goods";

// One good: what it pays (a wallet amount, or candles of a colour) and how often a day.
struct Good {
    std::string_view id;
    std::string_view label;
    std::string_view wallet; // "" for a candle good
    std::string_view colour; // "" for a wallet good
    int64_t amount;
    int64_t per_day;
};
inline constexpr Good GOODS[] = {
    {"diamond", "Diamonds", "diamond", "", 250, 10},
    {"jade", "Hollow Jade", "hollow_jade", "", 30, 10},
    {"quill", "Ash Candle", "", "glow", 1, 3},
    {"violet", "Rift Candle", "", "violet", 1, 2},
    {"verdigris", "Grove Candle", "", "verdigris", 1, 2},
};
const Good *good(std::string_view id);

// The UTC day number of the game's server clock (0 without one).
int64_t today(const GameState &game);
// The good's per-day limit, 10 for an unknown one.
int64_t daily(std::string_view id);
// Claims of `id` on `day`; 0 when the saved counters belong to another day.
int64_t used(const Dict &state, std::string_view id, int64_t day);
// Pays one claim of `id` in a path transaction: "+<amount> <label>", "Unknown reward.", "No more
// today." or "The reward could not be saved.". A diamond earn is reported only once it is saved.
Dict claim(GameState &game, std::string_view id);

// True without the sub-state; otherwise a record with `version` 1 and a record `used`. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "shop_goods",
    .saved = SAVED,
};

} // namespace shop_goods
