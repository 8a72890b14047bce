#pragma once
// Skill refinements: option rows rolled onto attack skills and re-rolled for Oath Sigils and the
// skill's own Refinement Stones, the timed refinement grounds that earn those stones, and a bag of
// element stones with one socket per skill. The fight asks it for a skill's cooldown, strikes, mana
// and damage, the stat recalculation for the rows' hero bonuses, the save validator for `valid`.
// Rows, stones and grounds live in skill_mods.cpp; the re-roll and the grounds in
// skill_refinement.cpp. Every edit goes through `commit`, and the module's own random stream is saved
// under `rng_state` in the same change as its draws.

#include "base/files.h"
#include "base/json.h"
#include "base/rng.h"
#include "base/save_check.h"
#include "combat/strike_hooks.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;
struct Enemy;

namespace skill_mods {
inline constexpr std::string_view KEY = "skill_mods";
inline constexpr std::string_view PATH = "data/progression/skill_mods_v1.json";
// Where every counter the validator bounds stops.
inline constexpr int64_t COUNT_CAP = 2'000'000'000;

// The content document, read and checked once with the content database. A missing document loads
// these defaults; a present one needs its three sections.
struct StoneKind {
    std::string id;
    std::string name;
    std::vector<std::string> grades;
};
// A tier's shown name and colour ("rrggbb"): the id and white when the row gives none.
struct Tier {
    std::string id;
    double weight = 0.0;
    std::string name;
    std::string color = "ffffff";
};
// A value range per tier, either `bounds` (tiers + 1 entries) or `low` and `high` pairs.
// `label` is the shown line, its "%s" the value; the id when the row gives none.
struct Option {
    std::string id;
    std::string trigger;
    std::vector<double> bounds;
    double low[2] = {0.0, 0.0};
    double high[2] = {0.0, 0.0};
    std::string label;
};
struct OwnedBonus {
    std::string stat;
    double value = 0.0;
};
struct Content {
    std::vector<StoneKind> kinds;
    std::vector<std::string> elements;
    int64_t combine_a_to_b = 1;
    int64_t cave_hits_per_stone = 1;
    double cave_grade_b_chance = 0.0;

    std::vector<Tier> tiers;
    std::vector<Option> options;
    std::vector<int64_t> row_unlock_levels;
    std::map<std::string, OwnedBonus, std::less<>> owned;
    std::map<std::string, int64_t, std::less<>> owned_steps;
    std::map<std::string, int64_t, std::less<>> dice_by_rarity;
    double lock_cost_multiplier = 0.0;
    int64_t stones_per_reroll = 0;

    // The proficiency points at which each further slot's floor is reached, in file order.
    std::vector<double> slot_proficiency;
    int64_t daily = 0;
    int64_t skill_level = 1;
    std::map<std::string, int64_t, std::less<>> seconds_by_rarity;
    std::vector<int64_t> reward_by_proficiency;
    std::map<std::string, int64_t, std::less<>> stone_factor_by_rarity;

