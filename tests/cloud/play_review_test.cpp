// The review prompt's rules over its file, the wait for a calm screen, the moment kept from the
// first day, and the rate action's fall-back to the store page.

#include "base/clock.h"
#include "cloud/play_review.h"
#include "cloud/plugin.h"
#include "support/analytics_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace pr = play_review;
// Checks the review prompt at three levels. The table calls blocked() on a written file, ReviewRig
// plays a started Prompt frame by frame, and rate_now() is tried alone with each kind of answer
// from the plugin. In the rig a moment passed to note() is either turned away by the rules or
// becomes pending, settles for 2 s and then waits until the calm check says yes. The config file
// is the prompt's memory between moments, so tests read it to see the outcome and rewrite it to
// set up a case.
constexpr int64_t DAY = 86400;
constexpr const char *VERSION = "1.4.0";

TEST(PlayReview, TheRulesThatBlockAnAsk) {
    const int64_t seen = 1'700'000'000;
    // Each row leaves one rule to decide. The rows at 90 days are far past the first day and the
    // week, so only the count or the version can block them. The first day ends at exactly seen +
    // DAY, and a week counts as over at 17 - 10 = 7 days. With the clock set back the gap is 5 -
    // 10 = -5 days, and a negative gap does not block.
    struct Case {
        const char *why;
        pr::Config file;
        int64_t now;
        const char *kind;
        bool blocked;
    } cases[] = {
        {"nothing seen yet", {}, seen, "promotion", true},
        {"the first day", {seen}, seen + DAY - 1, "promotion", true},
        {"the first day, a moment allowed on it", {seen}, seen + DAY - 1, "region_boss", false},
        {"the first day, no moment", {seen}, seen + 10, "", true},
        {"after the first day", {seen}, seen + DAY, "promotion", false},
        {"four asks made", {seen, "1.0", seen + DAY, 4}, seen + 90 * DAY, "promotion", true},
        {"three asks made", {seen, "1.0", seen + DAY, 3}, seen + 90 * DAY, "promotion", false},
        {"asked this version", {seen, VERSION, seen + DAY, 1}, seen + 90 * DAY, "promotion", true},
        {"asked 6 days ago", {seen, "1.0", seen + 10 * DAY, 1}, seen + 16 * DAY, "promotion", true},
        {"asked 7 days ago", {seen, "1.0", seen + 10 * DAY, 1}, seen + 17 * DAY, "promotion", false},
        {"the clock set back before the last ask",
         {seen, "1.0", seen + 10 * DAY, 1},
         seen + 5 * DAY,
         "promotion",
         false},
        {"an ask time without a count counts as one",
         {seen, "1.0", seen + DAY, std::nullopt},
         seen + 30 * DAY,
         "promotion",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh folder for each row, so that no file carries over from the row before.
        test_support::AnalyticsScratch scratch;
        ASSERT_TRUE(pr::write_config(*scratch.files, pr::CONFIG_FILE, c.file));
        EXPECT_EQ(pr::blocked(*scratch.files, pr::CONFIG_FILE, c.now, c.kind, VERSION), c.blocked);
    }
    // A file that cannot be read blocks every ask.
    test_support::AnalyticsScratch scratch;
    ASSERT_TRUE(pr::write_config(*scratch.files, pr::CONFIG_FILE, {seen}));
    FaultyFileSystem faulty(*scratch.files);
    faulty.fail_on(FaultyFileSystem::Op::Read, pr::CONFIG_FILE);
    // The same file, read without the fault, would allow the ask: 30 days have passed and none was
    // made. The block comes from the failed read alone.
    EXPECT_TRUE(pr::blocked(faulty, pr::CONFIG_FILE, seen + 30 * DAY, "promotion", VERSION));
    // 2^40 seconds stands for "no known ask". It is far more than a week, so this value could not
    // block by itself.
    EXPECT_EQ(pr::since_last_ask(faulty, pr::CONFIG_FILE, seen), int64_t(1) << 40);
}

TEST(PlayReview, TheFileReadsBackAndRefusesNonsense) {
    test_support::AnalyticsScratch scratch;
    FileSystem &files = *scratch.files;
    pr::Config c{1700, "1.4.0", 1800, 2, "rare_spirit"};
    ASSERT_TRUE(pr::write_config(files, pr::CONFIG_FILE, c));
    const std::optional<pr::Config> back = pr::read_config(files, pr::CONFIG_FILE);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first_seen_unix, 1700);
    EXPECT_EQ(back->asked_version, "1.4.0");
    EXPECT_EQ(back->asked_unix, 1800);
    EXPECT_EQ(back->asks, 2);
    EXPECT_EQ(back->deferred, "rare_spirit");
    // A bad value costs only its own field. The count under [other] belongs to another section, -4
    // and 12abc read as 0, 1e9 is not taken as a whole number, and "dance" is no known moment.
    ASSERT_TRUE(files.write_text(pr::CONFIG_FILE, "[other]\nasks=3\n[review]\nfirst_seen_unix=-4\nasks=1e9\n"
                                                  "deferred=\"dance\"\nasked_unix=12abc\n"));
    const std::optional<pr::Config> odd = pr::read_config(files, pr::CONFIG_FILE);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->first_seen_unix, 0);
    // The count is absent, not zero. That matters because an ask time without a count is taken as
    // one ask.
    EXPECT_FALSE(odd->asks);
    EXPECT_EQ(odd->deferred, "");
    EXPECT_EQ(odd->asked_unix, 0);
}

