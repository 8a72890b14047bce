// The tester panel on the settings screen, headless with the clock driven by hand: the long press on
// the version line, the window and its actions, the failed save left on screen, the test flags and
// the tour starters; and a shot of the panel at the sizes players use.

#include "debug/debug_test_panel.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "debug/developer_tools.h"
#include "debug/screen_tour.h"
#include "engine/app.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "save/game_saver.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace panel = debug_test_panel;
namespace st = screen_tour;

// One development app (or one that plays a shipped build) with a new hero in play, its clock and
// data folder driven by the test.
class PanelApp {
public:
    // Members are built in the order they are declared, not as listed here: clock and disk_ come
    // before faulty, and shell_ comes after all it points to. They are destroyed in reverse, so
    // the shell is gone before the files and the clock it was given. Moving a member between the
    // sections below can break this.
    explicit PanelApp(const std::string &data, bool release = false, Vec2i size = {720, 1280})
        : disk_(data), faulty(disk_), app_(app_options(size)), input_(app_.tree(), &app_),
          shell_(app_, shell_options(data, &faulty, &clock)) {
        // Set before the tools are installed and the app is started, so anything that asks during
        // those steps already sees the simulated build.
        st::of(app_.tree()).simulate_release = release;
        developer_tools::install(shell_);
        shell_.register_scene();
        started_ = app_.start();
        // Without a started app there is no hero, and screen() would follow a pointer that may not
        // be there; that is why each test asserts started() before anything else.
        if (started_)
            game_run_create();
    }
    bool started() const { return started_; }
    MainScreen &screen() { return *shell_.screen(); }
    GameState &game() { return *screen().game(); }
    App &app() { return app_; }
    // Runs whole frames of one fixed step each. This doesn't move the manual clock, which changes
    // only in hold_version().
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app_.frame(FIXED_STEP);
    }
    // Null when the name isn't there and also when the node is no Control, so callers test the
    // result before using it.
    Control *find(std::string_view name) { return dynamic_cast<Control *>(screen().find(name)); }
    // A window that exists but is hidden, itself or through a parent, counts as closed.
    bool open() {
        Control *c = find(panel::WINDOW);
        return c && c->is_visible_in_tree();
    }
    // No toast reads as an empty string. A test that expects an error must therefore check for
    // text as well as for a text other than DONE.
    std::string toast() { return screen().toast() ? screen().toast()->text() : ""; }
    // Holds the pointer on the version line for `ms`, releasing it there or beside the line.
    void hold_version(double ms, bool release_on_line = true) {
        Control *line = find(panel::ANCHOR);
        ASSERT_TRUE(line);
        // The pointer is routed by position, so the line must first be scrolled into the visible
        // part of the window.
        if (ScrollContainer *scroll = screen().modal_scroll())
            scroll->ensure_control_visible(line);
        // One frame lets the scroll take effect before the rectangle is read; a rectangle taken
        // earlier could put the press beside the line.
        frames(1);
        const Rect2 r = line->global_rect();
        const Vec2 at = r.position + r.size * 0.5f;
        input_.pointer_down(at);
        // No frame runs between press and release. The hold is exactly `ms` long by the clock,
        // which lets a test tell 799 from 800.
        clock.advance_ms(ms);
        // The release beside the line keeps the same x and goes 40 units above the line's top
        // edge.
        input_.pointer_up(release_on_line ? at : Vec2(at.x, r.position.y - 40.0f));
        frames(1);
    }
    void settings() {
        screen()._show_settings();
        frames(2);
    }

    ManualClock clock;

private:
    // Creates the hero through the screens a player uses: taps AWAKEN at its centre, ends the
    // story scene as skipped and lets the game come up. An ASSERT here leaves only this helper;
    // the constructor still finishes, with the failure on record.
    void game_run_create() {
        frames(2);
        Control *awaken = find("AWAKEN");
        ASSERT_TRUE(awaken);
        const Rect2 r = awaken->global_rect();
        input_.pointer_down(r.position + r.size * 0.5f);
        input_.pointer_up(r.position + r.size * 0.5f);
        frames(1);
        screen()._finish_story_scene("skipped");
        frames(3);
        // The new hero's save must be finished before a test arms a file fault, or the fault could
        // hit this save and not the one under test.
        game().saver().wait_for_save();
    }
    static AppOptions app_options(Vec2i size) {
        AppOptions o;
        o.headless = true;
        o.size = size;
        return o;
    }
    // The shell gets the fault-injecting file system and the manual clock by pointer, so a test
    // can change either one while the app runs.
    static ShellOptions shell_options(const std::string &data, FileSystem *files, const Clock *clock) {
        ShellOptions s;
        s.data_dir = data;
        s.pack_dir = DRAVIK_PACK_DIR;
        s.files = files;
        s.clock = clock;
        // Development stays on for every run, shipped builds included; those are played only
        // through the simulate_release flag set in the constructor.
        s.development = true;
        return s;
    }

    RealFileSystem disk_;

