/*
 * Turns game state and events into analytics events. `frame` drives the work: once a state is
 * loaded it begins the session, then runs timers that poll stage and diamonds, send currency sums,
 * add up play time and save the meta record. `paused` and `resumed` close a session and decide
 * whether a new one starts, while fights, dungeons and trials report directly. What must survive a
 * restart lives in the node's meta, which is marked dirty after a change; timers, sums and the
 * last seen balance live only in the object.
 */
#include "cloud/analytics_sessions.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_text.h"

#include <algorithm>
#include <cmath>

namespace analytics_sessions {

namespace ga = game_analytics;

namespace {

// The first `most` bytes, never cutting a character of several bytes in two.
std::string sessions_cut(std::string s, size_t most) {
    if (s.size() <= most)
        return s;
    // `s[end]` is the first byte to be dropped; if it continues a character, the cut moves back to
    // where that character starts. "é" has two bytes, so a limit of 1 leaves an empty string.
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    s.resize(end);
    return s;
}

} // namespace

std::string_view reminder_name(int64_t id) {
    switch (id) {
    case 1:
        return "offline_full";
    case 2:
        return "daily_reset";
    case 3:
        return "away_1d";
    case 4:
        return "away_3d";
    case 5:
        return "away_4h";
    case 6:
        return "away_7d";
    case 7:
        return "away_8h";
    case 12:
        return "blessing_end";
    case 13:
        return "blessing_next_day";
    default:
        return "other";
    }
}

// No value means the reason is not worth an event, and `check_exit` then sends nothing; "other" is
// a reason that is reported.
std::optional<std::string_view> exit_code(int64_t reason) {
    switch (reason) {
    case 2:
        return "signaled";
    case 3:
        return "low_memory";
    case 4:
        return "crash";
    case 5:
        return "crash_native";
    case 6:
        return "anr";
    case 7:
        return "init_failure";
    case 9:
        return "excessive_resource";
    case 12:
        return "dependency_died";
    case 13:
        return "other";
    case 14:
        return "freezer";
    default:
        return std::nullopt;
    }
}

// Takes the last match, not the largest, so `STAGE_MILESTONES` must be in ascending order. With 10
// and 25 as neighbours, stage 24 gives 10; a stage below the first gives 0.
int64_t milestone_floor(int64_t stage) {
    int64_t floor = 0;
    for (int64_t m : STAGE_MILESTONES)
        if (m <= stage)
            floor = m;
    return floor;
}

// Each run of other characters becomes one underscore, so at most one has to be removed at either
// end: "Shop / Gems 2!" gives "shop_gems_2". Bytes outside ASCII count as other characters, so the
// length limit cannot split one.
std::string screen_slug(std::string_view line) {
    std::string out;
    bool run = false;
    for (char c : line) {
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            out += lower;
            run = false;
        } else if (!run) {
            out += '_';
            run = true;
        }
    }
    if (!out.empty() && out.front() == '_')
        out.erase(out.begin());
    if (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.size() > ga::MAX_TEXT_CHARS)
        out.resize(ga::MAX_TEXT_CHARS);
    return out;
}

void BootSteps::step(std::string_view step) {
    if (std::find(BOOT_STEPS.begin(), BOOT_STEPS.end(), step) == BOOT_STEPS.end())
        return;
    // Taken when the step happens, so a step that is held keeps its own time however late it is
    // sent.
    const double ms = clock_->monotonic_ms() - start_ms_;
    if (live_)
        live_->boot_step(step, ms);
    else if (held_.size() < MOST)
        held_.push_back({std::string(step), ms});
}

void BootSteps::set_live(Sessions *sessions) {
    live_ = sessions;
    if (!sessions)
        return;
    // The list is moved out before it is replayed, so each held step is handed over once and a
    // later attachment does not send it again.
    std::vector<Step> held = std::move(held_);
    held_.clear();
    for (const Step &s : held)
        sessions->boot_step(s.step, s.ms);
}

Sessions::Sessions(ga::GameAnalytics &node, StateReader state) : node_(&node), state_(std::move(state)) {}

