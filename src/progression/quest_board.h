#pragma once
// The quest board: daily and weekly quests counted from the board's counters. The tick reports play
// seconds; other rules report what they count.

#include "base/json.h"
#include "base/save_check.h"
#include "economy/stage_finish_steps.h"
#include "game/features.h"
#include "game/saved_state.h"

#include <cstdint>
#include <string_view>

namespace quest_board {
inline constexpr std::string_view KEY = "quest_board";
// Adds `amount` to the counter `name`, after rolling the day and week over; the board's sub-state
// is made when missing.
void bump(SavedState &state, std::string_view name, int64_t amount = 1);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// Rolls the board's day and week over when they changed. Nothing to roll until the board's rules land.
void roll_day(Dict &state);
// A loaded state's board rolls on to today.
void roll_loaded(GameState &game, Dict &state);
inline constexpr LoadStep LOAD_RESET{roll_loaded};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};
} // namespace quest_board
