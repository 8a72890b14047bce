#pragma once
// The hand-built reference farm stages: a stage record marked `reference_farm` is fought as ten plain
// passes of nine regular enemies, exactly as its row of the farm table says. This module recognises
// the marker, lists what is wrong with a marked record, and plans the spawns of one pass.
// The farm table is read once per packaged root; a missing table gives no rows, so no marked record
// is valid.

#include "base/files.h"
#include "base/json.h"

#include <string>
#include <string_view>
#include <vector>

namespace stage_reference_farm {

inline constexpr std::string_view ID = "rea700_normal_stage_farm_v1";
inline constexpr std::string_view PATH = "data/economy/rea700_normal_stage_farm_v1.json";

// A copy of the farm table's row for the stage, or an empty record.
Dict profile(FileSystem &files, int stage);
bool has_marker(const Dict &row);
// The faults of a marked stage record, in a fixed order; empty when it is a valid farm stage.
std::vector<std::string> validation_errors(FileSystem &files, const Dict &row, int stage);
bool is_field(FileSystem &files, const Dict &row, int stage, std::string_view mode);
// {pass_index, spawns: [{id, elite}], skip_remaining}: the spawns of one pass after the paid kill
// skips; empty for a faulty record or an index or skip out of range.
Dict pass_plan(FileSystem &files, const Dict &row, int stage, int64_t pass_index, int64_t paid_kill_skip);

} // namespace stage_reference_farm
