/*
 * Loads five JSON tables for the content database and hands them out by their document record. The
 * loaders share one reader, which stores the read status beside the record; the field rules alone
 * are also checked for their contents. `table` later uses that status to tell a missing document,
 * which it reports, from a broken one, which the loader reported.
 */
#include "game/construction_tables.h"

#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/content_documents.h"
#include "game/game_state.h"

namespace construction_tables {
namespace {

// A broken document is the database's error; a missing one is the game state's to report.
std::shared_ptr<Table> read_construction_table(FileSystem &files, std::string_view path,
                                               std::vector<std::string> &errors) {
    auto made = std::make_shared<Table>();
    content_cache::Document d = content_cache::read_document(files, path);
    if (d.status == content_cache::Document::Status::Invalid)
        errors.push_back(content_error::line(path, "file", "not a JSON record"));
    // The status travels with the record because an empty `doc` alone could mean missing, broken
    // or really empty.
    made->status = d.status;
    made->doc = std::move(d.doc);
    return made;
}

void check_field_rules(const Dict &rules, std::vector<std::string> &errors) {
    const Value *health = rules.if_contains("chest_health");
    // The range check comes first, so the number is taken only from a value that passed it; the
    // second test then turns away 0 itself.
    if (!validator_kit::number_in(health, 0.0, 1e300) || *json::number_of(*health) <= 0.0)
        errors.push_back(content_error::line(FIELD_CYCLE, "chest_health", "not a number above 0"));
    // The gates and the ember amount may be left out; they are checked when present.
    for (const char *key : {"cube_gate_percent", "dice_gate_percent"})
        if (const Value *gate = rules.if_contains(key); gate && !validator_kit::number_in(gate, 0.0, 100.0))
            errors.push_back(content_error::line(FIELD_CYCLE, key, "not a percent from 0 to 100"));
    if (const Value *per = rules.if_contains("seal_ember_per_mimic");
        per && !validator_kit::whole_in(per, 0.0, double(GameState::CURRENCY_CAP)))
        errors.push_back(
            content_error::line(FIELD_CYCLE, "seal_ember_per_mimic", "not a whole number of at least 0"));
}

} // namespace

std::shared_ptr<const void> load_active_slot_progression(FileSystem &files,
                                                         std::vector<std::string> &errors) {
    return read_construction_table(files, ACTIVE_SLOT_PROGRESSION, errors);
}

std::shared_ptr<const void> load_normal_attack_profiles(FileSystem &files, std::vector<std::string> &errors) {
    return read_construction_table(files, NORMAL_ATTACK_PROFILES, errors);
}

std::shared_ptr<const void> load_encounter_flow(FileSystem &files, std::vector<std::string> &errors) {
    return read_construction_table(files, ENCOUNTER_FLOW, errors);
}

std::shared_ptr<const void> load_field_cycle(FileSystem &files, std::vector<std::string> &errors) {
    auto made = read_construction_table(files, FIELD_CYCLE, errors);
    // A missing, broken or empty document skips the rule checks, so one fault does not bring a row
    // of follow-up errors.
    if (made->status == content_cache::Document::Status::Ok && !made->doc.empty())
        check_field_rules(made->doc, errors);
    return made;
}

std::shared_ptr<const void> load_region_quests(FileSystem &files, std::vector<std::string> &errors) {
    return read_construction_table(files, REGION_QUESTS, errors);
}

const Dict &table(const ContentDB &db, const ContentDocument &record, std::vector<std::string> &errors) {
    // Static, so the reference returned for a missing or broken table stays valid after the call.
    static const Dict none;
    // The cast holds for records whose loader makes a `Table`, as those in this namespace do. A
    // record the database does not hold gives null and counts as missing.
    const auto *loaded = static_cast<const Table *>(db.document(record));
    if (!loaded || loaded->status == content_cache::Document::Status::Missing) {
        errors.push_back(content_error::line(record.path, "file", "missing"));
        return none;
    }
    // A broken document has been reported with the database already.
    if (loaded->status != content_cache::Document::Status::Ok)
        return none;
    // This refers into the database's document; copy what must outlast a reload.
    return loaded->doc;
}

} // namespace construction_tables
