/*
 * Manages timed blessings bought with adverts and the running total of adverts watched. The record
 * holds an end time for each blessing in `until` and the day's grants in `used`; a blessing runs
 * while its end lies after the given time, so nothing has to switch it off. `grant` moves an end
 * forward, and the readers compare it with the clock. `count_watch` also passes each advert on to
 * the daily count in `ad_bonus`.
 */
#include "shop/ad_items.h"

#include "base/clock.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_bonus.h"

#include <algorithm>
#include <cmath>

namespace ad_items {

namespace {

std::optional<double> ad_items_end(const Dict &state, std::string_view id) {
    const Value *end = json::rec(json::rec(state, KEY), "until").if_contains(id);
    return end ? json::number_of(*end) : std::nullopt;
}

double ad_items_now(const GameState &game) {
    return server_time::unix_now(game);
}

int64_t ad_items_today(const GameState &game) {
    return server_time::day(game);
}

} // namespace

const Item *item(std::string_view id) {
    return find_row::where(ITEMS, &Item::id, id);
}

// Unlike the `view` of `ad_bonus`, this creates or repairs the record inside `state` and returns a
// reference into it. A new day clears `used` alone, so blessings run on past midnight. The initial
// day of -1 makes a new record take today's date at once.
Dict &view(Dict &state, int64_t today) {
    Value &slot = state[KEY];
    if (!slot.is_object())
        slot = Dict{{"version", 1}, {"day", -1}, {"used", Dict{}}, {"until", Dict{}}, {"watched", 0}};
    Dict &record = slot.get_object();
    if (json::whole(record, "day", -1) != today) {
        record["day"] = today;
        record["used"] = Dict{};
    }
    // A record saved before these fields were written reads with their defaults.
    if (!record.contains("version"))
        record["version"] = 1;
    if (!record["until"].is_object())
        record["until"] = Dict{};
    if (!record.contains("watched"))
        record["watched"] = 0;
    return record;
}

bool active(const Dict &state, std::string_view id, double now) {
    const auto t = ad_items_end(state, id);
    return t && *t > now;
}

int64_t remaining(const Dict &state, std::string_view id, double now) {
    const auto t = ad_items_end(state, id);
    if (!t || std::isnan(*t) || !std::isfinite(now) || !(*t > now))
        return 0;
    // A stored end far in the future still reads as a bounded whole number.
    return int64_t(std::ceil(std::min(*t - now, 1e12)));
}

double multiplier(const Dict &state, std::string_view id, double now) {
    const Item *it = item(id);
    return it && active(state, id, now) ? it->mult : 1.0;
}

double offline_factor(const Dict &state, std::string_view id, double start, double seconds) {
    const Item *it = item(id);
    if (!it || !(seconds > 0.0) || !std::isfinite(seconds) || !std::isfinite(start))
        return 1.0;
    const auto t = ad_items_end(state, id);
    if (!t || !std::isfinite(*t))
        return 1.0;
    // The part of the absence that the blessing still covered, from none to all of it. For a
    // multiplier of 3, a share of 0.5 and 1800 of 3600 seconds covered, the factor is 1 + 2 * 0.5
    // * 0.5 = 1.5.
    const double covered = std::clamp(*t - start, 0.0, seconds);
    return 1.0 + (it->mult - 1.0) * OFFLINE_SHARE * covered / seconds;
}

int64_t last_end(const Dict &state, double now) {
    int64_t latest = 0;
    for (const Item &it : ITEMS) {
        const auto t = ad_items_end(state, it.id);
        if (t && std::isfinite(*t) && *t > now)
            latest = std::max(latest, json::saturate_int64(*t));
    }
    return latest;
}

int64_t used_today(const Dict &state, std::string_view id, int64_t today) {
    const Dict &record = json::rec(state, KEY);
    // Yesterday's record counts as unused here without being changed; `view` clears it at the next
    // write.
    if (json::whole(record, "day", -1) != today)
        return 0;
    return json::whole(json::rec(record, "used"), id);
}

int64_t watched(const Dict &state) {
    return json::whole(json::rec(state, KEY), "watched");
}

void count_watch(Dict &state, int64_t today) {
    Dict &record = view(state, today);
    // Capped one below the maximum before adding, so the total stays at `INT64_MAX` instead of
    // overflowing.
    record["watched"] = std::min<int64_t>(json::whole(record, "watched"), INT64_MAX - 1) + 1;
    ad_bonus::tick(state, today);
}

void count_watch(GameState &game) {
    count_watch(game.state().edit(), ad_items_today(game));
}

void note_watched(GameState &game) {
    count_watch(game);
}

Dict grant(GameState &game, std::string_view id) {
    const Item *it = item(id);
    if (!it)
        return game.result(false, "Unknown blessing.");
    const int64_t today = ad_items_today(game);
    const double now = std::floor(ad_items_now(game));
    if (used_today(game.state(), id, today) >= DAILY_LIMIT)
        return game.result(false, "Daily limit reached.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict &state = game.state().edit();
    Dict &record = view(state, today);
    Dict &used = record["used"].as_object();
    used[id] = json::whole(used, id) + 1;
    Dict &until = record["until"].as_object();
    const auto end = ad_items_end(state, id);
    const double from = std::max(end && std::isfinite(*end) ? *end : 0.0, now);
    // Time is added to a running blessing's end, or to now if it has run out. Were `SECONDS` 600
    // and `MAX_SECONDS` 1000, an end of 1500 at time 1000 would aim for 2100 and be held to 2000.
    until[id] = json::saturate_int64(std::min(from + double(SECONDS), now + double(MAX_SECONDS)));
    // The grant is this advert's own count: the service does not count it again.
    count_watch(state, today);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The blessing could not be saved.");
    return game.result(
        true, fill(GRANTED, {std::string(it->name), std::string(it->label), trimmed_decimal(it->mult, 0)}));
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &record) {
        const Value *version = record.if_contains("version");
        if (!version || !version->is_number() || json::whole(*version, -1) != 1)
            return validator_kit::fail(check, KEY, "version must be 1");
        // Entries inside the two records are not examined here, so readers such as `ad_items_end`
        // must cope with a value that is no number.
        if (!validator_kit::is_record(record.if_contains("used")) ||
            !validator_kit::is_record(record.if_contains("until")))
            return validator_kit::fail(check, KEY, "used and until must be records");
        return true;
    });
}

} // namespace ad_items

// Both keys are set on each call, with 1 for a blessing that is not running.
Dict ad_items::stat_reading(const GameState &game) {
    const double now = server_time::unix_now(game);
    Dict d;
    d["gold"] = multiplier(game.state(), "gold", now);
    d["xp"] = multiplier(game.state(), "xp", now);
    return d;
}
