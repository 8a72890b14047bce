// The power saving screen and its Saver button on the real game screen, headless: what it hides and
// gives back, the hold that leaves it, its texts from a recording device, the frame cap, and the
// button's place in the arena's corner. Frames and holds are stepped by hand.

#include "base/device.h"
#include "engine/app.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/hud_gate.h"
#include "ui/power_saving_button.h"
#include "ui/power_saving_overlay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// Compares red, green and blue as bytes and ignores alpha. With a tolerance of 2 against black, a
// channel may read 0, 1 or 2.
bool near(Color got, Color want, int tolerance) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::abs(b(got.r) - b(want.r)) <= tolerance && std::abs(b(got.g) - b(want.g)) <= tolerance &&
           std::abs(b(got.b) - b(want.b)) <= tolerance;
}

// Pixels of `want` inside the control's rectangle on the shot.
int count_in(const Image &shot, const Control &c, Color want, int tolerance = 10) {
    // Layout units to shot pixels, with the layout taken as 720 units wide. A shot 1440 pixels
    // wide gives 2, so a control at x = 100 is searched from pixel 200.
    const float px = float(shot.width()) / 720.0f;
    const Rect2 r = c.global_rect();
    int found = 0;
    // The bounds are cut to the shot, so a control that is partly off screen is counted only where
    // it shows and get_pixel stays inside the image.
    for (int y = std::max(0, int(r.top() * px)); y < std::min(shot.height(), int(r.bottom() * px)); ++y)
        for (int x = std::max(0, int(r.left() * px)); x < std::min(shot.width(), int(r.right() * px)); ++x)
            found += near(shot.get_pixel(x, y), want, tolerance);
    return found;
}

// Each test builds its own game here, so a stage, a battery reading or a frame cap changed by one
// test cannot reach another.
class PowerSaving : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<GameRun>(data_.str(), DRAVIK_PACK_DIR, nullptr, &clock_);
        create(*run_);
        // From here on the host reads the time of day and the battery from device_, which the
        // tests fill in by hand.
        ScreenProbe(host()).use_device(&device_);
    }
    void TearDown() override {
        // Also runs after tests that have already left the screen, so leave() has to accept a host
        // without an overlay.
        power_saving_overlay::leave(host());
        run_->frames(1);
    }
    MainScreen &host() { return run_->screen(); }
    GameRun &run() { return *run_; }
    // Searches only below the overlay. The result is null when the overlay is absent, when the
    // name is missing and when the node has another type.
    template <class T = Control> T *in_overlay(std::string_view name) {
        Node *overlay = host().find_child(power_saving_overlay::NODE_NAME);
        return overlay ? dynamic_cast<T *>(overlay->find(name)) : nullptr;
    }

    // Members are destroyed from the last to the first, so run_ stays at the end: it goes before
    // the clock, the device and the scratch folder it uses.
    Scratch data_;
    ManualClock clock_;
    RecordingDevice device_;
    std::unique_ptr<GameRun> run_;
};

TEST_F(PowerSaving, ItHidesOnlyWhatWasShownAndGivesBackOnlyThat) {
    auto *before = host().make_child<Control>("HiddenBefore");
    before->set_visible(false);
    auto *shown = host().make_child<Control>("ShownBefore");
    run().frames(1);
    PowerSavingOverlay *overlay = power_saving_overlay::enter(host());
    EXPECT_FALSE(shown->is_visible());
    const size_t hidden = overlay->hidden_count();
    // More than one, because the game screen's own children are hidden together with ShownBefore.
    EXPECT_GT(hidden, 1u);
    EXPECT_EQ(overlay->z_index(), PowerSavingOverlay::Z);

    // A second entry is the same screen, and changes nothing.
    EXPECT_EQ(power_saving_overlay::enter(host()), overlay);
    // A second pass over the children would find them already hidden and could lose the list of
    // what to give back. The unchanged count shows that none was made.
    EXPECT_EQ(overlay->hidden_count(), hidden);

    // A child that comes later is not the overlay's to touch.
    auto *later = host().make_child<Control>("AddedLater");
    run().frames(1);
    EXPECT_TRUE(later->is_visible());

    power_saving_overlay::leave(host());
    run().frames(1);
    EXPECT_FALSE(power_saving_overlay::active(host()));
    EXPECT_TRUE(shown->is_visible());
    EXPECT_FALSE(before->is_visible()) << "hidden before it came, hidden after";
    EXPECT_TRUE(later->is_visible());
}

