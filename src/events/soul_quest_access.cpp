/*
 * Turns the saved first clears, the owned Soul weapons and the recipe table into one verdict
 * record. `evaluate` checks facts with `_integer` before it uses them and returns the invalid
 * record at the first malformed one, so the lists are never built from a bad number. Recipes are
 * sorted into earned and held ids; those two lists, the lowest published blueprint stage and the
 * route flag then choose the status.
 */
#include "events/soul_quest_access.h"

#include "base/format.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace soul_quest_access {

namespace {

constexpr double SOUL_ACCESS_STAGE_LIMIT = 100'000;

Dict soul_access_invalid(std::string_view error) {
    return Dict{{"ok", false},
                {"available", false},
                {"status", "invalid"},
                {"error", error},
                {"message", INVALID},
                {"requires_save", false},
                {"changes_claim_eligibility", false}};
}

// Sorting makes the result independent of the order in which the recipe table is walked.
List soul_access_ids(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    List out;
    for (std::string &id : ids)
        out.emplace_back(std::move(id));
    return out;
}

} // namespace

bool _integer(const Value *value, double minimum, double maximum) {
    // A bool is refused before the numeric read, so a saved true never passes as 1.
    if (!value || value->is_bool())
        return false;
    const std::optional<double> n = json::finite_of(value);
    return n && *n >= minimum && *n <= maximum && *n == std::floor(*n);
}

Dict evaluate(const Dict &state, const Dict &recipes, int64_t published_stage_max, bool route_ready) {
    if (published_stage_max < 1 || published_stage_max > int64_t(SOUL_ACCESS_STAGE_LIMIT))
        return soul_access_invalid("invalid_content_extent");
    // A missing `first_clears` list makes the verdict invalid, whereas a missing `soul_weapons`
    // record or `owned` map below just means that nothing is owned.
    const Value *clears = state.if_contains("first_clears");
    if (!clears || !clears->is_array())
        return soul_access_invalid("invalid_clear_facts");
    std::set<int64_t> cleared;
    for (const Value &entry : clears->get_array()) {
        if (!_integer(&entry, 1, SOUL_ACCESS_STAGE_LIMIT))
            return soul_access_invalid("invalid_clear_fact");
        cleared.insert(int64_t(*json::finite_of(&entry)));
    }
    static const Dict none;
    const Value *souls = state.if_contains("soul_weapons");
    if (souls && !souls->is_object())
        return soul_access_invalid("invalid_soul_facts");
    const Value *owned_value = souls ? souls->get_object().if_contains("owned") : nullptr;
    if (owned_value && !owned_value->is_object())
        return soul_access_invalid("invalid_soul_facts");
    const Dict &owned = owned_value ? owned_value->get_object() : none;

    int64_t unlock_stage = 0;
    std::vector<std::string> earned, held;
    for (const auto &kv : recipes) {
        const Dict *recipe = kv.value().if_object();
        const Value *stage = recipe ? recipe->if_contains("blueprint_stage") : nullptr;
        if (!recipe || !_integer(stage, 1, SOUL_ACCESS_STAGE_LIMIT))
            return soul_access_invalid("invalid_recipe_gate");
        const int64_t blueprint = int64_t(*json::finite_of(stage));
        const std::string id(kv.key());
        // A blueprint beyond the published stages neither earns a recipe nor sets the unlock
        // stage: with blueprints 25 and 40 and 30 stages published, `unlock_stage` is 25.
        // Ownership is read outside this test, so an owned weapon still counts. Stages start at 1,
        // which leaves 0 free to mean that none was found.
        if (blueprint <= published_stage_max) {
            unlock_stage = unlock_stage == 0 ? blueprint : std::min(unlock_stage, blueprint);
            if (cleared.count(blueprint))
                earned.push_back(id);
        }
        if (const Value *mark = owned.if_contains(kv.key())) {
            // The mark must be exactly 1. A stored 0 does not read as "not owned"; it makes the
            // whole verdict invalid.
            if (!_integer(mark, 1, 1))
                return soul_access_invalid("invalid_owned_fact");
            held.push_back(id);
        }
    }

    std::string status = "available";
    std::string message = AVAILABLE;
    // The route is tested first, so a closed forge wins over earned recipes, yet the result stays
    // ok and still lists them.
    if (!route_ready) {
        status = "route_unavailable";
        message = ROUTE_UNAVAILABLE;
    } else if (earned.empty() && held.empty()) {
        status = unlock_stage == 0 ? "content_pending" : "locked";
        message = unlock_stage == 0 ? std::string(CONTENT_PENDING) : fill(LOCKED, {unlock_stage});
    }
    return Dict{{"ok", true},
                {"revision", REVISION},
                {"available", status == "available"},
                {"status", status},
                {"message", message},
                {"unlock_stage", unlock_stage},
                {"earned_recipe_ids", soul_access_ids(std::move(earned))},
                {"owned_recipe_ids", soul_access_ids(std::move(held))},
                {"requires_save", false},
                {"changes_claim_eligibility", false}};
}

} // namespace soul_quest_access
