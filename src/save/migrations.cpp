#include "save/migrations.h"

#include "base/validator_kit.h"
#include "game/content_db.h"
#include "progression/catalogue_stage_curve.h"
#include "progression/growth_rules.h"
#include "progression/skill_mods.h"
#include "progression/skill_proficiency.h"
#include "progression/stage_milestones.h"

#include <algorithm>
#include <cmath>

namespace SaveMigrations {

namespace {

bool in_ledger(const Dict &document, std::string_view id) {
    const Value *ledger = document.if_contains("migrations_applied");
    if (!ledger || !ledger->is_array())
        return false;
    for (const Value &v : ledger->get_array())
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

// A finite number within bounds, or nullopt.
std::optional<double> bounded(const Value *v, double lo, double hi) {
    return validator_kit::number_in(v, lo, hi) ? json::number_of(*v) : std::nullopt;
}

// Every step in the order it applies; the ledger names them by these ids.
struct Step {
    const char *id;
    void (*run)(Dict &, const ContentDB &);
};
const Step STEP_TABLE[] = {
    {"v4_migration_ledger", [](Dict &d, const ContentDB &) { v4_migration_ledger(d); }},
    {"growth_points_v1", [](Dict &d, const ContentDB &) { growth_points_v1(d); }},
    {"catalogue_crit_scale_v1", [](Dict &d, const ContentDB &) { catalogue_crit_scale_v1(d); }},
    {"catalogue_no_defense_v1", [](Dict &d, const ContentDB &) { catalogue_no_defense_v1(d); }},
    {"battery_saver_setting_v1", [](Dict &d, const ContentDB &) { battery_saver_setting_v1(d); }},
    {"skill_lore_gauge_v1", skill_lore_gauge_v1},
    {"stage_milestones_1028", stage_milestones_1028},
};

} // namespace

const std::vector<std::string> &STEPS() {
    static const std::vector<std::string> steps = [] {
        std::vector<std::string> ids;
        for (const Step &step : STEP_TABLE)
            ids.emplace_back(step.id);
        return ids;
    }();
    return steps;
}

const Dict &legacy_ids() {
    static const Dict ids{{"catalogue_crit_scale_v1", "keldan_crit_scale_v1"},
                          {"catalogue_no_defense_v1", "keldan_no_defense_v1"}};
    return ids;
}

std::vector<std::string> pending(const Dict &document) {
    std::vector<std::string> out;
    for (const std::string &id : STEPS()) {
        const Value *former = legacy_ids().if_contains(id);
        if (in_ledger(document, id) || (former && in_ledger(document, former->get_string())))
            continue;
        out.push_back(id);
    }
    return out;
}

std::vector<std::string> apply(Dict &document, const ContentDB &data) {
    if (!document.contains("migrations_applied") || !document["migrations_applied"].is_array())
        document["migrations_applied"] = List{};
    const std::vector<std::string> steps = pending(document);
    for (const std::string &id : steps) {
        for (const Step &step : STEP_TABLE)
            if (id == step.id)
                step.run(document, data);
        document["migrations_applied"].get_array().emplace_back(id);
    }
    return steps;
}

void v4_migration_ledger(Dict &document) {
    if (!document.contains("migrations_applied"))
        document["migrations_applied"] = List{};
}

void growth_points_v1(Dict &document) {
    if (!document.contains("growth_points"))
        document["growth_points"] = Dict{{"spent", Dict{}}, {"revision", 0}};
}

void catalogue_crit_scale_v1(Dict &document) {
    Value *training = document.if_contains("training");
    if (!training || !training->is_object())
        return;
    Value *crit = training->get_object().if_contains("crit_chance");
    if (!crit)
        return;
    // A value out of range stays as it was, for validation to judge.
    const std::optional<double> v = bounded(crit, -1e15, 1e15);
    if (!v)
        return;
    *crit = json::saturate_int64(std::min(1000.0, std::round(*v * 2.5)));
}

void catalogue_no_defense_v1(Dict &document) {
    Value *training = document.if_contains("training");
    if (!training || !training->is_object() || !training->get_object().contains("defense"))
        return;
    Dict &t = training->get_object();
    const std::optional<double> raw = json::number_of(t.at("defense"));
    json::erase_stable(t, "defense");
    // A rank that is not a finite number refunds nothing; a huge one is priced at the training cap.
    if (!raw || !std::isfinite(*raw))
        return;
    const int64_t rank = std::max<int64_t>(0, json::saturate_int64(std::floor(*raw)));
    Value *gold = document.if_contains("gold");
    if (rank <= 0 || !gold)
        return;
    const std::optional<double> g = json::number_of(*gold);
    if (!g)
        return;
    *gold = *g + growth_rules::prefix("defense", rank);
}

void battery_saver_setting_v1(Dict &document) {
    Value *settings = document.if_contains("settings");
    if (!settings || !settings->is_object())
        return;
    Dict &s = settings->get_object();
    const Value *v = s.if_contains("battery_saver");
    if (!v || !v->is_bool())
        s["battery_saver"] = false;
}

void skill_lore_gauge_v1(Dict &document, const ContentDB &data) {
    const int64_t points = skill_proficiency::points(document, data);
    int64_t reached = 0;
    for (const Value &v :
         json::list(json::rec(skill_mods::doc(data.files()), "grounds"), "slot_proficiency")) {
        const std::optional<double> at = bounded(&v, -1e300, 1e300);
        if (at && double(points) >= *at)
            ++reached;
    }
    if (reached > 0)
        document["grounds_slot_floor"] = reached;

    const int64_t per_level = std::max<int64_t>(1, skill_proficiency::points_per_level());
    const double loss = (1.0 + skill_proficiency::bonus_percent(points) / 100.0) /
                        (1.0 + skill_proficiency::bonus_percent(points / per_level) / 100.0);
    if (!std::isfinite(loss) || loss <= 0.0)
        return;
    // The walk stays within the stages this content has.
    const int64_t top = std::max(1, data.max_stage());
    int64_t stage = 1;
    if (const Value *selected = document.if_contains("selected_stage")) {
        const std::optional<double> s = bounded(selected, 1.0, double(top));
        if (!s)
            return;
        stage = int64_t(*s);
    }
    FileSystem &files = data.files();
    const double target = catalogue_stage_curve::value(files, "hp", stage) / loss;
    while (stage > 1 && catalogue_stage_curve::value(files, "hp", stage) > target)
        --stage;
    if (document.contains("selected_stage"))
        document["selected_stage"] = stage;
}

void stage_milestones_1028(Dict &document, const ContentDB &data) {
    const Value *clears = document.if_contains("first_clears");
    if (clears && clears->is_array())
        stage_milestones::backfill(document, data.files());
}

} // namespace SaveMigrations