// A started prompt with all it depends on. The callbacks capture `this` and the prompt is given
// pointers to the clock and files, so a rig must stay where it was built; clock, scratch and
// plugin are declared before prompt and so outlive it.
struct ReviewRig {
    ReviewRig() {
        plugin->add_signal("review_result");
        // No reply is ever scripted here, so the prompt records an ask when the request is made,
        // not when an answer comes.
        plugin->add_method("reviewRequest", [](const List &) { return Value(nullptr); });
        pr::Prompt::Setup setup;
        setup.files = scratch.files.get();
        setup.clock = &clock;
        setup.version = VERSION;
        setup.plugin = plugin;
        setup.asked = [this](std::string_view kind) { asked.emplace_back(kind); };
        setup.blocked_moment = [this] { ++blocked_moments; };
        prompt.start(setup);
    }
    // Runs `seconds` of frames of a quarter second (exact in binary, so no step drifts).
    void run(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 4)); ++i) {
            // The clock moves before the frame, so the prompt sees the time at the end of the
            // step.
            clock.advance_seconds(0.25);
            prompt.frame(0.25, [this] {
                // Counted to show when the prompt looks at the screen at all: not while a moment
                // settles, and then only at intervals.
                ++calm_checks;
                return calm;
            });
        }
    }
    pr::Config file() { return *pr::read_config(*scratch.files, pr::CONFIG_FILE); }

    ManualClock clock;
    test_support::AnalyticsScratch scratch;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    pr::Prompt prompt;
    bool calm = true;
    int calm_checks = 0;
    int blocked_moments = 0;
    std::vector<std::string> asked;
};

TEST(PlayReview, TheFirstDayKeepsOneMomentAndAnAllowedOneAsksOnceTheScreenIsCalm) {
    ReviewRig rig;
    EXPECT_GT(rig.file().first_seen_unix, 0);
    rig.prompt.note("rare_spirit");
    EXPECT_EQ(rig.prompt.pending(), "");
    EXPECT_EQ(rig.file().deferred, "rare_spirit");
    EXPECT_EQ(rig.blocked_moments, 1);
    rig.prompt.note("big_draw");
    EXPECT_EQ(rig.file().deferred, "rare_spirit") << "only the first blocked moment is kept";

    // A region boss the same day: it settles, then waits for a calm screen.
    rig.calm = false;
    rig.prompt.note("region_boss");
    EXPECT_EQ(rig.prompt.pending(), "region_boss");
    rig.prompt.note("promotion");
    EXPECT_EQ(rig.prompt.pending(), "region_boss") << "one moment at a time";
    // Seven frames, one short of the 2 s of settling.
    rig.run(1.75);
    EXPECT_EQ(rig.calm_checks, 0) << "still settling";
    // Brings the total to 6.25 s, with checks at 2.0, 3.5 and 5.0 s. The next is due at 6.5 s,
    // inside the 1.5 s run that follows.
    rig.run(4.5);
    EXPECT_EQ(rig.calm_checks, 3) << "at once, then every 1.5 s";
    EXPECT_TRUE(rig.asked.empty());
    rig.calm = true;
    rig.run(1.5);
    EXPECT_EQ(rig.asked, (std::vector<std::string>{"region_boss"}));
    EXPECT_EQ(rig.plugin->call_count("reviewRequest"), 1);
    EXPECT_EQ(rig.file().asks, 1);
    EXPECT_EQ(rig.file().asked_version, VERSION);
    // The kept moment had its turn: the next stored-moment poll clears it.
    rig.run(30);
    EXPECT_EQ(rig.file().deferred, "");
    EXPECT_EQ(rig.plugin->call_count("reviewRequest"), 1);
}

