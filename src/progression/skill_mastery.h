#pragma once
// Skill mastery: pages of awakenings per element and the mastery tree.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace skill_mastery {
void apply_stats(HeroStats &stats, const Dict &state);
// A damage skill's hits and damage as its element's awakening multiplies them; no awakening can be
// reached yet, so both are 1.
int64_t hits_multiplier(const Dict &state, std::string_view id);
double damage_multiplier(const Dict &state, std::string_view id);

inline constexpr std::string_view KEY = "skill_mastery";

// Whether the promotion rank reaches the mastery's unlock rank (its content gate).
bool unlocked(const GameState &game);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"skill_mastery", StatPoint::SkillBonuses, nullptr, apply_to_hero, 250};

// What the fight asks of the mastery: a damage skill's hits and the factor of its hits.
int64_t tuned_hits(const GameState &game, std::string_view id, int64_t hits);
double tuned_damage(const GameState &game, std::string_view id);
inline constexpr SkillTuning SKILL_TUNING{.hits = tuned_hits, .damage = tuned_damage};
} // namespace skill_mastery
