#pragma once
// Skill refinements and socketed stones.

#include "base/files.h"
#include "base/json.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct Enemy;

namespace skill_mods {
// Only when the player has refinements.
void apply_stats(const GameState &game, HeroStats &stats);

// A catalogue skill's values after its refinement rows (the `rows` of its entry in the saved
// `refine` map): each row of an option takes its `value` in percent off the mana cost, the cooldown
// or the strikes; the duration keeps its base. A skill without rows keeps its base, and no value
// falls below 0.
double mana(const Dict &state, std::string_view id, double base);
double cooldown(const Dict &state, std::string_view id, double base);
int64_t strikes(const Dict &state, std::string_view id, double base);
double duration(const Dict &state, std::string_view id, double base);
// The damage factor of the skill's hits on `enemy`: its "damage" rows, and its "counter" rows when
// the skill's element is strong against the enemy's.
double damage(const GameState &game, std::string_view id, const Enemy &enemy);

inline constexpr std::string_view KEY = "skill_mods";
inline constexpr std::string_view PATH = "data/progression/skill_mods_v1.json";

// The content document, read and checked once with the content database (missing: no grounds).
struct Content {
    // The proficiency points at which each further slot's floor is reached, in file order.
    std::vector<double> slot_proficiency;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Content &content(const ContentDB &db);
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"skill_mods", StatPoint::SkillBonuses, nullptr, apply_to_hero, 230};

// What the fight asks of the refinements: a catalogue skill's numbers, its strikes counted from its row's
// value, and the factor of its hits on an enemy.
double tuned_mana(const GameState &game, std::string_view id, double base);
double tuned_cooldown(const GameState &game, std::string_view id, double base);
double tuned_duration(const GameState &game, std::string_view id, double base);
int64_t counted_strikes(const GameState &game, std::string_view id, double base);
inline constexpr SkillTuning SKILL_TUNING{
    .mana = tuned_mana, .cooldown = tuned_cooldown, .duration = tuned_duration, .target_damage = damage};
} // namespace skill_mods