Sessions::~Sessions() {
    // Detached first, so that `BootSteps` keeps no pointer to a destroyed object. `boot_` and
    // `node_` are not owned and must outlive this one, and the state reader must still work,
    // because the flush polls a last time.
    if (boot_)
        boot_->set_live(nullptr);
    flush_spend();
    node_->save_meta();
}

void Sessions::take_boot_steps(BootSteps &boot) {
    boot_ = &boot;
    boot.set_live(this);
}

void Sessions::boot_step(std::string_view step, double ms) {
    if (std::find(BOOT_STEPS.begin(), BOOT_STEPS.end(), step) == BOOT_STEPS.end())
        return;
    const Dict params{{"step", std::string(step)}, {"ms", ga::ms_bucket(ms)}, {"first", node_->first_run()}};
    // The first run reports each step, guarded by a key per step; later runs report only "ready",
    // as a plain event.
    if (node_->first_run())
        node_->once("boot:" + std::string(step), "boot_step", params);
    else if (step == "ready")
        node_->send("boot_step", params);
}

// No reader, a null state and an empty record all count as not loaded. The state is fetched anew
// on each call, so no pointer to it is kept.
bool Sessions::loaded() const {
    const Dict *state = state_ ? state_() : nullptr;
    return state && !state->empty();
}

int64_t Sessions::highest_stage() const {
    const Dict *state = state_ ? state_() : nullptr;
    return state ? json::whole(*state, "highest_stage", 0) : 0;
}

void Sessions::frame(double dt) {
    if (!loaded())
        return;
    // A negative or non-finite time becomes 0; a NaN added to a timer would stay there and keep it
    // from ever firing.
    const double step = std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    if (!started_)
        session_begin(false);
    if ((poll_t_ += step) >= POLL_S) {
        poll_t_ = 0.0;
        poll();
    }
    if ((flush_t_ += step) >= SPEND_FLUSH_S) {
        flush_t_ = 0.0;
        flush_spend();
    }
    if ((play_t_ += step) >= PLAY_STEP_S) {
        // Whole seconds are credited and the fraction is dropped with the reset: a timer at 60.4
        // adds 60.
        note_play(int64_t(std::floor(play_t_)));
        play_t_ = 0.0;
    }
    if ((save_t_ += step) >= META_SAVE_S) {
        save_t_ = 0.0;
        // Saved at intervals because a killed process never reaches `paused`; the next start then
        // measures the time away from this mark.
        node_->meta().last_alive = node_->now_unix();
        node_->mark_dirty();
        node_->save_meta();
    }
}

void Sessions::paused() {
    // Runs before the save below, as polling may change the meta record; a process may be killed
    // in the background, so everything is written now.
    flush_spend();
    session_end();
    paused_unix_ = node_->now_unix();
    node_->meta().last_alive = paused_unix_;
    node_->mark_dirty();
    node_->save_meta();
}

void Sessions::resumed() {
    if (paused_unix_ > 0 && node_->now_unix() - paused_unix_ >= SESSION_GAP_S && loaded())
        session_begin(true);
    else
        end_reported_ = false;
    paused_unix_ = 0;
}

void Sessions::session_begin(bool resumed) {
    const int64_t now = node_->now_unix();
    started_ = true;
    start_unix_ = now;
    end_reported_ = false;
    ga::Meta &meta = node_->meta();
    // -1 means no earlier mark, while a clock that was set back gives 0. This has to be read
    // before `last_alive` is overwritten at the end.
    const int64_t away = meta.last_alive <= 0 ? -1 : std::max<int64_t>(0, now - meta.last_alive);
    const int64_t days = std::max<int64_t>(0, node_->today() - meta.first_day);
    cloud_backend::Backend *transport = node_->transport();
    const int64_t tapped = transport ? transport->launch_notification() : 0;
    node_->send("game_session",
                Dict{{"days_since_install", days},
                     {"offline_bucket", ga::offline_bucket(away)},
                     {"stage", highest_stage()},
                     {"returning", resumed},
                     {"notify", notify_state()},
                     {"from_notification", tapped > 0 ? std::string(reminder_name(tapped)) : "none"}});
    check_comeback(now, tapped);
    if (days == 1)
        node_->once("return_day_1", "return_day_1");
    // An exit record concerns the previous process, so it is looked at on a fresh start and not
    // after a pause.
    if (!resumed)
        check_exit();
    node_->meta().last_alive = now;
    node_->mark_dirty();
}

