#pragma once
// The stored reference drop fields of a stage, reported as they were recorded. The stored numbers
// have no known unit, so the record never names a chance or a piece and never makes a stage
// eligible for a drop. The metadata table is read and checked once with the content database; a
// missing table gives the record without a row.

#include "base/files.h"
#include "base/json.h"
#include "game/content_documents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;

namespace stage_drop_reference {

inline constexpr std::string_view PATH = "data/economy/rea700_stage_drop_metadata_v1.json";

struct Row {
    double route_stage = 0.0;
    // The stored fields; a missing one reads 0 or "".
    int64_t index = 0, main_number = 0, sub_number = 0, equipment_index = 0;
    double equipment_prob = 0.0;
    std::string equipment_prob_bits;
    std::string source_row_pointer;
};

struct Table {
    // In file order: the first row of a stage is its row.
    std::vector<Row> rows;
    Dict source_identity;
};

// Its content document, read and checked once with the content database.
Table read(FileSystem &files, std::vector<std::string> &errors);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{PATH, load, nullptr};
const Table &table(const ContentDB &db);

// The metadata record of the first row whose `route_stage` is the number, or the record without a row.
Dict metadata(const Table &t, int number, bool published_stage_exists);

} // namespace stage_drop_reference
