#pragma once
// The second-region skills, which have no catalogue row and so are never slotted. The fight uses two
// of its answers, the hero's walking speed factor and the hero's attacks per second; the skill
// acquisition check reads its ids, and the skill screens show its rank previews.

#include "base/json.h"

#include <array>
#include <string_view>

class GameState;

namespace supplemental_skill_runtime {

inline constexpr std::array<std::string_view, 15> IDS = {
    "skill_10", "skill_11", "skill_12", "skill_13", "skill_14", "skill_15", "skill_16", "skill_17",
    "skill_18", "skill_20", "skill_21", "skill_22", "skill_23", "skill_24", "skill_25"};
inline constexpr std::array<std::string_view, 6> PASSIVES = {"skill_13", "skill_14", "skill_15",
                                                             "skill_16", "skill_17", "skill_18"};

// 1 + the catalogue movement buffs in percent / 100 + the beasts' movement bonus.
double move_multiplier(const GameState &game);
// The hero's attacks per second, never below 0.01.
double attack_speed(const GameState &game);

// Slotted within the capacity and available; never for a skill with a catalogue row.
bool equipped(const GameState &game, std::string_view id);
// The skill's bonus at its rank (clamped to 1..`rank_max`), as a fraction (0.3 is 30 percent).
double bonus(const GameState &game, std::string_view id);
// The preview record the skill screens show; empty for other ids or skills the table lacks.
Dict rank_preview(const GameState &game, std::string_view id);

} // namespace supplemental_skill_runtime