void Sessions::check_comeback(int64_t now, int64_t tapped) {
    // The list is emptied whatever follows, so a reminder can explain only one return.
    std::vector<std::pair<int64_t, int64_t>> reminders = std::move(node_->meta().reminders);
    node_->meta().reminders.clear();
    node_->mark_dirty();
    if (tapped > 0) {
        int64_t landed = 0;
        // If an id occurs more than once, the last entry counts. A tapped reminder missing from
        // the list leaves 0 and is sent with 0 minutes.
        for (const auto &[rid, due] : reminders)
            if (rid == tapped)
                landed = due;
        node_->send("comeback_return",
                    Dict{{"reminder", std::string(reminder_name(tapped))},
                         {"minutes", landed > 0 ? std::max<int64_t>(0, (now - landed) / 60) : 0},
                         {"via", "tap"}});
        return;
    }
    // Without a tap, the return is credited to the reminder that fell due most recently within the
    // window. Of two due 100 and 400 seconds ago, both inside it, the first wins and is sent with
    // 1 minute.
    const std::pair<int64_t, int64_t> *best = nullptr;
    for (const auto &pair : reminders)
        if (now >= pair.second && now - pair.second <= REMINDER_WINDOW_S &&
            (!best || pair.second > best->second))
            best = &pair;
    if (best)
        node_->send("comeback_return", Dict{{"reminder", std::string(reminder_name(best->first))},
                                            {"minutes", (now - best->second) / 60},
                                            {"via", "window"}});
}

std::string Sessions::last_screen() const {
    FileSystem *files = node_->files();
    if (!files || !files->exists(ga::LAST_SCREEN_FILE))
        return "";
    return sessions_cut(cloud_text::trimmed(files->read_text(ga::LAST_SCREEN_FILE).value_or("")),
                        ga::LAST_SCREEN_CHARS);
}

void Sessions::session_end() {
    if (!started_ || start_unix_ <= 0 || end_reported_ || !loaded())
        return;
    // Set before sending, so a second call adds no further end until `resumed` or a new session
    // clears it.
    end_reported_ = true;
    const std::string slug = screen_slug(last_screen());
    const int64_t now = node_->now_unix();
    node_->send("session_end",
                Dict{{"stage", highest_stage()},
                     {"minutes", ga::minutes_bucket(now - start_unix_)},
                     {"where", slug.empty() ? "battle" : slug},
                     {"days", std::max<int64_t>(0, node_->today() - node_->meta().first_day)}});
}

void Sessions::check_exit() {
    cloud_backend::Backend *transport = node_->transport();
    if (!transport)
        return;
    const Dict record = transport->last_exit();
    const int64_t time_ms = json::whole(record, "time_ms", 0);
    // The stored time keeps one record from being reported at every start. It is updated before
    // the reason is examined, so an exit that is not reported is also finished with.
    if (time_ms <= 0 || time_ms <= node_->meta().last_exit_ms)
        return;
    node_->meta().last_exit_ms = time_ms;
    node_->mark_dirty();
    const std::optional<std::string_view> code = exit_code(json::whole(record, "reason", 0));
    if (!code)
        return;
    // A record without an importance reads as 1000 and so gives "0".
    const std::string fg = json::whole(record, "importance", 1000) <= 200 ? "1" : "0";
    const int64_t mem = json::whole(record, "rss_kb", 0) / 1024;
    const std::string line = last_screen();
    const std::string slug = screen_slug(line);
    node_->send("app_exit", Dict{{"where", slug.empty() ? "unknown" : slug},
                                 {"code", std::string(*code)},
                                 {"fg", fg},
                                 {"mem_mb", mem}});
    transport->crash_log(
        fill("previous run ended: %s fg=%s rss=%dMB screen=%s", {std::string(*code), fg, mem, line}));
}

