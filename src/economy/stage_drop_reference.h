#pragma once
// The stored reference drop fields of a stage, reported as they were recorded. The stored numbers
// have no known unit, so the record never names a chance or a piece and never makes a stage
// eligible for a drop. The metadata table is read once per packaged root; a missing table gives the
// record without a row.

#include "base/files.h"
#include "base/json.h"

#include <string_view>

namespace stage_drop_reference {

inline constexpr std::string_view PATH = "data/economy/rea700_stage_drop_metadata_v1.json";

// The metadata record of the first row whose `route_stage` is the number, or the record without a row.
Dict metadata(FileSystem &files, int number, bool published_stage_exists);

} // namespace stage_drop_reference