public:
    FaultyFileSystem faulty;

private:
    App app_;
    InputRouter input_;
    Shell shell_;
    bool started_ = false;
};

} // namespace

TEST(DebugTestPanel, TheVersionLineOpensThePanelOnlyAfterAFullHold) {
    struct Row {
        const char *name;
        bool release;
        double ms;
        bool on_line;
        bool opens;
    };
    // The first two rows stand one millisecond either side of the limit. The last two hold for
    // 2000 ms, far past it, so only the place of release or the build can be what keeps the panel
    // shut.
    const Row rows[] = {
        {"799 ms is too short", false, 799, true, false},
        {"800 ms opens", false, 800, true, true},
        {"released beside the line", false, 2000, false, false},
        {"a shipped build's line takes no long press", true, 2000, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder and app for each row, so a panel opened by one row can't count for the
        // next.
        game_run::Scratch data;
        PanelApp run(data.str(), row.release);
        ASSERT_TRUE(run.started());
        run.settings();
        ASSERT_TRUE(run.find(panel::ANCHOR));
        // The line itself is there in both builds; only the mark for the long press depends on the
        // build.
        EXPECT_EQ(run.find(panel::ANCHOR)->has_meta("debug_test_panel"), !row.release);
        run.hold_version(row.ms, row.on_line);
        EXPECT_EQ(run.open(), row.opens);
    }
}

// The grants come from the features' records and the game's own list, and the panel's actions sit
// among them by the same keys: a key moved in one record would move a button or change what closes.
TEST(DebugTestPanel, ActionsKeepTheirCaptionsOrderAndClosing) {
    // Each pair is a caption and whether pressing it closes the panel. Only the offline reward and
    // the two tours close it. The captions are also keys: press() takes them and the buttons' node
    // names contain them, so a new wording here has to be followed in the tests below.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Lv. +100", false},        {"Lv. 3000", false},         {"All stages", false},
        {"Gold ×", false},          {"Diamonds", false},         {"Materials", false},
        {"Entries", false},         {"Promotion", false},        {"Promotion 0", false},
        {"All gear", false},        {"Late unlocks", false},     {"Tree full", false},
        {"All skills", false},      {"Next errand", false},      {"Offline 16m", true},
        {"Screen tour", true},      {"Tour: late", true},        {"One-hit", false},
        {"Wraithkin Lv5", false},   {"Blade 0 copies", false},   {"Crypt clock", false},
        {"Fail next save", false},  {"Review: day over", false}, {"Rune on blade 2", false},
        {"Mantle 0 copies", false}, {"Orb pieces", false},       {"QA 1.0.30", false},
        {"QA 1.0.29", false},
    };
    std::vector<std::pair<std::string, bool>> listed;
    for (const panel::Action &action : panel::actions())
        listed.emplace_back(action.caption, action.closes);
    // Comparing the whole lists catches a moved, missing or extra action, not just a changed
    // caption.
    EXPECT_EQ(listed, expected);
}

TEST(DebugTestPanel, TheGridHoldsEveryActionInOrderAndBackReturnsToSettings) {
    game_run::Scratch data;
    PanelApp run(data.str());
    ASSERT_TRUE(run.started());
    run.settings();
    // Opens the panel the tester's way, with a hold of exactly the shortest accepted length.
    run.hold_version(panel::HOLD_MS);
    ASSERT_TRUE(run.open());
    auto *grid = dynamic_cast<GridContainer *>(run.find(panel::GRID));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns(), 2);
    // Must stop the test when it fails: the loop uses the child's index to read the action list
    // too.
    ASSERT_EQ(grid->child_count(), int(panel::actions().size()));
    for (int i = 0; i < grid->child_count(); ++i) {
        auto *button = dynamic_cast<Button *>(grid->child(i));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), panel::actions()[size_t(i)].caption);
        // The sizes are lower bounds, so a button stretched by its column still passes.
        EXPECT_GE(button->size().x, panel::BUTTON_W);
        EXPECT_GE(button->size().y, panel::BUTTON_H);
    }
    run.app().tree().notify(Notice::BackRequest);
    run.frames(2);
    EXPECT_FALSE(run.open());
    // The version line being there again shows that Back led to the settings and didn't close them
    // along with the panel.
    EXPECT_TRUE(run.find(panel::ANCHOR));
}

