#pragma once
// The spirits' battle roles: the twelve roles a catalogue spirit may carry and the rules its entry
// follows. The bound lanterns content check asks it about every enabled role spirit.

#include "base/json.h"

#include <array>
#include <string>
#include <string_view>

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

} // namespace spirit_role_rules
