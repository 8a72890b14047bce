/*
 * Checks role spirits' catalogue entries and turns the slotted spirits of a saved record into rows
 * for the fight. `definition_problem` guards the content; `compute_active` then walks the slots,
 * filters them through `is_battle_role` and `skill_open`, and prices each remaining row with
 * `value`. The battle hooks after `active` answer with neutral values and change neither the game
 * nor the enemy. No state is kept here: the rows come from the record passed in or from the
 * lanterns runtime.
 */
#include "progression/spirit_role_rules.h"
#include "base/validator_kit.h"
#include "game/saved_state.h"
#include "progression/bound_lanterns.h"

#include <algorithm>

namespace spirit_role_rules {

namespace {
constexpr std::array<std::string_view, 9> ROLE_ELEMENTS = {"fire", "ice",   "lightning", "poison", "light",
                                                           "dark", "water", "wind",      "earth"};
}

// Checks run in a fixed order and stop at the first broken rule, so later ones can lean on earlier
// ones: the role found here supplies the cap limit below, and `tuning` is known to be a record
// before its numbers are read.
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
    // All three numbers have passed the 0 to 2 test by now, so this compares them with each other
    // and with the role. For "hp_multiplier" (limit 0.15), a base of 0.05 with a cap of 0.12
    // passes, while a cap of 0.04 or 0.2 is refused.
    const double cap = json::num(*tuning, "hard_cap");
    if (cap <= 0.0 || cap < json::num(*tuning, "base_at_q1_level1_r1_a0_e0") || cap > found->hard_cap)
        return "tuning.hard_cap: above 0, at least the base and at most the role's cap";
    const Value *period = entry.if_contains("period_seconds");
    // These two roles must declare a period. Another role may leave it out, but one that is
    // present still has to lie in range.
    const bool periodic = role == "remaining_hp_boss" || role == "cooldown_progress";
    if ((periodic && !period) || (period && !number_in(period, 1.0, 3600.0)))
        return "period_seconds: not a number from 1 to 3600";
    // The ladder is optional; once present it needs two or more entries, each a finite number.
    if (const Value *ladder = entry.if_contains("skill_values")) {
        if (!ladder->is_array() || ladder->get_array().size() < 2)
            return "skill_values: not a list of at least two numbers";
        for (const Value &v : ladder->get_array())
            if (!json::finite_of(&v))
                return "skill_values: not a list of at least two numbers";
    }
    return "";
}

bool is_battle_role(std::string_view role) {
    return std::any_of(ROLES.begin(), ROLES.end(), [role](const Role &r) { return r.id == role; });
}

bool skill_open(const Dict &record) {
    return bound_lanterns::evolution_of(record) >= SKILL_GRADE;
}

// Rank 1 gives the bare base and each further rank up to 5 adds one step; a missing rank counts as
// 1. With base 0.05, step 0.01 and cap 0.1, rank 3 gives 0.07, or 0.077 for the partner. The
// partner's factor comes after the clamp, so a partner at the cap reaches 0.11. The clamp needs a
// cap of at least 0, which `definition_problem` ensures for entries that pass it.
double value(const Dict &definition, const Dict &record, bool partner, const Dict & /*state*/) {
    const Dict &tuning = json::rec(definition, "tuning");
    const double cap = json::num(tuning, "hard_cap");
    const int64_t steps = std::clamp<int64_t>(json::whole(record, "unique_rank", 1), 1, 5) - 1;
    const double raised = json::num(tuning, "base_at_q1_level1_r1_a0_e0") +
                          json::num(tuning, "per_unique_rank_step") * double(steps);
    return std::clamp(raised, 0.0, cap) * (partner ? 1.1 : 1.0);
}

std::vector<ActiveRole> compute_active(const BoundLanterns &runtime, const Dict &state, const Dict &stored) {
    std::vector<ActiveRole> rows;
    const Dict &instances = json::rec(stored, "instances");
    const List &slots = json::list(stored, "slots");
    // A slot holds the uid of an instance, and the instance names the catalogue spirit. An empty
    // slot, an unknown uid or an unusable spirit is skipped without ending the walk, and rows come
    // out in slot order.
    for (size_t i = 0; i < slots.size() && i < size_t(BoundLanterns::SLOT_COUNT); ++i) {
        if (!slots[i].is_string() || slots[i].get_string().empty())
            continue;
        const Value *record = instances.if_contains(slots[i].get_string());
        if (!record || !record->is_object())
            continue;
        const std::string id = json::text(record->get_object(), "id");
        const Value *definition = runtime.definitions().if_contains(id);
        if (!runtime._usable(id) || !definition || !definition->is_object())
            continue;
        const Dict &d = definition->get_object();
        const std::string role = json::text(d, "role");
        if (!is_battle_role(role) || !skill_open(record->get_object()))
            continue;
        // The row keeps the original slot index, so skipped slots do not shift it. Slot 0 is the
        // partner slot and gets the raised value.
        rows.push_back(ActiveRole{id, std::string(slots[i].get_string()), role, json::text(d, "element"),
                                  int64_t(i), value(d, record->get_object(), i == 0, state)});
    }
    return rows;
}

const std::vector<ActiveRole> &active(const BoundLanterns &runtime, const SavedState &state) {
    return runtime.active_roles(state);
}

double damage_factor(const BoundLanterns & /*runtime*/, const GameState & /*game*/, const Enemy & /*enemy*/,
                     std::string_view /*normal_uid*/, std::string_view /*skill_uid*/,
                     std::string_view /*skill_id*/) {
    // The neutral answer of a factor is 1.0, unlike the 0.0 of the bonuses below: a zero would
    // wipe out the product it enters.
    return 1.0;
}

double damage_after_critical(const BoundLanterns & /*runtime*/, GameState & /*game*/, const Enemy & /*enemy*/,
                             double amount, std::string_view /*normal_uid*/, std::string_view /*skill_uid*/,
                             std::string_view /*skill_id*/) {
    return amount;
}

double health_bonus(const BoundLanterns & /*runtime*/, const SavedState & /*state*/) {
    return 0.0;
}

void before_normal(const BoundLanterns & /*runtime*/, GameState & /*game*/, Enemy & /*enemy*/,
                   std::string_view /*action_uid*/, double /*amount*/) {}

void after_normal(const BoundLanterns & /*runtime*/, GameState & /*game*/, Enemy & /*enemy*/,
                  std::string_view /*action_uid*/, double /*actual*/) {}

std::optional<SpiritHpPlan> consume_hp(const BoundLanterns & /*runtime*/, GameState & /*game*/,
                                       std::string_view /*token*/) {
    return std::nullopt;
}

double enemy_delta(const GameState & /*game*/, const Enemy & /*enemy*/, double step) {
    return step;
}

double reward_bonus(const BoundLanterns & /*runtime*/, GameState & /*game*/, std::string_view /*source*/,
                    double /*base*/, const Enemy * /*enemy*/) {
    return 0.0;
}

void tick(const BoundLanterns & /*runtime*/, GameState & /*game*/, double /*step*/) {}

} // namespace spirit_role_rules
