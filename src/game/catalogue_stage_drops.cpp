/*
 * Reads the per-stage drop document into a `Table` and answers questions about a stage from it.
 * `read` goes through the columns with shared checks, puts what is wrong into `errors` and still
 * returns a table; `load` wraps that table for the content database, and `table` fetches it back
 * from there. The remaining functions work on the table they are given and keep no state. They
 * differ past the authored rows: plain columns hold their last entry, pack sizes repeat, and Soul
 * Splinters and part of the automatic income are computed.
 */
#include "game/catalogue_stage_drops.h"

#include "base/format.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"

#include <algorithm>
#include <cmath>

namespace catalogue_stage_drops {
namespace {

double drops_column_at(const std::vector<double> &values, int number) {
    if (values.empty())
        return 0.0;
    // The subtraction is done in 64 bits, so the smallest int cannot overflow. Stage 0 and below
    // read the first entry; with 300 entries, stage 500 reads entry 299.
    const int64_t index = std::clamp<int64_t>(int64_t(number) - 1, 0, int64_t(values.size()) - 1);
    return values[size_t(index)];
}

// Brings a computed income into 0..1e300. NaN has to be caught by name, because `std::min` would
// hand it through; infinity becomes 1e300.
double drops_clamp_real(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, 1e300);
}

// A column of finite numbers of at least 0 (pack sizes: whole, 1 to 18, so the pack fits the screen);
// the first bad entry is reported. A column with a bad entry keeps its length, so what the rules make
// of it is what they made of it before it was checked; the load stops anyway.
void read_drops_column(const Dict &doc, std::string_view key, std::vector<double> &out,
                       std::vector<std::string> &errors, bool pack_sizes = false) {
    // A missing key leaves the column empty without an error here; `read` itself insists on
    // `monster_count`.
    const Value *v = doc.if_contains(key);
    if (!v)
        return;
    if (!v->is_array()) {
        errors.push_back(content_error::line(PATH, key, "not a list"));
        return;
    }
    bool reported = false;
    // `out.size()` is the index of the entry being judged, since the entry is pushed after its
    // checks. Pushing earlier would name the wrong row.
    auto report = [&](std::string_view what) {
        if (!reported)
            errors.push_back(content_error::line(PATH, fill("%s[%d]", {key, int64_t(out.size())}), what));
        reported = true;
    };
    out.reserve(v->get_array().size());
    for (const Value &entry : v->get_array()) {
        const std::optional<double> n = json::finite_of(&entry);
        if (!n)
            report("not a finite number");
        else if (pack_sizes && (*n < 1.0 || *n > 18.0 || *n != std::floor(*n)))
            report("must be a whole number from 1 to 18");
        else if (*n < 0.0)
            report("must not be negative");
        // An unreadable entry gets a filler, 1 for a pack size and 0 elsewhere, so later entries
        // keep their stage. A readable but refused number is stored as it stands: -3 stays -3.
        out.push_back(n ? *n : pack_sizes ? 1.0 : 0.0);
    }
}

// Reads the steps up to the first bad one and stops there, keeping the steps before it. As good
// steps are appended one by one, the size of `gold_factor` is also the index of the step in hand.
void read_drops_gold_factor(const Dict &doc, Table &t, std::vector<std::string> &errors) {
    const Value *v = doc.if_contains("gold_factor");
    if (!v)
        return;
    if (!v->is_array()) {
        errors.push_back(content_error::line(PATH, "gold_factor", "not a list"));
        return;
    }
    for (const Value &step : v->get_array()) {
        const std::string field = fill("gold_factor[%d]", {int64_t(t.gold_factor.size())});
        const List *pair = step.if_array();
        if (!pair || pair->size() != 2) {
            errors.push_back(content_error::line(PATH, field, "not a pair of best stage and percent"));
            return;
        }
        const std::optional<double> stage = json::finite_of(&(*pair)[0]);
        const std::optional<double> percent = json::finite_of(&(*pair)[1]);
        if (!stage) {
            errors.push_back(content_error::line(PATH, field + "[0]", "not a finite number"));
            return;
        }
        // The upper limit keeps the percent well inside int, which `gold_factor_percent` converts
        // it to.
        if (!percent || *percent < 0.0 || *percent > 1e6 || *percent != std::floor(*percent)) {
            errors.push_back(
                content_error::line(PATH, field + "[1]", "must be a whole number from 0 to 1e6"));
            return;
        }
        t.gold_factor.emplace_back(*stage, *percent);
    }
}

} // namespace

