#pragma once
// Witness support: trained tracks of the support companions, and their opening cut on spawned
// enemies.

#include "base/json.h"
#include "base/save_check.h"
#include "economy/hero_stat_record.h"

#include <cstdint>
#include <string_view>

class GameState;
struct Enemy;

namespace witness_support {
// Trained ranks of each joined support companion; empty when none.
Dict fingerprint(const Dict &state);
// Once per regular enemy: its health loses the hero's opening share.
void opening(GameState &game, Enemy &enemy);
// The factor of a hit of reference element `element` (from a skill when `skill_id` is not empty):
// the affinity and amplify bonuses of that element and the skill damage bonus.
double damage_multiplier(const HeroStats &stats, std::string_view element, std::string_view skill_id);

inline constexpr std::string_view KEY = "witness_support_v1";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace witness_support
