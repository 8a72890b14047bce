#pragma once
// The four classic area skills. None has a catalogue row, so none is ever cast; what the rest of the
// game reads is their ids and the rank preview the skill screens show for them.

#include "base/json.h"
#include "combat/point.h"

#include <array>
#include <string_view>
#include <vector>

class GameState;
struct Enemy;

namespace classic_skill_runtime {

inline constexpr std::array<std::string_view, 4> IDS = {"skill_22", "skill_23", "skill_24", "skill_25"};

// {id, rank, cap, rank_scale, damage_growth_percent_per_rank, bonus_percent} at the saved rank (1 when
// absent, used as saved); empty for another id or one the skills table lacks.
Dict rank_preview(const GameState &game, std::string_view id);

// The blizzard's reach from its centre: the skill's `radius` param, or the fallback without one.
inline constexpr double BLIZZARD_RADIUS_FALLBACK = 90.0;
double blizzard_radius(const GameState &game);
// Alive and within the blizzard's radius of the centre.
bool blizzard_target_is_eligible(const GameState &game, const Enemy &enemy, Point center);
// The eligible enemies of the fight, in list order.
std::vector<const Enemy *> blizzard_targets(const GameState &game, Point center);

} // namespace classic_skill_runtime
