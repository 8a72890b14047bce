#pragma once
// Playtime gifts: the time played on the current UTC day of the server clock opens four chests, at
// 10, 30, 60 and 120 minutes, each once a day. The tick counts the time (the game state steps it
// only with a character and no stage reward pending, at most 0.25 s a step); the shop page and the
// HUD chest show and claim the chests. Rows of offline earnings become gold and experience at the
// hero's offline rates when a chest is opened.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class GameState;

namespace playtime_gifts {
inline constexpr std::string_view KEY = "playtime_gifts";
inline constexpr double DAY_SECONDS = 86400.0;

inline constexpr const char *UNKNOWN = "Unknown chest.";
inline constexpr const char *ALREADY = "Already opened today.";
inline constexpr const char *LONGER = "Play a little longer.";
inline constexpr const char *OPENED = "Chest opened.";
inline constexpr const char *NOT_SAVED = "The reward could not be saved.";

// A chest's row; "offline_minutes" stands for that many minutes of offline earnings.
struct Row {
    std::string_view type;
    int64_t amount = 0;
};
struct Milestone {
    int64_t minutes = 0;
    std::array<Row, 4> rows;
    size_t count = 0;
};
inline constexpr std::array<Milestone, 4> MILESTONES{{
    {10, {{{"diamond", 150}, {"offline_minutes", 30}}}, 2},
    {30, {{{"diamond", 250}, {"offline_minutes", 60}, {"hollow_jade", 50}}}, 3},
    {60, {{{"diamond", 400}, {"offline_minutes", 120}, {"hollow_jade", 100}, {"skill_ticket", 1}}}, 4},
    {120, {{{"diamond", 600}, {"skill_ticket", 1}}}, 2},
}};
// The chests kept in `claimed`; the others go to `claimed_late`.
inline constexpr std::array<int64_t, 3> EARLY{10, 30, 60};

// Counts `dt` seconds for the day of `unix_now`; a new day starts from 0 with nothing claimed.
void tick(SavedState &state, double dt, double unix_now);

// The server clock's whole UTC day.
int64_t today(const GameState &game);
// The record of `today`: the stored one, or a fresh one when it counts another day (not stored).
Dict view(const Dict &state, int64_t today);
int64_t minutes_today(const Dict &state, int64_t today);

// The milestone minutes in ascending order.
std::vector<int64_t> milestones();
bool is_milestone(int64_t minutes);
// Whether chest `minutes` was opened, and whether it can be opened now (a milestone, reached, not
// opened). Without `today` they read the stored record as it is (the tick keeps it on the current day).
bool is_claimed(const Dict &state, int64_t minutes);
bool claimable(const Dict &state, int64_t minutes);
bool is_claimed(const Dict &state, int64_t minutes, int64_t today);
bool claimable(const Dict &state, int64_t minutes, int64_t today);
bool any_claimable(const Dict &state, int64_t today);
// Seconds still to play for the smallest chest not opened today (0 once reached); -1 when all are open.
int64_t next_wait(const Dict &state, int64_t today);

// The chest's rows with its offline minutes turned into gold and experience at the hero's current
// rates (rows of 0 left out); empty for a number that is no milestone.
List rewards(const GameState &game, int64_t minutes);
// Opens a chest in one saved step: {ok, message "Chest opened.", rewards (the rows paid)}.
Dict claim(GameState &game, int64_t minutes);

// True without the sub-state; otherwise a record with a list `claimed` of milestones, finite `day` and
// `seconds` of at least 0, and `claimed_late`, when present, a list of the later milestones. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of it (src/combat/fight_payouts.h): its clock, every tick.
inline constexpr ClockStep CLOCK_STEP{tick};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeaturePayouts FEATURE_PAYOUTS{
    .tick_clocks = placed<10, CLOCK_STEP>,
};
inline constexpr Feature FEATURE{
    .name = "playtime_gifts",
    .saved = SAVED,
    .payouts = &FEATURE_PAYOUTS,
};

} // namespace playtime_gifts
