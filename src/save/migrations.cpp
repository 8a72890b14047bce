/*
 * Brings a save document up to date by running the steps its ledger does not name yet. `apply`
 * takes the list of due ids from `pending`, finds each id's function in the feature list, and
 * writes the id to the ledger once the function has returned. The step bodies at the end edit the
 * document in place and return early when the part they need is absent or of the wrong type.
 */
#include "save/migrations.h"

#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/growth_rules.h"

#include <algorithm>
#include <cmath>

namespace SaveMigrations {

namespace {

// Entries that are not text are passed over, so a damaged ledger still counts for the ids it does
// hold.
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

} // namespace

const std::vector<std::string> &STEPS() {
    static const std::vector<std::string> steps = [] {
        std::vector<std::string> ids;
        for (const SaveMigrationStep &step : shipped_features().migrations)
            ids.emplace_back(step.id);
        return ids;
    }();
    return steps;
}

const Dict &legacy_ids() {
    // Current id first, former id second. Without this pair a save scaled under the former id
    // would be scaled again: a crit rank of 40 became 100 and would then become 250.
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
    // `pending` reads a ledger that is no list as empty, so replacing it here does not change
    // which steps are due, and the append below has a list to work on.
    if (!document.contains("migrations_applied") || !document["migrations_applied"].is_array())
        document["migrations_applied"] = List{};
    const std::vector<std::string> steps = pending(document);
    for (const std::string &id : steps) {
        for (const SaveMigrationStep &step : shipped_features().migrations)
            if (id == step.id)
                step.run(document, data);
        // The id is recorded even when the step returned early, so a value it left alone is not
        // tried again on a later load.
        document["migrations_applied"].get_array().emplace_back(id);
    }
    return steps;
}

void v4_migration_ledger(Dict &document, const ContentDB &) {
    if (!document.contains("migrations_applied"))
        document["migrations_applied"] = List{};
}

// Multiplies the trained crit rank by 2.5, rounds it and caps it at 1000: 10 becomes 25, 3 becomes
// 8 (from 7.5), 500 becomes 1000. There is no lower cap, so -4 becomes -10.
void catalogue_crit_scale_v1(Dict &document, const ContentDB &) {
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

void catalogue_no_defense_v1(Dict &document, const ContentDB &) {
    Value *training = document.if_contains("training");
    if (!training || !training->is_object() || !training->get_object().contains("defense"))
        return;
    Dict &t = training->get_object();
    // Read before the erase, which takes the value away. The key goes whether or not a refund
    // follows.
    const std::optional<double> raw = json::number_of(t.at("defense"));
    json::erase_stable(t, "defense");
    // A rank that is not a finite number refunds nothing; a huge one is priced at the training cap.
    if (!raw || !std::isfinite(*raw))
        return;
    // Only whole ranks are refunded: 12.7 counts as 12, and a negative rank becomes 0, which ends
    // the step below.
    const int64_t rank = std::max<int64_t>(0, json::saturate_int64(std::floor(*raw)));
    Value *gold = document.if_contains("gold");
    if (rank <= 0 || !gold)
        return;
    const std::optional<double> g = json::number_of(*gold);
    if (!g)
        return;
    *gold = *g + growth_rules::prefix("defense", rank);
}

// A stored true or false is kept; a missing value or one of another type becomes false.
void battery_saver_setting_v1(Dict &document, const ContentDB &) {
    Value *settings = document.if_contains("settings");
    if (!settings || !settings->is_object())
        return;
    Dict &s = settings->get_object();
    const Value *v = s.if_contains("battery_saver");
    if (!v || !v->is_bool())
        s["battery_saver"] = false;
}

} // namespace SaveMigrations
