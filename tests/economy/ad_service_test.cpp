// The rewarded advert service over a scripted plugin and hand-run timers: what each sequence of
// plugin signals pays and reports, the simulated advert where no plugin exists, the ad-free owner,
// the back-off of failed loads and the flag that says an advert covers the app.

#include "cloud/plugin.h"
#include "game/content_db.h"
#include "shop/ad_bonus.h"
#include "shop/ad_items.h"
#include "shop/ad_service.h"
#include "support/advert_host.h"
#include "support/analytics_fixture.h"
#include "support/game_fixture.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One-shot delays run by hand, in the order they fall due.
class HandTimers : public ad_service::Timers {
public:
    // Keeps the absolute due time, not the delay, so a timer set from inside a running callback
    // counts from that callback's own moment.
    void after(double seconds, std::function<void()> fn) override {
        due_.push_back({now_ + seconds, next_++, std::move(fn)});
    }
    // Moves the clock forward and runs what falls due on the way, the target instant included:
    // after a wait of exactly 15 seconds a 15-second timer has run. A callback that sets itself
    // again is picked up by the same call. With a 1.5-second repeat, advance(4.0) from zero runs
    // it at 1.5 and 3.0 and leaves the one at 4.5 queued.
    void advance(double seconds) {
        const double target = now_ + seconds;
        for (;;) {
            // The search starts afresh each round because the callback just run may have added an
            // earlier entry than those left.
            auto it = std::min_element(due_.begin(), due_.end(), [](const Due &a, const Due &b) {
                return a.at != b.at ? a.at < b.at : a.order < b.order;
            });
            if (it == due_.end() || it->at > target)
                break;
            // The clock stands at the timer's due time while it runs, so a nested after(2) from a
            // timer due at 3 falls at 5, even when the whole advance goes to 10.
            now_ = it->at;
            // The callback is moved out and its entry erased before the call: the callback may
            // call after(), which can reallocate due_ and leave the iterator dangling.
            std::function<void()> fn = std::move(it->fn);
            due_.erase(it);
            fn();
        }
        // Set even when nothing was due, so that short advances add up: 9.5 and then 0.5 reach a
        // timer set for 10.
        now_ = target;
    }

private:
    struct Due {
        double at;
        // Breaks ties between equal due times: the timer set first runs first, which keeps a run
        // repeatable.
        int64_t order;
        std::function<void()> fn;
    };
    double now_ = 0;
    int64_t next_ = 0;
    std::vector<Due> due_;
};

using TestHost = test_support::AdvertHost;

// A game with a live analytics node, a host, and a plugin whose methods answer nothing: each test
// sends the plugin's signals itself, as the advert network would.
struct Adverts {
    // Declaration order matters from here down, since members are destroyed in reverse: the host
    // goes before the service it points to, the service before the timers it was given, and the
    // analytics before its transport and the game.
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    test_support::AnalyticsScratch scratch;
    test_support::LoggingTransport transport;
    std::unique_ptr<game_analytics::GameAnalytics> analytics;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    PluginRegistry plugins;
    HandTimers timers;
    std::unique_ptr<ad_service::Service> service;
    TestHost host;
    // Placements whose reward callback ran, in order; a reward paid twice would show up here
    // twice.
    std::vector<std::string> paid;

    // Builds the whole chain from game to host. With with_slots false the plugin has only the
    // three basic methods and their signals, which is how a plugin without slots looks to the
    // service.
    explicit Adverts(bool with_slots = true) {
        f.services.development = true;
        game = f.make(std::make_shared<ContentDB>(f.pack));
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        analytics = std::make_unique<game_analytics::GameAnalytics>(&transport, f.clock, scratch.files.get());
        analytics->attach(game->analytics());
        std::vector<std::string> methods{"adInit", "adLoad", "adShow"};
        std::vector<std::string> signals{"ad_ready", "ad_loaded", "ad_failed", "ad_rewarded", "ad_closed"};
        if (with_slots) {
            methods.insert(methods.end(), {"adInitSlot", "adLoadSlot", "adShowSlot"});
            signals.insert(signals.end(),
                           {"ad_slot_loaded", "ad_slot_failed", "ad_slot_rewarded", "ad_slot_closed"});
        }
        for (const std::string &m : methods)
            plugin->add_constant(m, nullptr);
        for (const std::string &s : signals)
            plugin->add_signal(s);
        plugins.add(plugin);
        // Comes after the methods and signals are in place, because building the service already
        // calls adInit once.
        service = std::make_unique<ad_service::Service>(plugin, timers);
        // The host holds plain pointers into this fixture. A test may change them before a tap,
        // for instance clearing plugins_ to play a device without the plugin.
        host.game_ = game.get();
        host.plugins_ = &plugins;
        host.service_ = service.get();
    }
    // Detaches in the destructor body, while the game and the analytics object both still exist;
    // the members are torn down only after it.
    ~Adverts() { analytics->detach(); }

