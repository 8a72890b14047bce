#pragma once
// Wave density: reshapes a stage's authored waves into a fixed number of equal passes, each one pack
// of the stage's species sized by the drop table's monster count, and caps how many enemies stand on
// screen. Runs once per record (`density_applied` marks it); the content database runs it on every
// numbered stage and the stage cycles on every generated one.

#include "base/files.h"
#include "base/json.h"

#include <cstdint>

namespace catalogue_stage_drops {
struct Table;
}

namespace wave_density {

inline constexpr int64_t SCREEN_CAP = 18;
inline constexpr int64_t MIN_PACK = 3;

// The pack size at a stage: at least MIN_PACK.
int64_t size_for(const catalogue_stage_drops::Table &drops, int64_t stage);
void apply(const catalogue_stage_drops::Table &drops, Dict &row, int64_t stage);

} // namespace wave_density
