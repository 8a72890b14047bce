#pragma once
// The spirits' battle roles: the twelve roles a catalogue spirit may carry, the rules its entry follows,
// the rows of the roles a slotted spirit brings into the fight and what each role does there. The bound
// lanterns content check asks it about every enabled role spirit; the spirits' battle hooks
// (src/progression/bound_lanterns_battle.cpp) hand every hit, swing, kill, chest and step to it. Each
// role's effect is still neutral here: no bonus, no cut, the full step.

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

// A role opens with the spirit's skill, from form 4 (rarity 5).
inline constexpr int64_t SKILL_GRADE = 4;
bool skill_open(const Dict &record);

// One slotted spirit whose role acts in the fight.
struct ActiveRole {
    std::string id;
    std::string uid;
    std::string role;
    std::string element;
    int64_t slot = 0;
    double value = 0.0;
    bool operator==(const ActiveRole &) const = default;
};
// The role's value for a record: the base, raised per unique rank step, held to the cap; the partner
// slot's a tenth more.
double value(const Dict &definition, const Dict &record, bool partner, const Dict &state = {});
// The rows of `stored` (the saved sub-state, read in place): each slot holding a usable catalogue spirit
// of a battle role whose skill is open.
std::vector<ActiveRole> compute_active(const BoundLanterns &runtime, const Dict &state, const Dict &stored);
const std::vector<ActiveRole> &active(const BoundLanterns &runtime, const SavedState &state);

// In the fight. Every answer is neutral while the roles' effects are not in play.
double damage_factor(const BoundLanterns &runtime, const GameState &game, const Enemy &enemy,
                     std::string_view normal_uid, std::string_view skill_uid, std::string_view skill_id);
double damage_after_critical(const BoundLanterns &runtime, GameState &game, const Enemy &enemy, double amount,
                             std::string_view normal_uid, std::string_view skill_uid,
                             std::string_view skill_id);
double health_bonus(const BoundLanterns &runtime, const SavedState &state);
void before_normal(const BoundLanterns &runtime, GameState &game, Enemy &enemy, std::string_view action_uid,
                   double amount);
void after_normal(const BoundLanterns &runtime, GameState &game, Enemy &enemy, std::string_view action_uid,
                  double actual);
std::optional<SpiritHpPlan> consume_hp(const BoundLanterns &runtime, GameState &game, std::string_view token);
double enemy_delta(const GameState &game, const Enemy &enemy, double step);
// `source` "normal_gold" (with the slain enemy) or "chest_xp".
double reward_bonus(const BoundLanterns &runtime, GameState &game, std::string_view source, double base,
                    const Enemy *enemy = nullptr);
void tick(const BoundLanterns &runtime, GameState &game, double step);

} // namespace spirit_role_rules
