#pragma once
// The tables a game state copies when it is made: the active slot progression, the normal attack
// profiles, the encounter flow, the field rules and the region quests. Each is a content document read
// and checked once with the content database; the game state copies the records it keeps from there.
// A broken one is a content error of the database. The game state cannot be made without them, so it
// reports a missing one itself (a database of a fixture folder may well go without them).

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace construction_tables {

inline constexpr std::string_view ACTIVE_SLOT_PROGRESSION = "data/ui/active_slot_progression.json";
inline constexpr std::string_view NORMAL_ATTACK_PROFILES = "data/combat/normal_attack_profiles.json";
inline constexpr std::string_view ENCOUNTER_FLOW = "data/combat/encounter_flow.json";
inline constexpr std::string_view FIELD_CYCLE = "data/combat/field_cycle.json";
inline constexpr std::string_view REGION_QUESTS = "data/story/region_quests.json";

// One table as read: empty unless its document read as a record.
struct Table {
    content_cache::Document::Status status = content_cache::Document::Status::Missing;
    Dict doc;
};

std::shared_ptr<const void> load_active_slot_progression(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load_normal_attack_profiles(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load_encounter_flow(FileSystem &files, std::vector<std::string> &errors);
// The field rules the kills and the chest read: a chest needs health to break, and the drop gates are
// percents.
std::shared_ptr<const void> load_field_cycle(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load_region_quests(FileSystem &files, std::vector<std::string> &errors);

inline constexpr ContentDocument ACTIVE_SLOT_PROGRESSION_CONTENT{ACTIVE_SLOT_PROGRESSION,
                                                                 load_active_slot_progression, nullptr};
inline constexpr ContentDocument NORMAL_ATTACK_PROFILES_CONTENT{NORMAL_ATTACK_PROFILES,
                                                                load_normal_attack_profiles, nullptr};
inline constexpr ContentDocument ENCOUNTER_FLOW_CONTENT{ENCOUNTER_FLOW, load_encounter_flow, nullptr};
inline constexpr ContentDocument FIELD_CYCLE_CONTENT{FIELD_CYCLE, load_field_cycle, nullptr};
inline constexpr ContentDocument REGION_QUESTS_CONTENT{REGION_QUESTS, load_region_quests, nullptr};

// The table of `record` in the database; a missing one adds "<path>: file: missing" to `errors` and
// reads as empty.
const Dict &table(const ContentDB &db, const ContentDocument &record, std::vector<std::string> &errors);

} // namespace construction_tables
