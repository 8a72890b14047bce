// The screen registry on the real game screen: a window opened on a record gets what its caller hands
// in, a window without a record opener opens as it is, the windows only other screens open stay out
// of the layout walk, and an id with no window opens nothing and logs one line.

#include "ui/screen_registry.h"

#include "base/log.h"
#include "game_run.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using game_run::GameRun;
using game_run::Scratch;

struct RegistryRun {
    Scratch data;
    GameRun run{data.str()};
    RegistryRun() { run.frames(2); }
    MainScreen &screen() { return run.screen(); }
};

// What each opener of the test table saw.
struct Seen {
    std::string opened;
    WindowArgs args;
};

ScreenRegistry sample_table(Seen &seen) {
    ScreenRegistry screens;
    auto plain = [&seen](std::string id) {
        return [&seen, id](ScreenHost &) { seen.opened = id + ":plain"; };
    };
    auto record = [&seen](std::string id) {
        return [&seen, id](ScreenHost &, const WindowArgs &a) {
            seen.opened = id + ":record";
            seen.args = a;
        };
    };
    screens.add(screen_rows::window("both", plain("both"), {}, record("both")));
    screens.add(screen_rows::window("plain", plain("plain")));
    screens.add(
        screen_rows::record("only", record("only"), [&seen](ScreenHost &) { seen.opened = "only:warm"; }));
    return screens;
}

} // namespace

TEST(ScreenRegistryOpen, EachWindowOpensThroughWhatItRegistered) {
    RegistryRun r;
    Seen seen;
    const ScreenRegistry screens = sample_table(seen);
    struct Case {
        const char *id;
        const char *opened;
    };
    const Case CASES[] = {{"both", "both:record"}, {"plain", "plain:plain"}, {"only", "only:record"}};
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.id);
        seen = {};
        EXPECT_TRUE(screens.open(r.screen(), c.id, {.record = "wick", .number = 3, .z = 130}));
        EXPECT_EQ(seen.opened, c.opened);
        if (std::string(c.opened).ends_with(":record")) {
            EXPECT_EQ(seen.args.record, "wick");
            EXPECT_EQ(seen.args.number, 3);
            EXPECT_EQ(seen.args.z, 130);
        }
    }
    seen = {};
    screens.warm(r.screen(), "only");
    EXPECT_EQ(seen.opened, "only:warm");
    screens.warm(r.screen(), "both");
    EXPECT_EQ(seen.opened, "only:warm") << "a window without loading ahead loads nothing";
}

TEST(ScreenRegistryOpen, AWindowOnlyOtherScreensOpenIsFoundButNotWalked) {
    Seen seen;
    ScreenRegistry screens = sample_table(seen);
    auto walked = [&](const char *id) {
        return std::any_of(screens.entries().begin(), screens.entries().end(),
                           [&](const ScreenEntry &e) { return e.id == id; });
    };
    EXPECT_TRUE(walked("both"));
    EXPECT_FALSE(walked("only"));
    ASSERT_NE(screens.find("only"), nullptr);
    // A later row under the same id takes the place of the first, whichever list either is in.
    screens.add(screen_rows::record("both", [](ScreenHost &, const WindowArgs &) {}));
    EXPECT_FALSE(walked("both"));
    ASSERT_NE(screens.find("both"), nullptr);
    EXPECT_FALSE(screens.find("both")->open_window);
}

TEST(ScreenRegistryOpen, AMissingWindowOpensNothingAndLogsOneLine) {
    RegistryRun r;
    const VBoxContainer *before = r.screen().modal_box();
    log_line::TestSink sink;
    EXPECT_FALSE(screen_registry::open(r.screen(), "no_such_window", {.record = "wick"}));
    EXPECT_EQ(r.screen().modal_box(), before);
    const auto lines = sink.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string &l) { return l.find("no_such_window") != std::string::npos; }),
        1);
}
