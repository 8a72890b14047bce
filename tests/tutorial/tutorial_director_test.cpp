// The tutorial director's rules over a fake screen, with the clocks driven by hand: the pacing gaps,
// the ranking, page tutorials, the opt-in question, the catch-up offer, the three ends and resuming.

#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <string>
#include <vector>

namespace {

namespace td = tutorial_director;
using tutorial_catalog::Tutorial;

// The defaults describe a screen on which a tutorial may start: field mode, ready, nothing open. A
// test switches on the one thing it is about, and assigning a fresh `DirectorScreen{}` clears it
// again.
struct DirectorScreen : td::Screen {
    int64_t page = 0;
    bool window = false, story = false, icon_help = false, result = false, map = false, is_ready = true;
    std::string mode = "field", banner;
    int64_t page_index() const override { return page; }
    bool window_open() const override { return window; }
    std::string window_title() const override { return window ? "W" : ""; }
    std::string combat_mode() const override { return mode; }
    // Widgets on screen as "name" or "name:marker" (the marker set true).
    std::set<std::string> widgets;
    // Compares names as plain text and expands no pattern, so a test puts the pattern itself on
    // screen. Asked for `Slot*` with the marker `ok`, it looks for the entry `Slot*:ok`; a bare
    // `Slot*` is then not enough.
    bool finds(const std::vector<std::string> &names, std::string_view marker, bool) const override {
        for (const std::string &n : names)
            if (widgets.contains(marker.empty() ? n : n + ":" + std::string(marker)))
                return true;
        return false;
    }
    bool ready() const override { return is_ready; }
    bool story_playing() const override { return story; }
    bool icon_help_shown() const override { return icon_help; }
    bool result_screen_up() const override { return result; }
    std::string encounter_state() const override { return banner; }
    bool map_open() const override { return map; }
};

// Keeps what the director reports, in order. `begun` and `steps` grow together, so the same index
// in both belongs to one start.
struct DirectorRecorder : td::Listener {
    std::vector<std::string> begun, offers, events;
    std::vector<int64_t> steps;
    int ends = 0, completes = 0, hidden = 0, opt_ins = 0, saves = 0;
    void begin(const Tutorial &t, int64_t step, bool) override {
        begun.push_back(t.id);
        steps.push_back(step);
    }
    void ended(bool complete) override {
        ++ends;
        // A bool adds as 0 or 1, so only ends reported as complete are counted.
        completes += complete;
    }
    void show_offer(const Tutorial &t) override { offers.push_back(t.id); }
    void hide_offer() override { ++hidden; }
    void ask_opt_in() override { ++opt_ins; }
    void save() override { ++saves; }
    void analytics(std::string_view event, std::string_view id, int64_t) override {
        events.push_back(std::string(event) + ":" + std::string(id));
    }
};

tutorial_catalog::Catalog director_catalog() {
    // Entries with a manual trigger get going here by being queued, offered or started by hand.
    // `far` and `shop_page` can fire from the state and the screen, at stage 30 and on page 5. An
    // entry without a priority, such as `opt`, ranks as optional.
    json::Parsed parsed = json::parse(R"({"systems": [{"id": "s", "title": "S"}], "tutorials": [
        {"id": "opt", "title": "T", "system": "s", "order": 1, "trigger": {"type": "manual"}, "steps": [{"text": "x"}]},
        {"id": "imp7", "title": "T", "system": "s", "priority": "important", "order": 7, "trigger": {"type": "manual"},
         "steps": [{"text": "x"}]},
        {"id": "crit12", "title": "T", "system": "s", "priority": "critical", "order": 12, "trigger": {"type": "manual"},
         "steps": [{"text": "x"}]},
        {"id": "after", "title": "T", "system": "s", "order": 3, "trigger": {"type": "after", "id": "opt"},
         "steps": [{"text": "x"}]},
        {"id": "tip", "title": "T", "system": "s", "order": 4, "contextual": true, "in_window": true,
         "trigger": {"type": "manual"}, "steps": [{"text": "x"}]},
        {"id": "far", "title": "T", "system": "s", "order": 5, "trigger": {"type": "stage", "value": 30},
         "steps": [{"text": "x"}]},
        {"id": "long", "title": "T", "system": "s", "order": 6, "trigger": {"type": "manual"},
         "steps": [{"text": "a"}, {"text": "b"}, {"text": "c"}, {"text": "d", "checkpoint": true}, {"text": "e"},
                   {"text": "f"}]},
        {"id": "shop_page", "title": "T", "system": "s", "order": 8, "trigger": {"type": "page", "page": 5},
         "steps": [{"text": "x"}]},
        {"id": "needs", "title": "T", "system": "s", "order": 2, "requires": ["imp7"], "trigger": {"type": "manual"},
         "steps": [{"text": "x"}]},
        {"id": "aimed", "title": "T", "system": "s", "trigger": {"type": "manual"},
         "steps": [{"kind": "tap", "target": "Slot*", "target_meta": "ok", "text": "x"}]},
        {"id": "passes", "title": "T", "system": "s", "trigger": {"type": "manual"},
         "steps": [{"kind": "tap", "target": "Gone", "skip_if": {"min": {"path": "level", "value": 10}}, "text": "x"},
                   {"kind": "tap", "target": "Slot*", "text": "y"}]}]})");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    std::vector<std::string> errors;
    tutorial_catalog::Catalog c = tutorial_catalog::read(parsed.value.get_object(), errors);
    // The message is evaluated only when the check fails, and then the list has a first entry to
    // read.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return c;
}

