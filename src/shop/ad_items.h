#pragma once
// Advert blessings: gold, experience and Soul Splinters three times and equipment drops doubled,
// each for an hour per advert watched, up to two hours ahead. The `ad_items` record keeps each
// blessing's end (absolute server seconds, so it runs across the day change), today's grants and
// the lifetime count of watched adverts that every advert reward adds to and quests read. Every
// counted watch also raises today's advert count of the milestone chests (`ad_bonus::tick`).

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/features.h"
#include "game/stat_hooks.h"

#include <array>
#include <cstdint>
#include <string_view>

class GameState;

namespace ad_items {
// The four blessings, in the order screens list them, and what each multiplies by.
struct Item {
    std::string_view id;
    double mult;
    std::string_view name;
    std::string_view label;
};
inline constexpr std::array<Item, 4> ITEMS = {{
    {"gold", 3, "Golden Blessing", "Gold"},
    {"xp", 3, "Meditation Blessing", "EXP"},
    {"cube", 3, "Ductility Blessing", "Soul Splinters"},
    {"equip", 2, "Battlefield Blessing", "Equipment drop"},
}};
inline constexpr int64_t SECONDS = 3600;
inline constexpr int64_t MAX_SECONDS = 7200;
inline constexpr int64_t DAILY_LIMIT = 1'000'000;
inline constexpr double OFFLINE_SHARE = 0.5;
inline constexpr std::string_view KEY = "ad_items";
inline constexpr const char *GRANTED = "%s · %s x%s for 1 hour";

// The blessing `id`, or null for an id that is none.
const Item *item(std::string_view id);

// The record after the day rule: on a new server day `used` is emptied and `day` moved, while `until`
// and `watched` stay. Writes the state (a missing record is made).
Dict &view(Dict &state, int64_t today);
// True while the end time stored for blessing `id` lies after `now` (Unix seconds).
bool active(const Dict &state, std::string_view id, double now);
// Whole seconds blessing `id` still runs after `now`; 0 when it does not run.
int64_t remaining(const Dict &state, std::string_view id, double now);
// The blessing's multiplier while active, else 1.0.
double multiplier(const Dict &state, std::string_view id, double now);
// The share of a blessing over time away: 1 + (mult - 1) × 0.5 × covered / seconds, covered being
// the part of the `seconds` after `start` during which it still ran. 1.0 for no seconds (the cap
// already pending) or an unknown id.
double offline_factor(const Dict &state, std::string_view id, double start, double seconds);
// The latest end among blessings still running after `now`; 0 when none runs.
int64_t last_end(const Dict &state, double now);
// Grants of `id` today.
int64_t used_today(const Dict &state, std::string_view id, int64_t today);
// Adverts watched, lifetime.
int64_t watched(const Dict &state);

// One watched advert: the lifetime count and today's advert count, in place, neither saved nor in a
// transaction (the autosave keeps them). `count_watch` is the reward operation's own count,
// `note_watched` the advert service's for a reward that did not count itself.
void count_watch(Dict &state, int64_t today);
void count_watch(GameState &game);
void note_watched(GameState &game);

// One blessing for a watched advert, in one saved transaction: {ok, message}.
Dict grant(GameState &game, std::string_view id);

// True without the sub-state; otherwise a record of version 1 whose `used` and `until` are records.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of it (src/combat/fight_payouts.h).
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .kill_advert_multiplier = multiplier,
};

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {110, {StatInput::AdvertMultipliers, stat_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "ad_items",
    .saved = SAVED,
    .stat_readers = STAT_READERS,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace ad_items