TEST(DebugTestPanel, AnActionSavesAndSaysDoneButAFailedSaveStaysOnScreen) {
    game_run::Scratch data;
    PanelApp run(data.str());
    ASSERT_TRUE(run.started());
    // press() runs an action by its caption; the panel needn't be open for it.
    ASSERT_TRUE(panel::press(run.screen(), "Lv. 3000"));
    run.game().saver().wait_for_save();
    EXPECT_EQ(run.toast(), panel::DONE);
    EXPECT_EQ(json::whole(run.game().state(), "level"), 3000);

    // From here the rename onto the save file fails, so the next save can't be completed. The
    // first press was saved before this, which makes 3000 the level to fall back to.
    run.faulty.fail_on(FaultyFileSystem::Op::Rename, GameState::SAVE_FILE_NAME);
    ASSERT_TRUE(panel::press(run.screen(), "Lv. +100"));
    run.game().saver().wait_for_save();
    EXPECT_EQ(json::whole(run.game().state(), "level"), 3000);
    // Both checks are needed: no toast at all would also differ from DONE.
    EXPECT_NE(run.toast(), panel::DONE);
    EXPECT_FALSE(run.toast().empty());
}

TEST(DebugTestPanel, FailNextSaveRollsTheNextChangeBackAndOneHitToggles) {
    game_run::Scratch data;
    PanelApp run(data.str());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(panel::press(run.screen(), "Fail next save"));
    EXPECT_TRUE(run.game().debug_fail_next_commit());
    // Read after arming, so the comparison covers only the press that follows.
    const int64_t level = json::whole(run.game().state(), "level");
    ASSERT_TRUE(panel::press(run.screen(), "Lv. 3000"));
    // There is no wait for the saver here: the old level must be back by the time press() returns.
    EXPECT_EQ(json::whole(run.game().state(), "level"), level);
    EXPECT_NE(run.toast(), panel::DONE);
    // The flag is used up by the one refused change; if it stayed, later changes would be refused
    // too.
    EXPECT_FALSE(run.game().debug_fail_next_commit());

    ASSERT_TRUE(panel::press(run.screen(), "One-hit"));
    EXPECT_TRUE(run.game().debug_one_hit());
    ASSERT_TRUE(panel::press(run.screen(), "One-hit"));
    EXPECT_FALSE(run.game().debug_one_hit());
}

TEST(DebugTestPanel, NothingRunsInAShippedBuild) {
    game_run::Scratch data;
    PanelApp run(data.str(), true);
    ASSERT_TRUE(run.started());
    const int64_t level = json::whole(run.game().state(), "level");
    // Calls the panel directly, past the version line, to show that the refusal doesn't rest on
    // the missing long press alone.
    panel::open(run.screen());
    EXPECT_FALSE(run.open());
    // The return values are left aside; what counts is that neither flag and no saved level has
    // changed.
    for (const char *caption : {"One-hit", "Fail next save", "Lv. 3000"})
        panel::press(run.screen(), caption);
    EXPECT_FALSE(run.game().debug_one_hit());
    EXPECT_FALSE(run.game().debug_fail_next_commit());
    EXPECT_EQ(json::whole(run.game().state(), "level"), level);
}

