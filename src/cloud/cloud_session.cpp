// The cloud sync node's server session, online flag, gate and timers, the world reset and the diamond
// cap (the account side is cloud_sync.cpp).

#include "base/format.h"
#include "base/log.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"

#include <cmath>
#include <optional>

namespace {

// Beyond these a server number is a broken reply, not a value to act on.
constexpr double SESSION_MAX_SERVER_MS = 1e15;
// Ten years of 365 days, 315360000 seconds.
constexpr double SESSION_MAX_CAP_S = 10.0 * 365 * 86400;
constexpr double SESSION_MAX_DIAMONDS = 1e12;
// The largest signed 32-bit number; it bounds the version codes and the world number.
constexpr double SESSION_MAX_CODE = 2147483647.0;

} // namespace

// The reply's numbers, each checked before it becomes a whole number.
struct CloudSessionReply {
    double server_ms = 0.0;
    double offline_cap_s = 0.0;
    // Stays empty when the reply has no such object, and an empty record then replaces the flags
    // of the session before.
    Dict features;
    Dict event;
    // Negative means no cap: `apply_wallet_cap` leaves the wallet alone.
    int64_t wallet_cap = -1;
    int64_t min_code = 0;
    int64_t latest_code = 0;
    // A world left at 0 never exceeds a recorded one, so a reply without the field cannot start a
    // reset.
    int64_t world = 0;
};

namespace {

// A present field must be a finite number within [lo, hi]; a missing one keeps `out`.
bool session_number(const Dict &data, std::string_view key, double lo, double hi, double &out) {
    // A null counts as missing, so `out` keeps its default and the reply stays acceptable.
    const Value *v = data.if_contains(key);
    if (!v || v->is_null())
        return true;
    std::optional<double> n = json::finite_of(v);
    if (!n || *n < lo || *n > hi)
        return false;
    out = *n;
    return true;
}

// Takes the present value of `out` through a double, so a missing field gives the default back
// unchanged. The range is checked before the cast, which keeps the conversion from overflowing; a
// fraction is cut towards zero, 41.9 becoming 41.
bool session_whole(const Dict &data, std::string_view key, double lo, double hi, int64_t &out) {
    double n = double(out);
    if (!session_number(data, key, lo, hi, n))
        return false;
    out = int64_t(std::trunc(n));
    return true;
}

// All or nothing for the numbers: one that is out of range rejects the whole reply, and
// `on_session` treats that like a failed call. A features, event or wallet_cap field that is not
// an object is merely ignored.
std::optional<CloudSessionReply> session_parse(const Dict &data) {
    CloudSessionReply r;
    // `session_number` lets a missing key pass, so the presence of this one is tested separately.
    if (!data.if_contains("server_ms"))
        return std::nullopt;
    if (!session_number(data, "server_ms", 0.0, SESSION_MAX_SERVER_MS, r.server_ms))
        return std::nullopt;
    if (!session_number(data, "offline_cap_s", 0.0, SESSION_MAX_CAP_S, r.offline_cap_s))
        return std::nullopt;
    if (const Value *v = data.if_contains("features"); v && v->is_object())
        r.features = v->get_object();
    if (const Value *v = data.if_contains("event"); v && v->is_object())
        r.event = v->get_object();
    // The range starts at -1 so that the server can also say "no cap" outright.
    if (const Value *v = data.if_contains("wallet_cap"); v && v->is_object())
        if (!session_whole(v->get_object(), "diamond", -1.0, SESSION_MAX_DIAMONDS, r.wallet_cap))
            return std::nullopt;
    if (!session_whole(data, "min_code", 0.0, SESSION_MAX_CODE, r.min_code) ||
        !session_whole(data, "latest_code", 0.0, SESSION_MAX_CODE, r.latest_code) ||
        !session_whole(data, "world", 0.0, SESSION_MAX_CODE, r.world))
        return std::nullopt;
    return r;
}

// An empty prefix matches every name; callers that filter files must make sure the save name is
// not empty.
bool session_starts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// A file of an earlier reset: "world<N>.bak.<save name>...".
bool session_is_quarantine(std::string_view name, std::string_view save_name) {
    if (!session_starts_with(name, "world"))
        return false;
    // Starts behind the five letters of "world". For "world12.bak.save.json" the digits end at 7,
    // ".bak." follows there and the save name is looked for from 12.
    size_t i = 5;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9')
        ++i;
    // At least one digit is required. The order of the tests matters: only once ".bak." has
    // matched is i + 5 sure to lie within the name, and `substr` throws beyond its end.
    return i > 5 && session_starts_with(name.substr(i), ".bak.") &&
           session_starts_with(name.substr(i + 5), save_name);
}

} // namespace