    const Option *option(std::string_view id) const;
    const Tier *tier(std::string_view id) const;
    const StoneKind *kind(std::string_view id) const;
    // The lowest and highest value any tier of `option` can roll.
    std::pair<double, double> span(const Option &option) const;
};
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Content &content(const ContentDB &db);
const Content &content(const GameState &game);

// The saved sub-state: the stored record, or a fresh one.
Dict empty();
Dict view(const Dict &state);
// Stores the edited copy `sub` with its revision raised, recalculates and commits the snapshot
// `previous`; a failed save puts everything back. The result record of the operation.
Dict commit(GameState &game, Dict previous, Dict sub, std::string_view message, const Dict &extra = {});
// The module's own stream: its saved state, or seeded from one draw of the shared generator.
Rng open_stream(GameState &game, const Dict &sub);

// Stones: "kind:element:grade".
bool key_ok(const Content &c, std::string_view key);
std::string stone_name(const Content &c, std::string_view key);
std::string socket_of(const Dict &state, std::string_view id);
bool can_socket(const GameState &game, std::string_view id, std::string_view key);
// Sets a stone from the bag, or with key "" takes the set stone out.
Dict socket(GameState &game, std::string_view id, std::string_view key);
Dict combine(GameState &game, std::string_view key);
// Random stones for `hits`, written without a transaction of their own: callers are inside one.
std::vector<std::string> grant_cave_stones(GameState &game, int64_t hits);

// Only attack skills carry rows, Refinement Stones and grounds slots.
bool refinable(const GameState &game, std::string_view id);

// A catalogue skill's values after its rows. The cooldown and mana shares stay within 0 and 1 and the
// damage factor at least 0, whatever the rows sum to; the duration keeps its base.
double mana(const Dict &state, std::string_view id, double base);
double cooldown(const Dict &state, std::string_view id, double base);
int64_t strikes(const Dict &state, std::string_view id, double base);
double duration(const Dict &state, std::string_view id, double base);
// The damage factor of the skill's hits on `enemy`: its "damage" rows, and its "counter" rows when
// the skill's element is strong against the enemy's.
double damage(const GameState &game, std::string_view id, const Enemy &enemy);

// Resist and accuracy of the equipped skills' rows, and the collection bonus of top-tier rows.
void apply_stats(const GameState &game, HeroStats &stats);

// Option rows and their re-roll, paid with Oath Sigils and the skill's Refinement Stones.
int64_t rows_open(const GameState &game, std::string_view id);
const List &refine_rows(const Dict &state, std::string_view id);
int64_t refine_cost(const GameState &game, std::string_view id);
int64_t stone_cost(const GameState &game, std::string_view id);
int64_t stones(const Dict &state, std::string_view id);
int64_t sigils(const Dict &state);
// The options a skill can roll, in the document's order.
std::vector<const Option *> eligible_options(const GameState &game, std::string_view id);
// One row drawn from `stream`: option, tier, value.
Dict roll_row(const Content &c, const std::vector<const Option *> &eligible, Rng &stream);
Dict set_lock(GameState &game, std::string_view id, int64_t index, bool locked);
Dict refine(GameState &game, std::string_view id);

// The refinement grounds: timed runs that earn Refinement Stones per placed skill.
Dict grounds(const Dict &state);
int64_t now_second(const GameState &game);
int64_t today(const GameState &game);
int64_t grounds_slots_open(const GameState &game);
int64_t grounds_used_today(const GameState &game);
int64_t grounds_seconds(const GameState &game, const std::vector<std::string> &ids);
int64_t grounds_slot_stones(const GameState &game, std::string_view id);
Dict grounds_reward(const GameState &game, const std::vector<std::string> &ids);
Dict grounds_start(GameState &game, const std::vector<std::string> &ids);
int64_t grounds_left(const GameState &game);
Dict grounds_claim(GameState &game);

// True without the sub-state; otherwise every rule of its layout. Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// A read save whose rows name options or tiers the content no longer has loses those rows.
void repair_read(const GameState *game, Dict &state);
inline constexpr SaveReadRepair READ_REPAIR{repair_read};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"skill_mods", StatPoint::SkillBonuses, nullptr, apply_to_hero, 230};

// What the fight asks of the refinements: a catalogue skill's numbers, its strikes counted from its row's
// value, and the factor of its hits on an enemy.
double tuned_mana(const GameState &game, std::string_view id, double base);
double tuned_cooldown(const GameState &game, std::string_view id, double base);
double tuned_duration(const GameState &game, std::string_view id, double base);
int64_t counted_strikes(const GameState &game, std::string_view id, double base);
inline constexpr SkillTuning SKILL_TUNING{.mana = tuned_mana,
                                          .mana_reads = KEY,
                                          .cooldown = tuned_cooldown,
                                          .duration = tuned_duration,
                                          .target_damage = damage};

// Everything the game registers of the feature, for the feature list.
inline constexpr FeatureStrikes FEATURE_STRIKES{
    .skill_tunings = placed<20, SKILL_TUNING>,
    .strike_count = counted_strikes,
};
inline constexpr Feature FEATURE{
    .name = "skill_mods",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .read_repairs = placed<30, READ_REPAIR>,
    .content = placed<300, CONTENT>,
    .strikes = &FEATURE_STRIKES,
};

} // namespace skill_mods
