#pragma once
// Which equipment collection piece a normal kill on a stage can drop, and with what chance: the
// equipment column of the stage drop table turned into a preview record, doubled while the equipment
// advert buff runs. The field kills roll it through `roll_succeeds`; the stage preview and the stage
// map list it; the overflow of a full inventory takes its collection type from `type_for`.
// The drop reference is read and checked once with the content database; without it every preview
// is not eligible.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace stage_equipment_drops {

inline constexpr std::string_view PATH = "data/economy/stage_equipment_drops_v1.json";
inline constexpr std::string_view BALANCE_PATH = "data/economy/economy_balance_v2.json";

struct Sources {
    // The drop reference document was there.
    bool present = false;
    std::string source_reference;
    // The draw economy's weapon type ids, in its order.
    std::vector<std::string> ids;
};

// Its content document, read and checked once with the content database.
Sources read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Sources &sources(const ContentDB &db);

// The weapon type id at the index clamped to the list ("" when the list is empty); an accessory
// takes the same id with "weapon_" turned into "accessory_".
std::string type_for(const ContentDB &db, int64_t index, std::string_view category);

// The drop preview of a stage: eligible only for a stage from 1 whose table chance is above 0 and
// whose piece is a well-formed type id.
Dict profile(const ContentDB &db, int number, bool equipment_buff_active = false);

// Whether a uniform roll of 0..1 wins the preview's effective chance; a roll outside 0..1, or a
// preview that is not eligible, never does.
bool roll_succeeds(const Dict &preview, double uniform_roll);

} // namespace stage_equipment_drops
