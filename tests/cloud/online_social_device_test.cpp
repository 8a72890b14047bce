// The social node on the phone: the quiet hours and the reminder plan, the reminders planned at a
// pause and cancelled at the return, the notice pre-prompt and the push registration against the
// server emulation, and the poll's first-time name picker.

#include "base/big_number.h"
#include "cloud/server_documents.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

using namespace social_test;

namespace {

constexpr int64_t H = 3600;
constexpr int64_t DAY = 86400;
// 2023-11-15 00:00 UTC, a day start to count local hours from.
constexpr int64_t MIDNIGHT = 1'700'006'400;

std::vector<int64_t> device_ids(const std::vector<OnlineSocial::Reminder> &rows) {
    std::vector<int64_t> out;
    for (const OnlineSocial::Reminder &r : rows)
        out.push_back(r.id);
    return out;
}

std::vector<std::string> device_steps(const Mock &mock) {
    std::vector<std::string> out;
    for (const auto &[name, params] : mock.events)
        if (name == "push_prompt")
            out.push_back(json::text(params, "step") + " " + json::text(params, "status"));
    return out;
}

} // namespace

TEST(SocialReminders, QuietHoursMoveAReminderToNineInTheMorning) {
    struct Row {
        const char *name;
        int64_t now;
        int64_t delay;
        int64_t bias_min;
        int64_t want;
    };
    for (const Row &row : {
             Row{"20:00 plus three hours waits for 09:00", MIDNIGHT + 20 * H, 3 * H, 0, 13 * H},
             Row{"08:30 plus a minute waits for 09:00", MIDNIGHT + 8 * H + 1800, 60, 0, 1800},
             Row{"a short delay counts as a minute", MIDNIGHT + 12 * H, 5, 0, 60},
             Row{"the day is left alone", MIDNIGHT + 10 * H, 2 * H, 0, 2 * H},
             Row{"22:00 exactly is quiet", MIDNIGHT + 19 * H, 3 * H, 0, 14 * H},
             Row{"west of UTC: 02:00 UTC is 21:00 local", MIDNIGHT + 2 * H, 3 * H, -300, 12 * H},
             Row{"east of UTC: 06:00 UTC is 09:00 local", MIDNIGHT + 6 * H, 60, 180, 60},
             Row{"before 1970 the local day still floors", -20 * H, 60, 0, 5 * H},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OnlineSocial::quiet_delay(row.delay, row.now, row.bias_min), row.want);
    }
}

TEST(SocialReminders, ThePlanKeepsThreeHoursApartTwoOnTheFirstDayAndOneOnEachLater) {
    const int64_t now = MIDNIGHT + 9 * H;
    auto row = [&](int64_t id, int64_t at) { return OnlineSocial::Reminder{id, at - now, "t", "b", ""}; };
    // Given out of order: the plan sorts by delay, candidate order breaking ties.
    const std::vector<OnlineSocial::Reminder> cands = {
        row(4, MIDNIGHT + 19 * H),           row(1, MIDNIGHT + 10 * H),
        row(2, MIDNIGHT + 11 * H),           row(3, MIDNIGHT + 15 * H),
        row(5, MIDNIGHT + DAY + 10 * H),     row(6, MIDNIGHT + DAY + 15 * H),
        row(7, MIDNIGHT + 2 * DAY + 12 * H), row(8, MIDNIGHT + 2 * DAY + 12 * H)};
    const std::vector<OnlineSocial::Reminder> plan = OnlineSocial::plan_reminders(cands, now, 0);
    EXPECT_EQ(device_ids(plan), (std::vector<int64_t>{1, 3, 5, 7}));
    EXPECT_EQ(plan.front().delay, H);

    // The same plan seen from a zone three hours west: the quiet hours and the days move with it.
    const std::vector<OnlineSocial::Reminder> west = OnlineSocial::plan_reminders(cands, now, -180);
    for (const OnlineSocial::Reminder &r : west) {
        const int64_t local = now + r.delay - 180 * 60;
        const int64_t hour = ((local % DAY) + DAY) % DAY / H;
        EXPECT_TRUE(hour >= OnlineSocial::QUIET_UNTIL && hour < OnlineSocial::QUIET_FROM) << r.id;
    }
}