std::string Sessions::notify_state() const {
    const Dict *state = state_ ? state_() : nullptr;
    // The game's own setting comes before the system's answer; when it is absent, notifications
    // count as switched on.
    if (state && !json::flag(json::rec(*state, "settings"), "notifications", true))
        return "off_in_game";
    cloud_backend::Backend *transport = node_->transport();
    if (!transport)
        return "off";
    const std::string status = transport->notification_status();
    return status == "granted" || status == "ask" || status == "off" ? status : "off";
}

void Sessions::share_out(std::vector<ga::GameAnalytics::Hint> &hints, int64_t change,
                         std::map<std::string, int64_t, std::less<>> &sums, std::string_view rest) {
    // Hints are used up in order until the change is covered. A change of 100 with hints of 60 and
    // 70 books 60 and 40; with the 60 alone, the other 40 go to `rest`. The hints themselves are
    // not altered.
    for (const ga::GameAnalytics::Hint &hint : hints) {
        if (change <= 0)
            break;
        const int64_t taken = std::min(change, hint.amount);
        sums[hint.system] += taken;
        change -= taken;
    }
    if (change > 0)
        sums[std::string(rest)] += change;
}

void Sessions::poll() {
    if (!loaded())
        return;
    const Dict &state = *state_();
    const int64_t stage = highest_stage();
    // Must come before `last_stage_` is updated, since it compares the new stage with the previous
    // one.
    milestones(stage);
    last_stage_ = stage;
    struct Claim {
        const char *key;
        const char *system;
        std::optional<bool> &seen;
    } claims[] = {{"share_reward", "share", share_claimed_}, {"discord_reward", "discord", discord_claimed_}};
    for (Claim &c : claims) {
        const bool claimed = json::flag(json::rec(state, c.key), "claimed");
        // Only a change from unclaimed to claimed gives a hint; the first poll merely notes the
        // flag, so a reward claimed long ago is not counted. This runs before the balances are
        // compared, so the hint can explain a gain found in the same poll.
        if (c.seen && !*c.seen && claimed)
            node_->earn_hints.push_back({c.system, SHARE_REWARD_DIAMONDS});
        c.seen = claimed;
    }
    const int64_t diamonds = json::whole(json::rec(state, "wallets"), "diamond", 0);
    // A negative `last_diamond_` means no balance has been seen yet, so the first poll only
    // records the wallet and does not book it as earned. Later polls see the net change between
    // two readings.
    if (last_diamond_ >= 0 && diamonds < last_diamond_)
        share_out(node_->spend_hints, last_diamond_ - diamonds, spend_sums_, "other");
    if (last_diamond_ >= 0 && diamonds > last_diamond_) {
        int64_t hinted = 0;
        for (const auto &hint : node_->earn_hints)
            hinted += hint.amount;
        // From 100 to 400 diamonds with hints of 200, the gain is 300 and 100 stay unexplained.
        // That part is booked as "anomaly" once it reaches `ANOMALY_DIAMOND`; the 200 still go to
        // their systems.
        const int64_t unexplained = diamonds - last_diamond_ - std::min(hinted, diamonds - last_diamond_);
        share_out(node_->earn_hints, diamonds - last_diamond_, earn_sums_,
                  unexplained >= ANOMALY_DIAMOND ? "anomaly" : "other");
    }
    last_diamond_ = diamonds;
    // Hints last for one poll, used or not, so that an old one cannot explain a later change.
    node_->spend_hints.clear();
    node_->earn_hints.clear();
}

void Sessions::flush_spend() {
    // Takes in the latest balance first. Without a loaded state, the sums gathered earlier are
    // still sent.
    if (loaded())
        poll();
    struct Batch {
        const char *event;
        std::map<std::string, int64_t, std::less<>> &sums;
    } batches[] = {{"spend_virtual_currency", spend_sums_}, {"earn_virtual_currency", earn_sums_}};
    for (Batch &b : batches) {
        for (const auto &[system, sum] : b.sums)
            node_->send(b.event,
                        Dict{{"virtual_currency_name", "diamond"}, {"value", sum}, {"system", system}});
        b.sums.clear();
    }
}

