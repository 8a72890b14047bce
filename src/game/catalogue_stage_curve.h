#pragma once
// The stage curve: per-stage enemy health and attack, gold and experience per reference kill, and the
// experience price of each hero level. `apply` writes a stage record's strength, terminal values and
// reward totals from it; the content database runs it on every numbered stage and the stage cycles
// on every stage they generate. Columns continue geometrically past their end.
//
// The document is read once per packaged root. Without it `apply` does nothing and the stages keep
// their authored numbers.

#include "base/files.h"
#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue_stage_curve {

inline constexpr std::string_view PATH = "data/progression/catalogue_stage_curve_v1.json";

// Reward units of the field chest and of the terminal enemy.
inline constexpr double CHEST_UNITS = 10.0;
inline constexpr double BOSS_UNITS = 3.0;
// Drawn scale of a leader terminal, and of one closing a region.
inline constexpr double STAGE_BOSS_SCALE = 2.6;
inline constexpr double REGION_END_BOSS_SCALE = 3.2;

// The columns a stage reads.
inline constexpr std::string_view STAGE_COLUMNS[] = {"hp", "boss_hp", "boss_atk", "gold", "exp"};

Dict doc(FileSystem &files);
// True when the document is present, so `apply` rewrites a record.
bool active(FileSystem &files);
// The column at stage `number`, continued past the table; always within 0..1e300.
double value(FileSystem &files, std::string_view column, int64_t number);

// Experience price of level rank `rank`, and the sum of ranks 0 to n - 1.
double level_cost(FileSystem &files, int64_t rank);
double level_prefix(FileSystem &files, int64_t n);

// Kills one stage cycle counts for health and rewards.
int64_t pack_reference_kills(FileSystem &files, const Dict &row, int64_t number, int64_t shown);
// Writes base enemy stats, terminal values, rewards and the curve values into the record.
void apply(FileSystem &files, Dict &row, int64_t number);

// Problems of a present document: short stage columns.
std::vector<std::string> validation_errors(FileSystem &files);

} // namespace catalogue_stage_curve
