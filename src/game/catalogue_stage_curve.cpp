/*
 * Reads per-stage columns and level costs from a content document, extends them past their last
 * entry and rewrites stage rows from them. `load` wraps the `Curve` built by `read`, and the
 * lookups and `apply` work on that constant record. `apply` edits the given row in place, deriving
 * enemy health, terminal multipliers and rewards from the same column values so that they agree
 * with each other. Without a usable document `present` stays false and `apply` leaves rows alone.
 */
#include "game/catalogue_stage_curve.h"

#include "base/format.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"

#include <algorithm>
#include <cmath>

namespace catalogue_stage_curve {
namespace {

// Upper bound for curve values; it keeps growth past the table finite, so later sums and products
// start from real numbers.
constexpr double CAP = 1e300;

double curve_bounded(double v) {
    // NaN needs its own test, since it compares false with everything and would slip past the
    // range checks.
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, CAP);
}

// Finite numbers of at least 0, within the cap; the first bad entry is reported and reads as the cap
// would make it (0 for what is no number), so the column keeps its length.
std::vector<double> curve_numbers(const Dict &doc, std::string_view key, std::vector<std::string> &errors) {
    std::vector<double> out;
    // A missing key is no error here. A stage column is then reported by the row count in `read`,
    // while a missing `level_xp` simply makes level costs 0.
    const Value *v = doc.if_contains(key);
    if (!v)
        return out;
    if (!v->is_array()) {
        errors.push_back(content_error::line(PATH, key, "not a list"));
        return out;
    }
    bool reported = false;
    for (const Value &entry : v->get_array()) {
        const std::optional<double> n = json::finite_of(&entry);
        if ((!n || *n < 0.0) && !reported) {
            errors.push_back(content_error::line(PATH, fill("%s[%d]", {key, int64_t(out.size())}),
                                                 n ? "must not be negative" : "not a finite number"));
            reported = true;
        }
        out.push_back(curve_bounded(n.value_or(0.0)));
    }
    return out;
}

// Half away from zero, as a JSON number: exact integers stay integers, huge values stay reals.
Value whole_value(double v) {
    double r = std::round(v);
    // Below 2^53 a double holds every integer exactly, so the cast loses nothing and cannot
    // overflow.
    if (std::fabs(r) < 9007199254740992.0)
        return Value(int64_t(r));
    return Value(r);
}

// Matches names by position, so `columns` must keep the order of `STAGE_COLUMNS`. Stage numbers
// start at 1 and lower ones read the first entry. Past the table the last entry grows by `rate`
// per stage: with 1000 entries, stage 1002 has index 1001 and gets the last value times rate
// squared.
double value_in(const Curve &c, std::string_view column, int64_t number) {
    const Curve::Column *found = nullptr;
    for (size_t i = 0; i < c.columns.size(); ++i)
        if (STAGE_COLUMNS[i] == column)
            found = &c.columns[i];
    if (!found || found->values.empty())
        return 0.0;
    const Curve::Column &col = *found;
    int64_t index = std::max<int64_t>(0, number - 1);
    int64_t n = int64_t(col.values.size());
    if (index < n)
        return col.values[size_t(index)];
    return curve_bounded(col.values.back() * std::pow(col.rate, double(index - n + 1)));
}

} // namespace

Curve read(FileSystem &files, std::vector<std::string> &errors) {
    Curve c;
    const content_cache::Document read = content_error::read(files, PATH, errors);
    // An empty record is no curve, as a missing one.
    if (!read.ok() || read.doc.empty())
        return c;
    const Dict &doc = read.doc;
    c.present = true;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        Curve::Column &col = c.columns[i];
        col.values = curve_numbers(doc, STAGE_COLUMNS[i], errors);
        const size_t n = col.values.size();
        if (n < STAGE_COLUMN_ROWS)
            errors.push_back(content_error::line(PATH, STAGE_COLUMNS[i],
                                                 fill("needs %d entries", {int64_t(STAGE_COLUMN_ROWS)})));
        if (n >= STAGE_COLUMN_ROWS) {
            // The rate is the average growth per row over the last 200 rows: from 100 to 400 it is
            // the 200th root of 4, about 1.00696. The floors of 1 prevent a division by zero. The
            // index n - 201 relies on the row minimum being at least 201.
            double last = std::max(1.0, col.values[n - 1]);
            double back = std::max(1.0, col.values[n - 201]);
            double rate = std::pow(last / back, 1.0 / 200.0);
            col.rate = std::isfinite(rate) ? rate : 1.0;
        }
    }
    c.level_xp = curve_numbers(doc, "level_xp", errors);
    // `prefix[k]` is the sum of the first k level costs, so it has one entry more than `level_xp`
    // and starts with 0.
    c.prefix.assign(1, 0.0);
    for (double x : c.level_xp)
        c.prefix.push_back(curve_bounded(c.prefix.back() + x));
    return c;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Curve>(read(files, errors));
}

const Curve &curve(const ContentDB &db) {
    return content_document::of<Curve>(db.document(CONTENT));
}

bool active(const Curve &c) {
    return c.present;
}

double value(const Curve &c, std::string_view column, int64_t number) {
    return value_in(c, column, number);
}