Table read(FileSystem &files, std::vector<std::string> &errors) {
    Table t;
    const content_cache::Document read = content_error::read(files, PATH, errors);
    if (!read.ok())
        return t;
    const Dict &doc = read.doc;
    // An empty record is no table, as a missing one.
    t.present = !doc.empty();
    if (!t.present)
        return t;
    // Without a valid `stages` the count stays 0, and `cube` and `auto_income` then read their
    // columns directly for whatever stage is asked.
    if (const Value *stages = doc.if_contains("stages")) {
        const std::optional<double> n = json::finite_of(stages);
        if (!n || *n < 0.0 || *n > 1e9 || *n != std::floor(*n))
            errors.push_back(content_error::line(PATH, "stages", "must be a whole number from 0 to 1e9"));
        else
            t.stages = int64_t(*n);
    }
    // Pairs each key with the member it fills, so these columns share one loop and one rule. A new
    // plain column needs an entry here to be read.
    const std::pair<std::string_view, std::vector<double> *> columns[] = {
        {"equipment_prob", &t.equipment_prob},
        {"equipment_index", &t.equipment_index},
        {"cube", &t.cube},
        {"stone_prob", &t.stone_prob},
        {"dice", &t.dice},
        {"boss_scale", &t.boss_scale},
        {"gold_auto", &t.gold_auto},
        {"exp_auto", &t.exp_auto},
        {"cube_auto", &t.cube_auto},
        {"dice_auto", &t.dice_auto},
        {"diamond_auto", &t.diamond_auto},
    };
    // Read apart from the others because pack sizes have the stricter rule, whole numbers from 1
    // to 18.
    read_drops_column(doc, "monster_count", t.monster_count, errors, true);
    for (const auto &[key, out] : columns)
        read_drops_column(doc, key, *out, errors);
    // The generated stages cycle through the last 200 packs, each one that fits on the screen.
    const Value *counts = doc.if_contains("monster_count");
    // A value that is no list was already reported by `read_drops_column`, so this line covers a
    // missing or a short column.
    if (!counts || (counts->is_array() && counts->get_array().size() < MONSTER_COUNT_ROWS))
        errors.push_back(content_error::line(PATH, "monster_count",
                                             fill("needs %d entries", {int64_t(MONSTER_COUNT_ROWS)})));
    read_drops_gold_factor(doc, t, errors);
    return t;
}

// The type is erased here and restored by `table`, so both must name the same `Table`.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Table>(read(files, errors));
}

const Table &table(const ContentDB &db) {
    return content_document::of<Table>(db.document(CONTENT));
}

int64_t _rows(const Table &t) {
    return t.stages;
}

// Worked example with 300 pack sizes: stage 301 has index 300, which maps to 100 + 0 and so reuses
// the pack of stage 101. Stage 500 maps to the last entry, 299, and stage 501 starts again at 100.
int monster_count(const Table &t, int number) {
    const std::vector<double> &values = t.monster_count;
    if (values.empty())
        return 1;
    int64_t size = int64_t(values.size());
    int64_t index = std::max<int64_t>(0, int64_t(number) - 1);
    if (index >= size) {
        // Past the table the last 200 rows repeat; a shorter column repeats what it has.
        int64_t period = std::min<int64_t>(200, size);
        index = size - period + (index - size) % period;
    }
    // A pack counts at least one enemy, even when the stored number is 0 or negative.
    return std::max(1, json::saturate_int32(values[size_t(index)], 1));
}

// Stages 1 to 5 take five passes; other numbers, 0 and below included, take ten.
int passes(int number) {
    return number >= 1 && number <= OPENING_LAST_STAGE ? OPENING_PASSES : PASSES;
}

int64_t field_kills(const Table &t, int number) {
    return int64_t(passes(number)) * monster_count(t, number);
}

// Uses the full pass count even in the opening stages. With a pack of 4, stage 3 gives 40 here but
// 20 in `field_kills`.
int64_t cycle_kills(const Table &t, int number) {
    return int64_t(PASSES) * monster_count(t, number);
}

