#pragma once
// The spirits' battle roles: the twelve roles a catalogue spirit may carry, the rules its entry follows,
// the rows of the roles a slotted spirit brings into the fight and what each role does there. The bound
// lanterns content check asks it about every enabled role spirit; the spirits' battle hooks
// (src/spirits/bound_lanterns_battle.cpp) hand every hit, swing, kill, chest and step to it.

#include "base/json.h"
#include "combat/strike_hooks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BoundLanterns;
class GameState;
class SavedState;
struct Enemy;

namespace spirit_role_rules {

struct Role {
    std::string_view id;
    // The largest `hard_cap` an entry of the role may declare.
    double hard_cap;
};
inline constexpr std::array<Role, 12> ROLES = {{{"remaining_hp_boss", 0.02},
                                                {"normal_skill_damage", 0.1},
                                                {"hp_multiplier", 0.15},
                                                {"one_enemy_clock_freeze", 1.25},
                                                {"gold_double_proc", 0.09},
                                                {"xp_double_proc", 0.09},
                                                {"cooldown_progress", 0.02},
                                                {"normal_execute", 0.08},
                                                {"first_hit_hp_cut", 0.04},
                                                {"boss_skill_damage", 0.1},
                                                {"high_hp_target_bonus", 0.08},
                                                {"deadline_burst", 0.14}}};

// The first rule a role spirit's catalogue entry breaks, as "field: what"; "" for a sound entry.
std::string definition_problem(const Dict &entry);
inline bool valid_definition(const Dict &entry) {
    return definition_problem(entry).empty();
}
bool is_battle_role(std::string_view role);
// The role's place in `ROLES`, `ROLES.size()` for none: the fight's steps compare it, not the text.
constexpr size_t role_kind(std::string_view role) {
    for (size_t i = 0; i < ROLES.size(); ++i)
        if (ROLES[i].id == role)
            return i;
    return ROLES.size();
}

// The saved sub-state's key.
inline constexpr std::string_view NS = "bound_lanterns";

// A role opens with the spirit's skill, from form 4 (rarity 5); the gold and XP stat columns count from
// forms 2 and 3, every other stat column from the start.
inline constexpr int64_t SKILL_GRADE = 4;
struct StatGrade {
    std::string_view stat;
    int64_t form;
};
inline constexpr std::array<StatGrade, 2> STAT_GRADES = {{{"gold", 2}, {"xp", 3}}};
int64_t evolution_of(const Dict &record);
bool skill_open(const Dict &record);
bool stat_open(std::string_view stat, int64_t form);

// How far a spirit has grown, 0 to 1: the weighted development axes. The weights and the level the
// level axis runs to come from the collection's content.
struct Development {
    double rarity = 0.3;
    double unique_rank = 0.2;
    double awakening = 0.2;
    double evolution_stage = 0.1;
    double normal_level = 0.2;
    // The highest spirit level, at least 2.
    int64_t level_cap = 600;
};
// `level_expand` is the Mythic level-cap increase, 0 where no saved state is at hand (the screens).
Development development_of(const Dict &content, int64_t level_expand = 0);
int64_t top_level_cap(const BoundLanterns &runtime, const Dict &state = {});
double development(const Development &weights, const Dict &record);

bool boss_like(const Enemy &enemy);

// One slotted spirit whose role acts in the fight.
struct ActiveRole {
    std::string id;
    std::string uid;
    std::string role;
    std::string element;
    int64_t slot = 0;
    double value = 0.0;
    // `role_kind(role)`.
    size_t kind = ROLES.size();
    bool operator==(const ActiveRole &) const = default;
};
// The role's value for a record: along the entry's value ladder by development when it has one;
// otherwise the base raised per unique rank step and by the early growth axes, held to the cap. The
// partner slot's a tenth more.
double value(const Dict &definition, const Dict &record, bool partner, const Development &weights = {});
// The rows of `stored` (the saved sub-state, read in place): each slot holding a usable catalogue spirit
// of a battle role whose skill is open.
std::vector<ActiveRole> compute_active(const BoundLanterns &runtime, const Dict &state, const Dict &stored);
const std::vector<ActiveRole> &active(const BoundLanterns &runtime, const SavedState &state);

// The hero is fighting (not paused, not in the arena) with HP left.
bool live(const GameState &game);

// The spirits' bonuses on one direct hit of the hero: the skill-target and high-HP bonuses as percents,
// the deadline bonus as a fraction of the hit.
struct DamagePlan {
    double target_percent = 0.0;
    double high_hp_percent = 0.0;
    double deadline_bonus = 0.0;
    bool operator==(const DamagePlan &) const = default;
};
// Empty unless the hit is the current swing's own hit on its target, or a castable skill's direct hit.
std::optional<DamagePlan> damage_plan(const BoundLanterns &runtime, GameState &game, const Enemy &enemy,
                                      std::string_view normal_uid, std::string_view skill_uid,
                                      std::string_view skill_id);

// In the fight.
double damage_factor(const BoundLanterns &runtime, GameState &game, const Enemy &enemy,
                     std::string_view normal_uid, std::string_view skill_uid, std::string_view skill_id);
double damage_after_critical(const BoundLanterns &runtime, GameState &game, const Enemy &enemy, double amount,
                             std::string_view normal_uid, std::string_view skill_uid,
                             std::string_view skill_id);
double health_bonus(const BoundLanterns &runtime, const SavedState &state);
void before_normal(const BoundLanterns &runtime, GameState &game, Enemy &enemy, std::string_view action_uid,
                   double amount);
void after_normal(const BoundLanterns &runtime, GameState &game, Enemy &enemy, std::string_view action_uid,
                  double actual);
// Records a health cut of `kind` ("opening", "execute" or "periodic") by `row` on `enemy`, due only in
// this step, and gives its token for `GameState::_apply_spirit_hp_plan`.
std::string queue_hp(GameState &game, const ActiveRole &row, const Enemy &enemy, std::string_view kind);
// The pending plan `token`, taken: empty when it is not due, its spirit left its slot, its swing was
// replaced or its target no longer qualifies.
std::optional<SpiritHpPlan> consume_hp(const BoundLanterns &runtime, GameState &game, std::string_view token);
double enemy_delta(const GameState &game, const Enemy &enemy, double step);
// A reproducible draw in [0, 1) from the sub-state's reward seed and `key`; 1 (never a success) when the
// sub-state has no seed.
double roll(const Dict &stored, std::string_view key);
double roll_of_seed(std::string_view seed, std::string_view key);
// The saved gold receipts of one field cycle never exceed this many, nor a receipt this many characters.
inline constexpr size_t RECEIPTS_MAX = 1000;
inline constexpr size_t RECEIPT_KEY_MAX = 100;
// `source` "normal_gold" (with the slain enemy) or "chest_xp": the base again when a doubling role
// wins its roll, else 0. Each accepted kill and each chest counts once; a new accepted kill also earns
// the slotted spirits' bond.
double reward_bonus(const BoundLanterns &runtime, GameState &game, std::string_view source, double base,
                    const Enemy *enemy = nullptr);
void tick(const BoundLanterns &runtime, GameState &game, double step);

} // namespace spirit_role_rules