double level_cost(const Curve &c, int64_t rank) {
    const auto &xp = c.level_xp;
    if (xp.empty())
        return 0.0;
    // Ranks count from 0 and negative ones read as 0. Past the table each rank costs 1% more than
    // the one before.
    int64_t r = std::max<int64_t>(0, rank);
    int64_t n = int64_t(xp.size());
    if (r < n)
        return xp[size_t(r)];
    return curve_bounded(xp.back() * std::pow(1.01, double(r - n + 1)));
}

double level_prefix(const Curve &c, int64_t n) {
    if (n <= 0)
        return 0.0;
    int64_t size = int64_t(c.level_xp.size());
    // Here n is at least 1, so an empty cost list never reaches `prefix`, which has no entries
    // when no document was read.
    if (n <= size)
        return c.prefix[size_t(n)];
    if (size == 0)
        return 0.0;
    double last = c.level_xp.back();
    // Closed form of the costs `level_cost` gives past the table. With a last cost of 100 and two
    // ranks beyond it: 101 + 102.01 = 203.01. The 1.01 must match the growth there.
    double tail = last * 1.01 * (std::pow(1.01, double(n - size)) - 1.0) / 0.01;
    return curve_bounded(c.prefix.back() + curve_bounded(tail));
}

int64_t pack_reference_kills(const catalogue_stage_drops::Table &drops, const Dict &row, int64_t number,
                             int64_t shown) {
    // Only a row with `density_applied` and no `reference_farm` is held to the field kills; other
    // rows keep their shown count.
    if (!json::flag(row, "density_applied") || row.contains("reference_farm"))
        return shown;
    return std::min<int64_t>(shown, catalogue_stage_drops::field_kills(drops, int(number)));
}

// Works from the row's waves and flags, not from figures it wrote earlier, so applying it twice
// gives the same row.
void apply(const Curve &c, const catalogue_stage_drops::Table &drops, Dict &row, int64_t number) {
    if (row.empty() || !c.present)
        return;
    double hp = value_in(c, "hp", number);
    double boss_hp = value_in(c, "boss_hp", number);
    double boss_atk = value_in(c, "boss_atk", number);
    double gold = value_in(c, "gold", number);
    double exp = value_in(c, "exp", number);

    row["base_enemy_stats"] = Dict{{"health", hp}, {"attack", boss_atk}, {"defense", 0.0}};

    int64_t target = 0;
    for (const auto &w : json::list(row, "waves")) {
        const Dict *wave = w.if_object();
        if (!wave)
            continue;
        for (const auto &s : json::list(*wave, "spawns"))
            if (const Dict *spawn = s.if_object())
                target += std::max<int64_t>(0, json::whole(*spawn, "count", 0));
    }
    int64_t reference = pack_reference_kills(drops, row, number, target);
    // Spreads the health of the reference kills over the shown enemies: 120 shown against a
    // reference of 40 gives each a third of the health. The floor of 1 covers a row without
    // spawns.
    row["wave_health_multiplier"] = double(reference) / double(std::max<int64_t>(1, target));

    double reward_kills = double(reference);
    // Scaled only after the health multiplier is set, so the pass ratio changes the rewards and
    // not the enemies' health.
    if (json::flag(row, "density_applied") && !row.contains("reference_farm"))
        reward_kills = reward_kills * catalogue_stage_drops::PASSES / catalogue_stage_drops::passes(number);
    // Rewards are paid per unit, where a kill is one unit and the chest and boss add fixed
    // amounts. The terminal's share below divides by this same total.
    double units = reward_kills + CHEST_UNITS + BOSS_UNITS;

    if (auto *t = row.if_contains("terminal"); t && t->is_object()) {
        Dict &terminal = t->as_object();
        // The multiplier brings the base health back to `boss_hp`: 200 and 5000 give 25. The base
        // attack already is `boss_atk`, so the attack multiplier stays 1.
        terminal["health_multiplier"] = boss_hp / std::max(1.0, hp);
        terminal["attack_multiplier"] = 1.0;
        terminal["reward_share"] = BOSS_UNITS / units;
        if (json::text(terminal, "kind") == "leader")
            terminal["boss_scale"] =
                json::whole(row, "local_stage", 0) % 20 == 0 ? REGION_END_BOSS_SCALE : STAGE_BOSS_SCALE;
        else
            json::erase_stable(terminal, "boss_scale");
    }

    Dict &reward = json::rec_mut(row, "reward");
    // The product is capped again because multiplying by the units can exceed the cap. The rounded
    // gold is kept for the first-clear extra.
    Value new_gold = whole_value(curve_bounded(gold * units));
    reward["gold"] = new_gold;
    reward["xp"] = whole_value(curve_bounded(exp * units));
    // Only an extra that already has gold is changed. It becomes 30% of the rounded reward,
    // rounded again: 1001 gives 300.
    if (auto *e = row.if_contains("first_clear_extra");
        e && e->is_object() && e->as_object().contains("gold"))
        e->as_object()["gold"] = whole_value(0.3 * json::number_of(new_gold).value_or(0.0));

    row["catalogue_curve"] =
        Dict{{"hp", hp}, {"boss_hp", boss_hp}, {"boss_atk", boss_atk}, {"gold", gold}, {"exp", exp}};
}

} // namespace catalogue_stage_curve