// Without the required gate the mode stays empty, so callers may ask for a gate in either setting.
// The host is told even when the mode is the same as before.
void CloudSync::show_gate(std::string mode) {
    if (!online_required_)
        return;
    gate_mode_ = std::move(mode);
    if (host_.gate_changed)
        host_.gate_changed();
}

void CloudSync::hide_gate() {
    if (gate_mode_.empty())
        return;
    gate_mode_.clear();
    if (host_.gate_changed)
        host_.gate_changed();
}

bool CloudSync::gate_offers_google() const {
    return !signed_in() && backend_ && backend_->available();
}

// Once a sign-in other than an anonymous one has been recorded, guest play is closed, unless
// Google sign-in cannot be used on this device and guest play is what remains.
bool CloudSync::gate_allows_guest() const {
    return !meta_.account_used || !google_available();
}

// The error text may outlive the sign-in gate, so it is given out in that mode only.
std::string CloudSync::gate_error_text() const {
    return gate_mode_ == "signin" ? auth_error_ : std::string();
}

// A full session also reports the clock figures and the app code and brings back the settings that
// `apply_full_session` takes over; the other kind only renews the server time. Sign-in asks for
// the full one, heartbeat and resume for the short one.
void CloudSync::start_session(bool full) {
    // One session at a time per account: a switch of account does not wait for the old one's answer.
    if ((session_in_flight_ != 0 && session_uid_ == uid_) || !signed_in() || !backend_)
        return;
    // The number lets `on_session` recognise the answer to the newest request; a late answer to an
    // older one must not clear the in-flight mark.
    const int64_t seq = ++session_seq_;
    session_in_flight_ = seq;
    session_uid_ = uid_;
    const std::string asked_for = uid_;
    Dict data{{"mode", full ? "full" : "time"}};
    if (full) {
        const double skew = server_clock_ ? server_clock_->last_skew_s() : 0.0;
        data["clock_skew_s"] = json::saturate_int64(std::trunc(skew));
        data["clock_tamper"] = server_clock_ ? server_clock_->tamper_events() : int64_t(0);
        data["app_code"] = app_version::CODE;
    }
    backend_->op(
        "call", Dict{{"name", "session"}, {"data", std::move(data)}},
        [this, seq, asked_for, full](const Dict &reply) { on_session(seq, asked_for, full, reply); });
}

// Takes an answer through checking, clock sync and, for a full session, the settings, and goes
// online only at the end. A refused reply and a malformed one both end in `connection_lost`.
void CloudSync::on_session(int64_t seq, const std::string &asked_for, bool full, const Dict &reply) {
    // Whatever the answer, even the transport's own time-out, the next session may be asked for.
    if (seq == session_in_flight_)
        session_in_flight_ = 0;
    // An answer for an account that is no longer signed in is dropped. While an update verdict
    // stands, answers are dropped too, since going online would hide the update gate.
    if (uid_ != asked_for || !update_verdict_.empty())
        return;
    // Kept so that `session_tick` repeats the kind of session that failed.
    retry_full_ = full;
    std::optional<CloudSessionReply> parsed;
    if (json::flag(reply, "ok"))
        parsed = session_parse(json::rec(reply, "data"));
    if (!parsed) {
        log_line::warn("MORVANE_ONLINE", fill("session failed %s %s", {json::text(reply, "error_code"),
                                                                       json::text(reply, "functions_code")}));
        connection_lost();
        return;
    }
    double skew = 0.0;
    if (server_clock_)
        skew = server_clock_->sync(parsed->server_ms);
    // The skew counts in both directions and keeps its sign: if -150 seconds is past the
    // threshold, it is logged as -2 minutes.
    if (std::fabs(skew) > ServerClock::SKEW_S)
        log_event("clock_skew", Dict{{"minutes", json::saturate_int64(std::trunc(skew / 60.0))}});
    // False means that the update gate or, after a world reset, the sign-in gate is up;
    // `set_online` would take it down.
    if (full && !apply_full_session(*parsed, skew))
        return;
    // Every accepted session renews the time, so the next heartbeat is a full interval away.
    heartbeat_ = 0.0;
    set_online(true);
}

