/*
 * Decides when the player may be asked for a review and carries out the ask, with its history in a
 * small text file. After `start`, `note` passes a moment to `mark`, which checks it against the
 * rules, and `frame` counts down the waits, checks the rules again and calls the plugin. The rule
 * functions read the file afresh at each call, so the file is the only state they share.
 * `rate_now` is a separate path that leaves the file alone.
 */
#include "cloud/play_review.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/plugin.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int64_t REVIEW_NUMBER_MOST = int64_t(1) << 40;
// Far above the minimum gap of 604800 seconds, so a player without a recorded ask passes the gap
// rule.
constexpr int64_t REVIEW_NEVER_ASKED = int64_t(1) << 40;

template <size_t N> bool review_in(const std::array<std::string_view, N> &list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::string_view review_trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Lines are split at '\n' alone, so a file with "\r\n" endings leaves a '\r' here.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<int64_t> review_number(std::string_view s) {
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole text must be the number: "12x" stops before the end and is refused. `from_chars`
    // accepts a minus sign, hence the check below zero.
    if (ec != std::errc() || end != s.data() + s.size() || n < 0 || n > REVIEW_NUMBER_MOST)
        return std::nullopt;
    return n;
}

// A quoted text as written by `write_config`; a text with a quote or a line break inside is refused.
std::string review_text(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    if (s.find('"') != std::string_view::npos)
        return "";
    return std::string(s);
}

} // namespace

void play_review::boot(const PluginRegistry *plugins) {
    if (plugins && plugins->offers("reviewRequest"))
        log_line::info("MORVANE_REVIEW",
                       "in-app review through the " + std::string(MORVANE_CLOUD) + " plugin");
    else
        log_line::info("MORVANE_REVIEW", "no in-app review on this platform");
}

bool play_review::supported(const CloudPlugin *plugin) {
    return plugin && plugin->has_signal("review_result") && plugin->has_method("reviewRequest");
}

