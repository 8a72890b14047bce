/*
 * Counts the play time of one UTC day and pays a gift for each milestone reached. `tick` adds the
 * time and starts a new record when the day changes; the queries read that record, most of them
 * through `view`, which hides one from another day. `claim` marks the milestone, pays its rows and
 * commits both in one transaction. The record holds only one day, so gifts left unclaimed are gone
 * once the next begins.
 */
#include "rewards/playtime_gifts.h"

#include "base/clock.h"
#include "base/find_row.h"
#include "base/validator_kit.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace playtime_gifts {

namespace {

Dict gifts_fresh(int64_t day) {
    return Dict{{"version", 1}, {"day", day}, {"seconds", 0.0}, {"claimed", List{}}};
}

const Milestone *gifts_find(int64_t minutes) {
    return find_row::where(MILESTONES, &Milestone::minutes, minutes);
}

bool gifts_early(int64_t minutes) {
    return std::find(EARLY.begin(), EARLY.end(), minutes) != EARLY.end();
}

// A missing key or a value that is not a list means nothing is listed, so records without
// `claimed_late` need no special case.
bool gifts_listed(const Dict &record, std::string_view key, int64_t minutes) {
    const Value *list = record.if_contains(key);
    if (!list || !list->is_array())
        return false;
    for (const Value &v : list->get_array())
        if (json::number_of(v) == double(minutes))
            return true;
    return false;
}

// A claim may stand in either list, so both must be searched before a gift is offered.
bool gifts_claimed_in(const Dict &record, int64_t minutes) {
    return gifts_listed(record, "claimed", minutes) || gifts_listed(record, "claimed_late", minutes);
}

bool gifts_claimable_in(const Dict &record, int64_t minutes) {
    // The limit is inclusive: a 10-minute milestone opens at exactly 600 seconds.
    return is_milestone(minutes) && json::num(record, "seconds", 0.0) >= double(minutes) * 60.0 &&
           !gifts_claimed_in(record, minutes);
}

} // namespace

void tick(SavedState &state, double dt, double unix_now) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(dt > 0.0))
        return;
    const double today = std::isfinite(unix_now) ? std::floor(unix_now / DAY_SECONDS) : 0.0;
    // Updated in place: this runs every step.
    Dict &gifts = json::rec_mut(state, KEY);
    const Value *day = gifts.if_contains("day");
    if (!day || json::number_of(*day) != today) {
        // Clearing the whole record also drops `claimed_late`, which is not written again until a
        // later milestone is claimed.
        gifts.clear();
        gifts["version"] = 1;
        gifts["day"] = json::saturate_int64(today);
        gifts["seconds"] = 0.0;
        gifts["claimed"] = List{};
    }
    // The step that finds a new day counts in full towards that day. The total stops at one day's
    // length.
    gifts["seconds"] = std::min(DAY_SECONDS, json::num(gifts, "seconds", 0.0) + dt);
}

int64_t today(const GameState &game) {
    const double t = server_time::unix_now(game);
    return std::isfinite(t) ? int64_t(std::floor(std::clamp(t, -9e15, 9e15) / DAY_SECONDS)) : 0;
}

// The reading side of the reset in `tick`: before the first step of a new day the stored record is
// still yesterday's, and callers get an empty one instead. The state itself is not changed.
Dict view(const Dict &state, int64_t today) {
    const Value *v = state.if_contains(KEY);
    if (v && v->is_object()) {
        const Value *day = v->get_object().if_contains("day");
        if (day && json::number_of(*day) == double(today))
            return v->get_object();
    }
    return gifts_fresh(today);
}

int64_t minutes_today(const Dict &state, int64_t today) {
    const double seconds = std::clamp(json::num(view(state, today), "seconds", 0.0), 0.0, DAY_SECONDS);
    return int64_t(std::floor(seconds / 60.0));
}

std::vector<int64_t> milestones() {
    std::vector<int64_t> out;
    for (const Milestone &m : MILESTONES)
        out.push_back(m.minutes);
    return out;
}

bool is_milestone(int64_t minutes) {
    return gifts_find(minutes) != nullptr;
}

// Without `today` the stored record is read whatever its day; the overload that takes the day goes
// through `view`.
bool is_claimed(const Dict &state, int64_t minutes) {
    return gifts_claimed_in(json::rec(state, KEY), minutes);
}

bool claimable(const Dict &state, int64_t minutes) {
    return gifts_claimable_in(json::rec(state, KEY), minutes);
}

bool is_claimed(const Dict &state, int64_t minutes, int64_t today) {
    return gifts_claimed_in(view(state, today), minutes);
}

bool claimable(const Dict &state, int64_t minutes, int64_t today) {
    return gifts_claimable_in(view(state, today), minutes);
}