// A veteran who has been asked, its record queued with `queue`.
struct DirectorRig {
    // Stage 10 keeps `far`, which wants 30, from firing, and level 50 meets the `skip_if` of
    // `passes`, which wants 10. Any mode but "veteran" leaves `asked` false, so the opt-in
    // question is still to come.
    explicit DirectorRig(std::vector<std::string> queue = {}, const char *mode = "veteran") {
        state = Dict{{"highest_stage", 10}, {"level", 50}, {"settings", Dict{{"first_hints", false}}}};
        Dict &r = record();
        r["mode"] = mode;
        r["asked"] = std::string(mode) == "veteran";
        List q;
        for (const std::string &id : queue)
            q.emplace_back(id);
        r["queue"] = std::move(q);
    }
    // Looked up in `state` on each use and not kept, so a test that changes the state goes on
    // working with its current record.
    Dict &record() { return tutorial_state::record(state); }
    // Runs frames of `step` seconds until `seconds` have passed.
    void run(double seconds, double step = 0.1) {
        // The small slack absorbs rounding. Ten additions of 0.1 come to slightly less than 1, so
        // without it `run(1)` would do an eleventh frame.
        for (double t = 0; t < seconds - 1e-9; t += step) {
            // The clock moves first, so the director sees the time at the end of the frame.
            now += step;
            director.frame(step, now, server_now, &state, &record(), screen);
        }
    }
    // The first moment something begins, within `limit` seconds; -1 when nothing does.
    double until_begin(double limit) {
        // Goes one frame at a time and watches the number of starts, so the result is a multiple
        // of 0.1 seconds. Callers allow 0.11 for that: one frame plus rounding.
        const size_t before = rec.begun.size();
        const double from = now;
        while (now - from < limit - 1e-9) {
            run(0.1);
            if (rec.begun.size() > before)
                return now - from;
        }
        return -1;
    }
    // `director` is built from `catalog` and `rec`, so both have to be declared above it.
    tutorial_catalog::Catalog catalog = director_catalog();
    DirectorRecorder rec;
    td::Director director{catalog, rec};
    DirectorScreen screen;
    Dict state;
    double now = 0;
    // `run` does not move this clock. A test that needs server time to pass adds to it by hand.
    int64_t server_now = 1'800'000'000;
};

