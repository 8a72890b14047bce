#pragma once
// The four classic area skills. None has a catalogue row, so none is ever cast; what the rest of the
// game reads is their ids and the rank preview the skill screens show for them.

#include "base/json.h"

#include <array>
#include <string_view>

class GameState;

namespace classic_skill_runtime {

inline constexpr std::array<std::string_view, 4> IDS = {"skill_22", "skill_23", "skill_24", "skill_25"};

// {id, rank, cap, rank_scale, damage_growth_percent_per_rank, bonus_percent} at the saved rank (1 when
// absent, used as saved); empty for another id or one the skills table lacks.
Dict rank_preview(const GameState &game, std::string_view id);

} // namespace classic_skill_runtime
