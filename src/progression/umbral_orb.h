#pragma once
// The umbral orb: slotted orb items adding elemental and target damage.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class GameState;
struct Enemy;

namespace umbral_orb {
// The factor of the hero's hits on `enemy`: the orb's boss damage against a boss or terminal
// enemy, its normal damage against every other.
double target_factor(const HeroStats &stats, const Enemy &enemy);

// Only with orb state.
void apply_to_stats(HeroStats &stats, const Dict &state);

// Umbral Fragments for `steps` talisman awakening steps, added to the orb; answers the amount added.
int64_t grant_talisman_fragments(Dict &state, int64_t steps = 1);

inline constexpr std::string_view KEY = "umbral_orb";

// Whether the orb is unlocked (its content gate), whether its daily mana is ready, and its view
// record, whose `pending` list holds what waits to be taken.
bool unlocked(const GameState &game);
bool mana_ready(const Dict &state);
Dict view(const Dict &state);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"umbral_orb", StatPoint::Bonuses, nullptr, apply_to_hero, 170};

// What the fight asks of the orb: a factor of the hero's hits.
double hit_factor(const GameState &game, const HeroStats &hero, const Enemy &target, std::string_view element,
                  std::string_view skill_id);
inline constexpr HitFactor HIT_FACTOR{hit_factor};
} // namespace umbral_orb