Dict equipment(const Table &t, int number) {
    // Each fifth stage offers an accessory, the others a weapon. The test for a positive number
    // keeps stage 0, which also divides by 5, a weapon stage.
    bool accessory = number > 0 && number % 5 == 0;
    return Dict{{"percent", drops_column_at(t.equipment_prob, number)},
                {"index", json::saturate_int64(drops_column_at(t.equipment_index, number))},
                {"category", accessory ? "accessory" : "weapon"}};
}

// Past the authored rows the amount grows by 5 for each ten full stages. With 300 rows, stage 325
// adds 5 * (25 / 10) = 10 to the amount of row 300, and stages 301 to 309 add nothing.
int64_t cube(const Table &t, int number) {
    const int64_t rows = t.stages;
    if (rows > 0 && number > rows) {
        int64_t last = json::saturate_int64(drops_column_at(t.cube, int(std::min<int64_t>(rows, INT32_MAX))));
        const int64_t growth = 5 * ((int64_t(number) - rows) / 10);
        // `last` may already be saturated at the top of the range, so the room left is tested
        // before adding.
        return last > INT64_MAX - growth ? INT64_MAX : last + growth;
    }
    return json::saturate_int64(drops_column_at(t.cube, number));
}

double stone_percent(const Table &t, int number) {
    return drops_column_at(t.stone_prob, number);
}

int64_t dice(const Table &t, int number) {
    return json::saturate_int64(drops_column_at(t.dice, number));
}

double boss_scale(const Table &t, int number) {
    return drops_column_at(t.boss_scale, number);
}

// Authored stages read their column. Past them gold and experience come from the curve and the
// pack size, Soul Splinters from `cube`, and the other two columns hold their last entry. An
// unknown column name or a stage below 1 yields 0.
double auto_income(const Table &t, const catalogue_stage_curve::Curve &curve, std::string_view column,
                   int number) {
    if (number <= 0)
        return 0.0;
    const std::pair<std::string_view, const std::vector<double> *> columns[] = {
        {"gold_auto", &t.gold_auto}, {"exp_auto", &t.exp_auto},         {"cube_auto", &t.cube_auto},
        {"dice_auto", &t.dice_auto}, {"diamond_auto", &t.diamond_auto},
    };
    const std::vector<double> *values = nullptr;
    for (const auto &[name, v] : columns)
        if (name == column)
            values = v;
    if (!values)
        return 0.0;
    const int64_t rows = t.stages;
    if (rows <= 0 || number <= rows)
        return drops_column_at(*values, number);
    // With a curve value of 100 and a pack of 4, gold comes to 45 * 100 * 4 = 18000. The clamp
    // matters because curve values may reach 1e300, where the product overflows to infinity.
    double mc = monster_count(t, number);
    if (column == "gold_auto")
        return drops_clamp_real(45.0 * catalogue_stage_curve::value(curve, "gold", number) * mc);
    if (column == "exp_auto")
        return drops_clamp_real(45.0 * catalogue_stage_curve::value(curve, "exp", number) * mc);
    if (column == "cube_auto")
        return drops_clamp_real(24.0 * double(cube(t, number)));
    return drops_column_at(*values, number);
}

int gold_factor_percent(const Table &t, int stage_best) {
    if (stage_best <= 89)
        return 100;
    // The best stage is rounded down to a multiple of ten first, so a step at stage 125 takes
    // effect from 130.
    int key = stage_best - stage_best % 10;
    int percent = 100;
    // The last step not beyond `key` wins, and the walk ends at the first one that is, so the
    // steps must stand in ascending stage order. With steps (90, 80), (120, 60) and (150, 40), a
    // best stage of 137 gives key 130 and 60 percent.
    for (const auto &[stage, value] : t.gold_factor) {
        if (stage > key)
            break;
        percent = json::saturate_int32(value, 100);
    }
    return percent;
}

double apply_gold_factor(const Table &t, double gold, int stage_best) {
    int percent = gold_factor_percent(t, stage_best);
    // At 100 percent the gold is returned untouched, fractions included. Other percents round
    // down: 55 gold at 75 percent is 41.25 and becomes 41.
    if (percent == 100)
        return gold;
    return std::floor(gold * percent / 100.0);
}

} // namespace catalogue_stage_drops
