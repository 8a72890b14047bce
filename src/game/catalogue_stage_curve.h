#pragma once
// The stage curve: per-stage enemy health and attack, gold and experience per reference kill, and the
// experience price of each hero level. `apply` writes a stage record's strength, terminal values and
// reward totals from it; the content database runs it on every numbered stage and the stage cycles
// on every stage they generate. Columns continue geometrically past their end.
//
// It is read and checked once with the content database. Without it `apply` does nothing and the
// stages keep their authored numbers.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
namespace catalogue_stage_drops {
struct Table;
}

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
// A stage column continues past its end at the growth of its last 200 entries, so it needs 201.
inline constexpr size_t STAGE_COLUMN_ROWS = 201;

// The document; every entry a finite number of at least 0, kept within 1e300.
struct Curve {
    struct Column {
        std::vector<double> values;
        // Growth per stage past the end, looking 200 entries back; 1.0 for a column too short for that.
        double rate = 1.0;
    };
    bool present = false;
    // In the order of STAGE_COLUMNS.
    std::array<Column, std::size(STAGE_COLUMNS)> columns;
    std::vector<double> level_xp;
    // prefix[n] = sum of the first n level costs.
    std::vector<double> prefix;
};

// Its content document, read and checked once with the content database.
Curve read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
// The curve of the database; the empty curve without one.
const Curve &curve(const ContentDB &db);

// True when the document is present, so `apply` rewrites a record.
bool active(const Curve &c);
// The column at stage `number`, continued past the table; always within 0..1e300.
double value(const Curve &c, std::string_view column, int64_t number);
// Experience price of level rank `rank`, and the sum of ranks 0 to n - 1.
double level_cost(const Curve &c, int64_t rank);
double level_prefix(const Curve &c, int64_t n);
// Kills one stage cycle counts for health and rewards.
int64_t pack_reference_kills(const catalogue_stage_drops::Table &drops, const Dict &row, int64_t number,
                             int64_t shown);
// Writes base enemy stats, terminal values, rewards and the curve values into the record.
void apply(const Curve &c, const catalogue_stage_drops::Table &drops, Dict &row, int64_t number);

} // namespace catalogue_stage_curve