// The settings come first, then the version check, the world check and the compare. Each check can
// end the session with false, and the steps behind it are then left out.
bool CloudSync::apply_full_session(const CloudSessionReply &r, double skew) {
    if (server_clock_)
        server_clock_->set_offline_cap(r.offline_cap_s);
    features_ = r.features;
    if (game_.set_ash_hour)
        game_.set_ash_hour(json::flag(features_, "ash_hour"));
    // An event record without its flag counts as no event, and the empty window replaces one set
    // earlier.
    if (game_.set_event_window)
        game_.set_event_window(json::flag(features_, "event") ? r.event : Dict{});
    wallet_cap_diamond_ = r.wallet_cap;
    // Before the local save is loaded there is nothing to cut; `local_ready` applies the stored
    // cap then.
    if (local_ready_)
        apply_wallet_cap();
    log_line::info("MORVANE_ONLINE",
                   fill("session ok world=%d cap=%d skew=%d",
                        {r.world, wallet_cap_diamond_, json::saturate_int64(std::trunc(skew))}));
    // Only the gate can ask for an update; without it the codes change nothing.
    if (online_required_)
        update_verdict_ = app_version::verdict(app_version::CODE, r.min_code, r.latest_code);
    if (!update_verdict_.empty()) {
        show_gate(update_verdict_ == "required" ? "update_required" : "update_available");
        return false;
    }
    // Must precede the compare: after a reset the account is signed out and the old progress has
    // been moved away.
    if (enter_world(r.world))
        return false;
    // Without the gate the compare was asked for at the sign-in.
    if (online_required_)
        request_compare();
    return true;
}

// Timers, gate and pause are brought up to date on every call, while `online_changed` goes out
// only when the flag really changes.
void CloudSync::set_online(bool on) {
    const bool changed = online_ != on;
    online_ = on;
    if (on) {
        // Both countdowns belong to the outage that just ended; left running they would start a
        // needless retry or drop.
        reconnect_timer_ = -1.0;
        offline_timer_ = -1.0;
        hide_gate();
        if (online_required_ && host_.pause_game)
            host_.pause_game(false);
        // Opens with the first successful session; later drops show "reconnecting" instead of
        // closing it again.
        if (!gate_open_) {
            gate_open_ = true;
            gate_passed.emit();
        }
    } else {
        // Only a game that was already let in is paused.
        if (online_required_ && gate_open_ && host_.pause_game)
            host_.pause_game(true);
        show_gate(gate_open_ ? "reconnecting" : "offline");
        // A running countdown is left alone, so repeated failures do not keep pushing the retry
        // back.
        if (reconnect_timer_ < 0.0)
            reconnect_timer_ = RECONNECT;
    }
    if (changed)
        online_changed.emit(on);
}

void CloudSync::connection_lost() {
    if (online_required_ || server_session_)
        set_online(false);
}

// An event without the "online" field counts as online. Further offline events do not restart the
// grace time that is already running.
void CloudSync::on_net_event(const Dict &event) {
    if (json::flag(event, "online", true)) {
        offline_timer_ = -1.0;
        if (!online_)
            retry_connection();
    } else if (offline_timer_ < 0.0) {
        offline_timer_ = OFFLINE_GRACE;
    }
}

