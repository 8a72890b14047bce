/*
 * Works out which reward lines a stage number earns and mails them. is_tier_end and is_warden test
 * the number against the milestone record, rewards turns a match into lines, and pay mails those
 * lines. Two ways lead to pay: stage_clear_step for a live victory, and migrate_1028 through
 * backfill for a save's list of first clears. Nothing here marks a stage as paid, so it is the
 * callers that keep a stage from being paid twice.
 */
#include "trials/stage_milestones.h"

#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/stage_cycles.h"
#include "shop/mailbox.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace stage_milestones {
namespace {

constexpr int64_t NICE[] = {10, 12, 15, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 100};

} // namespace

Dict config(const ContentDB &db) {
    return stage_cycles::config(db).milestones;
}

bool is_tier_end(const ContentDB &db, int64_t number) {
    // A missing tier_end record gives every = 0, which the next test turns into false before it
    // can divide by zero. With every = 10, stages 10, 20 and 30 match.
    int64_t every = json::whole(json::rec(config(db), "tier_end"), "every", 0);
    return every > 0 && number > 0 && number % every == 0;
}

bool is_warden(const ContentDB &db, int64_t number) {
    const stage_cycles::Config &cfg = stage_cycles::config(db);
    if (!cfg.has_warden || json::rec(cfg.milestones, "warden").empty())
        return false;
    const int64_t every = cfg.warden_every;
    const int64_t offset = cfg.warden_offset;
    // With every 10 and offset 5 the wardens stand at stages 5, 15 and 25. An offset equal to or
    // above every matches no stage, since a remainder stays below every.
    return every > 0 && number >= offset && number % every == offset;
}

int64_t nice(int64_t v) {
    if (v < 10)
        return v;
    int64_t e = 1;
    // Scales v to a number from 10 to just under 100: 137 gives e = 10 and m = 13.7. The loop
    // keeps e at or below v / 10, so e cannot overflow.
    while (v / e >= 100)
        e *= 10;
    double m = double(v) / double(e);
    int64_t best = NICE[0];
    for (int64_t n : NICE)
        if (std::fabs(double(n) - m) <= std::fabs(double(best) - m))
            best = n;
    // 100e of a value near INT64_MAX would not fit.
    if (best > 0 && e > INT64_MAX / best)
        return INT64_MAX;
    return e * best;
}

List rewards(const ContentDB &db, int64_t number) {
    List out;
    Dict ms = config(db);
    if (is_tier_end(db, number)) {
        const Dict &tier_end = json::rec(ms, "tier_end");
        for (const auto &r : json::list(tier_end, "rewards")) {
            const Dict *reward = r.if_object();
            if (!reward)
                continue;
            out.emplace_back(Dict{{"title", json::text(tier_end, "title")},
                                  {"type", json::text(*reward, "type")},
                                  {"amount", json::whole(*reward, "amount", 0)}});
        }
    }
    if (is_warden(db, number)) {
        const int64_t offset = stage_cycles::config(db).warden_offset;
        double here =
            std::log(catalogue_stage_curve::value(catalogue_stage_curve::curve(db), "boss_hp", number));
        double base =
            std::log(catalogue_stage_curve::value(catalogue_stage_curve::curve(db), "boss_hp", offset));
        // Both logs finite and positive: the curve's boss health is above 1 at both stages.
        if (std::isfinite(here) && std::isfinite(base) && here > 0.0 && base > 0.0) {
            // The ratio of logarithms grows far more slowly than the health itself and is 1 at the
            // first warden stage. Health of 100 there and 10000 here gives 2, so an amount of 70
            // becomes 140, and nice makes it 150.
            double factor = here / base;
            const Dict &warden = json::rec(ms, "warden");
            for (const auto &r : json::list(warden, "rewards")) {
                const Dict *reward = r.if_object();
                if (!reward)
                    continue;
                double step = std::max(1.0, json::num(*reward, "round", 1.0));
                double amount = std::round(json::num(*reward, "amount") * factor / step) * step;
                out.emplace_back(Dict{{"title", json::text(warden, "title")},
                                      {"type", json::text(*reward, "type")},
                                      {"amount", nice(json::saturate_int64(amount))}});
            }
        }
    }
    return out;
}

List pay(Dict &state, const ContentDB &db, int64_t number) {
    List lines = rewards(db, number);
    for (const auto &l : lines) {
        const Dict &line = l.as_object();
        mailbox::send_reward(state, json::text(line, "title"),
                             Dict{{"type", json::text(line, "type")}, {"amount", line.at("amount")}});
    }
    return lines;
}

int64_t backfill(Dict &state, const ContentDB &db) {
    std::set<int64_t> numbers;
    // The set drops repeated entries and sorts the rest, so 7, 5, 7 is paid as 5, then 7.
    for (const auto &v : json::list(state, "first_clears"))
        if (auto n = json::number_of(v); n && std::isfinite(*n))
            numbers.insert(json::saturate_int64(*n));
    int64_t paid = 0;
    for (int64_t n : numbers) {
        if (rewards(db, n).empty())
            continue;
        pay(state, db, n);
        ++paid;
    }
    return paid;
}

} // namespace stage_milestones

namespace stage_milestones {

void migrate_1028(Dict &document, const ContentDB &data) {
    const Value *clears = document.if_contains("first_clears");
    if (clears && clears->is_array())
        backfill(document, data);
}

} // namespace stage_milestones

void stage_milestones::stage_clear_step(GameState &game, const StageClear &clear,
                                        StageClearReport & /*report*/) {
    if (clear.first && game.data())
        pay(game.state().edit(), *game.data(), clear.stage);
}
