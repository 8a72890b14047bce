// The social node on the phone: the notice pre-prompt and the push registration of this device, the
// local reminders planned when the app goes to the background, and the poll's windows (the first-time
// name picker, the push offer). The push token and the device id are never logged nor reported.

#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "cloud/game_analytics.h"
#include "cloud/online_social.h"
#include "cloud/reset_clock.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view DEVICE_LOG = "MORVANE_PUSH";
// Twelve random bytes are written as 24 hex characters, and device_id_ok demands exactly that
// length.
constexpr int64_t DEVICE_ID_BYTES = 12;
constexpr size_t APP_VERSION_MAX = 32;
constexpr int64_t DAY = 86400;
constexpr int64_t ASH_SPAN_S = 172800;

// Floor division and its remainder, so times before 1970 or west of UTC fall on the right day.
int64_t floor_div(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so an inexact quotient with operands of opposite sign is
    // lowered by one: floor_div(-1, 86400) is -1, not 0, and floor_mod(-1, 86400) is then 86399,
    // the last second of the previous day.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t floor_mod(int64_t a, int64_t b) {
    return a - floor_div(a, b) * b;
}

// Accepts just what new_device_id writes; capital hex letters fail too, which makes register_push
// replace the id.
bool device_id_ok(std::string_view id) {
    return id.size() == size_t(2 * DEVICE_ID_BYTES) && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Random rather than derived from the phone, so the id says nothing of the hardware. Each byte
// gives its high half first: 0x3f becomes "3f".
std::string new_device_id() {
    unsigned char bytes[DEVICE_ID_BYTES];
    randombytes_buf(bytes, sizeof bytes);
    constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

OnlineSocial::Reminder reminder_row(int64_t id, int64_t delay, std::string_view title, std::string_view body,
                                    std::string fill = "") {
    return {id, delay, std::string(title), std::string(body), std::move(fill)};
}

} // namespace

// Needs sync_ already set. The handler captures the node itself, so the connection is kept in
// links_ beside its other subscriptions.
void OnlineSocial::setup_device() {
    if (cloud_backend::Backend *transport = sync_->backend())
        links_.emplace_back(transport->push_event.connect([this](const Dict &r) { _on_push_event(r); }));
}

// The first non-empty source wins: the code last given to refresh_push_language, then the game's
// locale, then "en". The result is never empty, so register_push can compare and store it as it
// is.
std::string OnlineSocial::language() const {
    if (!push_language_.empty())
        return push_language_;
    const SocialGame &g = sync_->game().social;
    std::string code = g.locale ? g.locale() : std::string();
    return code.empty() ? std::string("en") : code;
}

void OnlineSocial::push_prompt_step(std::string_view step, std::string_view status) {
    if (game_analytics::Analytics *analytics = sync_ ? sync_->game().analytics : nullptr)
        analytics->push_prompt(step, status);
}

// The pre-prompt.

void OnlineSocial::offer_push() {
    // Dropped before any check, so one wish leads to one attempt; when a check below refuses,
    // something must set the mark again.
    push_offer_due_ = false;
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (!signed_in() || !transport)
        return;
    const std::string status = transport->notification_status();
    if (status == "granted")
        return register_push();
    // With no listener on push_prompt_wanted nobody would see the window, so the ask is not
    // counted against the allowance.
    if (status != "ask" || !push_ask_allowed(meta_, now_s()) || push_prompt_wanted.empty())
        return;
    // Counted before the signal: a listener may call push_allow or push_later inside the emit, and
    // those report the ask number from meta_.push_asks.
    note_push_ask();
    push_prompt_wanted.emit();
    push_prompt_step("shown", fill("ask_%d", {meta_.push_asks}));
}

void OnlineSocial::want_push_offer() {
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    // Only raises the mark. offer_push tests the same conditions again, since the status or the
    // allowance may change before the poll gets to it.
    if (transport && transport->notification_status() != "granted" && push_ask_allowed(meta_, now_s()))
        push_offer_due_ = true;
}

void OnlineSocial::push_allow() {
    push_prompt_step("allow", fill("ask_%d", {meta_.push_asks}));
    // Set before the request, because the transport may send the permission event inside the call,
    // and _on_push_event reads the mark there.
    push_answer_due_ = true;
    if (cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr)
        transport->request_notification_permission();
}

void OnlineSocial::push_later() {
    push_prompt_step("later", fill("ask_%d", {meta_.push_asks}));
}

void OnlineSocial::_on_push_event(const Dict &r) {
    if (json::text(r, "event") != "permission")
        return;
    const std::string status = json::text(r, "status");
    // A permission event can arrive without our pre-prompt; only the first one after push_allow is
    // reported as the system dialog's answer. Registration below does not depend on the mark.
    if (push_answer_due_) {
        push_answer_due_ = false;
        push_prompt_step("system", status);
    }
    if (status == "granted")
        register_push();
}

// Registration.

void OnlineSocial::register_push() {
    // Runs as a chain of replies: get the token under the first topic, write the device document,
    // then join the second topic. The strings are captured by value because replies may come after
    // this call has returned.
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (!signed_in() || !transport)
        return;
    const std::string account = uid();
    const std::string lang = language();
    // The pair stands for a registration under way or done, so repeated calls cost nothing.
    // Another account or another language passes and registers again.
    if (push_session_ == account && push_lang_ == lang)
        return;
    // Noted before the first request, so a second call made while the replies are pending stops at
    // the check above.
    push_session_ = account;
    push_lang_ = lang;
    // A stored id that is not ours names no document.
    if (!device_id_ok(meta_.device_id)) {
        // Saved before use, so later runs write to the same document instead of adding one per
        // run.
        meta_.device_id = new_device_id();
        save_meta();
    }
    const std::string path = fill("users/%s/devices/%s", {account, meta_.device_id});
    const std::string version = sync_->app_version().substr(0, APP_VERSION_MAX);
    // Clearing the session is enough to let a later call try again. The account check keeps a late
    // failure from wiping the mark of another account's newer registration.
    auto failed = [this, account] {
        if (push_session_ == account)
            push_session_.clear();
    };
    transport->op("push_init", Dict{{"topic", PUSH_TOPIC}},
                  [this, account, lang, path, version, failed](const Dict &reply) {
                      // The emulation answers the token beside `ok`, the plugin inside `data`.
                      std::string token = json::text(reply, "token");
                      if (token.empty())
                          token = json::text(json::rec(reply, "data"), "token");
                      // The transport is fetched again, as the one that took the request may be
                      // gone by the time the reply arrives.
                      cloud_backend::Backend *now = sync_->backend();
                      if (!json::flag(reply, "ok") || uid() != account || token.empty() || !now) {
                          log_line::info(DEVICE_LOG, "push registration failed");
                          return failed();
                      }
                      Dict doc{{"token", token},
                               {"platform", "android"},
                               {"app_version", version},
                               {"updated_at", "__server_time__"}};
                      // The short document stays untouched beside the full one, since the refusal
                      // branch below writes it without `lang` and `push`.
                      Dict full = doc;
                      full["lang"] = lang;
                      full["push"] = PUSH_V;
                      now->op("set_doc", Dict{{"path", path}, {"doc", full}},
                              [this, account, path, doc, failed](const Dict &written) {
                                  cloud_backend::Backend *transport = sync_->backend();
                                  if (!transport || uid() != account)
                                      return failed();
                                  // The second topic is joined only once the server has taken the
                                  // full document. Its reply is not looked at, and the session
                                  // mark stays set.
                                  if (json::flag(written, "ok"))
                                      return transport->op("push_init", Dict{{"topic", PUSH_TOPIC_V2}},
                                                           [](const Dict &) {});
                                  // A server on the older rules takes only the short document and the first
                                  // topic.
                                  if (json::text(written, "firestore_code") == "PERMISSION_DENIED")
                                      return transport->op("set_doc", Dict{{"path", path}, {"doc", doc}},
                                                           [](const Dict &) {});
                                  log_line::info(DEVICE_LOG, "device document not written");
                                  failed();
                              });
                  });
}

void OnlineSocial::refresh_push_language(std::string language) {
    // An empty argument keeps the known code; set_paused passes one on return just to repeat the
    // comparison below.
    if (!language.empty())
        push_language_ = std::move(language);
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    // Concerns only a device already registered for the current account in this run; a first
    // registration comes through offer_push or a permission event. `this->` is needed because the
    // parameter hides the method.
    if (!transport || push_session_.empty() || push_session_ != uid() || push_lang_ == this->language())
        return;
    if (transport->notification_status() == "granted" && notifications_enabled())
        register_push();
}

// Pause and resume.

void OnlineSocial::set_paused(bool paused) {
    paused_ = paused;
    set_chat_paused(paused);
    if (paused) {
        _schedule_reminders();
    } else {
        cancel_reminders();
        refresh_push_language("");
    }
}

// Cancels the whole id range whether or not an id was planned, so no record of the plan is needed.
// Every reminder row must keep its id within NOTIFY_FIRST to NOTIFY_LAST, or it would still fire
// after the player returns.
void OnlineSocial::cancel_reminders() {
    if (cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr)
        for (int64_t id = NOTIFY_FIRST; id <= NOTIFY_LAST; ++id)
            transport->cancel_local(id);
}

void OnlineSocial::_schedule_reminders() {
    // Comes before the permission checks, so an earlier plan is removed even when no new one may
    // be made.
    cancel_reminders();
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (!transport || !notifications_enabled() || transport->notification_status() != "granted")
        return;
    const int64_t server_now = now_s();
    const SocialGame &g = sync_->game().social;
    const ReminderFacts facts = g.reminder_facts ? g.reminder_facts(server_now) : ReminderFacts{};
    // Event rows go in ahead of the general ones: plan_reminders sorts stably, so at equal delays
    // the event row is met first and wins the slot.
    std::vector<Reminder> cands = event_candidates(facts, server_now);
    for (Reminder &r : reminder_candidates(facts.offline_cap_s, facts.to_daily_gift_s, facts.gold_per_minute))
        cands.push_back(std::move(r));
    // Reminders fire by the phone's own clock and zone.
    const int64_t device_now =
        sync_->clock() ? json::saturate_int64(std::floor(sync_->clock()->unix_ms() / 1000.0)) : server_now;
    const SocialHost &host = sync_->host().social;
    // Minutes east of UTC, used to find the local hour and the local day.
    const int64_t bias = host.utc_offset_min ? host.utc_offset_min() : reset_clock::device_bias();
    const std::vector<Reminder> plan = plan_reminders(cands, device_now, bias);
    List noted;
    for (const Reminder &r : plan) {
        _remind(r.id, r.delay, r.title, r.body, r.fill);
        noted.push_back(List{r.id, r.delay});
    }
    if (game_analytics::Analytics *analytics = sync_->game().analytics)
        analytics->note_reminders(noted, device_now);
}

void OnlineSocial::_remind(int64_t id, int64_t delay, std::string_view title, std::string_view body,
                           std::string_view fill_text) {
    cloud_backend::Backend *transport = sync_ ? sync_->backend() : nullptr;
    if (!transport)
        return;
    const SocialGame &g = sync_->game().social;
    auto tr = [&g](std::string_view text) { return g.translate ? g.translate(text) : std::string(text); };
    // The translated template is filled by our own formatter, never by the text itself.
    std::string text = tr(body);
    // Only the first "%s" is replaced, and the inserted text is not scanned again. A translation
    // without "%s" is shown as it stands, without the amount.
    if (!fill_text.empty())
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, fill_text);
    transport->schedule_local(id, delay, tr(title), text);
}

