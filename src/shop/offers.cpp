// The offer state: its creation, the clocks and periods, the triggers, the read-only questions of the
// shop screens and the save check.

#include "shop/offers.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/offer_hooks.h"

#include <algorithm>
#include <cmath>

namespace offers {

namespace {

constexpr int64_t DAY = 86'400;
// Counters without a bound of their own stay exact as reals.
constexpr double STATE_NUMBER_LIMIT = 9'007'199'254'740'992.0;

// Rounds down where C++ division truncates toward zero, so times before 1970 still fall in the
// right day: floor_div(-1, 86400) is -1, not 0. The divisor must not be 0.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The civil date of day number `d` (0 is 1 January 1970), without the C library's time zone.
struct CivilDate {
    int64_t year;
    int64_t month; // 1 to 12
};
// Counts years from 1 March, which puts the leap day last and lets one formula serve all months.
// Day 0 gives z 719468, era 4, day 135080 of the era, year 369 of it, day 306 and mp 10, so
// January; the year is 369 + 1600 + 1 = 1970.
CivilDate civil_from_days(int64_t d) {
    // 719468 is the number of days from 1 March of year 0 to 1 January 1970. The Gregorian
    // calendar repeats every 146097 days, or 400 years, so the rest works inside one such era.
    const int64_t z = d + 719'468;
    const int64_t era = floor_div(z, 146'097);
    const int64_t doe = z - era * 146'097;
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399
    // even on an era's last day.
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so the civil year is one higher for them.
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month};
}
// The day number of the first of the month, the inverse of civil_from_days. For January 1970 the
// year becomes 1969, mp 10 and doy 306; era 4 and doe 135080 then add up to day 0. The month must
// be 1 to 12.
int64_t days_from_civil(int64_t year, int64_t month) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = floor_div(year, 400);
    const int64_t yoe = year - era * 400;
    const int64_t mp = month > 2 ? month - 3 : month + 9;
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

const Dict &trigger_of(const Dict &offer) {
    return json::rec(offer, "trigger");
}
std::string trigger_type(const Dict &offer) {
    return json::text(trigger_of(offer), "type");
}
// A trigger whose value is missing or not a number, such as a gate's name, reads as 0, a threshold
// that a stage or count of 0 already meets.
int64_t trigger_value(const Dict &offer) {
    return json::whole(trigger_of(offer), "value", 0);
}

// Holds each field that `valid` requires. "short", "fund", "drip" and "sessions" are left out, so
// code that reads them must accept their absence.
Dict starting_record(int64_t hwm) {
    return Dict{{"version", VERSION}, {"revision", 0},        {"hwm", hwm},       {"opened", Dict{}},
                {"bought", Dict{}},   {"period", Dict{}},     {"tokens", List{}}, {"queue", List{}},
                {"quiz", Dict{}},     {"diary_paid", Dict{}}, {"first", Dict{}},  {"seen", 0},
                {"gap", 0},           {"stuck", Dict{}}};
}

} // namespace

// The server clock as it stands, without the saved high-water mark that `now` applies.
int64_t system_now(const GameState &game) {
    return server_time::second(game);
}

// Never earlier than the saved "hwm". If the clock steps back, time stands still at the mark until
// the clock passes it, so a finished day, week or month does not come round again and its purchase
// limits stay used up.
int64_t now(const GameState &game) {
    return std::max(system_now(game), json::whole(view(game.state()), "hwm", 0));
}

// Numbers the period that contains `t`; two times share a period exactly when their keys match.
// Any period name other than the three below gives 0.
int64_t period_key(std::string_view period, int64_t t) {
    const int64_t d = floor_div(t, DAY);
    if (period == "day")
        return d;
    // Day 0 was a Thursday, so adding 3 starts weeks on Monday: Sunday 4 January 1970 is day 3 and
    // gives 6 / 7 = 0, Monday is day 4 and gives 7 / 7 = 1.
    if (period == "week")
        return floor_div(d + 3, 7);
    if (period == "month") {
        const CivilDate c = civil_from_days(d);
        // Months are numbered straight through the years, so January 1970 is 23640 and December
        // 1970 is 23651, one below January 1971.
        return c.year * 12 + c.month - 1;
    }
    return 0;
}

// The event's key comes from the feature that runs it, because its window follows no calendar
// period. Stored purchase pairs are compared with this key.
int64_t _pkey(const GameState &game, std::string_view period, int64_t t) {
    if (period == "event")
        return shipped_offer_hooks().event_period_key(game);
    return period_key(period, t);
}

// The first second of the next period, so `t` is always below it; -1 means the period has no end.
// The boundaries must stay in step with `period_key`, or a countdown would reach zero at another
// moment than the limits reset.
int64_t period_end(std::string_view period, int64_t t) {
    const int64_t d = floor_div(t, DAY);
    if (period == "day")
        return (d + 1) * DAY;
    // Undoes the Monday shift: for day 0 the week key is 0, so the end is 7 - 3 = day 4, Monday 5
    // January 1970.
    if (period == "week")
        return (floor_div(d + 3, 7) + 1) * 7 * DAY - 3 * DAY;
    if (period == "month") {
        const CivilDate c = civil_from_days(d);
        const bool december = c.month == 12;
        return days_from_civil(december ? c.year + 1 : c.year, december ? 1 : c.month + 1) * DAY;
    }
    return -1;
}

const Dict &view(const Dict &state) {
    return json::rec(state, KEY);
}

// Answers true only when it made the record. An empty state is left alone, and a value under the
// key that is not a record is replaced.
bool ensure(GameState &game) {
    const Dict &state = game.state();
    if (state.empty() || validator_kit::is_record(state.if_contains(KEY)))
        return false;
    Dict record = starting_record(system_now(game));
    // Timed offers already due when the record is made are passed over, judged before it exists.
    Dict &opened = record["opened"].as_object();
    // `condition` sees no offer record yet, so the away, stuck, funds and session counters all
    // read as 0 here. The 0 stored marks an offer as passed over: `seconds_left` treats it as
    // closed, while `opened_at` still tells it apart from -1, never opened.
    for (const Value &v : all(game)) {
        const Dict &o = v.get_object();
        if (is_timed(o) && condition(game, o))
            opened[json::text(o, "id")] = 0;
    }
    game.state()[KEY] = std::move(record);
    return true;
}

// Answers only whether the trigger holds now; it does not look at windows, limits or earlier
// purchases. "min_stage" counts solely for the away, stuck, funds and session triggers. An unknown
// type never holds, so a new one needs its branch here.
bool condition(const GameState &game, const Dict &offer) {
    const Dict &state = game.state();
    const OfferHooks &hooks = shipped_offer_hooks();
    const std::string type = trigger_type(offer);
    const int64_t value = trigger_value(offer);
    const int64_t highest = json::whole(state, "highest_stage", 0);
    const bool stage_reached = highest >= json::whole(offer, "min_stage", 0);
    const Dict &record = view(state);
    if (type == "always")
        return true;
    if (type == "stage" || type == "stage_timed")
        return highest >= value;
    if (type == "level")
        return json::whole(state, "level", 1) >= value;
    if (type == "rank" || type == "promotion_timed")
        return hooks.rank(game) >= value;
    if (type == "gate" || type == "unlock_timed")
        return hooks.gate_open(game, json::text(trigger_of(offer), "value"));
    if (type == "skill_timed")
        return int64_t(json::rec(state, "skill_ranks").size()) >= value;
    if (type == "brand_timed")
        return hooks.brand_open_count(game) >= value;
    if (type == "class_timed")
        return hooks.mantles_discovered(state) >= value;
    // "gap" is compared in seconds and the trigger's value is in days: a value of 3 needs a gap of
    // at least 259200.
    if (type == "away_timed")
        return stage_reached && json::whole(record, "gap", 0) >= value * DAY;
    if (type == "stuck_timed")
        return stage_reached && json::whole(json::rec(record, "stuck"), "n", 0) >= value;
    // Shortfalls are counted per currency, under the key that `short_key` makes from the offer's
    // "need", diamonds when it names none.
    if (type == "funds_timed")
        return stage_reached && json::whole(json::rec(record, "short"),
                                            short_key(json::text(offer, "need", "diamond")), 0) >= value;
    if (type == "session_timed")
        return stage_reached && json::whole(record, "sessions", 0) >= value;
    if (type == "event")
        return hooks.event_purchasable(game);
    if (type == "diary") {
        // The tier is empty before the diary starts and once it is finished; testing for that
        // first keeps a trigger with a blank value from matching then.
        const std::string tier = hooks.diary_tier(game);
        return !tier.empty() && tier == json::text(trigger_of(offer), "value");
    }
    return false;
}

bool is_timed(const Dict &offer) {
    return json::whole(offer, "window_hours", 0) > 0;
}

// -1 when the offer never opened or its entry is unreadable, 0 when it was passed over as the
// record was made, otherwise the second its window opened.
int64_t opened_at(const Dict &state, std::string_view id) {
    const Value *at = json::rec(view(state), "opened").if_contains(id);
    return at ? json::whole(*at, -1) : -1;
}

int64_t bought(const Dict &state, std::string_view id) {
    return std::max<int64_t>(0, json::whole(json::rec(view(state), "bought"), id, 0));
}

// The stored pair is a period key and a count. A count from another period reads as 0, so limits
// reset without a write: a daily pair of 20000 and 2 counts as 2 on day 20000 and as 0 on day
// 20001. Offers without a period use their lifetime count.
int64_t bought_in_period(const GameState &game, const Dict &offer) {
    const std::string id = json::text(offer, "id");
    const std::string period = json::text(offer, "period", "none");
    if (period == "none")
        return bought(game.state(), id);
    const Value *pair = json::rec(view(game.state()), "period").if_contains(id);
    if (!pair || !pair->is_array() || pair->get_array().size() != 2)
        return 0;
    const List &p = pair->get_array();
    if (json::whole(p[0], -1) != _pkey(game, period, now(game)))
        return 0;
    return std::max<int64_t>(0, json::whole(p[1], 0));
}

int64_t remaining(const GameState &game, const Dict &offer) {
    const int64_t max_buy = json::whole(offer, "max_buy", 0);
    if (max_buy <= 0)
        return UNLIMITED;
    // Held at 0 because the count can exceed the limit, for example when 5 were bought and the
    // catalogue now allows 3.
    return std::max<int64_t>(0, max_buy - bought_in_period(game, offer));
}

// 0 means closed or run out, -1 means no deadline, so callers must not treat the two alike. A
// timed offer follows its own window even if it also names a period.
int64_t seconds_left(const GameState &game, const Dict &offer) {
    const int64_t t = now(game);
    const std::string period = json::text(offer, "period", "none");
    if (is_timed(offer)) {
        const int64_t opened = opened_at(game.state(), json::text(offer, "id"));
        if (opened <= 0)
            return 0;
        // A 24-hour window opened at second 1000000 has 1000000 + 86400 - 1050000 = 36400 seconds
        // left at second 1050000.
        return std::max<int64_t>(0, opened + json::whole(offer, "window_hours", 0) * 3600 - t);
    }
    if (period == "event") {
        const int64_t end = shipped_offer_hooks().event_period_end(game);
        // Without an event the hook answers -1, which becomes 0 here: the offer is closed, not
        // endless.
        return end < 0 ? 0 : std::max<int64_t>(0, end - t);
    }
    if (period != "none") {
        const int64_t end = period_end(period, t);
        return end < 0 ? -1 : std::max<int64_t>(0, end - t);
    }
    return -1;
}

// Paid offers answer 0, which the mailbox's sends take as a mail that is kept, so a purchase does
// not expire. Free offers, and a null `offer`, get the catalogue's limit.
int64_t mail_hours(const GameState &game, const Dict *offer) {
    if (offer && !json::flag(*offer, "free"))
        return 0;
    return catalogue(game).free_mail_hours;
}

// Checks run from shape to content: the later blocks fetch fields as records and lists directly
// and rely on the type checks near the top, so those must stay first. The first broken rule ends
// the check with its message.
bool valid(const Dict &state, SaveCheck &check) {
    using validator_kit::fail;
    using validator_kit::is_list;
    using validator_kit::is_record;
    using validator_kit::whole_in;
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &r) {
        const Catalogue &c = catalogue(check.data);
        // Ids are judged only against a catalogue that loaded; start-up stops without one.
        auto named = [&](std::string_view id) { return !c.loaded || c.find(id); };
        // With a loaded catalogue, an id it cannot find fails the whole record, so removing an
        // offer from the catalogue also affects saves that still mention it.
        auto ids_named = [&](const Dict &map, std::string_view field) {
            for (const auto &kv : map)
                if (!named(kv.key()))
                    return fail(check, KEY,
                                fill("%s names no offer: %s", {field, std::string_view(kv.key())}));
            return true;
        };
        auto wholes_in = [&](const Value *list, double lo, double hi) {
            if (!is_list(list))
                return false;
            return std::all_of(list->get_array().begin(), list->get_array().end(),
                               [&](const Value &e) { return whole_in(&e, lo, hi); });
        };

        if (!whole_in(r.if_contains("version"), 1.0, 1.0))
            return fail(check, KEY, "version must be 1");
        if (!whole_in(r.if_contains("revision"), 0.0, STATE_NUMBER_LIMIT) ||
            !whole_in(r.if_contains("hwm"), 0.0, STATE_NUMBER_LIMIT))
            return fail(check, KEY, "revision and hwm must be whole numbers of 0 or more");
        for (const char *key : {"opened", "bought", "period", "quiz", "diary_paid"})
            if (!is_record(r.if_contains(key)))
                return fail(check, KEY, fill("%s must be a record", {key}));
        for (const char *key : {"tokens", "queue"})
            if (!is_list(r.if_contains(key)))
                return fail(check, KEY, fill("%s must be a list", {key}));
        // These may be missing, unlike the fields above, but must be records when present.
        for (const char *key : {"first", "stuck", "short", "fund"})
            if (const Value *m = r.if_contains(key); m && !m->is_object())
                return fail(check, KEY, fill("%s must be a record", {key}));
        if (const Value *fund = r.if_contains("fund")) {
            if (!ids_named(fund->get_object(), "fund"))
                return false;
            for (const auto &kv : fund->get_object()) {
                const Dict *o = c.find(kv.key());
                // The count may reach the number of the offer's stage rewards, so five steps allow
                // 0 to 5. No offer is found here only when the catalogue did not load, and then
                // just the general bound applies.
                const double steps = o ? double(json::list(*o, "stage_rewards").size()) : STATE_NUMBER_LIMIT;
                if (!whole_in(&kv.value(), 0.0, steps))
                    return fail(check, KEY, "fund counts must lie within the offer's steps");
            }
        }
        for (const char *key : {"seen", "gap", "sessions"})
            if (!validator_kit::absent_or_whole_in(r, key, 0.0, STATE_NUMBER_LIMIT))
                return fail(check, KEY, fill("%s must be a whole number of 0 or more", {key}));
        if (const Value *drip = r.if_contains("drip")) {
            if (!drip->is_array() || int64_t(drip->get_array().size()) > DRIP_LIMIT)
                return fail(check, KEY, "drip must be a list of at most 100 payouts");
            for (const Value &e : drip->get_array()) {
                const Dict *d = e.if_object();
                if (!d || !validator_kit::is_text(d->if_contains("id")) ||
                    !whole_in(d->if_contains("from"), 0.0, STATE_NUMBER_LIMIT) ||
                    !whole_in(d->if_contains("days"), 1.0, double(DAYS_LIMIT)) ||
                    !whole_in(d->if_contains("sent"), 0.0, double(DAYS_LIMIT)))
                    return fail(check, KEY, "drip entries must be daily payout records");
                // Reading the id as a string depends on the text check just above.
                if (!named(d->at("id").get_string()))
                    return fail(
                        check, KEY,
                        fill("drip names no offer: %s", {std::string_view(d->at("id").get_string())}));
            }
        }
        const List &tokens = r.at("tokens").get_array();
        if (int64_t(tokens.size()) > TOKEN_KEEP ||
            !std::all_of(tokens.begin(), tokens.end(), [](const Value &t) { return t.is_string(); }))
            return fail(check, KEY, "tokens must be at most 256 texts");
        const Dict &opened = r.at("opened").get_object();
        if (!ids_named(opened, "opened"))
            return false;
        // -1 is accepted because `opened_at` reads it the same as a missing entry.
        for (const auto &kv : opened)
            if (!whole_in(&kv.value(), -1.0, STATE_NUMBER_LIMIT))
                return fail(check, KEY, "opened times must be whole numbers of -1 or more");
        const Dict &counts = r.at("bought").get_object();
        if (!ids_named(counts, "bought"))
            return false;
        for (const auto &kv : counts)
            if (!whole_in(&kv.value(), 0.0, double(BOUGHT_LIMIT)))
                return fail(check, KEY, "bought counts must be whole numbers from 0 to 1000000");
        const Dict &periods = r.at("period").get_object();
        if (!ids_named(periods, "period"))
            return false;
        for (const auto &kv : periods) {
            const List *pair = kv.value().if_array();
            if (!pair || pair->size() != 2 || !whole_in(&(*pair)[0], 0.0, STATE_NUMBER_LIMIT) ||
                !whole_in(&(*pair)[1], 0.0, double(BOUGHT_LIMIT)))
                return fail(check, KEY, "period entries must be a period key and a count");
        }
        // The queue may be empty or name an offer twice; only the names are judged.
        for (const Value &id : r.at("queue").get_array())
            if (!id.is_string() || !named(id.get_string()))
                return fail(check, KEY, "queue must name offers");
        const Dict &quiz = r.at("quiz").get_object();
        if (!ids_named(quiz, "quiz"))
            return false;
        // All three lists must be present, though each may be empty.
        for (const auto &kv : quiz) {
            const Dict *q = kv.value().if_object();
            if (!q || !wholes_in(q->if_contains("done"), 0.0, 16.0) ||
                !wholes_in(q->if_contains("free"), 0.0, 16.0) ||
                !wholes_in(q->if_contains("paid"), 0.0, 16.0))
                return fail(check, KEY, "quiz entries must hold done, free and paid question lists");
        }
        // Tiers come from a fixed list in the code, not the catalogue, so they are checked even
        // when the catalogue did not load.
        for (const auto &kv : r.at("diary_paid").get_object()) {
            if (std::find(DIARY_TIERS.begin(), DIARY_TIERS.end(), std::string_view(kv.key())) ==
                DIARY_TIERS.end())
                return fail(check, KEY,
                            fill("diary_paid names no diary tier: %s", {std::string_view(kv.key())}));
            if (!wholes_in(&kv.value(), 0.0, 1000.0))
                return fail(check, KEY, "diary_paid must hold lists of scores from 0 to 1000");
        }
        return true;
    });
}

} // namespace offers