TEST(PlayReview, TheKeptMomentIsAskedAfterTheFirstDay) {
    ReviewRig rig;
    rig.prompt.note("rare_spirit");
    rig.run(30);
    EXPECT_EQ(rig.prompt.pending(), "") << "still the first day";
    // Moves the clock without a frame, so nothing happens until the next stored-moment poll, 30 s
    // of frames later.
    rig.clock.advance_seconds(DAY);
    rig.run(30);
    // The poll falls at the end of the run, so the moment has been taken from the file but is
    // still settling; 2 s more bring the ask.
    EXPECT_EQ(rig.prompt.pending(), "rare_spirit");
    EXPECT_EQ(rig.file().deferred, "");
    rig.run(2.0);
    EXPECT_EQ(rig.asked, (std::vector<std::string>{"rare_spirit"}));
}

TEST(PlayReview, NeverAFifthAskNorTwoInAVersionNorTwoInAWeek) {
    ReviewRig rig;
    rig.clock.advance_seconds(DAY);
    rig.prompt.note("promotion");
    rig.run(2.0);
    ASSERT_EQ(rig.asked.size(), 1u);
    // Thirty days rule out the first day and the week, which leaves only the version to block.
    rig.clock.advance_seconds(30 * DAY);
    rig.prompt.note("promotion");
    rig.run(2.0);
    EXPECT_EQ(rig.asked.size(), 1u) << "the same version";
    pr::Config file = rig.file();
    file.asked_version = "1.3.0";
    file.asks = 3;
    // The rules read the file again at each moment, so an edit under a running prompt takes effect
    // at once.
    ASSERT_TRUE(pr::write_config(*rig.scratch.files, pr::CONFIG_FILE, file));
    rig.prompt.note("promotion");
    rig.run(2.0);
    EXPECT_EQ(rig.asked.size(), 2u) << "a new version, a month on";
    file = rig.file();
    // The last ask raised the count to 4. With the version changed back and a month added, only
    // that count can block.
    file.asked_version = "1.3.0";
    ASSERT_TRUE(pr::write_config(*rig.scratch.files, pr::CONFIG_FILE, file));
    rig.clock.advance_seconds(30 * DAY);
    rig.prompt.note("promotion");
    rig.run(2.0);
    EXPECT_EQ(rig.asked.size(), 2u) << "four asks were made";
    EXPECT_EQ(rig.blocked_moments, 2);
}

TEST(PlayReview, ANoteBeforeTheStartIsOnlyKeptInMemory) {
    pr::Prompt prompt;
    // An unknown kind is dropped even before the start, while a known one stays pending. Without a
    // setup, ten calm seconds do not lead to an ask.
    prompt.note("dance");
    EXPECT_EQ(prompt.pending(), "");
    prompt.note("big_draw");
    EXPECT_EQ(prompt.pending(), "big_draw");
    prompt.frame(10.0, [] { return true; });
    EXPECT_EQ(prompt.pending(), "big_draw");
}

TEST(PlayReview, RateNowFallsBackToTheStorePage) {
    struct Case {
        const char *why;
        bool card;
        const char *result;
        double after_s;
        bool store;
    } cases[] = {
        {"no card on this device", false, "", 0.0, true},
        {"the card answered within 1.5 s", true, R"({"ok":true})", 1.0, true},
        {"the card failed", true, R"({"ok":false})", 5.0, true},
        {"an answer that is no record", true, "nope", 5.0, true},
        {"the card was shown", true, R"({"ok":true})", 5.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ManualClock clock;
        auto plugin = std::make_shared<ScriptedPlugin>();
        if (c.card) {
            plugin->add_signal("review_result");
            plugin->add_method("reviewRequest", [](const List &) { return Value(nullptr); });
        }
        int opened = 0;
        const std::string way = pr::rate_now([&opened] { ++opened; }, plugin, clock);
        // "card" says only that the card was requested; the store page may still open later,
        // depending on the answer.
        EXPECT_EQ(way, c.card ? "card" : "store");
        if (c.card) {
            EXPECT_EQ(plugin->call_count("reviewRequest"), 1);
            // The time passes before the answer. A success after 1.0 s is too quick for a card to
            // have been shown and opens the store, while one after 5.0 s does not.
            clock.advance_seconds(c.after_s);
            plugin->reply("review_result", c.result, 1);
            // A reply with a delay of 1 skips the first poll and arrives with the second.
            plugin->poll();
            plugin->poll();
            // A second answer is not this request's.
            plugin->reply("review_result", R"({"ok":false})", 1);
            plugin->poll();
            plugin->poll();
        }
        // After the late failure above, the shown card must still give 0, and the rows that had
        // already opened the store must not open it twice.
        EXPECT_EQ(opened, c.store ? 1 : 0);
    }
    EXPECT_EQ(pr::rate_now([] {}, nullptr, ManualClock()), "store");
}

} // namespace