// The reminder rows.

std::string OnlineSocial::gold_waiting(double gold_per_minute, int64_t seconds, int64_t cap) {
    // Written as a negation so that a NaN rate is turned away along with zero and negative ones.
    if (!(gold_per_minute > 0.0))
        return "";
    // Earnings stop at the cap: at 120 gold per minute, 14400 seconds away and a cap of 10800, the
    // text shows 120 * 10800 / 60 = 21600.
    return BigNumber::short_text(std::floor(gold_per_minute * double(std::min(seconds, cap)) / 60.0));
}

std::vector<OnlineSocial::Reminder> OnlineSocial::reminder_candidates(int64_t cap, int64_t to_reset,
                                                                      double gold_per_minute) {
    std::vector<Reminder> out;
    const bool rate = gold_per_minute > 0.0;
    // Picks the body with its fill: the gold template when both a rate and a cap are known, else
    // the plain sentence with an empty fill, which _remind leaves alone.
    auto gold_or = [&](int64_t seconds, std::string_view otherwise) -> std::pair<std::string, std::string> {
        if (rate && cap > 0)
            return {GOLD_WAITING, gold_waiting(gold_per_minute, seconds, cap)};
        return {std::string(otherwise), ""};
    };
    out.push_back(reminder_row(2, to_reset + 60, "Your daily gift is ready",
                               "2,000 Diamonds and today's extra are waiting in your Mailbox."));
    if (cap > 0) {
        auto [body, fill_text] = gold_or(cap, "The hoard stopped growing. Come back to claim it.");
        out.push_back(reminder_row(1, cap, "Your offline chest is full", body, fill_text));
    }
    // The chest must run over an hour past this moment, or the row would crowd the "full" one. A
    // cap of 8 hours (28800) passes here, above 18000, but fails the next test, which needs more
    // than 32400.
    if (cap > AWAY_4H_S + 3600) {
        auto [body, fill_text] = gold_or(AWAY_4H_S, "Four hours of loot is waiting in your offline chest.");
        out.push_back(reminder_row(5, AWAY_4H_S, "Loot is piling up", body, fill_text));
    }
    if (cap > AWAY_8H_S + 3600) {
        auto [body, fill_text] =
            gold_or(AWAY_8H_S, "Eight hours of loot is waiting. Claim it before the chest stops filling.");
        out.push_back(reminder_row(7, AWAY_8H_S, "Your offline chest is almost full", body, fill_text));
    }
    {
        // gold_waiting limits the day to the cap, so with a 12-hour chest this row names 12 hours
        // of gold.
        auto [body, fill_text] = gold_or(DAY, "Loot piled up while you were away. Come back and claim it.");
        out.push_back(reminder_row(3, DAY, "Your hero is still fighting", body, fill_text));
    }
    out.push_back(reminder_row(4, 3 * DAY, "The Seal is cracking",
                               "Your companions are waiting. Return and reach the next stage."));
    out.push_back(reminder_row(6, 7 * DAY, "Your next stage is waiting",
                               "Your offline chest is full and today's check-in is open."));
    return out;
}