TEST(DebugTestPanel, TourStartersCloseThePanelAndStartTheTourWithTheirOptions) {
    const struct {
        const char *caption;
        st::Options options;
    } rows[] = {
        {"Screen tour", {}},
        {"Tour: late", {{"huge", "1"}, {"fixture", "1"}, {"both_abbrev", "1"}, {"quiet", "1"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.caption);
        game_run::Scratch data;
        PanelApp run(data.str());
        ASSERT_TRUE(run.started());
        // An option left from an earlier tour. The starter has to replace the whole set: if it
        // merely added its own, or left the set alone, "only" would still be there and the
        // comparison below would fail.
        st::of(run.app().tree()).options = {{"only", "left_over"}};
        panel::open(run.screen());
        ASSERT_TRUE(run.open());
        ASSERT_TRUE(panel::press(run.screen(), row.caption));
        run.frames(1);
        EXPECT_FALSE(run.open());
        EXPECT_TRUE(run.screen().find_child(st::NODE_NAME));
        EXPECT_EQ(st::of(run.app().tree()).options, row.options);
    }
}

TEST(DebugTestPanel, ThePanelIsDrawnAtThePlayersSizes) {
    for (Vec2i size : {Vec2i{720, 1280}, Vec2i{1080, 2400}, Vec2i{1536, 2048}}) {
        SCOPED_TRACE(size.x);
        game_run::Scratch data;
        PanelApp run(data.str(), false, size);
        ASSERT_TRUE(run.started());
        panel::open(run.screen());
        run.frames(3);
        Control *plate = run.find(panel::WINDOW);
        Control *first = run.find(std::string("DebugAction_") + panel::actions()[0].caption);
        ASSERT_TRUE(plate && first);
        bool saved = false;
        // The callback writes to the local `saved`, and the result is read only after the next
        // frame, so that frame must run while the variable is still alive.
        run.app().capture(game_run::shot_path("debug_panel_" + std::to_string(size.x)),
                          [&](bool ok) { saved = ok; });
        run.frames(1);
        EXPECT_TRUE(saved);
        const Image shot = run.app().render_backend()->read_pixels().value_or(Image());
        ASSERT_FALSE(shot.empty());
        // Controls are measured in the screen's units and the shot in pixels. If the screen were
        // 720 units wide and the shot 1080 pixels, the scale would be 1.5 and x = 100 would read
        // pixel 150.
        const float scale = float(shot.width()) / run.screen().size().x;
        auto at = [&](Vec2 p) {
            return shot.get_pixel(int(std::floor(p.x * scale)), int(std::floor(p.y * scale)));
        };
        // The window's plate is dark but not black; the first button's plate lighter than the plate.
        const Rect2 b = first->global_rect();
        // Four units left of the first button, at half its height, lies on the window's plate; ten
        // units inside the button's left edge lies on its own plate.
        const Color plate_colour = at(Vec2(b.position.x - 4.0f, b.position.y + b.size.y * 0.5f));
        const Color button_colour = at(b.position + Vec2(10.0f, b.size.y * 0.5f));
        // The brightest channel must lie between 0.03 and 0.4, about 8 to 102 of 255. An undrawn
        // black window fails the first bound, a bright backdrop the second.
        EXPECT_GT(std::max({plate_colour.r, plate_colour.g, plate_colour.b}), 0.03f);
        EXPECT_LT(std::max({plate_colour.r, plate_colour.g, plate_colour.b}), 0.4f);
        EXPECT_NE(button_colour, plate_colour);
    }
}

TEST(DebugTestPanel, OfflineSixteenMinutesClosesThePanelForTheRewardScreen) {
    game_run::Scratch data;
    PanelApp run(data.str());
    ASSERT_TRUE(run.started());
    // A hero some way in, whose time away earns something.
    ASSERT_TRUE(panel::press(run.screen(), "All stages"));
    ASSERT_TRUE(panel::press(run.screen(), "Lv. 3000"));
    // The panel is opened only now, so that its closing can be put down to the offline action.
    panel::open(run.screen());
    ASSERT_TRUE(run.open());
    ASSERT_TRUE(panel::press(run.screen(), "Offline 16m"));
    run.frames(1);
    EXPECT_FALSE(run.open());
    EXPECT_TRUE(run.find("OfflineReward"));
    EXPECT_GT(json::whole(json::rec(run.game().state(), "offline_pending"), "seconds"), 0);
}

TEST(DebugTestPanel, TheScriptedCheckLogsItsFindingsInOrder) {
    // Declared before the app, so it hears the app's start and is still there while the app shuts
    // down.
    log_line::TestSink log;
    game_run::Scratch data;
    PanelApp run(data.str());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(panel::press(run.screen(), "All gear"));
    ASSERT_TRUE(panel::press(run.screen(), "QA 1.0.29"));
    // The waits: two orb words of two settles each, the review's second and its day.
    const double seconds = 4 * panel::QA_SETTLE_S + 1.0 + panel::QA_REVIEW_WAIT_S + 1.0;
    // The script waits on frame time, so its seconds are turned into frames at 60 a second. If a
    // wait is added to the script, the sum above has to grow with it or the last lines will be
    // missing.
    run.frames(int(seconds * 60.0));
    std::vector<std::string> qa;
    for (const std::string &line : log.lines())
        if (line.find(std::string(panel::QA_TAG) + " ") != std::string::npos)
            qa.push_back(line.substr(line.find(panel::QA_TAG) + std::string(panel::QA_TAG).size() + 1));
    // Only the start of each finding is fixed, since the counts and names after it may vary; the
    // order is part of the check.
    const std::vector<std::string> starts = {
        "best_gear suggestions=", "orb Equip found=", "orb Dismantle found=", "runes ",
        "review first_day",       "review after_day"};
    // Stops the test on a wrong count, as the loops below index `qa` by position.
    ASSERT_EQ(qa.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(qa[i].rfind(starts[i], 0), 0u) << qa[i];
    // The orb's five new pieces were rolled; both buttons of the first one's window were found and
    // pressed, and each refused save kept the pieces and said so.
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_NE(qa[i].find("found=true"), std::string::npos) << qa[i];
        EXPECT_NE(qa[i].find("pending 5->5"), std::string::npos) << qa[i];
        EXPECT_NE(qa[i].find("toast='The Umbral Orb could not be saved.'"), std::string::npos) << qa[i];
    }
    // The script's forced failures must not outlast it, or the tester's next real change would be
    // refused.
    EXPECT_FALSE(run.game().debug_fail_next_commit());
}
