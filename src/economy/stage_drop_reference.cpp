/*
 * Looks a stage up in the metadata table and answers a record with the same keys whether or not a
 * row is found. `GameState` adds the published flag and keeps the number within the lookup's int
 * range. A found row fills in the stored fields and their source, while eligibility stays false
 * and the probabilities stay null.
 */
#include "economy/stage_drop_reference.h"

#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace stage_drop_reference {
namespace {

Dict stored_fields(const Dict &row) {
    const Dict &fields = json::rec(row, "stored_fields");
    // An overflowing literal reads as an infinity, which a record handed to the screens must not hold.
    const double prob = json::num(fields, "EquipmentProb");
    return Dict{
        {"Index", json::whole(fields, "Index")},
        {"MainNumber", json::whole(fields, "MainNumber")},
        {"SubNumber", json::whole(fields, "SubNumber")},
        {"EquipmentIndex", json::whole(fields, "EquipmentIndex")},
        {"EquipmentProb", std::isfinite(prob) ? prob : 0.0},
        {"EquipmentProb_float32_bits_le", json::text(fields, "EquipmentProb_float32_bits_le")},
    };
}

} // namespace

Dict metadata(FileSystem &files, int number, bool published_stage_exists) {
    const auto table = content_cache::document(files, PATH);
    const Dict *row = content_cache::numbered_row(*table, "route_stage", number);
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
    // Unknown statuses and nulls remain, even for a published stage without a row.
    if (!row)
        return out;
    out["publication_status"] = published_stage_exists ? "published_reference_only" : "planned";
    out["source_status"] = "stored_fields_verified";
    out["stored_fields"] = stored_fields(*row);
    // A copy, so that adding the row's pointer leaves the table itself unchanged.
    Dict identity = json::rec(*table, "source_identity");
    identity["source_row_pointer"] = json::text(*row, "source_row_pointer");
    out["source_identity"] = std::move(identity);
    return out;
}

} // namespace stage_drop_reference

Dict GameState::stage_drop_reference_metadata(int64_t number) const {
    if (!data())
        return {};
    // The range is tested before the cast: 4,294,967,297 would otherwise wrap to stage 1.
    const bool known = number >= 1 && number <= INT32_MAX && data()->has_stage(int(number));
    Dict metadata = stage_drop_reference::metadata(
        data()->files(), int(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX)), known);
    // Puts back the number asked for: 3,000,000,000 is looked up as 2,147,483,647 but reported as
    // itself.
    metadata["stage"] = number;
    return metadata;
}