TEST(TutorialDirector, RanksByPriorityThenOrder) {
    const tutorial_catalog::Catalog c = director_catalog();
    const Tutorial &critical = *c.get_def("crit12"), &important = *c.get_def("imp7"),
                   &optional = *c.get_def("opt");
    // Each priority has a band of 10,000 and the order counts within it: `crit12` gets 12, `imp7`
    // 10,007 and `opt` 20,001. The lowest rank goes first.
    EXPECT_EQ(td::rank(critical), critical.order);
    EXPECT_EQ(td::rank(important), 10'000 + important.order);
    EXPECT_EQ(td::rank(optional), 20'000 + optional.order);
    // By order alone `imp7` would win, 7 against 12, so without this the start below would say
    // nothing about priority.
    ASSERT_LT(important.order, critical.order) << "the critical one comes later in the file";
    DirectorRig rig({"imp7", "crit12", "opt"});
    rig.run(2);
    // One start and not three: the other two stay queued while the first is running.
    ASSERT_EQ(rig.rec.begun.size(), 1u);
    EXPECT_EQ(rig.rec.begun[0], "crit12");
    EXPECT_EQ(rig.director.active_id(), "crit12");
    EXPECT_EQ(tutorial_state::restore_interrupted(rig.record()), "crit12") << "the record names it";
}

TEST(TutorialDirector, GapsHoldTutorialsBackAfterEachEnd) {
    // Seconds until the next queued tutorial begins after an end of the running one.
    struct Case {
        const char *what;
        const char *first, *next;
        int end; // 0 finish, 1 skip, 2 suspend
        bool window;
        double waits;
    } cases[] = {
        {"a paced one waits for the pace after a finish", "crit12", "opt", 0, false, td::PACE_GAP},
        {"a critical one only for the chain gap", "opt", "crit12", 0, false, td::CHAIN_GAP},
        {"one triggered after another only for the chain gap", "crit12", "after", 0, false, td::CHAIN_GAP},
        {"a tip waits for the tip gap while no window is open", "crit12", "tip", 0, false, td::TIP_GAP},
        {"a tip in a window only for the chain gap", "crit12", "tip", 0, true, td::CHAIN_GAP},
        {"a skip starts no pacing", "crit12", "opt", 1, false, td::START_GAP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DirectorRig rig({c.first});
        // The tip lies in the catch-up list once it has been offered; no offer here.
        rig.director.start(rig.record(), c.first);
        ASSERT_EQ(rig.director.active_id(), c.first);
        rig.run(1);
        // Queued while the first one is still running, so the wait measured below starts at the
        // end of that one and not at the queuing.
        tutorial_state::enqueue(rig.record(), c.next);
        rig.screen.window = c.window;
        if (c.end == 0)
            rig.director.finish(&rig.record(), rig.now);
        else
            rig.director.skip(&rig.record(), 0);
        const double waited = rig.until_begin(60);
        // A start is noticed at the end of a frame, so it can appear up to 0.1 seconds late.
        EXPECT_NEAR(waited, c.waits, 0.11);
        EXPECT_EQ(rig.director.active_id(), c.next);
    }
}

TEST(TutorialDirector, TheFirstTutorialWaitsForTheStartGap) {
    DirectorRig rig({"opt"});
    EXPECT_NEAR(rig.until_begin(10), td::START_GAP, 0.11);
}

TEST(TutorialDirector, ASuspendedTutorialComesBackAfterItsRetryTime) {
    for (bool later : {false, true}) {
        SCOPED_TRACE(later);
        DirectorRig rig({"opt"});
        // `until_begin` gives -1 when nothing starts, so a positive result means the tutorial is
        // running and can be suspended.
        ASSERT_GT(rig.until_begin(5), 0);
        rig.director.suspend(&rig.record(), rig.now, later);
        EXPECT_TRUE(rig.director.active_id().empty());
        // Read before the wait below, during which the tutorial starts again and leaves the queue.
        const List &queue = json::list(rig.record(), "queue");
        ASSERT_EQ(queue.size(), 1u) << "queued again";
        // Putting it off with `later` multiplies the retry time by `LATER_FACTOR`. The limit of
        // 400 seconds has to stay above that product, or the result is -1.
        EXPECT_NEAR(rig.until_begin(400), td::RETRY_AFTER * (later ? td::LATER_FACTOR : 1.0), 0.11);
        EXPECT_EQ(rig.director.stats().suspended, 1);
    }
}

TEST(TutorialDirector, TheEndsKeepTheRecordAndTheAnalytics) {
    DirectorRig rig({"opt"});
    rig.run(2);
    ASSERT_EQ(rig.director.active_id(), "opt");
    rig.director.finish(&rig.record(), rig.now);
    EXPECT_TRUE(tutorial_state::is_done(rig.record(), "opt", 1));
    EXPECT_EQ(rig.rec.completes, 1) << "shown with its effect";
    // A start by hand takes effect at once, although the finish just before it has begun a pacing
    // gap.
    rig.director.start(rig.record(), "imp7");
    rig.director.skip(&rig.record(), 0);
    EXPECT_TRUE(tutorial_state::is_skipped(rig.record(), "imp7", 1));
    EXPECT_EQ(rig.rec.events,
              (std::vector<std::string>{"begin:opt", "complete:opt", "begin:imp7", "skip:imp7"}));
    // Two starts and two ends give four events but two saves.
    EXPECT_EQ(rig.rec.saves, 2);
    // A replay leaves the record alone.
    ASSERT_TRUE(rig.director.replay(&rig.record(), "crit12", rig.now));
    EXPECT_TRUE(rig.director.is_replay());
    // Finishing a replay ends it like any other run, but `crit12` is not marked as done.
    rig.director.finish(&rig.record(), rig.now);
    EXPECT_FALSE(tutorial_state::is_done(rig.record(), "crit12", 1));
    // Starting while one runs changes nothing.
    rig.director.start(rig.record(), "opt");
    EXPECT_FALSE(rig.director.start(rig.record(), "imp7"));
    EXPECT_EQ(rig.director.active_id(), "opt");
    EXPECT_FALSE(rig.director.start(rig.record(), "no_such"));
}

TEST(TutorialDirector, QueuedTutorialsNeedTheirRequirementsAndASafeScreen) {
    DirectorRig rig({"needs"});
    // Three seconds are well past the start gap, so what holds `needs` back is its requirement and
    // not the pacing.
    rig.run(3);
    EXPECT_TRUE(rig.rec.begun.empty()) << "imp7 is not closed";
    tutorial_state::mark_done(rig.record(), "imp7", 1);
    struct Unsafe {
        const char *what;
        // A `std::function` lets lambdas of different types share one table.
        std::function<void(DirectorScreen &)> set;
    } unsafe[] = {
        {"a window", [](DirectorScreen &s) { s.window = true; }},
        {"a story scene", [](DirectorScreen &s) { s.story = true; }},
        {"an icon help card", [](DirectorScreen &s) { s.icon_help = true; }},
        {"a result screen", [](DirectorScreen &s) { s.result = true; }},
        {"a dungeon fight", [](DirectorScreen &s) { s.mode = "dungeon"; }},
        {"the boss warning", [](DirectorScreen &s) { s.banner = "boss_warning"; }},
        {"the map", [](DirectorScreen &s) { s.map = true; }},
    };
    for (const Unsafe &u : unsafe) {
        SCOPED_TRACE(u.what);
        // Starts from a clean screen each time, so one condition alone has to hold the tutorial
        // back. The queue carries over from case to case, with `needs` waiting in it throughout.
        rig.screen = DirectorScreen{};
        u.set(rig.screen);
        rig.run(2);
        EXPECT_TRUE(rig.rec.begun.empty());
    }
    rig.screen = DirectorScreen{};
    // With the screen clear again, one second is enough for the waiting tutorial to begin.
    rig.run(1);
    EXPECT_EQ(rig.director.active_id(), "needs") << "a queued tutorial's trigger is not tested again";
}

TEST(TutorialDirector, ScansQueueFiredTriggersAndPageTutorialsStartOnTheirPage) {
    DirectorRig rig;
    rig.state["highest_stage"] = 10;
    // Long enough for a scan to have queued something, had a trigger fired: stage 10 is short of
    // 30 and page 0 is not page 5.
    rig.run(2);
    EXPECT_TRUE(json::list(rig.record(), "queue").empty());
    rig.state["highest_stage"] = 30;
    // Has to cover both the scan that queues `far` and its start from the queue.
    rig.run(2.5);
    EXPECT_EQ(rig.director.active_id(), "far");
    rig.director.finish(&rig.record(), rig.now);
    // A page tutorial ignores the pace and never waits in the queue.
    rig.screen.page = 5;
    // Finishing `far` would hold an ordinary optional tutorial for `PACE_GAP`; one started by its
    // page waits only for `CHAIN_GAP`.
    EXPECT_NEAR(rig.until_begin(20), td::CHAIN_GAP, 0.11);
    EXPECT_EQ(rig.director.active_id(), "shop_page");
    for (const Value &v : json::list(rig.record(), "queue"))
        EXPECT_NE(v.get_string(), "shop_page");
}

TEST(TutorialDirector, ANewPlayerIsAskedOnceBeforeAnyTutorial) {
    // The queued critical tutorial would start first if the question did not come before it.
    DirectorRig rig({"crit12"}, "new");
    rig.screen.window = true;
    rig.run(3);
    EXPECT_EQ(rig.rec.opt_ins, 0) << "not while a window is open";
    rig.screen.window = false;
    // Stops on the very frame that asks, so the window flag can be set before another frame runs,
    // as if the question had opened its window.
    for (int k = 0; k < 10 && rig.rec.opt_ins == 0; ++k)
        rig.run(0.1);
    // The question is a window of its own.
    rig.screen.window = true;
    // Further frames with the question open must not ask a second time.
    rig.run(1);
    EXPECT_EQ(rig.rec.opt_ins, 1);
    EXPECT_TRUE(json::flag(rig.record(), "asked"));
    EXPECT_TRUE(rig.rec.begun.empty());
    // "SKIP".
    rig.screen.window = false;
    // Switching off also empties the queue, so `crit12` is gone and has to be queued again further
    // down.
    rig.director.set_enabled(rig.record(), false);
    EXPECT_TRUE(json::flag(rig.record(), "off"));
    EXPECT_TRUE(json::list(rig.record(), "queue").empty());
    // Compared as a count taken after the refusal, so a second question in the next five seconds
    // would show.
    const int asked = rig.rec.opt_ins;
    rig.run(5);
    EXPECT_EQ(rig.rec.opt_ins, asked);
    EXPECT_TRUE(rig.rec.begun.empty()) << "off: nothing starts by itself";
    // A tutorial chosen in the library still runs.
    EXPECT_TRUE(rig.director.start(rig.record(), "opt"));
    rig.director.finish(&rig.record(), rig.now);
    // Switching on again lets the queue start tutorials by itself, but does not bring back what
    // was dropped.
    rig.director.set_enabled(rig.record(), true);
    tutorial_state::enqueue(rig.record(), "crit12");
    EXPECT_GT(rig.until_begin(10), 0);
}

TEST(TutorialDirector, AVeteranIsOfferedTheCatchUpOnceAndLaterSnoozesADay) {
    DirectorRig rig;
    rig.record()["catchup"] = List{"imp7", "opt"};
    rig.run(2);
    // The list names two, but one is offered at a time.
    ASSERT_EQ(rig.rec.offers, (std::vector<std::string>{"imp7"}));
    EXPECT_EQ(rig.director.offer_id(), "imp7");
    // A window closes the offer; it may come back once the window is gone.
    rig.screen.window = true;
    // Two frames are enough for the director to notice the window and withdraw the offer.
    rig.run(0.2);
    EXPECT_TRUE(rig.director.offer_id().empty());
    rig.screen.window = false;
    rig.run(2);
    ASSERT_EQ(rig.rec.offers.size(), 2u);
    // The snooze is stored as a moment in server time, so it can outlast a run. The frame clock
    // plays no part in it.
    rig.director.offer_later(rig.record(), rig.server_now);
    EXPECT_EQ(json::whole(rig.record(), "offer_snooze_until"), rig.server_now + td::OFFER_SNOOZE);
    rig.run(10);
    EXPECT_EQ(rig.rec.offers.size(), 2u) << "once a run";
    // Accepting starts it and takes it off the catch-up list.
    DirectorRig again;
    again.record()["catchup"] = List{"opt"};
    again.run(2);
    ASSERT_EQ(again.director.offer_id(), "opt");
    // Starts the offered tutorial without waiting for another frame.
    again.director.accept_offer(again.record());
    EXPECT_EQ(again.director.active_id(), "opt");
    EXPECT_TRUE(json::list(again.record(), "catchup").empty());
    // Snoozed, across a restart: a new director on the same record offers nothing for a day.
    DirectorRig snoozed;
    snoozed.record()["catchup"] = List{"opt"};
    // Ten seconds ahead on the server clock, which stands still during `run(3)`. Adding 11 goes
    // one second past it, and the offer appears.
    snoozed.record()["offer_snooze_until"] = snoozed.server_now + 10;
    snoozed.run(3);
    EXPECT_TRUE(snoozed.rec.offers.empty());
    snoozed.server_now += 11;
    snoozed.run(1);
    EXPECT_EQ(snoozed.rec.offers.size(), 1u);
}

TEST(TutorialDirector, ALoadEndsTheRunningTutorialWithoutMarkingIt) {
    // Another state object, or the same one replaced whole (its generation moved on).
    for (bool same_object : {false, true}) {
        SCOPED_TRACE(same_object);
        DirectorRig rig({"opt"});
        rig.run(2);
        ASSERT_EQ(rig.director.active_id(), "opt");
        // A separate object with the same content, so the director has only its identity to tell
        // the two states apart.
        Dict other = rig.state;
        Dict &state = same_object ? rig.state : other;
        // Calls `frame` directly to hand over the other state or a new generation. For the same
        // object the generation goes to 1; for the other object it stays 0, so the change of
        // object alone has to be noticed.
        rig.director.frame(0.1, rig.now, rig.server_now, &state, &tutorial_state::record(state), rig.screen,
                           nullptr, same_object ? 1 : 0);
        EXPECT_TRUE(rig.director.active_id().empty());
        // Closed would mean done or skipped; after a load it is neither and may start again.
        EXPECT_FALSE(tutorial_state::is_closed(tutorial_state::record(state), "opt", 1));
        // The load sets the start gap anew, and the 0.1 seconds of this same frame are taken off
        // it.
        EXPECT_NEAR(rig.director.quiet(), td::START_GAP - 0.1, 1e-9) << "the frame's time already passed";
    }
}

TEST(TutorialDirector, AnInterruptedTutorialResumesAtItsLastCheckpoint) {
    const tutorial_catalog::Catalog c = director_catalog();
    const Tutorial &t = *c.get_def("long");
    // Steps count from 0 and the checkpoint is the fourth, index 3. Stopping at 5 goes back to 3,
    // stopping at 2 has no checkpoint behind it and goes back to 0, and 99, past the end, still
    // gives 3.
    EXPECT_EQ(td::resume_step(t, 5), 3);
    EXPECT_EQ(td::resume_step(t, 2), 0);
    EXPECT_EQ(td::resume_step(t, 99), 3);
    for (bool outranked : {false, true}) {
        SCOPED_TRACE(outranked);
        DirectorRig rig;
        // Writes the record as an interrupted run would have left it, at step 5.
        tutorial_state::set_active(rig.record(), "long", 5);
        rig.director.restore(rig.record());
        // Restoring takes the entry out of the record, and the tutorial then has to come back by
        // way of the director.
        EXPECT_TRUE(json::rec(rig.record(), "active").empty());
        // `crit12` ranks ahead of the optional `long`, so it gets the first start.
        if (outranked)
            tutorial_state::enqueue(rig.record(), "crit12");
        rig.run(2);
        ASSERT_FALSE(rig.rec.begun.empty());
        if (!outranked) {
            EXPECT_EQ(rig.rec.begun[0], "long");
            EXPECT_EQ(rig.rec.steps[0], 3);
            continue;
        }
        EXPECT_EQ(rig.rec.begun[0], "crit12");
        // A skip leaves only the start gap to wait for, so the three seconds below are enough for
        // `long` to follow.
        rig.director.skip(&rig.record(), 0);
        rig.run(3);
        ASSERT_EQ(rig.rec.begun.size(), 2u);
        EXPECT_EQ(rig.rec.begun[1], "long");
        // The resume point holds only if the interrupted tutorial is the next to start. `crit12`
        // came between, so `long` begins from step 0 instead of 3.
        EXPECT_EQ(rig.rec.steps[1], 0) << "the resume point is gone";
    }
}

} // namespace

TEST(TutorialDirector, AQueuedTutorialWaitsForTheTargetItsFirstShownStepPointsAt) {
    // `widgets` holds the pattern text, with `:ok` where the mark is set, and `level` decides
    // whether the first step of `passes` is skipped. At 50 the second step and its `Slot*` count;
    // at 5 the first step stays, and its target `Gone` is not on screen.
    struct Case {
        const char *what;
        const char *id;
        std::set<std::string> widgets;
        int64_t level;
        bool begins;
    } cases[] = {
        {"no target on screen", "aimed", {}, 50, false},
        {"the target without its marker", "aimed", {"Slot*"}, 50, false},
        {"the target in the state it names", "aimed", {"Slot*:ok"}, 50, true},
        {"a step passed over by its skip_if does not count", "passes", {"Slot*"}, 50, true},
        {"nor does the target of the step after it", "passes", {}, 50, false},
        {"a step that is not passed over needs its own target", "passes", {"Slot*"}, 5, false},
        {"a step without a target needs nothing", "opt", {}, 50, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DirectorRig rig({c.id});
        rig.state["level"] = c.level;
        rig.screen.widgets = c.widgets;
        // A wait that runs out gives -1, so the comparison is false both as a result and as an
        // expectation.
        EXPECT_EQ(rig.until_begin(5) > 0, c.begins);
        // Starting takes the tutorial off the queue, while one without its target keeps its place
        // and can start later.
        EXPECT_EQ(json::list(rig.record(), "queue").size(), c.begins ? 0u : 1u) << "it waits in the queue";
    }
}
