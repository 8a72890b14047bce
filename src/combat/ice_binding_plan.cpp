/*
 * Finds where region_02 begins in the stage table and checks that the stage just before it is the
 * final boss of region_01; region_earned() then looks for that boss stage among the first clears.
 */
#include "combat/ice_binding_plan.h"

namespace ice_binding_plan {
namespace {

bool published(const Dict &row) {
    // A row without the flag counts as published.
    return json::flag(row, "published", true);
}

} // namespace

Dict earned_boundary(const Dict &stages) {
    const Dict *entry = nullptr;
    int64_t entry_number = 0;
    for (const auto &kv : stages) {
        if (!kv.value().is_object())
            continue;
        const auto &row = kv.value().as_object();
        if (!published(row) || json::text(row, "region_id") != "region_02")
            continue;
        int64_t n = json::whole(row, "global_stage", 0);
        // The lowest number wins whatever the table's order: region_02 stages 102 and 101 give
        // entry 101 and terminal 100.
        if (!entry || n < entry_number) {
            entry = &row;
            entry_number = n;
        }
    }
    // A first stage numbered 1 or less, which includes a missing number, has no stage before it to
    // clear.
    if (!entry || entry_number <= 1)
        return {};
    int64_t terminal_number = entry_number - 1;
    for (const auto &kv : stages) {
        if (!kv.value().is_object())
            continue;
        const auto &row = kv.value().as_object();
        if (!published(row) || json::whole(row, "global_stage", 0) != terminal_number)
            continue;
        if (json::text(row, "region_id") != "region_01")
            continue;
        if (json::text(json::rec(row, "terminal"), "kind") != "region_boss")
            continue;
        return Dict{{"entry_id", json::text(*entry, "id")},
                    {"entry_number", entry_number},
                    {"terminal_id", json::text(row, "id")},
                    {"terminal_number", terminal_number}};
    }
    return {};
}

bool region_earned(const Dict &stages, const List &first_clears) {
    Dict boundary = earned_boundary(stages);
    if (boundary.empty())
        return false;
    int64_t terminal = json::whole(boundary, "terminal_number", 0);
    // An unreadable number becomes -1, which cannot match, since a terminal number is at least 1.
    for (const auto &v : first_clears)
        if (json::is_number(v) && json::number_of(v).value_or(-1.0) == double(terminal))
            return true;
    return false;
}

} // namespace ice_binding_plan
