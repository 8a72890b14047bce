#pragma once
// The per-stage drop table. Read-only; the document is read once per packaged root. A column read at
// stage n takes entry n - 1 clamped into the column; a missing column reads 0.
// For now it answers the equipment drop of a stage, which the stage drop previews read.

#include "base/files.h"
#include "base/json.h"

#include <string_view>

namespace catalogue_stage_drops {

inline constexpr std::string_view PATH = "data/progression/catalogue_stage_drops_v1.json";

Dict doc(FileSystem &files);
int64_t _rows(FileSystem &files);

// {percent, index, category}: the equipment piece a normal kill may drop.
Dict equipment(FileSystem &files, int number);

} // namespace catalogue_stage_drops
