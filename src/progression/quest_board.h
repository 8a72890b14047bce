#pragma once
// Quest board: daily and weekly quests over counters of play. For now only its saved-state check and
// the day roll the loader asks for; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace quest_board {

inline constexpr std::string_view KEY = "quest_board";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Rolls the board's day and week over when they changed. Nothing to roll until the board's rules land.
void roll_day(Dict &state);

} // namespace quest_board
