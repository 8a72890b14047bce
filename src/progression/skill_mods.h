#pragma once
// Skill refinements and socketed stones.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "economy/hero_stat_record.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace skill_mods {
// Only when the player has refinements.
void apply_stats(const GameState &game, HeroStats &stats);

inline constexpr std::string_view KEY = "skill_mods";
inline constexpr std::string_view PATH = "data/progression/skill_mods_v1.json";

// The content document, read once per packaged root; empty when missing or unreadable.
const Dict &doc(FileSystem &files);
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace skill_mods
