/*
 * Reads a table of stored equipment drop fields by stage and reports one stage's row as a plain
 * record. The table is parsed once with the content database and shared, `metadata` looks a stage
 * up in it, and the GameEconomy method at the end supplies the stage number and whether that stage
 * is published. The result is for reference only: `eligible` and `grant_eligible` are false in
 * every record, and the probability entries stay null even when a row is found.
 */
#include "equipment/stage_drop_reference.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace stage_drop_reference {
namespace {

// The keys repeat those that `read` takes from the document, and the values go out without any
// conversion to a percentage or an item type.
Dict stored_fields(const Row &row) {
    return Dict{
        {"Index", row.index},
        {"MainNumber", row.main_number},
        {"SubNumber", row.sub_number},
        {"EquipmentIndex", row.equipment_index},
        {"EquipmentProb", row.equipment_prob},
        {"EquipmentProb_float32_bits_le", row.equipment_prob_bits},
    };
}

// A stored whole number the record can hand on exactly.
constexpr double STORED_LIMIT = 9007199254740991.0;

} // namespace

// Problems are collected and reading goes on, so the table can hold good rows beside reported
// ones.
Table read(FileSystem &files, std::vector<std::string> &errors) {
    Table t;
    const content_cache::Document d = content_error::read(files, PATH, errors);
    if (const Value *identity = d.doc.if_contains("source_identity")) {
        if (identity->is_object())
            t.source_identity = identity->get_object();
        else
            errors.push_back(content_error::line(PATH, "source_identity", "not a record"));
    }
    const Value *rows = d.doc.if_contains("rows");
    if (!rows)
        return t;
    if (!rows->is_array()) {
        errors.push_back(content_error::line(PATH, "rows", "not a list"));
        return t;
    }
    for (size_t i = 0; i < rows->get_array().size(); ++i) {
        const std::string where = fill("rows[%d]", {int64_t(i)});
        const Dict *row = rows->get_array()[i].if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        Row r;
        // The lookup goes by this number, so it is the one field a row cannot do without; a row
        // lacking it is dropped.
        const std::optional<double> stage = json::finite_of(*row, "route_stage");
        if (!stage) {
            errors.push_back(content_error::line(PATH, where + ".route_stage", "not a finite number"));
            continue;
        }
        r.route_stage = *stage;
        // An absent key leaves the field at its default without a report. A value of the wrong
        // type is reported, yet the row is kept.
        auto text_at = [&](const Dict &d, std::string_view key, std::string &out, const std::string &field) {
            if (const Value *v = d.if_contains(key)) {
                if (v->is_string())
                    out = std::string(v->get_string());
                else
                    errors.push_back(content_error::line(PATH, field, "not a text"));
            }
        };
        text_at(*row, "source_row_pointer", r.source_row_pointer, where + ".source_row_pointer");
        const Value *fields_value = row->if_contains("stored_fields");
        if (fields_value && !fields_value->is_object()) {
            errors.push_back(content_error::line(PATH, where + ".stored_fields", "not a record"));
            continue;
        }
        // Both branches yield a temporary, a copy in the first case, and binding it to the const
        // reference keeps it alive until the end of this pass.
        const Dict &fields = fields_value ? fields_value->get_object() : Dict{};
        // The pointers lead into `r`, so they must be used up before `r` is moved into the table
        // below.
        const std::pair<std::string_view, int64_t *> wholes[] = {{"Index", &r.index},
                                                                 {"MainNumber", &r.main_number},
                                                                 {"SubNumber", &r.sub_number},
                                                                 {"EquipmentIndex", &r.equipment_index}};
        for (const auto &[key, out] : wholes) {
            const Value *v = fields.if_contains(key);
            if (!v)
                continue;
            // Above 2^53 - 1 a double no longer tells neighbouring whole numbers apart:
            // 9007199254740993 would be read as 9007199254740992. A refused value leaves the field
            // at its default.
            if (!validator_kit::whole_in(v, -STORED_LIMIT, STORED_LIMIT))
                errors.push_back(content_error::line(PATH, where + ".stored_fields." + std::string(key),
                                                     "not a whole number"));
            else
                *out = json::whole(*v);
        }
        content_error::finite(fields, "EquipmentProb", r.equipment_prob, PATH, where + ".stored_fields.",
                              errors);
        text_at(fields, "EquipmentProb_float32_bits_le", r.equipment_prob_bits,
                where + ".stored_fields.EquipmentProb_float32_bits_le");
        t.rows.push_back(std::move(r));
    }
    return t;
}

// The type is erased in the returned pointer, so `table` has to ask for the same `Table` again.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Table>(read(files, errors));
}

const Table &table(const ContentDB &db) {
    return content_document::of<Table>(db.document(CONTENT));
}

Dict metadata(const Table &t, int number, bool published_stage_exists) {
    const Row *row = nullptr;
    // The first matching row wins when a stage is listed twice. The comparison is exact, so a
    // route_stage of 12.5 matches no stage.
    for (const Row &r : t.rows)
        if (!row && r.route_stage == double(number))
            row = &r;
    // The full set of keys is laid out first, so a caller finds the same entries with or without a
    // row.
    Dict out{
        {"stage", number},
        {"stage_published", published_stage_exists},
        {"publication_status", "unknown"},
        {"source_status", "unknown"},
        {"eligible", false},
        {"grant_eligible", false},
        {"base_probability", nullptr},
        {"effective_probability", nullptr},
        {"category", nullptr},
        {"type_id", nullptr},
        {"stored_fields", nullptr},
        {"source_identity", nullptr},
        {"raw_field_unit_status", "unmapped_stored_field_no_effective_percent_or_type_inference"},
    };
    // Without a row the publication status stays "unknown" even for a published stage; only
    // `stage_published` tells that.
    if (!row)
        return out;
    out["publication_status"] = published_stage_exists ? "published_reference_only" : "planned";
    out["source_status"] = "stored_fields_verified";
    out["stored_fields"] = stored_fields(*row);
    // Copied because the table is shared and the row's own pointer is added to it.
    Dict identity = t.source_identity;
    identity["source_row_pointer"] = row->source_row_pointer;
    out["source_identity"] = std::move(identity);
    return out;
}

} // namespace stage_drop_reference

Dict GameEconomy::stage_drop_reference_metadata(int64_t number) const {
    // Without content the answer is an empty record, not the one with "unknown" entries.
    if (!game().data())
        return {};
    // The range test comes first so that the cast to int cannot change the number.
    const bool known = number >= 1 && number <= INT32_MAX && game().data()->has_stage(int(number));
    Dict metadata =
        stage_drop_reference::metadata(stage_drop_reference::table(*game().data()),
                                       int(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX)), known);
    // Puts back the number that was asked for, as the lookup used a clamped one: 3,000,000,000 is
    // looked up as 2,147,483,647 but reported unchanged.
    metadata["stage"] = number;
    return metadata;
}
