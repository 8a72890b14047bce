#include "game/catalogue_stage_curve.h"

#include "base/format.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_cache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace catalogue_stage_curve {
namespace {

constexpr double CAP = 1e300;

double curve_bounded(double v) {
    if (std::isnan(v) || v < 0.0)
        return 0.0;
    return std::min(v, CAP);
}

struct Column {
    std::vector<double> values;
    // Growth per stage past the end, looking 200 entries back; 1.0 for a column too short for that.
    double rate = 1.0;
};

struct Curve {
    Dict doc;
    std::map<std::string, Column, std::less<>> columns;
    std::vector<double> level_xp;
    // prefix[n] = sum of the first n level costs.
    std::vector<double> prefix;
};

std::vector<double> numbers(const Dict &doc, std::string_view key) {
    std::vector<double> out;
    for (const auto &v : json::list(doc, key))
        out.push_back(curve_bounded(json::number_of(v).value_or(0.0)));
    return out;
}

Curve build(FileSystem &files) {
    Curve c;
    c.doc = content_cache::read_document(files, PATH).doc;
    for (std::string_view name : STAGE_COLUMNS) {
        Column col;
        col.values = numbers(c.doc, name);
        size_t n = col.values.size();
        if (n >= 201) {
            double last = std::max(1.0, col.values[n - 1]);
            double back = std::max(1.0, col.values[n - 201]);
            double rate = std::pow(last / back, 1.0 / 200.0);
            col.rate = std::isfinite(rate) ? rate : 1.0;
        }
        c.columns.emplace(std::string(name), std::move(col));
    }
    c.level_xp = numbers(c.doc, "level_xp");
    c.prefix.assign(1, 0.0);
    for (double x : c.level_xp)
        c.prefix.push_back(curve_bounded(c.prefix.back() + x));
    return c;
}

content_cache::PerRoot<Curve> cache;

std::shared_ptr<const Curve> curve_loaded(FileSystem &files) {
    return cache.get(files, build);
}

// Half away from zero, as a JSON number: exact integers stay integers, huge values stay reals.
Value whole_value(double v) {
    double r = std::round(v);
    if (std::fabs(r) < 9007199254740992.0)
        return Value(int64_t(r));
    return Value(r);
}

double value_in(const Curve &c, std::string_view column, int64_t number) {
    auto it = c.columns.find(column);
    if (it == c.columns.end() || it->second.values.empty())
        return 0.0;
    const Column &col = it->second;
    int64_t index = std::max<int64_t>(0, number - 1);
    int64_t n = int64_t(col.values.size());
    if (index < n)
        return col.values[size_t(index)];
    return curve_bounded(col.values.back() * std::pow(col.rate, double(index - n + 1)));
}

} // namespace

Dict doc(FileSystem &files) {
    return curve_loaded(files)->doc;
}

bool active(FileSystem &files) {
    return !curve_loaded(files)->doc.empty();
}

double value(FileSystem &files, std::string_view column, int64_t number) {
    return value_in(*curve_loaded(files), column, number);
}

double level_cost(FileSystem &files, int64_t rank) {
    auto c = curve_loaded(files);
    const auto &xp = c->level_xp;
    if (xp.empty())
        return 0.0;
    int64_t r = std::max<int64_t>(0, rank);
    int64_t n = int64_t(xp.size());
    if (r < n)
        return xp[size_t(r)];
    return curve_bounded(xp.back() * std::pow(1.01, double(r - n + 1)));
}

double level_prefix(FileSystem &files, int64_t n) {
    if (n <= 0)
        return 0.0;
    auto c = curve_loaded(files);
    int64_t size = int64_t(c->level_xp.size());
    if (n <= size)
        return c->prefix[size_t(n)];
    if (size == 0)
        return 0.0;
    double last = c->level_xp.back();
    double tail = last * 1.01 * (std::pow(1.01, double(n - size)) - 1.0) / 0.01;
    return curve_bounded(c->prefix.back() + curve_bounded(tail));
}

int64_t pack_reference_kills(FileSystem &files, const Dict &row, int64_t number, int64_t shown) {
    if (!json::flag(row, "density_applied") || row.contains("reference_farm"))
        return shown;
    return std::min<int64_t>(shown, catalogue_stage_drops::field_kills(files, number));
}

void apply(FileSystem &files, Dict &row, int64_t number) {
    auto c = curve_loaded(files);
    if (row.empty() || c->doc.empty())
        return;
    double hp = value_in(*c, "hp", number);
    double boss_hp = value_in(*c, "boss_hp", number);
    double boss_atk = value_in(*c, "boss_atk", number);
    double gold = value_in(*c, "gold", number);
    double exp = value_in(*c, "exp", number);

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
    int64_t reference = pack_reference_kills(files, row, number, target);
    row["wave_health_multiplier"] = double(reference) / double(std::max<int64_t>(1, target));

    double reward_kills = double(reference);
    if (json::flag(row, "density_applied") && !row.contains("reference_farm"))
        reward_kills = reward_kills * catalogue_stage_drops::PASSES / catalogue_stage_drops::passes(number);
    double units = reward_kills + CHEST_UNITS + BOSS_UNITS;

    if (auto *t = row.if_contains("terminal"); t && t->is_object()) {
        Dict &terminal = t->as_object();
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
    Value new_gold = whole_value(curve_bounded(gold * units));
    reward["gold"] = new_gold;
    reward["xp"] = whole_value(curve_bounded(exp * units));
    if (auto *e = row.if_contains("first_clear_extra");
        e && e->is_object() && e->as_object().contains("gold"))
        e->as_object()["gold"] = whole_value(0.3 * json::number_of(new_gold).value_or(0.0));

    row["catalogue_curve"] =
        Dict{{"hp", hp}, {"boss_hp", boss_hp}, {"boss_atk", boss_atk}, {"gold", gold}, {"exp", exp}};
}

std::vector<std::string> validation_errors(FileSystem &files) {
    auto c = curve_loaded(files);
    std::vector<std::string> out;
    if (c->doc.empty())
        return out;
    for (std::string_view name : STAGE_COLUMNS)
        if (c->columns.at(std::string(name)).values.size() < 201)
            out.push_back(fill("Stage curve column %s needs 201 entries", {name}));
    return out;
}

} // namespace catalogue_stage_curve
