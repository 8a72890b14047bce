/*
 * Checks a configuration document, builds the session's fields from it and seeds the store with
 * the packaged one. `faults` and `session_fields` share the same small readers, so a value
 * reported as unreadable is also one the session turns into off, 0 or an empty event. `install`
 * runs on the store alone and uses the same whole-number reader to compare revisions. Nothing is
 * kept between calls.
 */
#include "cloud/emulated_config.h"

#include "base/format.h"
#include "base/log.h"
#include "cloud/server_functions.h"
#include "cloud/server_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace emulated_config {

namespace {

// A present value that is no whole number within [0, most].
bool config_bad_whole(const Dict &app, std::string_view key, int64_t most) {
    // Missing and null both pass, as the caller then falls back to 0. The limits used here are far
    // below 2^53, so comparing as doubles is exact. 2.5 fails the truncation test and -1 the range
    // test.
    const Value *v = app.if_contains(key);
    if (!v || v->is_null())
        return false;
    const std::optional<double> n = json::finite_of(v);
    return !n || *n < 0.0 || *n > double(most) || std::trunc(*n) != *n;
}

int64_t config_whole(const Dict &app, std::string_view key) {
    return config_bad_whole(app, key, CODE_MAX) ? 0 : std::max<int64_t>(0, json::whole(app, key, 0));
}

bool config_id_ok(std::string_view id) {
    return !id.empty() && id.size() <= EVENT_ID_MAX && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Why the event window cannot be read, "" when it can.
std::string config_window_fault(const Dict &app) {
    // The order matters: each type is tested before its getter is used. A missing `shop_days`
    // passes and is later read as 0, which leaves no separate shop days.
    const Value *v = app.if_contains(EVENT_WINDOW);
    if (!v)
        return "missing";
    if (!v->is_object())
        return "not a record";
    const Dict &w = v->get_object();
    const Value *id = w.if_contains("id");
    if (!id || !id->is_string() || !config_id_ok(id->get_string()))
        return "id not 1 to 40 of a-z, 0-9 and _";
    if (config_bad_whole(w, "shop_days", SHOP_DAYS_MAX))
        return "shop_days not a whole number from 0 to 27";
    return "";
}

// The text "true" or the number 1 leaves a switch off, just as a missing key does.
bool config_switch(const Dict &app, std::string_view key) {
    const Value *v = app.if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

} // namespace

std::vector<std::string> faults(const Dict &app) {
    std::vector<std::string> out;
    for (std::string_view key : SWITCHES)
        if (const Value *v = app.if_contains(key); v && !v->is_bool())
            out.push_back(std::string(key) + ": not true or false");
    for (std::string_view key : {"min_code", "latest_code", "world", "revision"})
        if (config_bad_whole(app, key, CODE_MAX))
            out.push_back(std::string(key) + ": not a whole number from 0");
    // Without the event on, its window is never read.
    if (config_switch(app, "event"))
        if (std::string why = config_window_fault(app); !why.empty())
            out.push_back(std::string(EVENT_WINDOW) + ": " + why);
    return out;
}

Dict month_window(std::string_view id, int64_t shop_days, int64_t t) {
    using namespace std::chrono;
    // Flooring rounds towards the past, so a `t` before 1970 still lands in its own day.
    const sys_days day{floor<days>(sys_seconds{seconds{t}})};
    const year_month_day date{day};
    const year_month month{date.year(), date.month()};
    const int64_t start = duration_cast<seconds>(sys_days{month / 1}.time_since_epoch()).count();
    // Adding a month carries into the next year, so December's shop ends on 1 January.
    const int64_t shop_end =
        duration_cast<seconds>(sys_days{(month + months{1}) / 1}.time_since_epoch()).count();
    // With `shop_days` 5 in January 2027, `shop_end` is 1 February 00:00 and `end` is 27 January
    // 00:00. The clamp to 27 keeps at least one day of tasks even in a February of 28 days.
    const int64_t end = shop_end - std::clamp<int64_t>(shop_days, 0, SHOP_DAYS_MAX) * 86400;
    return Dict{{"id", fill("%s_%04d_%02d",
                            {std::string(id), int64_t(int(date.year())), int64_t(unsigned(date.month()))})},
                {"start", start},
                {"end", end},
                {"shop_end", shop_end}};
}

Dict session_fields(const Dict &app, int64_t t) {
    Dict features;
    for (std::string_view key : SWITCHES)
        features[key] = config_switch(app, key);
    // Must follow the loop, which has already stored the switch's own value: "guild_beast" true
    // with "guild" false ends up false here.
    features["guild_beast"] = config_switch(app, "guild") && config_switch(app, "guild_beast");
    Dict event;
    if (config_switch(app, "event") && config_window_fault(app).empty()) {
        const Dict &w = json::rec(app, EVENT_WINDOW);
        event = month_window(json::text(w, "id"), json::whole(w, "shop_days", 0), t);
    } else {
        // The loop may have set this true while the window cannot be read, so it is taken back and
        // `event` stays empty.
        features["event"] = false;
    }
    return Dict{{"features", std::move(features)},
                {"event", std::move(event)},
                {"min_code", config_whole(app, "min_code")},
                {"latest_code", config_whole(app, "latest_code")},
                {"world", config_whole(app, "world")}};
}

bool install(ServerStore &store, const std::optional<std::string> &packaged) {
    if (!packaged) {
        log_line::warn("MORVANE_SERVER", fill("server config %s missing: every feature stays off", {PATH}));
        return true;
    }
    json::Parsed parsed = json::parse_object(*packaged);
    if (!parsed.ok()) {
        log_line::warn("MORVANE_SERVER", fill("server config %s unreadable (%s): every feature stays off",
                                              {PATH, parsed.error}));
        return true;
    }
    const Dict &file = parsed.value.get_object();
    const std::optional<Dict> stored = store.get(server_functions::APP_CONFIG);
    // Checked before a missing document is believed, otherwise a failed read would look like an
    // empty store and lead to a write.
    if (!store.last_error().empty())
        return false;
    // Equal revisions keep the stored document: 3 against 3 changes nothing, 4 against 3 writes.
    // An unreadable revision counts as 0, so a packaged file without one is written only into a
    // store that has no configuration.
    if (stored && config_whole(*stored, "revision") >= config_whole(file, "revision"))
        return true;
    if (!store.put(server_functions::APP_CONFIG, file))
        return false;
    log_line::info("MORVANE_SERVER",
                   fill("server config revision %d written from %s", {config_whole(file, "revision"), PATH}));
    return true;
}

} // namespace emulated_config
