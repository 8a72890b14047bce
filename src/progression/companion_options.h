#pragma once
// Companion options: rolled stat lines of each witness, and the companion advancement duel.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "economy/hero_stat_record.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace companion_options {
void apply(HeroStats &stats, const Dict &state);
// Ends an advance duel.
void finish_duel(GameState &game, bool success);
// Dresses a boss telegraph of a companion duel with its companion.
void dress_duel_cast(GameState &game, BossTelegraph &telegraph);

inline constexpr std::string_view KEY = "companion_options";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace companion_options
