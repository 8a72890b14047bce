#pragma once
// The new path: a seven-day login calendar for new characters. One claim a UTC day of the server
// clock pays the next day's fixed rows; after the seventh the path is complete for good and the
// sub-state stays in the save. A new game creates the sub-state; characters from before the path
// have none and never see it (the update gifts and patch notes test for that). Its window is
// new_path_ui.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>

class GameState;

namespace new_path {
inline constexpr std::string_view KEY = "new_path";
inline constexpr int64_t LAST_DAY = 7;

inline constexpr const char *COMPLETE = "This path is complete.";
inline constexpr const char *TOMORROW = "Come back tomorrow.";
inline constexpr const char *CLAIMED = "Reward claimed.";
inline constexpr const char *NOT_SAVED = "The reward could not be saved.";
inline constexpr const char *DAY7_WEAPON = "weapon_13";

struct Row {
    std::string_view type;
    int64_t amount = 0;
    std::string_view item;
};
// The rows of each day, paid in order.
struct Day {
    std::array<Row, 2> rows;
    size_t count = 1;
};
inline constexpr std::array<Day, LAST_DAY> DAYS{{
    {{{{"diamond", 500, ""}, {}}}, 1},
    {{{{"skill_ticket", 3, ""}, {}}}, 1},
    {{{{"diamond", 1000, ""}, {}}}, 1},
    {{{{"element_stones", 50, ""}, {}}}, 1},
    {{{{"hollow_jade", 300, ""}, {}}}, 1},
    {{{{"diamond", 2000, ""}, {}}}, 1},
    {{{{"weapon", 1, DAY7_WEAPON}, {"diamond", 3000, ""}}}, 2},
}};
// Day `n` (1-based) as reward rows {type, amount[, item]}; empty outside 1 to 7.
List rows(int64_t n);

// The sub-state of a new character.
Dict fresh();
// The server clock's whole UTC day.
int64_t today(const GameState &game);
// The sub-state is a record whose `claimed` is below 7.
bool active(const Dict &state);
// `claimed`, or 0 without a sub-state.
int64_t claimed(const Dict &state);
bool can_claim(const Dict &state, int64_t today);
// Pays the next day in one saved step: {ok, message "Reward claimed.", rewards (the day's rows), day}.
Dict claim(GameState &game);

// True without the sub-state; otherwise `claimed` a number from 0 to 7 and `last_day` one of at
// least -1. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// A new character's gifts start once its story is reconciled.
void start(GameState &game, Dict &state);
inline constexpr LoadStep NEW_CHARACTER{start};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "new_path",
    .saved = SAVED,
    .new_character_after_story = placed<10, NEW_CHARACTER>,
};

} // namespace new_path
