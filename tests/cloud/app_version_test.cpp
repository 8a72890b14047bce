// The update verdict and the in-app update's checks, immediate starts and store fall-back.

#include "base/clock.h"
#include "cloud/app_version.h"
#include "cloud/play_update.h"
#include "cloud/plugin.h"

#include <gtest/gtest.h>

namespace {

// Checks the verdict drawn from the server's minimum and latest codes, then drives the updater
// over a scripted plugin, a clock moved by hand and a counter in place of the store page. The
// updater tests build a rig, act on the updater, the plugin or the clock, and read the call counts
// or the store counter. The rig must outlive its updaters, because their store callback captures
// it by reference.
TEST(AppVersion, TheVerdictFromTheServersCodes) {
    EXPECT_EQ(app_version::CODE, 64);
    // Code 64 is held against both numbers: a minimum of 65 gives required although 70 is newer
    // too, while 64 and 64 give no verdict because being equal is not being behind.
    struct Case {
        int64_t min;
        int64_t latest;
        const char *verdict;
    } cases[] = {
        {65, 70, "required"}, {60, 70, "available"}, {64, 64, ""}, {0, 0, ""}, {64, 65, "available"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.min);
        EXPECT_EQ(app_version::verdict(app_version::CODE, c.min, c.latest), c.verdict);
    }
    EXPECT_FALSE(app_version::NAME.empty());
    EXPECT_TRUE(app_version::share_url().starts_with(std::string(app_version::STORE_URL)));
}

struct UpdateRig {
    // Signals and methods are in place before an updater is built on the plugin. The methods
    // return null, so a test supplies the outcome itself.
    UpdateRig() {
        for (const char *s : {"update_info", "update_failed"})
            plugin->add_signal(s);
        for (const char *m : {"updateCheck", "updateStart"})
            plugin->add_method(m, [](const List &) { return Value(nullptr); });
    }
    ManualClock clock;
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    int stores = 0;
};

TEST(PlayUpdate, TwoResumesTenSecondsApartStartOneCheck) {
    UpdateRig rig;
    play_update::Updater up(rig.plugin, rig.clock, [&rig] { ++rig.stores; });
    EXPECT_TRUE(up.check()) << "the first check always runs";
    rig.clock.advance_seconds(10);
    EXPECT_FALSE(up.check());
    // The checks fall at 0, 10 and 30 seconds, so the gap needed is over 10 and at most 30.
    rig.clock.advance_seconds(20);
    EXPECT_TRUE(up.check());
    EXPECT_EQ(rig.plugin->call_count("updateCheck"), 2);
}

TEST(PlayUpdate, OnlyAnImmediateUpdateStartsOnItsOwn) {
    // Immediate needs available or in_progress beside it, and available without immediate starts
    // nothing. The last row is valid JSON but no record.
    struct Case {
        const char *info;
        bool starts;
    } cases[] = {
        {R"({"available":true,"immediate":false})", false},
        {R"({"available":true,"immediate":true})", true},
        {R"({"in_progress":true,"immediate":true})", true},
        {R"({"available":false,"immediate":true})", false},
        {"[true]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info);
        UpdateRig rig;
        play_update::Updater up(rig.plugin, rig.clock, [&rig] { ++rig.stores; });
        rig.plugin->reply("update_info", c.info, 1);
        rig.plugin->poll();
        rig.plugin->poll();
        EXPECT_EQ(rig.plugin->call_count("updateStart"), c.starts ? 1 : 0);
    }
}

TEST(PlayUpdate, ARefusalSoonAfterThePressOpensTheStorePage) {
    for (double after : {5.0, 20.0}) {
        SCOPED_TRACE(after);
        UpdateRig rig;
        play_update::Updater up(rig.plugin, rig.clock, [&rig] { ++rig.stores; });
        up.open_update();
        EXPECT_EQ(rig.plugin->call_count("updateStart"), 1);
        rig.clock.advance_seconds(after);
        up.on_failed("refused");
        EXPECT_EQ(rig.stores, after < 15.0 ? 1 : 0);
        // The clock has not moved, so in the 5 second case this refusal is still soon after the
        // press; only using up the press keeps the count at 1.
        up.on_failed("refused again");
        EXPECT_EQ(rig.stores, after < 15.0 ? 1 : 0) << "the press is used up";
    }
    // A refused automatic start opens nothing; without the update the button opens the store.
    UpdateRig rig;
    play_update::Updater up(rig.plugin, rig.clock, [&rig] { ++rig.stores; });
    up.on_failed("refused");
    EXPECT_EQ(rig.stores, 0);
    play_update::Updater none(nullptr, rig.clock, [&rig] { ++rig.stores; });
    EXPECT_FALSE(none.check());
    none.open_update();
    EXPECT_EQ(rig.stores, 1);
}

} // namespace