TEST(SocialReminders, TheRowsFollowTheCapTheGoldRateAndTheGame) {
    auto ids = [](int64_t cap, double rate) {
        return device_ids(OnlineSocial::reminder_candidates(cap, 3600, rate));
    };
    EXPECT_EQ(ids(0, 120.0), (std::vector<int64_t>{2, 3, 4, 6})) << "no chest, no chest reminders";
    EXPECT_EQ(ids(5 * H, 0.0), (std::vector<int64_t>{2, 1, 3, 4, 6})) << "five hours: no four-hour reminder";
    EXPECT_EQ(ids(5 * H + 1, 0.0), (std::vector<int64_t>{2, 1, 5, 3, 4, 6}));
    EXPECT_EQ(ids(12 * H, 0.0), (std::vector<int64_t>{2, 1, 5, 7, 3, 4, 6}));

    const auto without_cap = OnlineSocial::reminder_candidates(0, 3600, 120.0);
    EXPECT_EQ(without_cap[1].body, "Loot piled up while you were away. Come back and claim it.");
    EXPECT_EQ(without_cap[1].fill, "");
    const auto with_rate = OnlineSocial::reminder_candidates(7200, 3600, 120.0);
    EXPECT_EQ(with_rate[0].delay, 3660) << "the daily gift a minute after the reset";
    EXPECT_EQ(with_rate[1].body, OnlineSocial::GOLD_WAITING);
    EXPECT_EQ(with_rate[1].fill, BigNumber::short_text(120.0 * 120.0)) << "the gold of the whole cap";
    EXPECT_EQ(OnlineSocial::gold_waiting(0.0, 7200, 7200), "");

    const int64_t now = T0;
    ReminderFacts f;
    EXPECT_TRUE(OnlineSocial::event_candidates(f, now).empty());
    f.event_known = true;
    f.event_start = now + 100;
    f.event_end = now + 3 * DAY;
    f.event_shop_end = now + 4 * DAY;
    f.blessing_end = now + 600;
    f.ash_enabled = true;
    EXPECT_EQ(device_ids(OnlineSocial::event_candidates(f, now)), (std::vector<int64_t>{8, 9, 12, 13, 11}))
        << "no Moon Wax, no shop reminder";
    f.moon_wax = 5;
    f.ash_running = true;
    const auto rows = OnlineSocial::event_candidates(f, now);
    EXPECT_EQ(device_ids(rows), (std::vector<int64_t>{8, 9, 10, 12, 13})) << "Ash Hour already runs";
    EXPECT_EQ(rows[0].delay, 160);
    EXPECT_EQ(rows[2].delay, 3 * DAY);
}

TEST(SocialReminders, APauseSchedulesThemAndTheReturnCancelsEveryId) {
    World w;
    Device a(w);
    a.state = hero();
    a.facts = [](int64_t) {
        ReminderFacts f;
        f.ash_enabled = true;
        f.offline_cap_s = 8 * H;
        f.gold_per_minute = 10.0;
        f.to_daily_gift_s = 7000;
        return f;
    };
    a.start();
    a.social().set_paused(true);
    ASSERT_FALSE(a.mock->scheduled.empty());
    ASSERT_TRUE(a.mock->scheduled.contains(11));
    EXPECT_EQ(a.mock->scheduled[11].second, "Ash Hour has begun");
    if (a.mock->scheduled.contains(1))
        EXPECT_EQ(a.relay->bodies[1],
                  BigNumber::short_text(10.0 * 8 * 60) + " Gold is waiting in your offline chest.");
    for (const auto &[id, due] : a.mock->scheduled)
        EXPECT_GE(due.first, 60) << id;

    a.relay->cancelled.clear();
    a.social().set_paused(false);
    EXPECT_TRUE(a.mock->scheduled.empty());
    std::vector<int64_t> all;
    for (int64_t id = 1; id <= 13; ++id)
        all.push_back(id);
    EXPECT_EQ(a.relay->cancelled, all);

    // Notices off in the game's settings: nothing is planned.
    json::rec_mut(a.state, "settings")["notifications"] = false;
    a.social().set_paused(true);
    EXPECT_TRUE(a.mock->scheduled.empty());
}