TEST_F(PowerSaving, AFullHoldLeavesAndAnEarlyReleaseStartsAgain) {
    PowerSavingOverlay *overlay = power_saving_overlay::enter(host());
    overlay->press();
    overlay->step(2.4);
    // A full hold lasts 2.5 seconds, so 2.4 / 2.5 = 0.96, just short of leaving.
    EXPECT_NEAR(overlay->hold_progress(), 0.96, 1e-9);
    overlay->release();
    EXPECT_EQ(overlay->hold_progress(), 0.0);
    overlay->press();
    overlay->step(1.0);
    // 1.0 / 2.5 = 0.4. Had the release kept the earlier 0.96, this second press would already have
    // completed the hold.
    EXPECT_NEAR(overlay->hold_progress(), 0.4, 1e-9) << "from nothing again";
    // Brings the second hold to 1.0 + 1.5 = 2.5 seconds, exactly the full length, which must
    // already count as complete.
    overlay->step(1.5);
    run().frames(1);
    EXPECT_FALSE(power_saving_overlay::active(host()));
}

TEST_F(PowerSaving, AHoldAnywhereOnItCounts) {
    PowerSavingOverlay *overlay = power_saving_overlay::enter(host());
    run().frames(1);
    // A point near the top left corner. The press goes through the run's pointer input and not
    // through press(), so it also tests that the overlay receives it.
    const Vec2 at{40, 40};
    run().input().pointer_down(at);
    run().frames(1);
    EXPECT_TRUE(overlay->holding());
    run().input().pointer_up(at);
    run().frames(1);
    EXPECT_FALSE(overlay->holding());
    EXPECT_EQ(overlay->hold_progress(), 0.0);
}

TEST_F(PowerSaving, ItHoldsFifteenFramesASecondAndGivesTheCapBack) {
    run().frames(1);
    // The cap is read from the running app and not assumed, so the test holds whatever the normal
    // cap is.
    const int before = run().app().frame_cap();
    power_saving_overlay::enter(host());
    run().frames(1);
    EXPECT_EQ(run().app().frame_cap(), PowerSavingOverlay::FPS);
    power_saving_overlay::leave(host());
    run().frames(2);
    EXPECT_EQ(run().app().frame_cap(), before);
}

TEST_F(PowerSaving, TheClockStageAndBatteryTexts) {
    struct Clock {
        int hour, minute;
        const char *shown;
    };
    // Hours and minutes are padded to two digits on a 24 hour clock, so midnight reads "00 : 00".
    for (const Clock &c : {Clock{9, 5, "09 : 05"}, Clock{0, 0, "00 : 00"}, Clock{23, 59, "23 : 59"}})
        EXPECT_EQ(power_saving_overlay::clock_text(c.hour, c.minute), c.shown);

    // Set before entering: the texts are checked with no step or frame between, so the overlay has
    // to fill them on entry.
    device_.time_of_day = {9, 5, 0};
    // Above a full charge on purpose, to see the text held at 100%.
    device_.battery = 130;
    power_saving_overlay::enter(host());
    EXPECT_EQ(in_overlay<Label>("PowerSavingClock")->text(), "09 : 05");
    EXPECT_EQ(in_overlay<Label>("PowerSavingBattery")->text(), "100%");
    EXPECT_TRUE(in_overlay("PowerSavingBattery")->is_visible());
    EXPECT_EQ(in_overlay<Label>("PowerSavingStage")->text(),
              "STAGE " + std::to_string(run().game().combat().stage));

    // The stage's fallbacks, read at the next second's refresh.
    struct Stage {
        int64_t combat;
        bool selected;
        const char *shown;
    };
    // A combat stage of 0 counts as no stage. The selected stage is used next, here 7, and without
    // that key the text falls back to stage 1.
    for (const Stage &s : {Stage{0, true, "STAGE 7"}, Stage{0, false, "STAGE 1"}}) {
        run().game().combat().stage = s.combat;
        if (s.selected)
            run().game().state()["selected_stage"] = 7;
        else
            run().game().state().erase("selected_stage");
        // A negative reading means that no charge is known, so the label must be both hidden and
        // emptied.
        device_.battery = -1;
        auto *overlay =
            dynamic_cast<PowerSavingOverlay *>(host().find_child(power_saving_overlay::NODE_NAME));
        // The texts are read again once a second, so each pass needs a full second's step before
        // its changes show.
        overlay->step(1.0);
        EXPECT_EQ(in_overlay<Label>("PowerSavingStage")->text(), s.shown);
        EXPECT_FALSE(in_overlay("PowerSavingBattery")->is_visible());
        EXPECT_EQ(in_overlay<Label>("PowerSavingBattery")->text(), "");
    }

    struct Charge {
        int reading, shown;
    };
    // 0 is a real charge and stays 0, while any negative reading becomes -1, the same answer as
    // for no device at all.
    for (const Charge &c : {Charge{130, 100}, Charge{55, 55}, Charge{0, 0}, Charge{-3, -1}}) {
        device_.battery = c.reading;
        EXPECT_EQ(power_saving_overlay::battery_percent(&device_), c.shown) << c.reading;
    }
    EXPECT_EQ(power_saving_overlay::battery_percent(nullptr), -1);
}

