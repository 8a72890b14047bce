#include "progression/spirit_role_rules.h"
#include "base/validator_kit.h"

#include <algorithm>

namespace spirit_role_rules {

namespace {
constexpr std::array<std::string_view, 9> ROLE_ELEMENTS = {"fire", "ice",   "lightning", "poison", "light",
                                                           "dark", "water", "wind",      "earth"};
}

std::string definition_problem(const Dict &entry) {
    using validator_kit::number_in;
    using validator_kit::whole_in;
    const std::string role = json::text(entry, "role");
    const auto found = std::find_if(ROLES.begin(), ROLES.end(), [&](const Role &r) { return r.id == role; });
    if (found == ROLES.end())
        return "role: not one of the spirit roles";
    const std::string element = json::text(entry, "element");
    if (std::find(ROLE_ELEMENTS.begin(), ROLE_ELEMENTS.end(), element) == ROLE_ELEMENTS.end())
        return "element: not one of the nine elements";
    if (!whole_in(entry.if_contains("unlock_stage"), 1, 100000))
        return "unlock_stage: not a whole number from 1 to 100000";
    const Dict *tuning = entry.contains("tuning") ? entry.at("tuning").if_object() : nullptr;
    if (!tuning)
        return "tuning: not a record";
    for (const char *key : {"base_at_q1_level1_r1_a0_e0", "per_unique_rank_step", "hard_cap"})
        if (!number_in(tuning->if_contains(key), 0.0, 2.0))
            return std::string("tuning.") + key + ": not a number from 0 to 2";
    const double cap = json::num(*tuning, "hard_cap");
    if (cap <= 0.0 || cap < json::num(*tuning, "base_at_q1_level1_r1_a0_e0") || cap > found->hard_cap)
        return "tuning.hard_cap: above 0, at least the base and at most the role's cap";
    const Value *period = entry.if_contains("period_seconds");
    const bool periodic = role == "remaining_hp_boss" || role == "cooldown_progress";
    if ((periodic && !period) || (period && !number_in(period, 1.0, 3600.0)))
        return "period_seconds: not a number from 1 to 3600";
    if (const Value *ladder = entry.if_contains("skill_values")) {
        if (!ladder->is_array() || ladder->get_array().size() < 2)
            return "skill_values: not a list of at least two numbers";
        for (const Value &v : ladder->get_array())
            if (!json::finite_of(&v))
                return "skill_values: not a list of at least two numbers";
    }
    return "";
}

} // namespace spirit_role_rules
