/*
 * Keeps the daily allowances and cooldowns of summons paid for with an advert. Questions go
 * through `view`, which returns a cleaned copy of the stored record for the current day and writes
 * nothing. Each draw reads the time once, checks allowance and cooldown, takes that copy, performs
 * the summon, and only when it succeeded raises the count and stores the copy through `keep`.
 * Runes are drawn elsewhere and only booked here by `mark_rune`. Cooldowns are stored as absolute
 * end times, so they outlast the daily reset.
 */
#include "shop/ad_summons.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/validator_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"
#include "shop/proposed_economy.h"

#include <algorithm>
#include <cmath>

namespace ad_summons {

namespace {

// Days are counted in whole 86400 s steps: second 86399 is day 0 and 86400 is day 1. A zero or
// negative clock reads as day 0.
int64_t day_of(int64_t now) {
    return now > 0 ? now / 86400 : 0;
}

// A negative stored count reads as 0, so it can never add to the day's allowance.
int64_t count_in(const Dict &record, std::string_view group, std::string_view name) {
    return std::max<int64_t>(0, json::whole(json::rec(record, group), name));
}

// `next` holds the second at which the cooldown ends; one already past gives 0 and not a negative
// wait.
int64_t wait_of(const Dict &record, std::string_view kind, int64_t now) {
    return std::max<int64_t>(0, json::whole(json::rec(record, "next"), kind) - now);
}

bool is_family(std::string_view family) {
    return std::find(FAMILIES.begin(), FAMILIES.end(), family) != FAMILIES.end();
}

bool is_gear(std::string_view category) {
    return category == "weapon" || category == "accessory";
}

// An empty text means the draw is allowed. A spent allowance is named before a cooldown, since
// waiting the cooldown out would not help. Seconds are rounded up to minutes: 61 s gives (61 + 59)
// / 60 = 2, and 60 s gives 1, so a running cooldown never shows as 0.
std::string refusal(int64_t left, int64_t wait) {
    if (left <= 0)
        return std::string(SPENT);
    if (wait > 0)
        return fill(REFILLS, {(wait + 59) / 60});
    return {};
}

void raise(Dict &record, std::string_view group, std::string_view name) {
    Dict &counts = json::rec_mut(record, group);
    counts[name] = count_in(record, group, name) + 1;
}

// Stores the counted record, counts the advert and saves; a failed save is logged and the next save
// carries the counts.
void keep(GameState &game, Dict record) {
    // The record goes into the state before the advert is counted and the game saved, so a single
    // save carries both.
    game.state()[std::string(KEY)] = std::move(record);
    ad_items::count_watch(game);
    const Dict saved = game.save_game();
    if (!json::flag(saved, "ok"))
        log_line::warn("MORVANE_SAVE", "free summon counts wait for the next save");
}

} // namespace

int64_t now(const GameState &game) {
    return server_time::second(game);
}

// Takes the state as const and returns a copy, so screens can ask freely; a converted or reset
// record reaches the state only when a draw stores it.
Dict view(const Dict &state, int64_t now) {
    const int64_t today = day_of(now);
    Dict record = json::rec(state, KEY);
    if (record.empty())
        record = Dict{{"version", 1}, {"day", today}, {"skill", 0}, {"gear", Dict{}}, {"next", Dict{}}};
    // Records of the first free draws kept each family's day with its count.
    if (const Value *old = record.if_contains("family")) {
        // An existing `fam` wins over the old form. With today as day 20000, an old entry of day
        // 20000 with 2 used becomes a count of 2, while an entry of day 19999 is left out and so
        // reads as 0.
        if (!record.contains("fam") && old->is_object()) {
            Dict fam;
            for (const auto &entry : old->get_object())
                if (entry.value().is_object() && json::whole(entry.value().get_object(), "day", -1) == today)
                    fam[entry.key()] = json::whole(entry.value().get_object(), "used");
            record["fam"] = std::move(fam);
            // Marks the converted counts as today's; otherwise the day check below could wipe them
            // straight away.
            record["day"] = today;
        }
        record.erase("family");
    }
    // A new day empties all counts but carries `next` over, so a cooldown started shortly before
    // the change still runs after it. A record without a day is treated as outdated too.
    if (json::whole(record, "day", -1) != today) {
        Dict next = json::rec(record, "next");
        record = Dict{{"version", 1},   {"day", today},  {"skill", 0},
                      {"gear", Dict{}}, {"fam", Dict{}}, {"next", std::move(next)}};
    }
    // A missing or malformed group is replaced by an empty one, so the draws can write into it.
    for (const char *group : {"gear", "next"})
        if (!validator_kit::is_record(record.if_contains(group)))
            record[group] = Dict{};
    if (!record.contains("skill"))
        record["skill"] = 0;
    record["version"] = 1;
    return record;
}

// Clamped at 0, so a stored count above the daily limit does not yield a negative number.
int64_t gear_left(const Dict &state, std::string_view category, int64_t now) {
    return std::max<int64_t>(0, GEAR_DAILY - count_in(view(state, now), "gear", category));
}

int64_t gear_wait(const Dict &state, std::string_view category, int64_t now) {
    return wait_of(view(state, now), category, now);
}

int64_t skill_left(const Dict &state, int64_t now) {
    return std::max<int64_t>(0, SKILL_DAILY - std::max<int64_t>(0, json::whole(view(state, now), "skill")));
}

int64_t family_left(const Dict &state, std::string_view family, int64_t now) {
    return std::max<int64_t>(0, FAMILY_DAILY - count_in(view(state, now), "fam", family));
}

// Relics are the only family with a cooldown here; others are limited by their daily count alone.
// Runes have `rune_wait`.
int64_t family_wait(const Dict &state, std::string_view family, int64_t now) {
    return family == "relic" ? wait_of(view(state, now), "relic", now) : 0;
}

// Rune draws are counted in the `fam` group under "rune", next to the families.
int64_t rune_left(const Dict &state, int64_t now) {
    return std::max<int64_t>(0, RUNE_DAILY - count_in(view(state, now), "fam", "rune"));
}

int64_t rune_wait(const Dict &state, int64_t now) {
    return wait_of(view(state, now), "rune", now);
}

bool rune_ready(const Dict &state, int64_t now) {
    return rune_left(state, now) > 0 && rune_wait(state, now) == 0;
}

int64_t gear_left(const GameState &game, std::string_view category) {
    return gear_left(game.state(), category, now(game));
}
int64_t gear_wait(const GameState &game, std::string_view category) {
    return gear_wait(game.state(), category, now(game));
}
int64_t skill_left(const GameState &game) {
    return skill_left(game.state(), now(game));
}
int64_t family_left(const GameState &game, std::string_view family) {
    return family_left(game.state(), family, now(game));
}
int64_t family_wait(const GameState &game, std::string_view family) {
    return family_wait(game.state(), family, now(game));
}

// Gives the reason a family's button is blocked, or an empty text. Relics are also checked against
// the game's own quote, which may refuse for reasons this record knows nothing of.
std::string family_block(GameState &game, std::string_view family) {
    const int64_t t = now(game);
    std::string why = refusal(family_left(game.state(), family, t), family_wait(game.state(), family, t));
    if (!why.empty() || family != "relic")
        return why;
    const Dict quote = game.relic_summon_preview(1);
    const std::string reason = json::text(quote, "reason");
    // A quote refused for "funds" does not block, as the advert stands in for the price.
    if (!json::flag(quote, "ok") && reason != "funds") {
        const std::string message = json::text(quote, "message");
        return message.empty() ? std::string(NOT_YET) : message;
    }
    return {};
}

Dict gear(GameState &game, std::string_view category) {
    if (!is_gear(category))
        return game.result(false, "Unknown summon.");
    // One reading of the time serves the check, the day of the count and the cooldown, so a day
    // change in the middle cannot split them.
    const int64_t t = now(game);
    const std::string why =
        refusal(gear_left(game.state(), category, t), gear_wait(game.state(), category, t));
    if (!why.empty())
        return game.result(false, why);
    Dict record = view(game.state(), t);
    // The draw is given the sequence number from a preview of the same size, taken right before
    // it.
    const int64_t sequence = json::whole(game.collection_summon_preview(GEAR_PER_WATCH), "sequence");
    Dict result = game.part<ProposedEconomy>().draw_weapon(game, GEAR_PER_WATCH, sequence, category, true);
    // A failed draw returns before anything is booked: neither allowance nor cooldown nor advert
    // count changes.
    if (!json::flag(result, "ok"))
        return result;
    json::rec_mut(record, "next")[category] = t + GEAR_COOLDOWN;
    raise(record, "gear", category);
    keep(game, std::move(record));
    return result;
}

// Has no cooldown, only the daily count. The allowance is checked before the callback, so a spent
// day is reported as spent even when no draw is available.
Dict skill(GameState &game, const Draw &draw) {
    const int64_t t = now(game);
    if (skill_left(game.state(), t) <= 0)
        return game.result(false, std::string(SPENT));
    if (!draw)
        return game.result(false, std::string(NOT_YET));
    // Copied before the draw and stored after it, so whatever the callback itself wrote to the
    // record under `KEY` would be overwritten.
    Dict record = view(game.state(), t);
    Dict result = draw(game);
    if (!json::flag(result, "ok"))
        return result;
    record["skill"] = std::max<int64_t>(0, json::whole(record, "skill")) + 1;
    keep(game, std::move(record));
    return result;
}

Dict family(GameState &game, std::string_view family, const Draw &draw) {
    if (!is_family(family))
        return game.result(false, "Unknown summon.");
    const int64_t t = now(game);
    const std::string why =
        refusal(family_left(game.state(), family, t), family_wait(game.state(), family, t));
    if (!why.empty())
        return game.result(false, why);
    Dict record = view(game.state(), t);
    Dict result;
    // A supplied draw takes precedence. Without one only relics have a built-in way, and any other
    // family is refused without being counted.
    if (draw)
        result = draw(game);
    else if (family == "relic")
        result = game.summon_relics(1, json::whole(game.relic_summon_preview(1), "sequence"), true);
    else
        result = game.result(false, std::string(NOT_YET));
    if (!json::flag(result, "ok"))
        return result;
    raise(record, "fam", family);
    // Counted from the time of the check, and set only after a successful draw.
    if (family == "relic")
        json::rec_mut(record, "next")["relic"] = t + RELIC_COOLDOWN;
    keep(game, std::move(record));
    return result;
}

// Only books the draw in the given state: it neither checks `rune_ready` nor counts the advert nor
// saves, so these fall to the caller.
void mark_rune(Dict &state, int64_t now) {
    Dict record = view(state, now);
    raise(record, "fam", "rune");
    json::rec_mut(record, "next")["rune"] = now + RUNE_COOLDOWN;
    state[std::string(KEY)] = std::move(record);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&check](const Dict &record) {
        // A record of the first free draws had neither `next` nor `skill`: both read as empty.
        if (const Value *old = record.if_contains("family"); old && !old->is_object())
            return validator_kit::fail(check, "ad_summons.family", "must be a record");
        if (const Value *next = record.if_contains("next"); next && !next->is_object())
            return validator_kit::fail(check, "ad_summons.next", "must be a record");
        // Negative values pass, because the readers of `skill` clamp them to 0.
        if (const Value *skill = record.if_contains("skill");
            skill && !validator_kit::number_in(skill, -1e300, 1e300))
            return validator_kit::fail(check, "ad_summons.skill", "must be a number");
        for (const char *group : {"gear", "fam"}) {
            // A missing group is accepted, since it simply reads as no draws.
            const Value *counts = record.if_contains(group);
            if (!counts)
                continue;
            if (!counts->is_object())
                return validator_kit::fail(check, fill("ad_summons.%s", {group}), "must be a record");
            // Every entry is checked whatever its name, so one negative or non-numeric count
            // rejects the record.
            for (const auto &entry : counts->get_object())
                if (!validator_kit::number_in(&entry.value(), 0, 1e300))
                    return validator_kit::fail(check, fill("ad_summons.%s", {group}),
                                               "counts must not be below 0");
        }
        return true;
    });
}

} // namespace ad_summons