TEST_F(PowerSaving, TheStatusDotsStepEveryHalfSecond) {
    const char *lines[] = {"In battle", "In battle .", "In battle . .", "In battle . . .", "In battle"};
    // The extra 0.01 keeps each sample off the half-second boundary. At 1.51 s three steps have
    // passed, which gives three dots; at 2.01 s the fourth step wraps round to none.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(power_saving_overlay::status_text("In battle", i * 0.5 + 0.01), lines[i]) << i;
    PowerSavingOverlay *overlay = power_saving_overlay::enter(host());
    // A step of zero refreshes the text without moving time. The 0.6 that follows crosses the
    // first boundary at 0.5.
    overlay->step(0.0);
    EXPECT_EQ(in_overlay<Label>("PowerSavingStatus")->text(), "In battle");
    overlay->step(0.6);
    EXPECT_EQ(in_overlay<Label>("PowerSavingStatus")->text(), "In battle .");
}

// The overlay over a running fight: black, with the clock in its text colour; the ring at half a
// hold shows its orange.
TEST_F(PowerSaving, TheScreenOverARunningFight) {
    // Lets the fight run first, so the black field is tested over a moving scene and not over an
    // empty page.
    run().frames(30);
    PowerSavingOverlay *overlay = power_saving_overlay::enter(host());
    run().frames(2);
    Image shot = run().shot("power_saving");
    ASSERT_GT(shot.width(), 0);
    EXPECT_TRUE(near(shot.get_pixel(10, shot.height() / 2), BLACK, 2)) << "the field is black";
    // A lower bound and not an exact number, since only pixels close to the pure text colour are
    // counted.
    EXPECT_GT(count_in(shot, *in_overlay("PowerSavingClock"), PowerSavingOverlay::TEXT), 50);
    EXPECT_EQ(count_in(shot, *in_overlay("PowerSavingRing"), PowerSavingOverlay::ORANGE), 0);

    overlay->press();
    // 1.25 of the 2.5 seconds, so the ring is half filled and the hold does not yet leave the
    // screen.
    overlay->step(1.25);
    Image half = run().shot("power_saving_half_hold");
    EXPECT_GT(count_in(half, *in_overlay("PowerSavingRing"), PowerSavingOverlay::ORANGE), 20);
}

TEST_F(PowerSaving, TheSaverButtonSitsInTheArenasCornerAndOpensTheScreen) {
    // Past the gate's half second, so the button places itself on the laid-out page.
    clock_.advance_ms(600);
    run().frames(2);
    auto *button = dynamic_cast<PowerSavingButton *>(host().find_child(PowerSavingButton::NODE_NAME));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->tooltip, "Power saving");
    EXPECT_EQ(button->size(), Vec2(64, 64));
    ASSERT_TRUE(button->is_visible_in_tree());
    const Vec2 view = run().app().view_size();
    const float arena_top = host().battle_space()->global_rect().top();
    // 8 units in from the right and 64 wide: a view 720 wide puts the button at x = 648. An arena
    // top above the view counts as 0, so y never falls below 2.
    EXPECT_EQ(button->position(), Vec2(view.x - 8 - 64, std::max(arena_top, 0.0f) + 2));
    Image shot = run().shot("power_saving_button");
    EXPECT_GT(shot.width(), 0);

    run().tap(PowerSavingButton::NODE_NAME);
    EXPECT_TRUE(power_saving_overlay::active(host()));
    run().frames(1);
    EXPECT_FALSE(button->is_visible_in_tree()) << "hidden under the screen";

    // A window over the arena hides the button.
    power_saving_overlay::leave(host());
    host()._modal("SOME WINDOW");
    // Drops the signature stored on the button, so that the next frame works out its visibility
    // afresh with the window open.
    button->remove_meta(hud_gate::WIDGET_SIGNATURE);
    run().frames(1);
    EXPECT_FALSE(button->is_visible());
    host()._close_modal();
}

TEST(HudCorner, EightInFromTheRightAndTwoBelowTheLowerTop) {
    Control c("Probe");
    c.set_size({64, 64});
    const Rect2 view({0, 10}, {720, 1280});
    // x is 720 - 8 - 64 = 648. The lower of the view's top, 10, and the given top, 300, decides y,
    // so it is 300 + 2 = 302. With a given top of 4 the view's 10 wins and y is 12.
    EXPECT_EQ(hud_gate::corner_position(c, view, 300), Vec2(648, 302));
    EXPECT_EQ(hud_gate::corner_position(c, view, 4), Vec2(648, 12)) << "the view's top is lower";
}

} // namespace
