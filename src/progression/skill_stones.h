#pragma once
// Skill stones: the stone pages and their slots. For now its saved-state check and the effective
// values the skills read, which keep their base until the stones are worn; the feature's rules grow
// this module.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace skill_stones {

// A skill's cooldown, duration and strikes after the worn element stones.
double cooldown(const GameState &game, std::string_view id, double base);
double duration(const GameState &game, std::string_view id, double base);
int64_t strikes(const GameState &game, std::string_view id, int64_t base);

inline constexpr std::string_view KEY = "skill_stones";

// Whether the stones are unlocked (their content gate).
bool is_open(const GameState &game);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of the stones: a catalogue skill's numbers after the refinements'.
inline constexpr SkillTuning SKILL_TUNING{.cooldown = cooldown, .duration = duration, .strikes = strikes};

} // namespace skill_stones