namespace play_review {

std::optional<Config> read_config(FileSystem &files, std::string_view path) {
    Config c;
    // A missing file gives an empty record that may be filled and written. An unreadable one gives
    // none, which blocks asking and stops the functions that would rewrite the file.
    if (!files.exists(path))
        return c;
    const std::optional<std::string> text = files.read_text(path);
    if (!text)
        return std::nullopt;
    bool in_review = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = review_trim(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (line.starts_with("[")) {
            // Any other section header ends the review section, so the keys below it are skipped.
            in_review = line == "[review]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!in_review || eq == std::string_view::npos)
            continue;
        const std::string_view key = review_trim(line.substr(0, eq));
        const std::string_view value = review_trim(line.substr(eq + 1));
        if (key == "first_seen_unix")
            c.first_seen_unix = review_number(value).value_or(0);
        else if (key == "asked_unix")
            c.asked_unix = review_number(value).value_or(0);
        else if (key == "asks")
            c.asks = review_number(value);
        else if (key == "asked_version")
            c.asked_version = review_text(value);
        else if (key == "deferred") {
            c.deferred = review_text(value);
            // The stored kind later becomes the pending moment without passing `mark`, so unknown
            // names are removed here.
            if (!review_in(MILESTONES, c.deferred))
                c.deferred.clear();
        }
    }
    return c;
}

// Unset fields are left out and read back as their defaults. `asks` is written even at 0, because
// a present 0 differs from a missing count in `ask_count`.
bool write_config(FileSystem &files, std::string_view path, const Config &c) {
    std::string out = "[review]\n";
    if (c.first_seen_unix > 0)
        out += "first_seen_unix=" + std::to_string(c.first_seen_unix) + "\n";
    if (!c.asked_version.empty())
        out += "asked_version=\"" + c.asked_version + "\"\n";
    if (c.asked_unix > 0)
        out += "asked_unix=" + std::to_string(c.asked_unix) + "\n";
    if (c.asks)
        out += "asks=" + std::to_string(*c.asks) + "\n";
    if (!c.deferred.empty())
        out += "deferred=\"" + c.deferred + "\"\n";
    return files.write_text(path, out).ok;
}

// The result is negative when the device clock now stands before the recorded ask.
int64_t since_last_ask(FileSystem &files, std::string_view path, int64_t now) {
    const std::optional<Config> c = read_config(files, path);
    if (!c || c->asked_unix <= 0)
        return REVIEW_NEVER_ASKED;
    return now - c->asked_unix;
}

bool asked_this_version(FileSystem &files, std::string_view path, std::string_view version) {
    const std::optional<Config> c = read_config(files, path);
    return c && !c->asked_version.empty() && c->asked_version == version;
}

// A record without a first seen time is blocked, so `note_first_seen` has to run before any moment
// can pass. Example: 50000 s after the first sight, "promotion" is blocked by the first day, while
// "stage_25" goes on to the version and gap rules.
bool blocked(FileSystem &files, std::string_view path, int64_t now, std::string_view kind,
             std::string_view version) {
    const std::optional<Config> c = read_config(files, path);
    if (!c || c->first_seen_unix <= 0 || c->ask_count() >= MAX_AUTO_ASKS)
        return true;
    if (now - c->first_seen_unix < FIRST_DAY_S && !review_in(FIRST_DAY_OK, kind))
        return true;
    if (!c->asked_version.empty() && c->asked_version == version)
        return true;
    const int64_t since = c->asked_unix > 0 ? now - c->asked_unix : REVIEW_NEVER_ASKED;
    // An ask dated in the future gives a negative gap and does not block; otherwise a clock once
    // set ahead could hold back asks for a long time.
    return since >= 0 && since < MIN_GAP_DAYS * 86400;
}

// An empty `deferred` is required, so the first kept moment stays and later ones do not replace
// it.
bool first_day_only(FileSystem &files, std::string_view path, int64_t now) {
    const std::optional<Config> c = read_config(files, path);
    return c && c->first_seen_unix > 0 && now - c->first_seen_unix < FIRST_DAY_S &&
           c->asks.value_or(0) < MAX_AUTO_ASKS && c->deferred.empty();
}

void note_first_seen(FileSystem &files, std::string_view path, int64_t now) {
    std::optional<Config> c = read_config(files, path);
    if (!c || c->first_seen_unix > 0)
        return;
    c->first_seen_unix = now;
    write_config(files, path, *c);
}

void mark_asked(FileSystem &files, std::string_view path, int64_t now, std::string_view version) {
    std::optional<Config> c = read_config(files, path);
    if (!c)
        return;
    // Counted before `asked_unix` is set. On an empty record `ask_count` gives 0 and `asks`
    // becomes 1; with the time set first it would give 1 and the first ask would count as 2.
    c->asks = c->ask_count() + 1;
    c->asked_version = std::string(version);
    c->asked_unix = now;
    write_config(files, path, *c);
}

void store_deferred(FileSystem &files, std::string_view path, std::string_view kind) {
    std::optional<Config> c = read_config(files, path);
    if (!c)
        return;
    c->deferred = std::string(kind);
    write_config(files, path, *c);
}

void Prompt::start(Setup setup) {
    setup_ = std::move(setup);
    started_ = setup_.files && setup_.clock;
    if (!started_)
        return;
    // A moment noted before the start is forgotten, as it was never checked against the rules.
    kind_.clear();
    if (setup_.plugin)
        result_link_ = setup_.plugin->connect("review_result", [](const std::string &text) {
            log_line::info("MORVANE_REVIEW", "result " + text);
        });
    note_first_seen(*setup_.files, setup_.path, now());
}

int64_t Prompt::now() const {
    return json::saturate_int64(std::floor(setup_.clock->unix_ms() / 1000.0));
}

void Prompt::note(std::string_view kind) {
    if (started_) {
        mark(kind);
        return;
    }
    if (review_in(MILESTONES, kind))
        kind_ = std::string(kind);
}

void Prompt::mark(std::string_view kind) {
    // Once started, the first accepted moment holds the place and later ones are ignored until it
    // is asked or cleared.
    if (!review_in(MILESTONES, kind) || !kind_.empty())
        return;
    FileSystem &files = *setup_.files;
    if (blocked(files, setup_.path, now(), kind, setup_.version)) {
        if (first_day_only(files, setup_.path, now())) {
            store_deferred(files, setup_.path, kind);
            log_line::info("MORVANE_REVIEW", "deferred " + std::string(kind));
        }
        // Called for each blocked milestone, whether or not it was also kept for later.
        if (setup_.blocked_moment)
            setup_.blocked_moment();
        return;
    }
    kind_ = std::string(kind);
    settle_left_ = SETTLE;
    // Zero makes the first calm check fall on the frame in which the settling ends.
    calm_left_ = 0.0;
    log_line::info("MORVANE_REVIEW", "milestone " + kind_);
}

void Prompt::frame(double dt, const std::function<bool()> &calm) {
    if (!started_)
        return;
    // A NaN step would make the timer comparisons false and end the waits at once; a negative one
    // would lengthen them.
    const double step = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    FileSystem &files = *setup_.files;
    if (kind_.empty()) {
        // With nothing pending, the file is read once per 30 s of frame time instead of at each
        // frame.
        if ((defer_left_ -= step) > 0.0)
            return;
        defer_left_ = DEFER_POLL;
        std::optional<Config> c = read_config(files, setup_.path);
        if (!c || c->deferred.empty())
            return;
        const bool asked_before = c->asked_unix > 0;
        // The empty kind is not among the first day's exceptions, so a kept moment waits until
        // that day is over.
        if (blocked(files, setup_.path, now(), "", setup_.version)) {
            // Some ask was already made: the kept moment has had its turn.
            if (asked_before) {
                c->deferred.clear();
                write_config(files, setup_.path, *c);
            }
            return;
        }
        // From here the moment lives in memory only; the file no longer holds it.
        kind_ = c->deferred;
        c->deferred.clear();
        write_config(files, setup_.path, *c);
        settle_left_ = SETTLE;
        calm_left_ = 0.0;
        log_line::info("MORVANE_REVIEW", "milestone " + kind_ + " (kept from the first day)");
        return;
    }
    // The frame that uses up the settling time falls through to the calm check. With steps of 0.5
    // s that is the fourth frame.
    if (settle_left_ > 0.0 && (settle_left_ -= step) > 0.0)
        return;
    if ((calm_left_ -= step) > 0.0)
        return;
    calm_left_ = CALM_POLL;
    // Checked again because the wait for a calm screen has no limit and the file or the time may
    // have changed. A moment that is now blocked is dropped.
    if (blocked(files, setup_.path, now(), kind_, setup_.version)) {
        kind_.clear();
        return;
    }
    // The moment stays pending and is tried again after `CALM_POLL`. A missing `calm` counts as
    // not calm.
    if (!calm || !calm())
        return;
    // Taken out first, so `pending` is already empty when the `asked` callback runs.
    const std::string kind = std::move(kind_);
    kind_.clear();
    log_line::info("MORVANE_REVIEW", "ask after " + kind);
    if (setup_.asked)
        setup_.asked(kind);
    // Recorded before the plugin is called and also without a plugin, so the ask counts whatever
    // comes back.
    mark_asked(files, setup_.path, now(), setup_.version);
    if (setup_.plugin)
        setup_.plugin->call("reviewRequest", List{});
}

std::string rate_now(const std::function<void()> &open_store, const std::shared_ptr<CloudPlugin> &plugin,
                     const Clock &clock) {
    if (!supported(plugin.get())) {
        if (open_store)
            open_store();
        return "store";
    }
    const double asked_ms = clock.monotonic_ms();
    // The handler needs the connection that `connect` has yet to return, so both share this
    // holder. It lets the handler disconnect itself and answer one result only.
    auto link = std::make_shared<Connection>();
    // The handler keeps a plain pointer, so the clock must outlive the wait for the result.
    const Clock *at = &clock;
    *link = plugin->connect("review_result", [link, open_store, asked_ms, at](const std::string &text) {
        link->disconnect();
        const json::Parsed parsed = json::parse_object(text);
        const bool ok = parsed.ok() && json::flag(parsed.value.get_object(), "ok");
        // Asked at 10000 ms and answered at 11200 ms is 1200 ms, under the 1500 ms limit: the
        // store opens even if the result says ok.
        const bool quick = at->monotonic_ms() - asked_ms < INSTANT_S * 1000.0;
        log_line::info("MORVANE_REVIEW", "rate result " + text + (quick ? " quick" : " slow"));
        if ((!ok || quick) && open_store)
            open_store();
    });
    // Called after connecting, so a result sent during the call itself still reaches the handler.
    plugin->call("reviewRequest", List{});
    return "card";
}

} // namespace play_review