TEST(SocialPush, AllowAsksTheSystemAndRegistersTheDevice) {
    World w;
    Device a(w);
    a.state = hero();
    game_analytics::Analytics channel;
    a.analytics = &channel;
    a.start();
    a.mock->notify_status = "ask";
    int shown = 0;
    ScopedConnection shown_link = a.social().push_prompt_wanted.connect([&] { ++shown; });
    a.social().offer_push();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(a.social().meta().push_asks, 1);
    a.social().push_allow();
    EXPECT_EQ(device_steps(*a.mock),
              (std::vector<std::string>{"shown ask_1", "allow ask_1", "system granted"}));
    const std::string device = a.social().meta().device_id;
    ASSERT_EQ(device.size(), 24u);
    const std::optional<Dict> doc = w.server->store().get("users/" + a.node->uid() + "/devices/" + device);
    ASSERT_TRUE(doc);
    EXPECT_EQ(json::text(*doc, "platform"), "android");
    EXPECT_EQ(json::text(*doc, "lang"), "en");
    EXPECT_EQ(json::whole(*doc, "push"), 2);
    EXPECT_FALSE(json::text(*doc, "token").empty());
    EXPECT_EQ(a.social().push_session(), a.node->uid());

    // The same account and language: no second registration; a new language registers again.
    const size_t ops = a.relay->ops.size();
    a.social().register_push();
    EXPECT_EQ(a.relay->ops.size(), ops);
    a.social().refresh_push_language("de");
    EXPECT_EQ(json::text(*w.server->store().get("users/" + a.node->uid() + "/devices/" + device), "lang"),
              "de");
    // The device id outlives the run.
    a.restart();
    EXPECT_EQ(a.social().meta().device_id, device);
}

TEST(SocialPush, LaterClosesAndTheAskComesBackAfterTwoDaysAtMostFiveTimes) {
    World w;
    Device a(w);
    a.state = hero();
    game_analytics::Analytics channel;
    a.analytics = &channel;
    a.start();
    a.mock->notify_status = "ask";
    int shown = 0;
    ScopedConnection shown_link = a.social().push_prompt_wanted.connect([&] { ++shown; });
    a.social().offer_push();
    a.social().push_later();
    EXPECT_EQ(device_steps(*a.mock), (std::vector<std::string>{"shown ask_1", "later ask_1"}));
    EXPECT_EQ(a.mock->notify_status, "ask") << "LATER never asks the system";
    for (int ask = 2; ask <= 7; ++ask) {
        a.social().offer_push();
        EXPECT_EQ(shown, std::min(ask - 1, 5)) << "not again within two days";
        w.clock.advance_seconds(2.0 * DAY);
        a.social().offer_push();
        EXPECT_EQ(shown, std::min(ask, 5));
    }
    EXPECT_EQ(a.social().meta().push_asks, 5);
    a.restart();
    EXPECT_EQ(a.social().meta().push_asks, 5) << "kept in the meta file";
}

TEST(SocialPush, AServerOnTheOlderRulesGetsTheShortDocument) {
    World w;
    ASSERT_TRUE(w.server->store().set_key(server_documents::LEGACY_DEVICE_RULES, Value(true)));
    Device a(w);
    a.state = hero();
    a.start();
    a.social().offer_push();
    const std::optional<Dict> doc =
        w.server->store().get("users/" + a.node->uid() + "/devices/" + a.social().meta().device_id);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->contains("lang"));
    EXPECT_FALSE(doc->contains("push"));
    EXPECT_EQ(json::text(*doc, "platform"), "android");
    EXPECT_EQ(a.social().push_session(), a.node->uid()) << "the short form counts as registered";
}

TEST(SocialPoll, AnAccountWithoutAnOnlineNameGetsThePickerAtTheNextPoll) {
    World w;
    Device a(w);
    a.state = hero();
    a.window_free = false;
    a.start();
    std::vector<bool> opened;
    ScopedConnection link =
        a.social().name_picker_wanted.connect([&](bool first) { opened.push_back(first); });
    ASSERT_TRUE(a.social().picker_due());
    a.run(OnlineSocial::POLL_S);
    EXPECT_TRUE(opened.empty()) << "not over another window";
    a.window_free = true;
    a.run(OnlineSocial::POLL_S);
    EXPECT_EQ(opened, (std::vector<bool>{true}));
    EXPECT_FALSE(a.social().picker_due());
    a.run(OnlineSocial::POLL_S);
    EXPECT_EQ(opened.size(), 1u);
}