std::vector<OnlineSocial::Reminder> OnlineSocial::event_candidates(const ReminderFacts &f, int64_t now) {
    std::vector<Reminder> out;
    if (f.event_known) {
        // A minute after the start, so the event is already open when the notice is tapped.
        if (f.event_start > now)
            out.push_back(reminder_row(8, f.event_start - now + 60, "The Pale Moon Vigil has begun",
                                       "Light the candles: new tasks, a pass and a shop are open."));
        // Planned only while the moment one day before the end is still ahead: an end in 30 hours
        // gives a delay of 6 hours, an end in 20 hours gives no row.
        if (f.event_end - DAY > now)
            out.push_back(reminder_row(9, f.event_end - DAY - now, "The vigil ends tomorrow",
                                       "Last day for the vigil tasks. Claim your Moon Wax."));
        // Makes sense only when the shop outlasts the event and there is Moon Wax left to spend.
        if (f.event_shop_end - DAY > now && f.event_shop_end > f.event_end && f.moon_wax > 0)
            out.push_back(reminder_row(10, f.event_shop_end - DAY - now, "The vigil shop closes tomorrow",
                                       "Spend your Moon Wax before it melts into Diamonds."));
    }
    if (f.blessing_end > now) {
        out.push_back(reminder_row(12, f.blessing_end - now + 30, "Your blessings have ended",
                                   "Watch again to renew Gold and EXP x3."));
        // A second call one day after the end, for a player who let the first pass.
        out.push_back(reminder_row(13, f.blessing_end - now + DAY, "Your blessings have ended",
                                   "Watch again to renew Gold and EXP x3."));
    }
    // Aims one minute past the point two days before the weekly reset. With five days left: 432000
    // - 172800 + 60 = 259260 seconds. Inside the last two days the value can be negative, and
    // quiet_delay then raises it to 60.
    if (f.ash_enabled && !f.ash_running)
        out.push_back(reminder_row(11, reset_clock::seconds_to_weekly(now) - ASH_SPAN_S + 60,
                                   "Ash Hour has begun", "Double gold and EXP all weekend."));
    return out;
}