void Sessions::milestones(int64_t stage) {
    ga::Meta &meta = node_->meta();
    // With no mark yet, or after a jump as large as a restored save makes, the milestones passed
    // are adopted without events. The mark never goes down here, so a lower stage does not earn
    // the same events again.
    if (!meta.ms || (last_stage_ >= 0 && stage - last_stage_ >= RESTORE_JUMP)) {
        meta.ms = std::max(meta.ms.value_or(0), milestone_floor(stage));
        node_->mark_dirty();
        return;
    }
    for (int64_t m : STAGE_MILESTONES) {
        if (m <= *meta.ms)
            continue;
        if (m > stage)
            break;
        // A refused event ends the loop with the mark unmoved, so the next poll tries the same
        // milestone again and they are sent in ascending order.
        if (!node_->send("stage_milestone", Dict{{"stage", m}}))
            break;
        meta.ms = m;
        node_->mark_dirty();
        if (m == 10)
            node_->once("reached_stage_10", "reached_stage_10");
        if (m == 25 && happy_moment)
            happy_moment("stage_25");
    }
}

void Sessions::note_play(int64_t seconds) {
    ga::Meta &meta = node_->meta();
    meta.play_s += std::max<int64_t>(0, seconds);
    node_->mark_dirty();
    if (meta.play_s < ENGAGED_PLAY_S || meta.once.contains("play_30_min"))
        return;
    if (node_->today() - meta.first_day <= ENGAGED_MAX_DAYS) {
        node_->once("play_30_min", "play_30_min");
    } else {
        // Too late to count: the key is stored without an event, which ends the check for good.
        meta.once.insert("play_30_min");
        node_->mark_dirty();
    }
}

void Sessions::fight_result(const FightResult &r) {
    if (r.success) {
        // Any victory, boss or not, ends the losing streak. A loss to something other than a boss
        // leaves it as it is.
        stuck_stage_ = -1;
        stuck_fails_ = 0;
        if (r.boss && r.first_clear && r.stage >= 1 && r.stage <= FIRST_BOSS_MAX_STAGE)
            node_->once("first_boss", "first_boss_defeated", Dict{{"stage", r.stage}});
        if (r.region_boss && r.first_clear)
            node_->send("region_boss_first", Dict{{"stage", r.stage}});
        return;
    }
    if (!r.boss)
        return;
    // The streak belongs to one stage; losing to the boss of another starts again, so the first
    // loss there counts as 1.
    if (stuck_stage_ != r.stage) {
        stuck_stage_ = r.stage;
        stuck_fails_ = 0;
    }
    ++stuck_fails_;
    // Sends only when the count equals a listed value, not on each loss beyond it.
    if (std::find(STUCK_FAILS.begin(), STUCK_FAILS.end(), stuck_fails_) != STUCK_FAILS.end())
        node_->send("stage_stuck", Dict{{"stage", r.stage}, {"fails", stuck_fails_}});
}

void Sessions::dungeon_start(std::string_view dungeon_id) {
    node_->send("dungeon_start", Dict{{"dungeon_id", ga::id(dungeon_id)}});
}

void Sessions::dungeon_result(std::string_view dungeon_id, bool success) {
    const std::string did = ga::id(dungeon_id);
    const std::string key = "dungeon:" + did;
    // Failed runs leave no key, so a clear after several failures is still the first. The key is
    // kept per dungeon in the meta record.
    const bool first = success && !node_->meta().once.contains(key);
    // Set before sending: a refused first clear is not sent as first again.
    if (first) {
        node_->meta().once.insert(key);
        node_->mark_dirty();
    }
    node_->send("dungeon_end",
                Dict{{"dungeon_id", did}, {"result", success ? "clear" : "fail"}, {"first", first}});
}

void Sessions::trial_start(int64_t rank) {
    node_->send("trial_start", Dict{{"rank", rank}});
}

void Sessions::trial_result(int64_t rank, bool success) {
    node_->send("trial_end", Dict{{"rank", rank}, {"result", success ? "win" : "fail"}});
}

} // namespace analytics_sessions