// Tries the first step that is missing: the failed sign-in, the transport's start, a silent
// sign-in or the session. It serves the required gate only; `session_tick` repeats sessions
// without it.
void CloudSync::retry_connection() {
    if (!online_required_ || online_)
        return;
    // On the sign-in gate with an error showing, a retry repeats the kind of sign-in that failed.
    if (!signed_in() && !auth_error_.empty() && gate_mode_ == "signin") {
        if (failed_kind_ == "guest") {
            play_as_guest();
            return;
        }
        if (failed_kind_ == "google") {
            sign_in();
            return;
        }
    }
    auth_error_.clear();
    // A retry must not lead around a standing update verdict, so it only shows that gate again.
    if (!update_verdict_.empty()) {
        show_gate(update_verdict_ == "required" ? "update_required" : "update_available");
        return;
    }
    show_gate(gate_open_ ? "reconnecting" : "connecting");
    gate_wait_ = 0.0;
    // Set before the attempt, so one that brings no result is followed by another.
    reconnect_timer_ = RECONNECT;
    if (!backend_ || !backend_->available())
        return;
    // A start that failed in `setup` is tried again here, and only a good one lets the sign-in go
    // on.
    if (!json::flag(init_info_, "firebase")) {
        init_info_ = backend_->initialize();
        if (!json::flag(init_info_, "firebase")) {
            show_gate("offline");
            return;
        }
        gms_ok_ = json::flag(init_info_, "gms_ok", true);
        set_status("guest");
    }
    if (!signed_in()) {
        interactive_ = false;
        backend_->sign_in(false, meta_.signed_in_before);
    } else {
        // Until the gate has opened once the settings are still needed; after that the time is
        // enough.
        start_session(!gate_open_);
    }
}

// Only an optional update can be skipped; "required" keeps the gate up.
void CloudSync::skip_update() {
    if (update_verdict_ != "available")
        return;
    update_verdict_.clear();
    // `apply_full_session` returned at the verdict, before its own compare, so it is asked for
    // here.
    request_compare();
    heartbeat_ = 0.0;
    set_online(true);
}

void CloudSync::tick(double dt) {
    if (backend_)
        backend_->poll();
    settle_cap_spend();
    // The two ticks exclude each other: one drives the gate and its retries, the other only
    // repeats sessions in the background. Without a server session neither runs.
    if (online_required_)
        online_tick(dt);
    else if (server_session_)
        session_tick(dt);
    sync_tick(dt);
    social_->tick(dt);
}

// A negative timer is switched off. Each is set back to -1 before its action, so that the action
// can start it anew.
void CloudSync::online_tick(double dt) {
    if (auth_backoff_ >= 0.0) {
        auth_backoff_ -= dt;
        if (auth_backoff_ <= 0.0) {
            auth_backoff_ = -1.0;
            if (!signed_in())
                auto_retry();
        }
    }
    if (offline_timer_ >= 0.0) {
        offline_timer_ -= dt;
        if (offline_timer_ <= 0.0) {
            offline_timer_ = -1.0;
            // The network is asked once more when the grace ends; a drop that has passed by then
            // costs nothing.
            if (!backend_->network_online())
                connection_lost();
        }
    }
    if (!online_) {
        // Only the wait for the first connection can time out, and only in the "connecting" mode:
        // a sign-in or update gate stays as it is.
        if (!gate_open_) {
            gate_wait_ += dt;
            if (gate_wait_ >= GATE_TIMEOUT && gate_mode_ == "connecting")
                show_gate("offline");
        }
        if (reconnect_timer_ >= 0.0) {
            reconnect_timer_ -= dt;
            if (reconnect_timer_ <= 0.0) {
                reconnect_timer_ = -1.0;
                retry_connection();
            }
        }
        return;
    }
    online_timers(dt);
}

void CloudSync::session_tick(double dt) {
    if (online_) {
        online_timers(dt);
        return;
    }
    // Nothing is repeated until a failure has started the timer through `set_online(false)`.
    if (reconnect_timer_ < 0.0)
        return;
    reconnect_timer_ -= dt;
    if (reconnect_timer_ > 0.0)
        return;
    // Asked again every `RECONNECT` until it holds; the next failure starts the timer over.
    reconnect_timer_ = RECONNECT;
    start_session(retry_full_);
}

