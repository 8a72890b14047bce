/*
 * Answers the equipment drop of a stage from one cached JSON document, turning the stage number
 * into a position in each column.
 */
#include "progression/catalogue_stage_drops.h"

#include "game/content_cache.h"

#include <algorithm>
#include <cmath>

namespace catalogue_stage_drops {
namespace {

content_cache::PerRoot<Dict> cache;

std::shared_ptr<const Dict> loaded(FileSystem &files) {
    return cache.get(files, [](FileSystem &f) { return content_cache::read_document(f, PATH).doc; });
}

double column_at(const Dict &d, std::string_view column, int number) {
    const List &values = json::list(d, column);
    if (values.empty())
        return 0.0;
    // Widening before the subtraction keeps the smallest int from overflowing. With ten entries,
    // stage 0 reads entry 0 and stage 12 reads entry 9.
    int64_t index = std::clamp<int64_t>(int64_t(number) - 1, 0, int64_t(values.size()) - 1);
    double v = json::number_of(values[size_t(index)]).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

Dict doc(FileSystem &files) {
    return *loaded(files);
}

int64_t _rows(FileSystem &files) {
    return json::whole(*loaded(files), "stages", 0);
}

Dict equipment(FileSystem &files, int number) {
    auto d = loaded(files);
    // Stages 5, 10 and 15 give an accessory; the first test keeps 0 and negatives on weapon.
    bool accessory = number > 0 && number % 5 == 0;
    return Dict{{"percent", column_at(*d, "equipment_prob", number)},
                {"index", json::saturate_int64(column_at(*d, "equipment_index", number))},
                {"category", accessory ? "accessory" : "weapon"}};
}

} // namespace catalogue_stage_drops
