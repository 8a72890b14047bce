/*
 * Checks a stage row marked as a reference farm against the table's row for that stage, and turns
 * one of its passes into a list of enemies to spawn. `validation_errors` is the gate: `is_field`
 * and `pass_plan` accept a row only when it returns nothing, and `pass_plan` then reads waves and
 * spawns without testing their kinds again.
 */
#include "economy/stage_reference_farm.h"

#include "game/content_cache.h"

#include <cmath>
#include <optional>

namespace stage_reference_farm {
namespace {

// Two numbers from records, compared as numbers (9 and 9.0 alike); a missing or non-number never
// matches.
bool same_number(const Dict &a, std::string_view ka, const Dict &b, std::string_view kb) {
    const auto *va = a.if_contains(ka);
    const auto *vb = b.if_contains(kb);
    if (!va || !vb)
        return false;
    const std::optional<double> x = json::number_of(*va);
    const std::optional<double> y = json::number_of(*vb);
    return x && y && *x == *y;
}

bool number_is(const Dict &d, std::string_view key, double want) {
    const auto *v = d.if_contains(key);
    const std::optional<double> x = v ? json::number_of(*v) : std::nullopt;
    return x && *x == want;
}

// A spawn count: a finite whole number above 0.
std::optional<double> spawn_count(const Dict &spawn) {
    const auto *v = spawn.if_contains("count");
    const std::optional<double> x = v ? json::number_of(*v) : std::nullopt;
    // Rounding down must leave the count unchanged, so 2.5 is refused; infinity, which would pass
    // that test, is caught before it.
    if (!x || !std::isfinite(*x) || *x <= 0.0 || *x != std::floor(*x))
        return std::nullopt;
    return x;
}

bool has_enemy_id(const Dict &spawn) {
    const auto *v = spawn.if_contains("enemy_id");
    return v && v->is_string() && !v->get_string().empty();
}

} // namespace

Dict profile(FileSystem &files, int stage) {
    const Dict *row = content_cache::numbered_row(*content_cache::document(files, PATH), "stage", stage);
    return row ? *row : Dict{};
}

bool has_marker(const Dict &row) {
    return row.contains("reference_farm");
}

std::vector<std::string> validation_errors(FileSystem &files, const Dict &row, int stage) {
    const auto table = content_cache::document(files, PATH);
    const Value *marker = row.if_contains("reference_farm");
    const Dict *farm = content_cache::numbered_row(*table, "stage", stage);
    // Without a valid marker and a table row there is nothing to compare with, so this error
    // stands alone.
    if (!marker || !marker->is_object() || json::text(marker->get_object(), "id") != ID || !farm) {
        return {"invalid or unsupported reference_farm marker/stage"};
    }

    std::vector<std::string> errors;
    const Value *id = row.if_contains("id");
    const Value *stage_id = farm->if_contains("stage_id");
    // Absent ids count as null, so two missing ones are equal and a missing one differs from a
    // text.
    if ((id ? *id : Value()) != (stage_id ? *stage_id : Value())) {
        errors.emplace_back("reference_farm requires exact named source stage");
    }
    if (!same_number(row, "max_simultaneous_enemies", *farm, "monster_count")) {
        errors.emplace_back("reference_farm requires exactly nine active regular enemies");
    }
    const Value *waves_value = row.if_contains("waves");
    const List *waves = waves_value ? waves_value->if_array() : nullptr;
    // The numbers named in the messages are fixed text; the values compared come from the table
    // row.
    if (!waves || !number_is(*farm, "normal_passes", double(waves->size()))) {
        errors.emplace_back("reference_farm requires exactly ten normal passes");
        // Passes are examined only once their number is right, as the loop dereferences `waves`.
        return errors;
    }

    for (size_t i = 0; i < waves->size(); ++i) {
        const Dict *wave = (*waves)[i].if_object();
        const Value *elite = wave ? wave->if_contains("elite_last_enemy") : nullptr;
        // A missing flag and an explicit false are both plain; any other value, such as 0, is not.
        const bool plain = !elite || (elite->is_bool() && !elite->get_bool());
        // Waves are numbered from 1 in list order, so the entry at index 0 must say 1.
        if (!wave || !number_is(*wave, "wave", double(i + 1)) || !plain) {
            errors.emplace_back(
                "reference_farm requires numbered ordinary passes without elite substitution");
            continue;
        }
        const Value *spawns_value = wave->if_contains("spawns");
        const List *spawns = spawns_value ? spawns_value->if_array() : nullptr;
        if (!spawns || spawns->empty()) {
            errors.emplace_back("reference_farm pass requires Root-admitted regular roster");
            continue;
        }
        double total = 0.0;
        for (const Value &entry : *spawns) {
            const Dict *spawn = entry.if_object();
            if (!spawn) {
                errors.emplace_back("reference_farm invalid spawn entry");
                continue;
            }
            const std::optional<double> count = spawn_count(*spawn);
            if (!count || !has_enemy_id(*spawn)) {
                errors.emplace_back("reference_farm invalid positive integer spawn count or identity");
                continue;
            }
            // With a `monster_count` of 9, spawns of 4 and 5 pass. A refused spawn adds nothing,
            // so its pass may also fail the total check below.
            total += *count;
        }
        if (!number_is(*farm, "monster_count", total)) {
            errors.emplace_back("reference_farm requires exactly nine ordinary spawn attempts per pass");
        }
    }
    return errors;
}

bool is_field(FileSystem &files, const Dict &row, int stage, std::string_view mode) {
    // The cheap tests come first, so the table is consulted only for a marked row in field mode.
    return mode == "field" && has_marker(row) && validation_errors(files, row, stage).empty();
}

Dict pass_plan(FileSystem &files, const Dict &row, int stage, int64_t pass_index, int64_t paid_kill_skip) {
    if (pass_index < 0 || pass_index > 9 || paid_kill_skip < 0 || paid_kill_skip > 90)
        return {};
    if (!validation_errors(files, row, stage).empty())
        return {};
    const List &waves = json::list(row, "waves");
    // A row and table that agree on fewer than ten passes are accepted above, so the index needs
    // this bound too.
    if (size_t(pass_index) >= waves.size())
        return {};

    // Paid kills are taken off from the front: with 4 of one enemy and 5 of another, a skip of 6
    // leaves 3 of the second and `skip_remaining` 0, while a skip of 12 leaves no spawns and 3
    // remaining.
    int64_t skips = paid_kill_skip;
    List spawns;
    for (const Value &entry : json::list(waves[size_t(pass_index)].get_object(), "spawns")) {
        const Dict &spawn = entry.get_object();
        const int64_t count = json::whole(spawn, "count");
        const std::string enemy_id = json::text(spawn, "enemy_id");
        for (int64_t k = 0; k < count; ++k) {
            if (skips > 0) {
                --skips;
                continue;
            }
            spawns.push_back(Dict{{"id", enemy_id}, {"elite", false}});
        }
    }
    // An empty spawn list here is a valid plan, unlike the empty record returned for refused
    // input.
    return Dict{{"pass_index", pass_index}, {"spawns", std::move(spawns)}, {"skip_remaining", skips}};
}

} // namespace stage_reference_farm