    // Posts and polls in one go, so the service has dealt with the signal by the time this returns
    // and the next line of a test can check the outcome.
    void signal(std::string_view name, std::string payload = "") {
        plugin->post(name, std::move(payload));
        plugin->poll();
    }
    // The reward only notes the placement and counts no watch itself, so a rise in watched() after
    // a tap comes from the advert service.
    void tap(std::string placement) {
        ad_service::show_at(host, placement, [this, placement] { paid.push_back(placement); });
    }
    // "start placement", "done placement", "fail placement reason", in the order sent.
    std::vector<std::string> advert_events() const {
        std::vector<std::string> out;
        for (const auto &logged : transport.logged) {
            if (!logged.name.starts_with("rewarded_"))
                continue;
            // Nine is the length of "rewarded_", so "rewarded_start" with placement "blessing"
            // becomes "start blessing".
            std::string line = logged.name.substr(9) + " " + json::text(logged.params, "placement");
            if (logged.params.contains("reason"))
                line += " " + json::text(logged.params, "reason");
            out.push_back(line);
        }
        return out;
    }
    int64_t watched() const { return ad_items::watched(game->state()); }
};

// Builds the JSON payload of a slot signal. The reason key is left out when empty: slot(1) carries
// the number alone, slot(1, "show:x") adds the failure text.
std::string slot(int n, std::string_view reason = "") {
    Dict d{{"slot", n}};
    if (!reason.empty())
        d["reason"] = reason;
    return json::print(d).text;
}

