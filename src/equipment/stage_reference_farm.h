#pragma once
// The hand-built reference farm stages: a stage record marked `reference_farm` is fought as ten plain
// passes of nine regular enemies, exactly as its row of the farm table says. This module recognises
// the marker, lists what is wrong with a marked record, and plans the spawns of one pass.
// The farm table is read and checked once with the content database; a missing table gives no rows,
// so no marked record is valid.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace stage_reference_farm {

inline constexpr std::string_view ID = "rea700_normal_stage_farm_v1";
inline constexpr std::string_view PATH = "data/economy/rea700_normal_stage_farm_v1.json";

// One row of the farm table: the stage it names and what a valid record of it holds.
struct Row {
    int64_t stage = 0;
    std::string stage_id;
    int64_t monster_count = 0;
    int64_t normal_passes = 0;
};

struct Table {
    // In file order; the first row of a stage is the one that counts.
    std::vector<Row> rows;
};

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The table of the database; the empty table without one.
const Table &table(const ContentDB &db);

// The table's row for the stage, or null.
const Row *profile(const Table &table, int stage);
bool has_marker(const Dict &row);
// The faults of a marked stage record, in a fixed order; empty when it is a valid farm stage.
std::vector<std::string> validation_errors(const Table &table, const Dict &row, int stage);
bool is_field(const Table &table, const Dict &row, int stage, std::string_view mode);
// {pass_index, spawns: [{id, elite}], skip_remaining}: the spawns of one pass after the paid kill
// skips; empty for a faulty record or an index or skip out of range.
Dict pass_plan(const Table &table, const Dict &row, int stage, int64_t pass_index, int64_t paid_kill_skip);

} // namespace stage_reference_farm