bool any_claimable(const Dict &state, int64_t today) {
    const Dict record = view(state, today);
    return std::any_of(MILESTONES.begin(), MILESTONES.end(),
                       [&](const Milestone &m) { return gifts_claimable_in(record, m.minutes); });
}

// Seconds until the first unclaimed milestone in table order: 0 when it can be opened now, -1 when
// all are claimed.
int64_t next_wait(const Dict &state, int64_t today) {
    const Dict record = view(state, today);
    for (const Milestone &m : MILESTONES) {
        if (gifts_claimed_in(record, m.minutes))
            continue;
        const double left = double(m.minutes) * 60.0 - json::num(record, "seconds", 0.0);
        // Rounded up, so the wait does not end early: 570.5 seconds towards 10 minutes leave 29.5,
        // shown as 30.
        return std::isfinite(left) ? std::max<int64_t>(0, int64_t(std::ceil(left))) : 0;
    }
    return -1;
}

// Expands a milestone into rows that can be paid. An `offline_minutes` row becomes the gold and xp
// that many minutes would earn at the current rates, and an amount of zero gets no row.
List rewards(const GameState &game, int64_t minutes) {
    List out;
    const Milestone *m = gifts_find(minutes);
    if (!m)
        return out;
    for (size_t i = 0; i < m->count; ++i) {
        const Row &r = m->rows[i];
        if (r.type != "offline_minutes") {
            out.emplace_back(Dict{{"type", r.type}, {"amount", r.amount}});
            continue;
        }
        const Dict loot = game.offline_loot(r.amount);
        if (const double gold = json::num(loot, "gold", 0.0); gold > 0.0)
            out.emplace_back(Dict{{"type", "gold"}, {"amount", gold}});
        if (const int64_t xp = json::whole(loot, "xp", 0); xp > 0)
            out.emplace_back(Dict{{"type", "xp"}, {"amount", xp}});
    }
    return out;
}

Dict claim(GameState &game, int64_t minutes) {
    if (!is_milestone(minutes))
        return game.result(false, UNKNOWN);
    const int64_t day = today(game);
    // A copy of today's record. Writing it back below also replaces a stored record from another
    // day.
    Dict record = view(game.state(), day);
    if (gifts_claimed_in(record, minutes))
        return game.result(false, ALREADY);
    if (!gifts_claimable_in(record, minutes))
        return game.result(false, LONGER);

    Dict snapshot = game.path_transaction_snapshot();
    // Worked out before anything is paid, so the payments cannot change the amounts, and the
    // result lists the same rows that were paid.
    const List rows = rewards(game, minutes);
    // `valid` refuses an early milestone in `claimed_late`, so the choice of list must agree with
    // `gifts_early`.
    const char *list = gifts_early(minutes) ? "claimed" : "claimed_late";
    // Indexing creates the key when it is absent, and the check below then turns it into a list.
    Value &marks = record[list];
    if (!marks.is_array())
        marks = List{};
    marks.get_array().emplace_back(minutes);
    game.state()[KEY] = std::move(record);
    for (const Value &v : rows) {
        const Dict &row = v.as_object();
        const std::string type = json::text(row, "type");
        // Gold and xp go straight to the economy; the other row types are paid as shop offers are.
        if (type == "gold")
            game.economy().add_currency(json::num(row, "amount", 0.0), 0.0);
        else if (type == "xp")
            game.economy().add_xp(json::num(row, "amount", 0.0), false);
        else
            offers::pay(game, row);
    }
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, NOT_SAVED);
    game.recalculate();
    return game.result(true, OPENED, Dict{{"rewards", rows}});
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return record_or_absent(state, KEY, check, [&](const Dict &d) {
        constexpr double BIG = std::numeric_limits<double>::max();
        for (const char *key : {"day", "seconds"})
            if (!number_in(d.if_contains(key), 0.0, BIG))
                return fail(check, KEY, std::string(key) + " must be a finite number of at least 0");
        const Value *claimed = d.if_contains("claimed");
        if (!is_list(claimed))
            return fail(check, KEY, "claimed must be a list");
        for (const Value &v : claimed->get_array())
            if (!whole_in(&v, 0.0, BIG) || !is_milestone(json::whole(v)))
                return fail(check, KEY, "claimed must list milestones");
        // Optional, unlike `claimed`, because a fresh record does not have it.
        if (const Value *late = d.if_contains("claimed_late")) {
            if (!is_list(late))
                return fail(check, KEY, "claimed_late must be a list");
            // Each entry must be a whole number before it is looked up, so 10.5 cannot pass as the
            // 10-minute milestone.
            for (const Value &v : late->get_array())
                if (!whole_in(&v, 0.0, BIG) || !is_milestone(json::whole(v)) || gifts_early(json::whole(v)))
                    return fail(check, KEY, "claimed_late must list the later milestones");
        }
        return true;
    });
}

} // namespace playtime_gifts
