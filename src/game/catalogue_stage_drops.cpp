#include "game/catalogue_stage_drops.h"

#include "game/catalogue_stage_curve.h"
#include "game/content_cache.h"

#include <algorithm>
#include <cmath>

namespace catalogue_stage_drops {
namespace {

std::shared_ptr<const Dict> drops_loaded(FileSystem &files) {
    return content_cache::document(files, PATH);
}

double drops_column_at(const Dict &d, std::string_view column, int number) {
    const List &values = json::list(d, column);
    if (values.empty())
        return 0.0;
    int64_t index = std::clamp<int64_t>(int64_t(number) - 1, 0, int64_t(values.size()) - 1);
    double v = json::number_of(values[size_t(index)]).value_or(0.0);
    return std::isfinite(v) ? v : 0.0;
}

double drops_clamp_real(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, 1e300);
}

} // namespace

Dict doc(FileSystem &files) {
    return *drops_loaded(files);
}

int64_t _rows(FileSystem &files) {
    return json::whole(*drops_loaded(files), "stages", 0);
}

int monster_count(FileSystem &files, int number) {
    const List &values = json::list(*drops_loaded(files), "monster_count");
    if (values.empty())
        return 1;
    int64_t size = int64_t(values.size());
    int64_t index = std::max<int64_t>(0, int64_t(number) - 1);
    if (index >= size) {
        // Past the table the last 200 rows repeat; a shorter column repeats what it has.
        int64_t period = std::min<int64_t>(200, size);
        index = size - period + (index - size) % period;
    }
    double v = json::number_of(values[size_t(index)]).value_or(1.0);
    return std::max(1, json::saturate_int32(v, 1));
}

int passes(int number) {
    return number >= 1 && number <= OPENING_LAST_STAGE ? OPENING_PASSES : PASSES;
}

int64_t field_kills(FileSystem &files, int number) {
    return int64_t(passes(number)) * monster_count(files, number);
}

int64_t cycle_kills(FileSystem &files, int number) {
    return int64_t(PASSES) * monster_count(files, number);
}

Dict equipment(FileSystem &files, int number) {
    auto d = drops_loaded(files);
    bool accessory = number > 0 && number % 5 == 0;
    return Dict{{"percent", drops_column_at(*d, "equipment_prob", number)},
                {"index", json::saturate_int64(drops_column_at(*d, "equipment_index", number))},
                {"category", accessory ? "accessory" : "weapon"}};
}

int64_t cube(FileSystem &files, int number) {
    auto d = drops_loaded(files);
    int64_t rows = json::whole(*d, "stages", 0);
    if (rows > 0 && number > rows) {
        int64_t last =
            json::saturate_int64(drops_column_at(*d, "cube", int(std::min<int64_t>(rows, INT32_MAX))));
        const int64_t growth = 5 * ((int64_t(number) - rows) / 10);
        return last > INT64_MAX - growth ? INT64_MAX : last + growth;
    }
    return json::saturate_int64(drops_column_at(*d, "cube", number));
}

double stone_percent(FileSystem &files, int number) {
    return drops_column_at(*drops_loaded(files), "stone_prob", number);
}

int64_t dice(FileSystem &files, int number) {
    return json::saturate_int64(drops_column_at(*drops_loaded(files), "dice", number));
}

double boss_scale(FileSystem &files, int number) {
    return drops_column_at(*drops_loaded(files), "boss_scale", number);
}

double auto_income(FileSystem &files, std::string_view column, int number) {
    if (number <= 0)
        return 0.0;
    auto d = drops_loaded(files);
    int64_t rows = json::whole(*d, "stages", 0);
    if (rows <= 0 || number <= rows)
        return drops_column_at(*d, column, number);
    double mc = monster_count(files, number);
    if (column == "gold_auto")
        return drops_clamp_real(45.0 * catalogue_stage_curve::value(files, "gold", number) * mc);
    if (column == "exp_auto")
        return drops_clamp_real(45.0 * catalogue_stage_curve::value(files, "exp", number) * mc);
    if (column == "cube_auto")
        return drops_clamp_real(24.0 * double(cube(files, number)));
    return drops_column_at(*d, column, number);
}

int gold_factor_percent(FileSystem &files, int stage_best) {
    if (stage_best <= 89)
        return 100;
    int key = stage_best - stage_best % 10;
    int percent = 100;
    for (const auto &step : json::list(*drops_loaded(files), "gold_factor")) {
        const List *pair = step.if_array();
        if (!pair || pair->size() < 2)
            continue;
        auto stage = json::number_of((*pair)[0]);
        auto value = json::number_of((*pair)[1]);
        if (!stage || !value)
            continue;
        if (*stage > key)
            break;
        percent = json::saturate_int32(*value, 100);
    }
    return percent;
}

double apply_gold_factor(FileSystem &files, double gold, int stage_best) {
    int percent = gold_factor_percent(files, stage_best);
    if (percent == 100)
        return gold;
    return std::floor(gold * percent / 100.0);
}

std::vector<std::string> validation_errors(FileSystem &files) {
    auto d = drops_loaded(files);
    std::vector<std::string> out;
    if (d->empty())
        return out;
    const List &counts = json::list(*d, "monster_count");
    if (counts.size() < 200)
        out.push_back("Stage drops column monster_count needs 200 entries");
    for (const auto &v : counts) {
        auto n = json::number_of(v);
        if (!n || *n < 1.0 || *n > 18.0 || *n != std::floor(*n)) {
            out.push_back("Stage drops monster_count must be 1 to 18");
            break;
        }
    }
    return out;
}

} // namespace catalogue_stage_drops
