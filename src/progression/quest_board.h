#pragma once
// The quest board: daily and weekly quests counted from the board's counters. The tick reports play
// seconds; other rules report what they count.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace quest_board {
inline constexpr std::string_view KEY = "quest_board";
// Adds `amount` to the counter `name`, after rolling the day and week over; the board's sub-state
// is made when missing.
void bump(Dict &state, std::string_view name, int64_t amount = 1);
} // namespace quest_board