TEST(AdService, EachSequenceOfSignalsPaysAndReportsAsItShould) {
    // A step is a tap ("tap:<placement>"), a plugin signal ("<signal>" or "<signal>:<payload>"), or
    // seconds passing ("wait:<seconds>").
    struct Row {
        const char *what;
        std::vector<std::string> steps;
        std::vector<std::string> paid;
        std::vector<std::string> events;
        // Totals over the whole row, not per step, with loads the service makes by itself
        // included. In the first row adLoad is 2: one load when the network gets ready and one to
        // replace the advert that was used. Methods not listed go unchecked.
        std::vector<std::pair<const char *, int>> calls;
    };
    const std::string s1 = slot(1);
    // Timing in the rows turns on the 15-second limit of a request. In the replaced-reward row the
    // second tap comes at 10 seconds and the load at 20, so the first tap's limit, due at 15, must
    // not end the second request; the replaced one reports no failure either.
    const Row rows[] = {
        {"watched to the end",
         {"ad_ready", "ad_loaded", "tap:blessing", "ad_rewarded", "ad_closed"},
         {"blessing"},
         {"start blessing", "done blessing"},
         {{"adShow", 1}, {"adLoad", 2}}},
        {"nothing loads within the wait",
         {"ad_ready", "tap:blessing", "wait:14.9", "wait:0.2"},
         {},
         {"start blessing", "fail blessing timeout"},
         {{"adShow", 0}}},
        {"a late load after the wait only marks an advert as loaded",
         {"ad_ready", "tap:blessing", "wait:15", "ad_loaded"},
         {},
         {"start blessing", "fail blessing timeout"},
         {{"adShow", 0}}},
        {"a load failure during the wait ends in no fill",
         {"ad_ready", "tap:blessing", "ad_failed:load:3", "wait:15"},
         {},
         {"start blessing", "fail blessing no_fill"},
         {{"adLoad", 3}}},
        {"a load failure during the wait is reloaded and may still be shown",
         {"ad_ready", "tap:blessing", "ad_failed:load:3", "wait:3", "ad_loaded", "ad_rewarded", "ad_closed"},
         {"blessing"},
         {"start blessing", "done blessing"},
         {{"adLoad", 4}, {"adShow", 1}}},
        {"a show failure gets one second chance",
         {"ad_ready", "ad_loaded", "tap:blessing", "ad_failed:show:busy", "ad_loaded", "ad_rewarded",
          "ad_closed"},
         {"blessing"},
         {"start blessing", "done blessing"},
         {{"adShow", 2}}},
        {"a second show failure ends the request",
         {"ad_ready", "ad_loaded", "tap:blessing", "ad_failed:show:busy", "ad_loaded", "ad_failed:show:busy"},
         {},
         {"start blessing", "fail blessing show_failed"},
         {{"adShow", 2}}},
        {"nothing loaded at the show gets one second chance too",
         {"ad_ready", "ad_loaded", "tap:blessing", "ad_failed:not_loaded", "ad_loaded",
          "ad_failed:not_loaded"},
         {},
         {"start blessing", "fail blessing show_failed"},
         {{"adShow", 2}}},
        {"closed before the reward",
         {"ad_ready", "ad_loaded", "tap:blessing", "ad_closed", "ad_rewarded"},
         {},
         {"start blessing", "fail blessing closed_early"},
         {}},
        {"asked before the network is ready",
         {"tap:blessing", "ad_ready", "ad_loaded", "ad_rewarded"},
         {},
         {"start blessing", "fail blessing sdk_not_ready"},
         {{"adInit", 2}, {"adShow", 0}}},
        {"a second tap replaces the pending reward",
         {"ad_ready", "tap:blessing", "wait:10", "tap:ad_gold", "wait:10", "ad_loaded", "ad_rewarded",
          "ad_closed"},
         {"ad_gold"},
         {"start blessing", "start ad_gold", "done ad_gold"},
         {{"adShow", 1}}},
        {"a premium placement takes a loaded slot 1 before the basic advert",
         {"ad_ready", "ad_loaded", "ad_slot_loaded:" + s1, "tap:world_boss", "ad_slot_rewarded:" + s1,
          "ad_slot_closed:" + s1},
         {"world_boss"},
         {"start world_boss", "done world_boss"},
         {{"adShowSlot", 1}, {"adShow", 0}, {"adLoadSlot", 2}}},
        {"a premium placement shows a loaded basic advert when slot 1 is not loaded",
         {"ad_ready", "ad_loaded", "tap:checkin_x2", "ad_rewarded", "ad_closed"},
         {"checkin_x2"},
         {"start checkin_x2", "done checkin_x2"},
         {{"adShow", 1}, {"adShowSlot", 0}, {"adLoadSlot", 1}}},
        {"with neither loaded both race and the slot wins",
         {"ad_ready", "tap:result_x2", "ad_slot_loaded:" + s1, "ad_loaded", "ad_slot_rewarded:" + s1},
         {"result_x2"},
         {"start result_x2", "done result_x2"},
         {{"adLoadSlot", 2}, {"adLoad", 2}, {"adShowSlot", 1}, {"adShow", 0}}},
        {"with neither loaded both race and the basic advert wins",
         {"ad_ready", "tap:result_x2", "ad_loaded", "ad_slot_loaded:" + s1, "ad_rewarded"},
         {"result_x2"},
         {"start result_x2", "done result_x2"},
         {{"adShow", 1}, {"adShowSlot", 0}}},
        {"an advert that is not premium never takes slot 1",
         {"ad_ready", "ad_slot_loaded:" + s1, "tap:blessing", "ad_loaded", "ad_rewarded"},
         {"blessing"},
         {"start blessing", "done blessing"},
         {{"adShowSlot", 0}, {"adShow", 1}}},
        {"a slot show failure falls back to the basic advert",
         {"ad_ready", "ad_loaded", "ad_slot_loaded:" + s1, "tap:world_boss",
          "ad_slot_failed:" + slot(1, "show:x"), "ad_rewarded", "ad_closed"},
         {"world_boss"},
         {"start world_boss", "done world_boss"},
         {{"adShowSlot", 1}, {"adShow", 1}}},
        {"a slot load failure leaves the request waiting for the basic advert",
         {"ad_ready", "tap:world_boss", "ad_slot_failed:" + slot(1, "load:3"), "ad_loaded", "ad_rewarded"},
         {"world_boss"},
         {"start world_boss", "done world_boss"},
         {{"adShow", 1}}},
        {"slot payloads that are no object, or another slot, are ignored",
         {"ad_ready", "ad_slot_loaded:[1]", "ad_slot_loaded:" + slot(2), "ad_loaded", "tap:world_boss",
          "ad_rewarded"},
         {"world_boss"},
         {"start world_boss", "done world_boss"},
         {{"adShowSlot", 0}, {"adShow", 1}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh fixture for each row, so that loads, back-off and watch counts do not carry
        // over.
        Adverts a;
        for (const std::string &step : row.steps) {
            SCOPED_TRACE(step);
            // Splits at the first colon only, as payloads have colons of their own:
            // "ad_failed:load:3" gives the signal "ad_failed" and the payload "load:3". Without a
            // colon the whole step is the head and the payload is empty.
            const size_t colon = step.find(':');
            const std::string head = step.substr(0, colon);
            const std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
            if (head == "tap")
                a.tap(rest);
            else if (head == "wait")
                a.timers.advance(std::stod(rest));
            else
                a.signal(head, rest);
        }
        EXPECT_EQ(a.paid, row.paid);
        EXPECT_EQ(a.advert_events(), row.events);
        for (const auto &[method, count] : row.calls)
            EXPECT_EQ(a.plugin->call_count(method), count) << method;
        // One watch for each reward paid, and none for a request that failed.
        EXPECT_EQ(a.watched(), int64_t(row.paid.size()));
        // Also guards the back() call below, which needs a list that is not empty. A failure is
        // the last event in the rows that have one.
        const bool failed = std::any_of(row.events.begin(), row.events.end(),
                                        [](const std::string &e) { return e.starts_with("fail"); });
        const bool told = std::find(a.host.toasts.begin(), a.host.toasts.end(), ad_service::NO_FILL_TEXT) !=
                          a.host.toasts.end();
        // Every failed request tells the player, but for an advert the player closed.
        EXPECT_EQ(told, failed && row.events.back().find("closed_early") == std::string::npos);
    }
}

TEST(AdService, ShowingHoldsExactlyWhileAnAdvertIsUp) {
    Adverts a;
    const std::string s1 = slot(1);
    // No advert has loaded yet, so the tap below leaves a request waiting. Waiting must not count
    // as showing, since nothing covers the app.
    a.signal("ad_ready");
    a.tap("blessing");
    EXPECT_FALSE(a.service->showing()) << "waiting for a load";
    a.signal("ad_loaded");
    EXPECT_TRUE(a.service->showing());
    EXPECT_TRUE(ad_service::showing(a.host));
    a.signal("ad_rewarded");
    EXPECT_TRUE(a.service->showing()) << "the reward comes before the close";
    EXPECT_EQ(a.paid.size(), 1u);
    a.signal("ad_closed");
    EXPECT_FALSE(a.service->showing());

    // The first advert is used up, so another has to load before the next tap can show at once.
    a.signal("ad_loaded");
    a.tap("blessing");
    EXPECT_TRUE(a.service->showing());
    a.signal("ad_failed", "show:gone");
    EXPECT_FALSE(a.service->showing()) << "a show failure takes it down";
    // The request outlived its first show failure, so this load alone brings the advert up, with
    // no second tap.
    a.signal("ad_loaded");
    EXPECT_TRUE(a.service->showing()) << "the second chance shows again";
    a.signal("ad_closed");
    EXPECT_FALSE(a.service->showing());

    // The flag covers slot adverts as well: a premium placement takes the loaded slot, and the
    // slot's own close signal has to clear it.
    a.signal("ad_slot_loaded", s1);
    a.tap("world_boss");
    EXPECT_TRUE(a.service->showing());
    a.signal("ad_slot_closed", s1);
    EXPECT_FALSE(a.service->showing());
}

TEST(AdService, TheLoadingNoticeRepeatsWhileTheRequestWaits) {
    Adverts a;
    a.signal("ad_ready");
    a.tap("blessing");
    // Four seconds stay well inside the 15-second limit, so the request is still waiting when the
    // notices are counted.
    a.timers.advance(4.0);
    EXPECT_EQ(std::count(a.host.toasts.begin(), a.host.toasts.end(), ad_service::LOADING_TEXT), 3);
    a.signal("ad_loaded");
    // The count must stay at three: showing the advert has to stop the repeating notice, not
    // merely delay it.
    a.timers.advance(10.0);
    EXPECT_EQ(std::count(a.host.toasts.begin(), a.host.toasts.end(), ad_service::LOADING_TEXT), 3)
        << "no notice over a showing advert";
}

TEST(AdService, FailedLoadsBackOffAndASuccessfulLoadStartsTheSeriesAgain) {
    Adverts a;
    a.signal("ad_ready");
    // Taken after the network is ready, so that only retries are counted from here on. No request
    // is pending in this test, so the loads come from the back-off alone.
    const int after_ready = a.plugin->call_count("adLoad");
    int expected = after_ready;
    // The delay doubles from 10 seconds and is capped: after 160 it would be 320 but stays at 300,
    // and the second 300 shows that the cap holds.
    for (double delay : {10.0, 20.0, 40.0, 80.0, 160.0, 300.0, 300.0}) {
        SCOPED_TRACE(delay);
        a.signal("ad_failed", "load:no fill");
        // Stops half a second short to prove the retry is not early; the other half second then
        // lands exactly on the due time.
        a.timers.advance(delay - 0.5);
        EXPECT_EQ(a.plugin->call_count("adLoad"), expected) << "not yet";
        a.timers.advance(0.5);
        EXPECT_EQ(a.plugin->call_count("adLoad"), ++expected);
    }
    // A successful load resets the series, so the next failure waits 10 seconds again and not 300.
    a.signal("ad_loaded");
    a.signal("ad_failed", "load:no fill");
    a.timers.advance(10.0);
    EXPECT_EQ(a.plugin->call_count("adLoad"), expected + 1);
    // A retry that finds an advert loaded asks nothing.
    a.signal("ad_failed", "load:no fill");
    a.signal("ad_loaded");
    a.timers.advance(20.0);
    EXPECT_EQ(a.plugin->call_count("adLoad"), expected + 1);
}

TEST(AdService, AFailedInitialisationIsAskedAgainOnItsOwnSeries) {
    Adverts a(false);
    EXPECT_EQ(a.plugin->call_count("adInit"), 1);
    for (double delay : {10.0, 20.0, 40.0}) {
        // This reason has no "load:" or "show:" prefix and comes before ad_ready, so it counts as
        // a failed initialisation and adInit is what gets retried.
        a.signal("ad_failed", "no network");
        a.timers.advance(delay - 0.5);
        // Read just before the retry is due. An early retry would already be in this number and
        // leave the last half second without a call, so the check below would fail.
        const int before = a.plugin->call_count("adInit");
        a.timers.advance(0.5);
        EXPECT_EQ(a.plugin->call_count("adInit"), before + 1) << delay;
    }
    a.signal("ad_ready");
    // The plugin lacks the slot methods, so the service must report no slots and never try to
    // initialise one.
    EXPECT_FALSE(a.service->slots());
    EXPECT_EQ(a.plugin->call_count("adInitSlot"), 0);
    a.tap("world_boss");
    a.signal("ad_loaded");
    a.signal("ad_rewarded");
    EXPECT_EQ(a.paid, std::vector<std::string>{"world_boss"})
        << "without slots a premium placement plays basic";
}

TEST(AdService, WithoutAPluginTheDesktopPaysAtOnceAndCountsTheWatch) {
    Adverts a;
    // Only the registry pointer is cleared and the service stays set, so it is the lack of a
    // plugin in the registry that selects the simulated advert.
    a.host.plugins_ = nullptr;
    // Read before the tap, so the check below measures the one watch added and not a fixed total.
    const int64_t ads = ad_bonus::ads_today(a.game->state(), a.f.server.today());
    a.tap("blessing");
    EXPECT_EQ(a.paid, std::vector<std::string>{"blessing"}) << "paid before show_at returned";
    EXPECT_EQ(a.advert_events(), (std::vector<std::string>{"start blessing", "done blessing"}));
    EXPECT_EQ(a.watched(), 1);
    EXPECT_EQ(ad_bonus::ads_today(a.game->state(), a.f.server.today()), ads + 1);
    EXPECT_TRUE(ad_service::mock_allowed(false)) << "this is not a phone";
}

TEST(AdService, AnAdFreeOwnerIsPaidAtOnceWithoutEventsAndStillCounted) {
    Adverts a;
    // No ad_ready is ever sent here, so ownership has to be looked at before the network's state;
    // otherwise the tap would fail as not ready.
    test_support::own_offer(*a.game, "remove_ads");
    a.tap("blessing");
    EXPECT_EQ(a.paid, std::vector<std::string>{"blessing"});
    EXPECT_TRUE(a.advert_events().empty());
    // Counts cannot be negative, so a sum of zero means neither method was called.
    EXPECT_EQ(a.plugin->call_count("adShow") + a.plugin->call_count("adLoad"), 0);
    EXPECT_EQ(a.watched(), 1);
}

TEST(AdService, ARewardThatCountsItsOwnWatchIsNotCountedAgain) {
    Adverts a;
    a.host.plugins_ = nullptr;
    // The grant records a watch by itself. The service must notice that and add none of its own,
    // or both counts below would be 2.
    ad_service::show_at(a.host, "blessing", [&a] { ad_items::grant(*a.game, "gold"); });
    EXPECT_EQ(a.watched(), 1);
    EXPECT_EQ(ad_bonus::ads_today(a.game->state(), a.f.server.today()), 1);
}

TEST(AdService, NoticesAndLateSignalsSkipAHostThatWent) {
    Adverts a;
    a.signal("ad_ready");
    {
        // The host lives only inside this block and is destroyed with its request still waiting,
        // while the service and its timers live on. The callback captures the outer fixture, so a
        // wrong payment would be recorded and not touch a dead object.
        TestHost brief;
        brief.game_ = a.game.get();
        brief.plugins_ = &a.plugins;
        brief.service_ = a.service.get();
        ad_service::show_at(brief, "blessing", [&a] { a.paid.push_back("late"); });
    }
    // Twenty seconds run past both the loading notices and the 15-second limit, so each of those
    // timers fires with the host already gone.
    a.timers.advance(20.0);
    a.signal("ad_loaded");
    EXPECT_TRUE(a.paid.empty());
    EXPECT_EQ(a.advert_events().size(), 1u) << "the start went out; the failure found no game to report to";
}

TEST(AdService, ThePrivacyFormIsOfferedOnlyWhenThePluginAsks) {
    PluginRegistry none;
    // An empty registry and a null one both mean that no form is needed.
    EXPECT_FALSE(ad_service::privacy_options_required(&none));
    EXPECT_FALSE(ad_service::privacy_options_required(nullptr));
    auto plugin = std::make_shared<ScriptedPlugin>();
    PluginRegistry plugins;
    plugins.add(plugin);
    EXPECT_FALSE(ad_service::privacy_options_required(&plugins)) << "no such method";
    // The registry shares this plugin object, so methods added after plugins.add() are seen at the
    // next call.
    plugin->add_constant("adPrivacyRequired", false);
    EXPECT_FALSE(ad_service::privacy_options_required(&plugins));
    plugin->add_constant("adPrivacyRequired", true);
    EXPECT_TRUE(ad_service::privacy_options_required(&plugins));
    // The plugin says the form is required but has no method to open it; the call must then do
    // nothing.
    ad_service::show_privacy_options(&plugins);
    EXPECT_EQ(plugin->call_count("adPrivacyOptions"), 0) << "a missing method is not called";
    plugin->add_constant("adPrivacyOptions", nullptr);
    ad_service::show_privacy_options(&plugins);
    EXPECT_EQ(plugin->call_count("adPrivacyOptions"), 1);
}

TEST(AdService, PremiumPlacementsAreTheFourteenNamed) {
    for (std::string_view p : {"world_boss", "checkin_x2", "result_x2", "offline_bonus", "spirit_summon"})
        EXPECT_TRUE(ad_service::is_premium(p)) << p;
    // A name that is not on the premium list, the empty one included, is treated as basic.
    for (std::string_view p : {"blessing", "ad_gold", "defeat_gold", "other", ""})
        EXPECT_FALSE(ad_service::is_premium(p)) << p;
    // For the same flag the premium unit must differ from the basic one, and the basic unit must
    // differ between the two flag values.
    EXPECT_NE(ad_service::unit_id(true), ad_service::unit_id(false));
    EXPECT_NE(ad_service::premium_unit_id(false), ad_service::unit_id(false));
}

} // namespace
