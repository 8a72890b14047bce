#pragma once
// The per-stage drop table: pack size, passes of a stage cycle, the equipment drop, Soul Splinters,
// element stones, Oath Sigils, automatic income and the gold factor. It is read and checked once with
// the content database; a missing document is an empty table. A column read at stage n takes entry
// n - 1 clamped into the column; an empty column reads 0 (the monster count reads 1).

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ContentDB;
namespace catalogue_stage_curve {
struct Curve;
}

namespace catalogue_stage_drops {

inline constexpr std::string_view PATH = "data/progression/catalogue_stage_drops_v1.json";

inline constexpr int PASSES = 10;
inline constexpr int OPENING_LAST_STAGE = 5;
inline constexpr int OPENING_PASSES = 5;
inline constexpr double CUBE_GATE_PERCENT = 10.0;
inline constexpr double DICE_GATE_PERCENT = 0.5;
inline constexpr int STONE_MIN = 1;
inline constexpr int STONE_MAX = 10;
// The generated stages repeat the last 200 pack sizes, so the table needs that many.
inline constexpr size_t MONSTER_COUNT_ROWS = 200;

// The document; every entry a finite number of at least 0, each pack size a whole 1 to 18.
struct Table {
    bool present = false;
    // The rows authored; past them the automatic income follows the curve.
    int64_t stages = 0;
    std::vector<double> monster_count;
    std::vector<double> equipment_prob;
    std::vector<double> equipment_index;
    std::vector<double> cube;
    std::vector<double> stone_prob;
    std::vector<double> dice;
    std::vector<double> boss_scale;
    std::vector<double> gold_auto;
    std::vector<double> exp_auto;
    std::vector<double> cube_auto;
    std::vector<double> dice_auto;
    std::vector<double> diamond_auto;
    // (best stage from, percent) in file order.
    std::vector<std::pair<double, double>> gold_factor;
};

// Its content document, read and checked once with the content database.
Table read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The table of the database; the empty table without one.
const Table &table(const ContentDB &db);

int64_t _rows(const Table &t);

int monster_count(const Table &t, int number);
int passes(int number);
// Wide enough for a hostile table's largest pack.
int64_t field_kills(const Table &t, int number);
int64_t cycle_kills(const Table &t, int number);
// {percent, index, category}: the equipment piece a normal kill may drop.
Dict equipment(const Table &t, int number);
int64_t cube(const Table &t, int number);
double stone_percent(const Table &t, int number);
int64_t dice(const Table &t, int number);
double boss_scale(const Table &t, int number);
// Automatic income per minute of `column` ("gold_auto", "exp_auto", "cube_auto", "dice_auto",
// "diamond_auto"); past the table gold and experience follow the curve. Named `auto` in the design;
// that word is taken in C++.
double auto_income(const Table &t, const catalogue_stage_curve::Curve &curve, std::string_view column,
                   int number);
int gold_factor_percent(const Table &t, int stage_best);
double apply_gold_factor(const Table &t, double gold, int stage_best);

} // namespace catalogue_stage_drops