// Moves a reminder out of the local night to the next 09:00 and returns the new delay from now.
// Local hours 9 to 21 pass unchanged.
int64_t OnlineSocial::quiet_delay(int64_t seconds, int64_t now_unix, int64_t bias_min) {
    int64_t at = now_unix + std::max<int64_t>(60, seconds);
    const int64_t local = at + bias_min * 60;
    const int64_t in_day = floor_mod(local, DAY);
    const int64_t hour = in_day / 3600;
    const int64_t in_hour = floor_mod(local, 3600);
    // At 23:30 local the shift is (24 - 23 + 9) * 3600 - 1800 = 34200 seconds, which lands on
    // 09:00 the next day. At 07:15 the branch below adds 2 * 3600 - 900 = 6300, which is 09:00 the
    // same day.
    if (hour >= QUIET_FROM)
        at += (24 - hour + QUIET_UNTIL) * 3600 - in_hour;
    else if (hour < QUIET_UNTIL)
        at += (QUIET_UNTIL - hour) * 3600 - in_hour;
    return at - now_unix;
}

// Thins the candidates in order of time: at least three hours between kept reminders, at most two
// on the first local day that has one, and one on each later day.
std::vector<OnlineSocial::Reminder> OnlineSocial::plan_reminders(const std::vector<Reminder> &cands,
                                                                 int64_t now_unix, int64_t bias_min) {
    std::vector<Reminder> shifted = cands;
    // Shifting must precede sorting and spacing, since several night reminders can land on the
    // same 09:00; the gap rule then keeps the first of them.
    for (Reminder &r : shifted)
        r.delay = quiet_delay(r.delay, now_unix, bias_min);
    std::stable_sort(shifted.begin(), shifted.end(),
                     [](const Reminder &a, const Reminder &b) { return a.delay < b.delay; });
    std::vector<Reminder> plan;
    int64_t first_day = 0;
    int64_t day_of_last = 0;
    int taken_that_day = 0;
    for (const Reminder &r : shifted) {
        const int64_t day = floor_div(now_unix + r.delay + bias_min * 60, DAY);
        // Measured from the last kept reminder, not the last candidate: of delays of 4, 5 and 7
        // hours, the 5 is dropped and the 7 stays.
        if (!plan.empty() && r.delay - plan.back().delay < REMIND_GAP_S)
            continue;
        if (plan.empty())
            first_day = day;
        // A new day starts its count from zero. The list is sorted, so a day once left does not
        // come back and one counter is enough.
        const int held = plan.empty() || day != day_of_last ? 0 : taken_that_day;
        if (held >= (day == first_day ? 2 : 1))
            continue;
        day_of_last = day;
        taken_that_day = held + 1;
        plan.push_back(r);
    }
    return plan;
}

// The poll's last step: a window of its own when the screen is free for one.

void OnlineSocial::poll_windows() {
    const SocialHost &host = sync_->host().social;
    // A host without window_free counts as busy, so no window opens; the marks stay set for a
    // later poll.
    if (!host.window_free || !host.window_free())
        return;
    // The name picker comes before the push offer, and the return keeps it to one window per poll.
    // It waits for the loaded profile, because until then an empty name does not mean the account
    // has none.
    if (picker_due_ && profile_loaded_ && online_name_.empty()) {
        picker_due_ = false;
        name_picker_wanted.emit(true);
        return;
    }
    const Dict *s = state();
    // Below stage 2, or without a game, the offer is not dropped: the mark stays until a poll
    // finds the stage reached.
    if (push_offer_due_ && s && json::whole(*s, "highest_stage", 0) >= 2)
        offer_push();
}
