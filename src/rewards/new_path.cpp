/*
 * Runs a seven-step calendar from one small record in the save. `active` and `can_claim` read
 * `claimed` and `last_day` to decide whether a step is open; `claim` advances the record, pays
 * that step's rows and commits both as one transaction. `valid` bounds the same two fields when a
 * save is checked. Steps follow the count of claims, not the calendar, so a missed day delays the
 * path and skips no reward.
 */
#include "rewards/new_path.h"

#include "base/clock.h"
#include "base/validator_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace new_path {

List rows(int64_t n) {
    List out;
    if (n < 1 || n > LAST_DAY)
        return out;
    const Day &day = DAYS[size_t(n - 1)];
    for (size_t i = 0; i < day.count; ++i) {
        const Row &r = day.rows[i];
        Dict row{{"type", r.type}, {"amount", r.amount}};
        if (!r.item.empty())
            row["item"] = r.item;
        out.emplace_back(std::move(row));
    }
    return out;
}

Dict fresh() {
    Dict d;
    d["version"] = 1;
    d["claimed"] = 0;
    // -1 is no day of the present clock, so a new character can claim at once.
    d["last_day"] = -1;
    return d;
}

int64_t today(const GameState &game) {
    const double t = server_time::unix_now(game);
    // 86,399 s is day 0 and 86,400 s day 1. The clamp keeps the cast to int64 in range, and a
    // clock that is not finite reads as day 0.
    return std::isfinite(t) ? int64_t(std::floor(std::clamp(t, -9e15, 9e15) / 86400.0)) : 0;
}

bool active(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() && json::whole(v->get_object(), "claimed", 0) < LAST_DAY;
}

int64_t claimed(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? std::clamp<int64_t>(json::whole(v->get_object(), "claimed", 0), 0, LAST_DAY)
                               : 0;
}

bool can_claim(const Dict &state, int64_t today) {
    return active(state) && json::whole(json::rec(state, KEY), "last_day", -1) != today;
}

Dict claim(GameState &game) {
    if (!active(game.state()))
        return game.result(false, COMPLETE);
    const int64_t day_now = today(game);
    if (!can_claim(game.state(), day_now))
        return game.result(false, TOMORROW);
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = json::rec(game.state(), KEY);
    // The count before this claim: with 2 claimed, the record moves to 3 and `rows(3)` pays 1,000
    // diamonds.
    const int64_t day = claimed(game.state());
    record["claimed"] = day + 1;
    record["last_day"] = day_now;
    // The mark and the payouts both follow the snapshot, so they belong to the same commit.
    game.state()[KEY] = std::move(record);
    const List paid = rows(day + 1);
    for (const Value &row : paid)
        offers::pay(game, row.as_object());
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    game.recalculate();
    return game.result(true, CLAIMED, Dict{{"rewards", paid}, {"day", day + 1}});
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        if (!number_in(d.if_contains("claimed"), 0.0, double(LAST_DAY)))
            return fail(check, KEY, "claimed must be a number from 0 to 7");
        if (!number_in(d.if_contains("last_day"), -1.0, std::numeric_limits<double>::max()))
            return fail(check, KEY, "last_day must be a number of at least -1");
        return true;
    });
}

void start(GameState & /*game*/, Dict &state) {
    state["new_path"] = fresh();
}

} // namespace new_path
