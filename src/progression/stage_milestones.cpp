#include "progression/stage_milestones.h"

#include "economy/mailbox.h"
#include "game/content_cache.h"
#include "progression/catalogue_stage_curve.h"

#include <cmath>
#include <set>

namespace stage_milestones {

namespace {

// Stage numbers beyond this are no stage the game can reach.
constexpr int64_t NUMBER_LIMIT = 100'000'000;

// The cycle document, read once per packaged root; empty when it does not count.
const Dict &cycles(FileSystem &files) {
    static content_cache::PerRoot<Dict> cache;
    return *cache.get(files, [](FileSystem &f) {
        Dict doc = content_cache::read_document(f, CYCLES_PATH).doc;
        const Value *enabled = doc.if_contains("enabled");
        return enabled && enabled->is_bool() && enabled->get_bool() ? doc : Dict{};
    });
}

// A positive whole number from content, or 0.
int64_t count_of(const Dict &d, std::string_view key, int64_t def = 0) {
    const Value *v = d.if_contains(key);
    if (!v)
        return def;
    const std::optional<double> x = json::number_of(*v);
    if (!x || !std::isfinite(*x) || *x < 0.0 || *x > double(NUMBER_LIMIT))
        return 0;
    return int64_t(*x);
}

} // namespace

Dict config(FileSystem &files) {
    return json::rec(cycles(files), "milestones");
}

bool is_tier_end(FileSystem &files, int64_t number) {
    const int64_t every = count_of(json::rec(config(files), "tier_end"), "every");
    return every > 0 && number > 0 && number % every == 0;
}

bool is_warden(FileSystem &files, int64_t number) {
    const Dict &doc = cycles(files);
    const Dict &warden = json::rec(doc, "warden");
    if (warden.empty() || json::rec(json::rec(doc, "milestones"), "warden").empty())
        return false;
    const int64_t every = count_of(warden, "every");
    const int64_t offset = count_of(warden, "offset");
    return every > 0 && number >= offset && number % every == offset;
}

int64_t nice(int64_t v) {
    static constexpr int64_t NICE[] = {10, 12, 15, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 100};
    if (v < 10)
        return v;
    int64_t e = 1;
    while (v >= 100 * e && e <= INT64_MAX / 1000)
        e *= 10;
    const double m = double(v) / double(e);
    int64_t best = NICE[0];
    for (int64_t n : NICE)
        if (std::fabs(double(n) - m) <= std::fabs(double(best) - m))
            best = n;
    return best * e;
}

List rewards(FileSystem &files, int64_t number) {
    List lines;
    const Dict &milestones = json::rec(cycles(files), "milestones");
    if (is_tier_end(files, number)) {
        const Dict &tier = json::rec(milestones, "tier_end");
        for (const Value &r : json::list(tier, "rewards"))
            if (r.is_object())
                lines.emplace_back(Dict{{"title", json::text(tier, "title")},
                                        {"type", json::text(r.get_object(), "type")},
                                        {"amount", json::whole(r.get_object(), "amount")}});
    }
    if (is_warden(files, number)) {
        const int64_t offset = count_of(json::rec(cycles(files), "warden"), "offset");
        const double base = catalogue_stage_curve::value(files, "boss_hp", offset);
        const double here = catalogue_stage_curve::value(files, "boss_hp", number);
        if (base > 1.0 && here > 0.0) {
            const double factor = std::log(here) / std::log(base);
            const Dict &warden = json::rec(milestones, "warden");
            for (const Value &r : json::list(warden, "rewards")) {
                if (!r.is_object())
                    continue;
                const Dict &row = r.get_object();
                const double step = std::max<double>(1.0, json::num(row, "round", 1.0));
                const double amount = std::round(json::num(row, "amount") * factor / step) * step;
                lines.emplace_back(Dict{{"title", json::text(warden, "title")},
                                        {"type", json::text(row, "type")},
                                        {"amount", nice(json::saturate_int64(amount))}});
            }
        }
    }
    return lines;
}

List pay(Dict &state, FileSystem &files, int64_t number) {
    List lines = rewards(files, number);
    for (const Value &line : lines) {
        const Dict &l = line.get_object();
        mailbox::send_reward(state, json::text(l, "title"),
                             Dict{{"type", json::text(l, "type")}, {"amount", json::whole(l, "amount")}});
    }
    return lines;
}

int64_t backfill(Dict &state, FileSystem &files) {
    std::set<int64_t> stages;
    for (const Value &v : json::list(state, "first_clears")) {
        const std::optional<double> x = json::number_of(v);
        if (x && std::isfinite(*x) && *x >= 1.0 && *x <= double(NUMBER_LIMIT))
            stages.insert(int64_t(*x));
    }
    int64_t paid = 0;
    for (int64_t number : stages)
        if (!pay(state, files, number).empty())
            ++paid;
    return paid;
}

} // namespace stage_milestones