void CloudSync::online_timers(double dt) {
    heartbeat_ += dt;
    if (heartbeat_ >= HEARTBEAT) {
        // Set to zero rather than reduced by the interval, so one very long frame asks for one
        // session and not for several.
        heartbeat_ = 0.0;
        start_session(false);
    }
    tamper_timer_ += dt;
    if (tamper_timer_ >= TAMPER_CHECK) {
        tamper_timer_ = 0.0;
        if (server_clock_ && server_clock_->check_tamper())
            log_event("clock_tamper");
    }
}

void CloudSync::app_resumed() {
    const double noted = paused_at_;
    paused_at_ = -1.0;
    if (!server_session_ || !gate_open_)
        return;
    // Without a noted pause or a clock the absence counts as just long enough, so the time is
    // renewed rather than trusted.
    const double away = noted < 0.0 || !clock_ ? SHORT_PAUSE_MS : clock_->monotonic_ms() - noted;
    if (away >= SHORT_PAUSE_MS)
        start_session(false);
}

// No value means that nothing can be recorded here, and `enter_world` then does nothing. A
// missing, unreadable or out-of-range record gives 0, so a server world from 1 up counts as newer.
std::optional<int64_t> CloudSync::recorded_world() {
    if (!files_)
        return std::nullopt;
    std::optional<std::string> text = files_->read_text(WORLD_FILE);
    if (!text)
        return int64_t(0);
    json::Parsed parsed = json::parse(*text);
    if (!parsed.ok() || !parsed.value.is_object())
        return int64_t(0);
    int64_t world = 0;
    if (!session_whole(parsed.value.get_object(), "world", 0.0, SESSION_MAX_CODE, world))
        return int64_t(0);
    return world;
}

// Writes beside the record and renames over it, so an interrupted write leaves the old record
// whole. The read back must match exactly before the world counts as recorded.
bool CloudSync::record_world(int64_t world) {
    const std::string tmp = std::string(WORLD_FILE) + ".tmp";
    const std::string text = json::print(Value(Dict{{"world", world}})).text;
    FileResult written = files_->write_text(tmp, text);
    if (written.ok)
        written = files_->rename(tmp, WORLD_FILE);
    if (written.ok)
        written = files_->sync_dir("");
    if (written.ok && files_->read_text(WORLD_FILE) != text)
        written = FileResult::fail("read back differs");
    if (!written.ok) {
        files_->remove(tmp);
        log_line::warn("MORVANE_ONLINE", fill("world %d not recorded, no reset: %s", {world, written.error}));
        return false;
    }
    return true;
}

// True only when the old progress was moved away and the account signed out. False lets the
// session go on, be it because the world is not newer, there was no progress or the reset could
// not be made.
bool CloudSync::enter_world(int64_t server_world) {
    std::optional<int64_t> recorded = recorded_world();
    // With 3 recorded, a server world of 2 or 3 changes nothing and 4 starts a reset.
    if (!recorded || server_world <= *recorded)
        return false;
    const std::string save_path = game_.save_path ? game_.save_path() : std::string();
    const std::string dir = path_folder(save_path);
    const std::string save_name = path_name(save_path);
    bool progress = false;
    // An empty save name would match every file in the folder.
    if (!save_name.empty())
        if (std::optional<std::vector<std::string>> names = files_->list(dir))
            for (const std::string &name : *names)
                progress = progress || session_starts_with(name, save_name);
    // The new world is on disk before anything of the old one moves: a device that cannot record it
    // keeps its progress and tries again at the next full session.
    if (!record_world(server_world))
        return false;
    // A device without progress just takes over the new number and stays signed in.
    if (!progress)
        return false;
    log_event("world_reset", Dict{{"world", server_world}});
    // The account is touched only after the files have moved; an undone reset leaves it signed in.
    if (!quarantine_saves(server_world, *recorded))
        return false;
    if (backend_)
        backend_->sign_out();
    uid_.clear();
    provider_.clear();
    cloud_meta::Meta fresh;
    fresh.recovery_done = true;
    meta_ = fresh;
    save_meta();
    // A compare still waiting would otherwise run later for an account that is gone.
    compare_wanted_ = false;
    set_status("guest");
    show_gate("signin");
    // A game already in play has lost its state under it.
    if (gate_open_ && host_.account_fresh)
        host_.account_fresh();
    return true;
}

