/*
 * Checks a marked stage record against its row of the farm table and turns one pass of it into a
 * list of spawns. `load` keeps the rows whose fields are all sound, `profile` finds the row of a
 * stage, and `validation_errors` compares record and row. `is_field` and `pass_plan` both run that
 * comparison, and `pass_plan` relies on it to read waves and spawns without checking their types
 * again.
 */
#include "equipment/stage_reference_farm.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"

#include <cmath>
#include <optional>

namespace stage_reference_farm {
namespace {

// The comparison is exact, without a tolerance; a missing key is false.
bool number_is(const Dict &d, std::string_view key, double want) {
    const auto *v = d.if_contains(key);
    const std::optional<double> x = v ? json::number_of(*v) : std::nullopt;
    return x && *x == want;
}

// A spawn count: a finite whole number above 0.
std::optional<double> spawn_count(const Dict &spawn) {
    const auto *v = spawn.if_contains("count");
    const std::optional<double> x = v ? json::number_of(*v) : std::nullopt;
    // Infinity would pass the last two tests, since it equals its own floor, so it is refused by
    // name. 2.5 fails only the floor test.
    if (!x || !std::isfinite(*x) || *x <= 0.0 || *x != std::floor(*x))
        return std::nullopt;
    return x;
}

bool has_enemy_id(const Dict &spawn) {
    const auto *v = spawn.if_contains("enemy_id");
    return v && v->is_string() && !v->get_string().empty();
}

// A required whole number from 1 to `hi` at `key` of row `at`.
std::optional<int64_t> farm_whole(const Dict &row, size_t at, std::string_view key, double hi,
                                  std::vector<std::string> &errors) {
    const std::string field = fill("rows[%d].%s", {int64_t(at), key});
    const Value *v = row.if_contains(key);
    if (!v) {
        errors.push_back(content_error::line(PATH, field, "missing"));
        return std::nullopt;
    }
    if (!validator_kit::whole_in(v, 1.0, hi)) {
        errors.push_back(
            content_error::line(PATH, field, fill("must be a whole number from 1 to %d", {int64_t(hi)})));
        return std::nullopt;
    }
    return json::whole(*v);
}

} // namespace

// The result is never null: a document that is not ok, or one without a `rows` list, gives an
// empty table in which `profile` finds nothing. A faulty row is left out and the others stay.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<Table>();
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return made;
    const Value *rows = read.doc.if_contains("rows");
    if (!rows || !rows->is_array()) {
        errors.push_back(content_error::line(PATH, "rows", rows ? "not a list" : "missing"));
        return made;
    }
    for (size_t i = 0; i < rows->get_array().size(); ++i) {
        const Dict *row = rows->get_array()[i].if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, fill("rows[%d]", {int64_t(i)}), "not a record"));
            continue;
        }
        // The fields are all read before the row is judged, so one load reports each fault of the
        // row and not just the first.
        const std::optional<int64_t> stage = farm_whole(*row, i, "stage", 1e9, errors);
        const std::optional<int64_t> monsters = farm_whole(*row, i, "monster_count", 1e6, errors);
        const std::optional<int64_t> passes = farm_whole(*row, i, "normal_passes", 1e6, errors);
        const Value *id = row->if_contains("stage_id");
        const bool named = id && id->is_string() && !id->get_string().empty();
        if (!named)
            errors.push_back(content_error::line(PATH, fill("rows[%d].stage_id", {int64_t(i)}),
                                                 id ? "not a stage id" : "missing"));
        if (stage && monsters && passes && named)
            made->rows.push_back(Row{*stage, std::string(id->get_string()), *monsters, *passes});
    }
    return made;
}

const Table &table(const ContentDB &db) {
    return content_document::of<Table>(db.document(CONTENT));
}

const Row *profile(const Table &table, int stage) {
    return find_row::where(table.rows, &Row::stage, stage);
}

bool has_marker(const Dict &row) {
    return row.contains("reference_farm");
}

// A bad marker, a stage without a farm row or a wrong number of waves ends the check at once. The
// other faults are collected, so one call can return several.
std::vector<std::string> validation_errors(const Table &table, const Dict &row, int stage) {
    const Value *marker = row.if_contains("reference_farm");
    const Row *farm = profile(table, stage);
    // The order of the tests matters: `get_object` is reached only for a marker already known to
    // be a record.
    if (!marker || !marker->is_object() || json::text(marker->get_object(), "id") != ID || !farm) {
        return {"invalid or unsupported reference_farm marker/stage"};
    }

    std::vector<std::string> errors;
    const Value *id = row.if_contains("id");
    if (!id || !id->is_string() || id->get_string() != farm->stage_id) {
        errors.emplace_back("reference_farm requires exact named source stage");
    }
    if (!number_is(row, "max_simultaneous_enemies", double(farm->monster_count))) {
        errors.emplace_back("reference_farm requires exactly nine active regular enemies");
    }
    const Value *waves_value = row.if_contains("waves");
    const List *waves = waves_value ? waves_value->if_array() : nullptr;
    if (!waves || int64_t(waves->size()) != farm->normal_passes) {
        errors.emplace_back("reference_farm requires exactly ten normal passes");
        return errors;
    }

    for (size_t i = 0; i < waves->size(); ++i) {
        const Dict *wave = (*waves)[i].if_object();
        const Value *elite = wave ? wave->if_contains("elite_last_enemy") : nullptr;
        // The field may be absent or exactly false; a value of another type, such as 0 or null, is
        // a fault.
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
        // A faulty entry adds nothing to the total and so can bring a second error. If the row
        // wants 9 and the spawns are 5 good ones and 4 without an enemy id, the total is 5 and
        // both faults are listed.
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
            total += *count;
        }
        if (total != double(farm->monster_count)) {
            errors.emplace_back("reference_farm requires exactly nine ordinary spawn attempts per pass");
        }
    }
    return errors;
}

// An unmarked record stops at `has_marker` and does not reach the full check, which would report
// the missing marker as a fault.
bool is_field(const Table &table, const Dict &row, int stage, std::string_view mode) {
    return mode == "field" && has_marker(row) && validation_errors(table, row, stage).empty();
}

// Writes out the spawns of the pass one enemy at a time, in list order, and leaves out the first
// `paid_kill_skip` of them. With counts 5 and 4, a skip of 6 drops the first five and one more,
// plans 3 and leaves 0 skips; a skip of 12 plans none and leaves 3, which go back to the caller in
// `skip_remaining`.
Dict pass_plan(const Table &table, const Dict &row, int stage, int64_t pass_index, int64_t paid_kill_skip) {
    if (pass_index < 0 || pass_index > 9 || paid_kill_skip < 0 || paid_kill_skip > 90)
        return {};
    // The unchecked `get_object` calls below depend on this: a record without errors has waves
    // that are records, each with a filled list of spawn records.
    if (!validation_errors(table, row, stage).empty())
        return {};
    const List &waves = json::list(row, "waves");
    // A farm row may ask for fewer than ten passes, and then an index up to 9 can lie past the
    // last wave.
    if (size_t(pass_index) >= waves.size())
        return {};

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
    return Dict{{"pass_index", pass_index}, {"spawns", std::move(spawns)}, {"skip_remaining", skips}};
}

} // namespace stage_reference_farm
