/*
 * Turns game reports into checked, capped analytics events and keeps the small record that must
 * last between runs. A report enters through an Analytics channel, which applies its own throttles
 * and buckets, and goes on to the attached GameAnalytics node. There send checks it against the
 * event table, counts it in the day's record, cleans its values and hands it to the transport. The
 * once keys, counts and reminders live in that record, which attach loads and save_meta writes
 * when it is dirty. The sign-in failure report takes another road, log_direct, which needs neither
 * channel nor node.
 */
#include "cloud/game_analytics.h"

#include "base/ascii_case.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/log.h"
#include "cloud/cloud_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game_analytics {

namespace {

// Shares the counts map with the event names; no row of the table has this name, so the two cannot
// collide.
constexpr std::string_view TOTAL_KEY = "_total";
// The largest number the meta file may hold in a field; anything larger is damage, not data.
constexpr int64_t META_MOST = int64_t(1) << 40;

bool analytics_plain_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool analytics_safe_text(std::string_view s) {
    return !s.empty() && s.size() <= MAX_TEXT_CHARS && std::all_of(s.begin(), s.end(), analytics_plain_char);
}

template <size_t N> bool analytics_in(const std::array<std::string_view, N> &list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// A bucket's upper edge, exclusive, and its name.
struct AnalyticsEdge {
    double below;
    const char *name;
};
// The name of the first edge `v` is below; `rest` past the last.
template <size_t N>
std::string analytics_bucket(double v, const AnalyticsEdge (&edges)[N], const char *rest) {
    // The first match wins, so edges must be listed in ascending order. A value equal to an edge
    // belongs to the next bucket.
    for (const AnalyticsEdge &e : edges)
        if (v < e.below)
            return e.name;
    return rest;
}

// A whole number of the meta file within 0..most (or -1 where allowed), else nothing.
std::optional<int64_t> analytics_meta_whole(const Value *v, int64_t least, int64_t most) {
    if (!v)
        return std::nullopt;
    const std::optional<double> n = json::finite_of(v);
    // The range is checked before the cast, because converting a double that does not fit int64_t
    // is undefined. A fraction is cut: 12.7 reads as 12.
    if (!n || *n < double(least) || *n > double(most))
        return std::nullopt;
    return int64_t(*n);
}

// The once keys the game sets: fixed names and a few prefixed families.
bool analytics_known_once(std::string_view key) {
    // A new once key must be added here or to PREFIXES; otherwise read_meta drops it at the next
    // start and its event can be sent again.
    static constexpr std::array<std::string_view, 5> FIXED = {"character_created", "reached_stage_10",
                                                              "first_boss", "return_day_1", "play_30_min"};
    if (analytics_in(FIXED, key))
        return true;
    static constexpr std::array<std::string_view, 4> PREFIXES = {
        "boot:", "spirit_grade:", "dungeon:", "tut_begin:"};
    for (std::string_view prefix : PREFIXES)
        if (key.starts_with(prefix) && analytics_safe_text(key.substr(prefix.size())))
            return true;
    return false;
}

std::string analytics_number_text(double x) {
    // The tolerance grows with the number, so 2.9999999999 counts as whole and is written as 3.
    if (std::fabs(x - std::round(x)) <= 1e-9 * std::max(1.0, std::fabs(x)))
        return fill("%d", {std::round(x)});
    return json::print(Value(x)).text;
}

} // namespace

const std::vector<EventRow> &events() {
    // Built at the first call and kept for the process, so pointers from find_event stay valid.
    // Each row gives name, parameters, daily cap and, where set, the exempt mark. Removing a row
    // also makes read_meta drop its saved count.
    static const std::vector<EventRow> table = {
        {"game_session",
         {"days_since_install", "offline_bucket", "stage", "returning", "notify", "from_notification"},
         12},
        {"tutorial_begin", {"tutorial_id"}, 40},
        {"tutorial_step", {"tutorial_id", "step"}, 120},
        {"tutorial_complete", {"tutorial_id"}, 40},
        {"tutorial_skip", {"tutorial_id", "step"}, 40},
        {"stage_milestone", {"stage"}, 14, true},
        {"session_end", {"stage", "minutes", "where", "days"}, 12, true},
        {"first_boss_defeated", {"stage"}, 2, true},
        {"reached_stage_10", {}, 1, true},
        {"character_created", {}, 1, true},
        {"spirit_bound", {"grade", "first_of_grade"}, 30},
        {"offline_reward_claimed", {"bonus", "away"}, 10},
        {"stage_stuck", {"stage", "fails"}, 15},
        {"region_boss_first", {"stage"}, 10},
        {"dungeon_start", {"dungeon_id"}, 40},
        {"dungeon_end", {"dungeon_id", "result", "first"}, 40},
        {"trial_start", {"rank"}, 20},
        {"trial_end", {"rank", "result"}, 20},
        {"shop_open", {"tab", "sub_tab"}, 30},
        {"offer_show", {"offer_id", "offer_kind"}, 20},
        {"offer_click", {"offer_id", "offer_kind"}, 20},
        {"app_exit", {"where", "code", "fg", "mem_mb"}, 3, true},
        {"defeat_train", {"result"}, 20},
        {"rewarded_offer", {"placement"}, 40},
        {"rewarded_start", {"placement"}, 60},
        {"rewarded_done", {"placement"}, 60},
        {"rewarded_fail", {"placement", "reason"}, 30},
        {"comeback_return", {"reminder", "minutes", "via"}, 4},
        {"checkin_claim", {"day", "doubled"}, 3},
        {"spend_virtual_currency", {"virtual_currency_name", "value", "system"}, 60},
        {"earn_virtual_currency", {"virtual_currency_name", "value", "system"}, 60},
        {"settings_action", {"action"}, 20},
        {"save_rejected", {"reason"}, 5},
        {"boot_step", {"step", "ms", "first"}, 12, true},
        {"push_prompt", {"step", "status"}, 10, true},
        {"play_30_min", {}, 1, true},
        {"return_day_1", {}, 1, true},
        {"review_ask", {"after"}, 3},
    };
    return table;
}

const EventRow *find_event(std::string_view name) {
    return find_row::where(events(), &EventRow::name, name);
}

// Null, arrays and objects fail, and so do infinite and NaN reals. A text must already be in lower
// case, so free text goes through id first.
bool safe_value(const Value &v) {
    if (v.is_bool() || v.is_int64() || v.is_uint64())
        return true;
    if (v.is_double())
        return std::isfinite(v.get_double());
    if (v.is_string())
        return analytics_safe_text(v.get_string());
    return false;
}

// One bad character spoils the whole text instead of being replaced: "Stage_3" becomes "stage_3",
// but "shop-main" becomes "other".
std::string id(std::string_view value) {
    std::string lower = ascii_case::lower(value);
    return analytics_safe_text(lower) ? lower : "other";
}

std::string id(const Value &value) {
    if (value.is_string())
        return id(std::string_view(value.get_string()));
    if (value.is_bool())
        return value.get_bool() ? "true" : "false";
    // A whole number of 0 or more keeps its digits, while a fraction or a negative one ends as
    // "other", because the point and the minus sign are not plain characters.
    if (json::is_number(value))
        return id(analytics_number_text(json::number_of(value).value_or(0.0)));
    return "other";
}

// Checks what is present, not what is missing: an event without some of its row's parameters still
// passes. PII_KEYS is tested apart from the row, so listing such a key in the table does not let
// it through.
bool valid_event(std::string_view event_name, const Dict &params) {
    const EventRow *row = find_event(event_name);
    if (!row || event_name.size() > MAX_NAME_CHARS || params.size() > MAX_PARAMS)
        return false;
    for (const auto &[key, value] : params) {
        const std::string_view k = key;
        if (k.size() > MAX_KEY_CHARS || analytics_in(PII_KEYS, k) ||
            std::find(row->params.begin(), row->params.end(), k) == row->params.end() || !safe_value(value))
            return false;
    }
    return true;
}

Dict clean(const Dict &params) {
    Dict out;
    for (const auto &[key, raw] : params) {
        // Truth values become integers first so that the next step turns them into text too: true
        // leaves as "1". Under the key "value" the number stays a number.
        Value v = raw.is_bool() ? Value(int64_t(raw.get_bool() ? 1 : 0)) : raw;
        if (key != "value" && json::is_number(v))
            v = Value(analytics_number_text(json::number_of(v).value_or(0.0)));
        out[key] = std::move(v);
    }
    return out;
}

// Negative seconds have a bucket of their own instead of counting as 0. 7200 gives "h1_4", and
// 604800 is already "d7_plus".
std::string offline_bucket(int64_t seconds) {
    if (seconds < 0)
        return "first";
    static constexpr AnalyticsEdge EDGES[] = {
        {3600, "under_1h"}, {14400, "h1_4"}, {86400, "h4_24"}, {259200, "d1_3"}, {604800, "d3_7"}};
    return analytics_bucket(double(seconds), EDGES, "d7_plus");
}

std::string minutes_bucket(int64_t seconds) {
    // Whole minutes are compared: 299 s is 4 minutes and gives "lt5", 300 s gives "lt10". Negative
    // time counts as 0 and gives "lt1".
    const int64_t minutes = std::max<int64_t>(0, seconds) / 60;
    for (int64_t edge : {1, 3, 5, 10, 20, 30, 60})
        if (minutes < edge)
            return "lt" + std::to_string(edge);
    return "60plus";
}

// 1999 gives "lt2s" and 2000 gives "s2_5"; a negative time also lands in "lt2s".
std::string ms_bucket(double ms) {
    static constexpr AnalyticsEdge EDGES[] = {{2000, "lt2s"},    {5000, "s2_5"},    {10000, "s5_10"},
                                              {20000, "s10_20"}, {40000, "s20_40"}, {90000, "s40_90"}};
    return analytics_bucket(ms, EDGES, "s90_plus");
}

// Fields are taken one by one, so a damaged field keeps its default and the others survive. Only a
// text that does not parse as an object marks the read as broken.
MetaRead read_meta(std::string_view text, int64_t today) {
    MetaRead out;
    out.meta.first_day = today;
    json::Parsed parsed = json::parse_object(text);
    if (!parsed.ok()) {
        out.broken = true;
        return out;
    }
    const Dict &d = parsed.value.get_object();
    Meta &m = out.meta;
    if (auto v = analytics_meta_whole(d.if_contains("first_day"), 0, META_MOST))
        m.first_day = *v;
    // -1 is allowed because to_json writes it when no event has been counted yet.
    if (auto v = analytics_meta_whole(d.if_contains("day"), -1, META_MOST))
        m.day = *v;
    if (auto v = analytics_meta_whole(d.if_contains("last_alive"), 0, META_MOST))
        m.last_alive = *v;
    if (auto v = analytics_meta_whole(d.if_contains("ms"), 0, META_MOST))
        m.ms = *v;
    if (auto v = analytics_meta_whole(d.if_contains("play_s"), 0, META_MOST))
        m.play_s = *v;
    // Milliseconds of the device's clock: wider than the other fields.
    if (auto v = analytics_meta_whole(d.if_contains("last_exit_ms"), 0, META_MOST * 1024))
        m.last_exit_ms = *v;
    if (const Value *counts = d.if_contains("counts"); counts && counts->is_object())
        for (const auto &[key, value] : counts->get_object()) {
            const std::string_view k = key;
            // The total is no event of the table, so it has to be let through by name.
            if (k != TOTAL_KEY && !find_event(k))
                continue;
            if (auto n = analytics_meta_whole(&value, 0, META_MOST))
                m.counts[std::string(k)] = *n;
        }
    if (const Value *once = d.if_contains("once"); once && once->is_object())
        for (const auto &[key, value] : once->get_object())
            if (value.is_bool() && value.get_bool() && analytics_known_once(key))
                m.once.insert(std::string(key));
    if (const Value *reminders = d.if_contains("reminders"); reminders && reminders->is_array())
        for (const Value &row : reminders->get_array()) {
            // A row must be exactly [id, due]; a bad one is skipped without losing its neighbours.
            if (!row.is_array() || row.get_array().size() != 2)
                continue;
            auto rid = analytics_meta_whole(&row.get_array()[0], 0, META_MOST);
            auto due = analytics_meta_whole(&row.get_array()[1], 0, META_MOST);
            if (rid && due)
                m.reminders.emplace_back(*rid, *due);
        }
    return out;
}

// Must write the shapes read_meta accepts, so a field added to one belongs in the other. The once
// set becomes an object of true values.
Dict to_json(const Meta &m) {
    Dict counts;
    for (const auto &[k, n] : m.counts)
        counts[k] = n;
    Dict once;
    for (const std::string &k : m.once)
        once[k] = true;
    List reminders;
    for (const auto &[rid, due] : m.reminders)
        reminders.push_back(Value(List{Value(rid), Value(due)}));
    Dict out{{"first_day", m.first_day},    {"day", m.day},
             {"counts", std::move(counts)}, {"once", std::move(once)},
             {"last_alive", m.last_alive},  {"reminders", std::move(reminders)},
             {"play_s", m.play_s},          {"last_exit_ms", m.last_exit_ms}};
    // Left out while unset, so the next read finds it unset again and not 0.
    if (m.ms)
        out["ms"] = *m.ms;
    return out;
}

bool Analytics::track(std::string_view event_name, const Dict &params) {
    return node_ && node_->send(event_name, params);
}

bool Analytics::once(std::string_view key, std::string_view event_name, const Dict &params) {
    return node_ && node_->once(key, event_name, params);
}

bool Analytics::throttled(std::string_view key, double seconds, std::string_view event_name,
                          const Dict &params, double now) {
    return throttled_at(key, seconds, event_name, params, now);
}

// Times come from the node's Unix clock. Both overloads share sent_, so one key should stay with
// one of them unless the caller's seconds are on the same scale.
bool Analytics::throttled(std::string_view key, double seconds, std::string_view event_name,
                          const Dict &params) {
    return node_ && throttled_at(key, seconds, event_name, params, double(node_->now_unix()));
}

bool Analytics::throttled_at(std::string_view key, double seconds, std::string_view event_name,
                             const Dict &params, double now) {
    if (!node_)
        return false;
    // With a gap of 10, a key accepted at 100 is held back at 109 and passes at 110.
    if (auto it = sent_.find(key); it != sent_.end() && now - it->second < seconds)
        return false;
    if (!node_->send(event_name, params))
        return false;
    sent_[std::string(key)] = now;
    return true;
}

bool Analytics::ad_offer(std::string_view placement, bool ad_free, double now) {
    if (!node_ || ad_free)
        return false;
    // The throttle key holds the raw placement while the event carries its id, so two placements
    // that both become "other" still have separate gaps.
    return throttled("rewarded_offer:" + std::string(placement), AD_OFFER_GAP_S, "rewarded_offer",
                     Dict{{"placement", id(placement)}}, now);
}

bool Analytics::settings_action(std::string_view action) {
    // The listed words are all safe texts already, so the action is sent without the id rule.
    if (!analytics_in(SETTINGS_ACTIONS, action))
        return false;
    return throttled("settings:" + std::string(action), SETTINGS_GAP_S, "settings_action",
                     Dict{{"action", std::string(action)}});
}

bool Analytics::push_prompt(std::string_view step, std::string_view status) {
    // An empty status is named here because id would turn it into "other".
    return track("push_prompt", Dict{{"step", id(step)}, {"status", status.empty() ? "none" : id(status)}});
}

bool Analytics::save_rejected(std::string_view kind) {
    const std::string reason = analytics_in(SAVE_REJECT_KINDS, kind) ? std::string(kind) : "other";
    // One throttle key serves all kinds: after a "checksum" report, a "rename" within the gap is
    // not sent.
    return throttled("save_rejected", SAVE_REJECTED_GAP_S, "save_rejected", Dict{{"reason", reason}});
}

bool Analytics::offline_claimed(int64_t seconds, int64_t bonus_percent) {
    if (recorder_)
        recorder_->offline_claimed(seconds, bonus_percent);
    // The clamp keeps a negative time out of the "first" bucket; it is reported as "under_1h". The
    // recorder above gets the seconds unclamped.
    return track("offline_reward_claimed",
                 Dict{{"bonus", bonus_percent > 0}, {"away", offline_bucket(std::max<int64_t>(0, seconds))}});
}

int64_t Analytics::spirits_bound(const List &got) {
    int64_t best = 0;
    for (const Value &row : got) {
        if (!row.is_object() || json::text(row.get_object(), "result") != "new")
            continue;
        // The grade is forced into 1..5, which also limits the once keys built from it to five; a
        // grade of 9 counts as 5.
        const int64_t grade = std::clamp<int64_t>(json::whole(row.get_object(), "grade", 1), 1, 5);
        best = std::max(best, grade);
        if (!node_)
            continue;
        const std::string key = "spirit_grade:" + std::to_string(grade);
        // The key only marks the first of a grade; it does not stop later events, which is why
        // once is not used here. Two new spirits of grade 3 on a fresh install send true, then
        // false. The key is stored only after an accepted send, so a refused event leaves the mark
        // to the next spirit.
        const bool first = !node_->meta().once.contains(key);
        if (node_->send("spirit_bound", Dict{{"grade", grade}, {"first_of_grade", first}}) && first) {
            node_->meta().once.insert(key);
            node_->mark_dirty();
        }
    }
    return best;
}

void Analytics::tutorial(std::string_view event_name, std::string_view tutorial_id, int64_t step) {
    if (!node_)
        return;
    // The cleaned id is also part of the keys below, so tutorials whose ids both become "other"
    // share one begin event and one set of steps.
    const std::string tid = id(tutorial_id);
    if (event_name == "begin") {
        once("tut_begin:" + tid, "tutorial_begin", Dict{{"tutorial_id", tid}});
    } else if (event_name == "step") {
        // The step is noted before the send, so each step of a tutorial is tried once per run even
        // when the node refuses it.
        if (node_->tutorial_steps.insert(tid + ":" + std::to_string(step)).second)
            track("tutorial_step", Dict{{"tutorial_id", tid}, {"step", step}});
    } else if (event_name == "complete") {
        track("tutorial_complete", Dict{{"tutorial_id", tid}});
    } else if (event_name == "skip") {
        track("tutorial_skip", Dict{{"tutorial_id", tid}, {"step", std::max<int64_t>(0, step)}});
    }
}

// Replaces the whole list, so an empty plan clears it. Delays become absolute times: the row [7,
// 3600] at 1000 is kept as (7, 4600). The save follows at once, without waiting for a later
// save_meta or detach.
void Analytics::note_reminders(const List &plan, int64_t now_unix) {
    if (!node_)
        return;
    std::vector<std::pair<int64_t, int64_t>> due;
    for (const Value &row : plan) {
        if (!row.is_array() || row.get_array().size() < 2)
            continue;
        const List &r = row.get_array();
        due.emplace_back(json::whole(r[0]), now_unix + json::whole(r[1]));
    }
    node_->meta().reminders = std::move(due);
    node_->mark_dirty();
    node_->save_meta();
}

// Sends no event itself; it queues a hint on the node. The recorder gets the reason as given, the
// hint its id.
void Analytics::earn(std::string_view currency, int64_t amount, std::string_view reason) {
    if (currency != "diamond" || amount <= 0)
        return;
    if (recorder_)
        recorder_->earn(currency, amount, reason);
    if (node_)
        node_->earn_hints.push_back({id(reason), amount});
}

void Analytics::spend(std::string_view currency, int64_t amount, std::string_view system) {
    if (currency != "diamond" || amount <= 0)
        return;
    // Here the recorder gets the same cleaned tag as the hint, unlike in earn.
    const std::string tag = id(system);
    if (recorder_)
        recorder_->spend(tag, amount);
    if (node_)
        node_->spend_hints.push_back({tag, amount});
}

GameAnalytics::GameAnalytics(cloud_backend::Backend *transport, const Clock &clock, FileSystem *files,
                             std::string meta_path)
    : transport_(transport), clock_(&clock), files_(files), meta_path_(std::move(meta_path)) {
    meta_.first_day = today();
}

// The channel and the file system must still exist here, since detach writes the record and clears
// the channel's pointer.
GameAnalytics::~GameAnalytics() {
    detach();
}

int64_t GameAnalytics::now_unix() const {
    // Floor, not truncation, so half a second before 1970 gives -1 and not 0.
    return json::saturate_int64(std::floor(clock_->unix_ms() / 1000.0));
}

int64_t GameAnalytics::today() const {
    const int64_t now = now_unix();
    // Rounds down for times before 1970 too: plain division would put -1 in day 0, while this
    // gives day -1 for -1 through -86400.
    return now >= 0 ? now / 86400 : -((-now + 86399) / 86400);
}

void GameAnalytics::attach(Analytics &channel) {
    // The old record must be saved before the lines below reset it.
    if (channel_)
        detach();
    meta_ = Meta{};
    meta_.first_day = today();
    first_run_ = false;
    dirty_ = false;
    // Without a file the run counts as the first, and the dirty mark makes the next save create
    // the file even if no event is sent. Having no file system or no path counts as a first run
    // too.
    if (!files_ || meta_path_.empty() || !files_->exists(meta_path_)) {
        first_run_ = true;
        dirty_ = true;
    } else {
        // A file that cannot be read counts as a broken one.
        MetaRead read = read_meta(files_->read_text(meta_path_).value_or(""), today());
        if (read.broken && !broken_logged_) {
            broken_logged_ = true;
            log_line::warn("MORVANE_ANALYTICS", "the analytics meta file could not be read; starting afresh");
        }
        // A broken file is not a first run, and its defaults are not marked dirty, so the file
        // stays as it is until something changes the record.
        meta_ = std::move(read.meta);
    }
    // The channel sees the node only once the record is in place, so no event is counted against a
    // record about to be replaced.
    channel_ = &channel;
    channel.set_live(this);
}

void GameAnalytics::detach() {
    save_meta();
    // Another node may have attached to the same channel since; its pointer must then stay.
    if (channel_ && channel_->live() == this)
        channel_->set_live(nullptr);
    channel_ = nullptr;
}

bool GameAnalytics::send(std::string_view event_name, const Dict &params) {
    // The check comes before the counting, so a refused event uses up none of the day's caps.
    if (!transport_ || !valid_event(event_name, params)) {
        ++refused_;
        return false;
    }
    const int64_t day = today();
    // A change of UTC day in either direction clears the counts. This must happen before the caps
    // are read, or yesterday's total would block today's first events. The once keys are kept.
    if (meta_.day != day) {
        meta_.day = day;
        meta_.counts.clear();
        dirty_ = true;
    }
    // Cannot be null, since valid_event has already found this row.
    const EventRow &row = *find_event(event_name);
    // Looks up without inserting, so a mere question adds no zero entry to the saved counts.
    auto count = [this](std::string_view key) {
        auto it = meta_.counts.find(key);
        return it == meta_.counts.end() ? int64_t(0) : it->second;
    };
    // The row's own cap binds exempt events too. At a total of 300, "shop_open" is refused, while
    // "session_end" still passes until it has gone out 12 times, so the total can rise above 300.
    if ((count(TOTAL_KEY) >= DAILY_CAP && !row.exempt) || count(event_name) >= row.cap) {
        ++refused_;
        return false;
    }
    meta_.counts[std::string(TOTAL_KEY)] = count(TOTAL_KEY) + 1;
    meta_.counts[std::string(event_name)] = count(event_name) + 1;
    dirty_ = true;
    Dict cleaned = clean(params);
    // Keeps the newest 400 accepted events in memory, as cleaned.
    recent_.push_back({std::string(event_name), cleaned});
    if (recent_.size() > HELD_EVENTS)
        recent_.pop_front();
    transport_->log_event(event_name, cleaned);
    return true;
}

bool GameAnalytics::once(std::string_view key, std::string_view event_name, const Dict &params) {
    // A key already used stops the event before send, so it does not raise the refused count. The
    // key is stored only after acceptance and reaches the disk at the next save.
    if (meta_.once.contains(key) || !send(event_name, params))
        return false;
    meta_.once.insert(std::string(key));
    dirty_ = true;
    return true;
}

bool GameAnalytics::save_meta() {
    // A false answer can also mean there was nothing to write, so it is not by itself a sign of
    // failure.
    if (!dirty_ || !files_ || meta_path_.empty())
        return false;
    const json::Printed printed = json::print(Value(to_json(meta_)));
    if (FileResult w = replace_text(*files_, meta_path_, printed.text); !w) {
        log_line::warn("MORVANE_ANALYTICS", "meta not written: " + w.error);
        return false;
    }
    dirty_ = false;
    return true;
}

// Where valid_event refuses a whole event, this drops the bad key or replaces the bad value and
// still sends the rest. The day's record is not touched.
void log_direct(cloud_backend::Backend &transport, std::string_view event_name, const Dict &params) {
    Dict safe;
    for (const auto &[key, value] : params) {
        const std::string_view k = key;
        if (k.size() > MAX_KEY_CHARS || analytics_in(PII_KEYS, k) || safe.size() >= MAX_PARAMS)
            continue;
        // "Google" is not a safe value but its id is, so it leaves as "google"; only a text that
        // id cannot save becomes "other".
        safe[k] = safe_value(value) ? value : Value(id(value));
    }
    transport.log_event(id(event_name), clean(safe));
}

// The first match wins, so a reply that is both cancelled and marked as a network failure is
// "cancelled". The answers are literals and outlive the reply.
std::string_view login_fail_reason(const Dict &reply) {
    const std::string code = json::text(reply, "error_code");
    if (json::flag(reply, "cancelled") || code == "cancelled")
        return "cancelled";
    // Error text and code are searched together, since either may carry the network mark. The text
    // is put in lower case, so the entries of NETWORK must be too.
    const std::string network_text = ascii_case::lower(json::text(reply, "error") + " " + code);
    static constexpr std::array<std::string_view, 5> NETWORK = {"networkexception", "toomanyrequests",
                                                                "too_many_requests", "network_error",
                                                                "network-request-failed"};
    if (json::flag(reply, "network") || std::any_of(NETWORK.begin(), NETWORK.end(), [&](std::string_view n) {
            return network_text.find(n) != std::string::npos;
        }))
        return "network";
    const std::string cancel_text =
        ascii_case::lower(json::text(reply, "error") + " " + json::text(reply, "message"));
    // "credential_error" counts only when the error or message mentions a cancel; otherwise it
    // falls through to "other".
    if (code == "no_credential" ||
        (code == "credential_error" && cancel_text.find("cancel") != std::string::npos))
        return "no_credential";
    if (code == "gms_unavailable")
        return "gms";
    return "other";
}

void login_failed(cloud_backend::Backend &transport, std::string_view method, const Dict &reply) {
    const Value *validated = reply.if_contains("validated");
    // Three states: a missing or non-boolean field is "unknown" and is not mistaken for a failed
    // check.
    const char *checked = !validated || !validated->is_bool() ? "unknown" : validated->get_bool() ? "1" : "0";
    // The code can be lost to the id rule while the reason survives: "network-request-failed"
    // leaves as code "other", because of its hyphens, with reason "network".
    log_direct(transport, "login_failed",
               Dict{{"method", id(method)},
                    {"code", id(json::text(reply, "error_code"))},
                    {"validated", checked},
                    {"reason", std::string(login_fail_reason(reply))}});
}

bool note_screen(FileSystem &data, std::string_view line) {
    // Stores the line as given, with no cut here, and writes it directly, not through replace_text
    // as save_meta does.
    FileResult written = data.write_text(LAST_SCREEN_FILE, line);
    if (!written)
        log_line::warn("MORVANE_CRUMB", "last screen not kept: " + written.error);
    return written.ok;
}

} // namespace game_analytics