// Moves every file whose name begins with the save name, so side files go along with the save.
// Either all are moved or none.
bool CloudSync::quarantine_saves(int64_t world, int64_t previous_world) {
    const std::string save_path = game_.save_path();
    const std::string dir = path_folder(save_path);
    const std::string save_name = path_name(save_path);
    // A save still being written could add or rename files while the folder is listed and moved.
    if (game_.wait_for_save)
        game_.wait_for_save();
    std::optional<std::vector<std::string>> names = files_->list(dir);
    if (!names)
        return false;
    // For world 4, "save.json" becomes "world4.bak.save.json".
    const std::string prefix = "world" + std::to_string(world) + ".bak.";
    std::vector<std::pair<std::string, std::string>> moved;
    std::string failure;
    for (const std::string &name : *names) {
        if (!session_starts_with(name, save_name))
            continue;
        const std::string from = path_join(dir, name);
        const std::string to = path_join(dir, prefix + name);
        FileResult renamed = files_->rename(from, to);
        if (!renamed.ok) {
            failure = renamed.error;
            break;
        }
        moved.emplace_back(from, to);
    }
    if (!failure.empty()) {
        // Half a reset is worse than none: everything goes back and the old world stands.
        for (const auto &[from, to] : moved)
            files_->rename(to, from);
        // With the old number back on record, the next full session finds the server's world newer
        // and tries again.
        record_world(previous_world);
        log_line::warn("MORVANE_ONLINE", fill("world %d reset undone: %s", {world, failure}));
        return false;
    }
    // The progress of the world before is kept until the next reset.
    for (const std::string &name : *names)
        if (session_is_quarantine(name, save_name) && !session_starts_with(name, prefix))
            files_->remove(path_join(dir, name));
    files_->sync_dir(dir);
    // Comes after the renames, when the old progress is already out of reach under its new names.
    if (game_.wipe_local_save)
        game_.wipe_local_save();
    return true;
}

// Called by the full session and by `local_ready`, as either may come last. With a cap of 500 and
// 620 held, the wallet is set to 500 and the excess is 120.
void CloudSync::apply_wallet_cap() {
    if (wallet_cap_diamond_ < 0 || !game_.diamonds || !game_.set_diamonds)
        return;
    const std::optional<int64_t> held = game_.diamonds();
    if (!held || *held <= wallet_cap_diamond_)
        return;
    const int64_t excess = *held - wallet_cap_diamond_;
    game_.set_diamonds(wallet_cap_diamond_);
    log_line::info("MORVANE_ONLINE", fill("wallet cap %d -> %d", {*held, wallet_cap_diamond_}));
    // Read before the save, so that `settle_cap_spend` can tell a later write from those made up
    // to now.
    const int64_t generation = game_.save_generation ? game_.save_generation() : 0;
    const bool saved = game_.save && game_.save();
    if (game_.changed)
        game_.changed();
    // The spend is reported once the cut is on disk; a failed save leaves it to the deferred one.
    if (saved) {
        if (game_.analytics)
            game_.analytics->spend("diamond", excess, "cheat_revoke");
        return;
    }
    log_line::warn("MORVANE_ONLINE", "wallet cap not saved yet");
    // Adds up when several cuts fail to save; one report then covers them all.
    cap_spend_pending_ += excess;
    cap_spend_after_ = generation;
}

void CloudSync::settle_cap_spend() {
    if (cap_spend_pending_ <= 0 || !game_.save_generation)
        return;
    // After a cut that failed at generation 7 the spend is reported once the generation is 8 or
    // more and no save is pending.
    if (game_.save_generation() <= cap_spend_after_ || (game_.save_pending && game_.save_pending()))
        return;
    if (game_.analytics)
        game_.analytics->spend("diamond", cap_spend_pending_, "cheat_revoke");
    cap_spend_pending_ = 0;
}
