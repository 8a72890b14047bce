// The AD ITEMS window on the real game screen, headless: its rows, lines and buttons for a running
// and an idle blessing, the one-second refresh of the time left, WATCH paying a blessing through the
// desktop's simulated advert, the daily limit, and a shot probed on a timer row.

#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/shop/ad_items_ui.h"
#include "shell/main_screen.h"
#include "shop/ad_items.h"

#include <gtest/gtest.h>

#include <string>

using namespace game_run;

namespace {

// Tests the advert-items window on one running game shared by the suite, which the tests reach
// through static helpers. SetUp erases the blessing record so that no grant carries over, and
// TearDown closes the window and runs a frame before the next test. Blessing time comes from a
// ManualClock that moves when a test advances it, while frames drive the window's own refresh. The
// last test checks the time text alone and needs no game.
class AdItemsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new Scratch();
        clock_ = new ManualClock();
        run_ = new GameRun(data_->str(), DRAVIK_PACK_DIR, nullptr, clock_);
        create(*run_);
        run_->frames(2);
    }
    static void TearDownTestSuite() {
        // The run goes first because it was given the clock and the data folder; deleting either
        // before it would leave it with something already gone.
        delete run_;
        delete clock_;
        delete data_;
    }
    void SetUp() override { state().erase(ad_items::KEY); }
    void TearDown() override {
        host()._close_modal();
        run_->frames(1);
    }
    static MainScreen &host() { return run_->screen(); }
    static SavedState &state() { return run_->game().state(); }
    static std::string text(const std::string &name) {
        auto *label = run_->find<Label>(name);
        // A missing label yields a marker text, so the comparison fails with a readable message
        // where a null pointer would crash the test.
        return label ? label->text() : std::string("(none)");
    }
    static std::string caption(const std::string &button) {
        Control *b = run_->find(button);
        // The caption is searched for inside the named button because the buttons share one
        // caption name.
        auto *label = b ? dynamic_cast<Label *>(b->find("ActionCaption")) : nullptr;
        return label ? label->text() : std::string("(none)");
    }
    static bool dotted(const std::string &button) {
        Control *b = run_->find(button);
        return b && b->find("RedDot");
    }

    // Raw static pointers, made in SetUpTestSuite and deleted in TearDownTestSuite, so the game is
    // started once for the suite.
    static Scratch *data_;
    static ManualClock *clock_;
    static GameRun *run_;
};
Scratch *AdItemsWindow::data_ = nullptr;
ManualClock *AdItemsWindow::clock_ = nullptr;
GameRun *AdItemsWindow::run_ = nullptr;

TEST_F(AdItemsWindow, ARunningAndAnIdleBlessingReadAsTheyShould) {
    ad_items_ui::prepare_sample(host());
    ad_items_ui::show(host());
    run_->frames(1);
    ASSERT_TRUE(run_->find(ad_items_ui::WINDOW_NAME));
    for (const ad_items::Item &item : ad_items::ITEMS)
        EXPECT_TRUE(run_->find("AdItem_" + std::string(item.id))) << item.id;
    EXPECT_EQ(text("AdTimer_gold"), "Gold 300%  ·  1:00:00");
    EXPECT_EQ(text("AdTimer_equip"), "Equipment drop 200%");
    EXPECT_EQ(caption("AdWatch_gold"), "WATCH");
    EXPECT_FALSE(dotted("AdWatch_gold")) << "a running blessing is no call to watch";
    EXPECT_TRUE(dotted("AdWatch_xp"));
    EXPECT_TRUE(run_->find("AdItemsOfflineNote"));

    // The lines follow the clock while the window stays open.
    clock_->advance_seconds(5);
    // Moving the clock does not redraw the text; 1.1 s of frames carries the window past its
    // one-second refresh. Those frames do not move the manual clock, so one hour less 5 s reads
    // 59:55.
    run_->frames(int(1.1 / FIXED_STEP));
    EXPECT_EQ(text("AdTimer_gold"), "Gold 300%  ·  59:55");

    const Image shot = run_->shot("ad_items_timer");
    Control *line = run_->find("AdTimer_gold");
    ASSERT_TRUE(line);
    // A row left blank would show a single colour, so three different ones mean that something was
    // drawn on it.
    EXPECT_GE(shot_colours(shot, line->global_rect()), 3u) << "the timer row is drawn";
}

TEST_F(AdItemsWindow, WatchPaysTheBlessingAndTheDailyLimitClosesIt) {
    ad_items_ui::show(host());
    run_->frames(1);
    // Taken before the tap, so the check below measures what this one advert added.
    const int64_t watched = ad_items::watched(state());
    run_->tap("AdWatch_xp");
    run_->frames(1);
    EXPECT_TRUE(ad_items::active(state(), "xp", host().services().server_clock->unix()));
    EXPECT_EQ(ad_items::watched(state()), watched + 1) << "the grant counts its advert once";
    EXPECT_EQ(text("AdTimer_xp"), "EXP 300%  ·  1:00:00") << "the window was built again";
    EXPECT_EQ(host().toast()->text(), "Meditation Blessing · EXP x3 for 1 hour");

    // The record is copied, changed and stored back whole. The limit is written in directly, as
    // reaching it by watching would take far too many taps.
    Dict record = json::rec(state(), ad_items::KEY);
    record["used"].as_object()["cube"] = ad_items::DAILY_LIMIT;
    state()[ad_items::KEY] = record;
    // Showing the window again builds it from the changed record.
    ad_items_ui::show(host());
    run_->frames(1);
    EXPECT_EQ(caption("AdWatch_cube"), "0/1000000");
    EXPECT_FALSE(dotted("AdWatch_cube"));
    auto *limit = run_->find<Button>("AdWatch_cube");
    ASSERT_TRUE(limit);
    EXPECT_TRUE(limit->disabled());
}

TEST(AdItemsTexts, TimeLeftAndTheLineAroundTheHour) {
    // Hours appear from 3600 s on, and a negative time reads as zero. For 3909 s that is 1 hour, 5
    // minutes and 9 seconds.
    const std::pair<int64_t, const char *> rows[] = {
        {0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {3909, "1:05:09"}, {-4, "00:00"},
    };
    for (auto [left, shown] : rows)
        EXPECT_EQ(ad_items_ui::time_left(left), shown) << left;
}

} // namespace
