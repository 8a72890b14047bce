#pragma once
// Beasts: owned, partnered and mounted beasts, the buffs they start in combat, their step in the
// fight and the walking speed they give.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "economy/hero_stat_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameState;

namespace beasts {
void apply_to_stats(HeroStats &stats, const Dict &state, int64_t stage);
// A running combat beast buff.
void apply_buff(HeroStats &stats, const CombatState &combat);
// Ids of the mounted beasts (up to 2, owned, distinct).
std::vector<int64_t> mounts(const Dict &state);

void tick(GameState &game, double dt);
// Counts one trigger of `kind` ("kills", "skill_casts") for the partner beast.
void on_trigger(GameState &game, std::string_view kind);
// Walking speed bonus as a fraction; 0 when no beast gives one.
double move_speed_bonus(const Dict &state, const CombatState &combat);

inline constexpr std::string_view KEY = "beasts";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace beasts
