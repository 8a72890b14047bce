#pragma once
// The per-stage drop table: pack size, passes of a stage cycle, the equipment drop, Soul Splinters,
// element stones, Oath Sigils, automatic income and the gold factor. Read-only; the document is read
// once per packaged root. A column read at stage n takes entry n - 1 clamped into the column; a
// missing column reads 0 (the monster count reads 1).

#include "base/files.h"
#include "base/json.h"

#include <string>
#include <string_view>
#include <vector>

namespace catalogue_stage_drops {

inline constexpr std::string_view PATH = "data/progression/catalogue_stage_drops_v1.json";

inline constexpr int PASSES = 10;
inline constexpr int OPENING_LAST_STAGE = 5;
inline constexpr int OPENING_PASSES = 5;
inline constexpr double CUBE_GATE_PERCENT = 10.0;
inline constexpr double DICE_GATE_PERCENT = 0.5;
inline constexpr int STONE_MIN = 1;
inline constexpr int STONE_MAX = 10;

Dict doc(FileSystem &files);
int64_t _rows(FileSystem &files);

int monster_count(FileSystem &files, int number);
int passes(int number);
// Wide enough for a hostile table's largest pack.
int64_t field_kills(FileSystem &files, int number);
int64_t cycle_kills(FileSystem &files, int number);
// {percent, index, category}: the equipment piece a normal kill may drop.
Dict equipment(FileSystem &files, int number);
int64_t cube(FileSystem &files, int number);
double stone_percent(FileSystem &files, int number);
int64_t dice(FileSystem &files, int number);
double boss_scale(FileSystem &files, int number);
// Automatic income per minute of `column` ("gold_auto", "exp_auto", "cube_auto", "dice_auto",
// "diamond_auto"). Named `auto` in the design; that word is taken in C++.
double auto_income(FileSystem &files, std::string_view column, int number);
int gold_factor_percent(FileSystem &files, int stage_best);
double apply_gold_factor(FileSystem &files, double gold, int stage_best);

// Problems of a present document that the generated stages would not survive.
std::vector<std::string> validation_errors(FileSystem &files);

} // namespace catalogue_stage_drops
