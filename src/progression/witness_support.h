#pragma once
// Witness support: trained tracks of the support companions, and their opening cut on spawned
// enemies.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "economy/build_fingerprint.h"
#include "game/features.h"
#include "game/hero_stat_record.h"

#include <array>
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

// The four support companions in roster order: the name shown, the stage whose first clear lets it be
// recruited, the element it is drawn with, the catalogue element its fights use, and its three
// training tracks.
struct Definition {
    std::string_view id;
    std::string_view name;
    int64_t stage;
    std::string_view element;
    std::string_view catalogue_element;
    std::array<std::string_view, 3> tracks;
};
inline constexpr std::array<Definition, 4> DEFINITIONS = {{
    {"mara_bellwatch", "Mara", 10, "light", "earth", {"attack", "health", "crit"}},
    {"veyra", "Veyra", 15, "lightning", "wind", {"accuracy", "attack", "opening"}},
    {"neral", "Neral", 20, "ice", "water", {"mana_regen", "mana", "skill_damage"}},
    {"sera", "Sera", 25, "fire", "fire", {"affliction", "dodge", "gold"}},
}};
// The companion's definition, or null for an id that is no support companion.
const Definition *definition(std::string_view id);
// Whether the companion has joined: Mara through the oath companion record's `owned`, the others
// through their own support record.
bool joined(const Dict &state, std::string_view id);
// The companion's training rank on a track; 0 for an unknown id, a companion that has not joined or
// a support record that is not well formed.
int64_t rank(const Dict &state, std::string_view id, std::string_view track);

inline constexpr std::string_view KEY = "witness_support_v1";
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its piece of the build fingerprint.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"witness_support", fingerprint_piece};

// What the fight asks of the support companions: a factor of the hero's hits and the opening cut.
double hit_factor(const GameState &game, const HeroStats &hero, const Enemy &target, std::string_view element,
                  std::string_view skill_id);
inline constexpr HitFactor HIT_FACTOR{hit_factor};
inline constexpr EnemyTouch SPAWN_STEP{opening};
} // namespace witness_support
