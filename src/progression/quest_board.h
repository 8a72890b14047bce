#pragma once
// The quest board: daily and weekly quests counted from the board's counters.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace quest_board {
// Adds `amount` to the counter `name`, after rolling the day and week over.
void bump(Dict &state, std::string_view name, int64_t amount = 1);
} // namespace quest_board
