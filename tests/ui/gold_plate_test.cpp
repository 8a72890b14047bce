// The gold plate on a button of the real game screen, headless: one face however often it is
// dressed, the face following the button's state and size, and what taking the dress off leaves.

#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/gold_plate.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {} // namespace

// Each test dresses a fresh button in its own game run. The screen's tree owns the button, so
// button_ is only borrowed and is valid no longer than run_.
class GoldPlate : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<GameRun>(data_.str());
        run_->frames(1);
        button_ = run_->screen().make_child<Button>("PlatedButton", "CLAIM");
        button_->set_position({40, 40});
        button_->set_size({200, 64});
    }
    ResourceCache *files() { return run_->app().tree().service<ResourceCache>(); }
    // Counts direct children by name, which shows a duplicate that find_child(), returning a
    // single node, would hide.
    int named(const char *name) {
        int n = 0;
        for (Node *child : button_->children())
            n += child->name() == name;
        return n;
    }
    // Looks the face up anew on each call and gives null when there is none, as after undress().
    ColorRect *face() { return dynamic_cast<ColorRect *>(button_->find_child(gold_plate::FACE_NAME)); }

    // Declared before run_ so that it is destroyed after it: the run ends while its data directory
    // still exists.
    Scratch data_;
    std::unique_ptr<GameRun> run_;
    Button *button_ = nullptr;
};

TEST_F(GoldPlate, DressingTwiceLeavesOneFaceAndOneShine) {
    gold_plate::dress(*button_, 30, files());
    gold_plate::dress(*button_, 26, files());
    EXPECT_EQ(named(gold_plate::FACE_NAME), 1);
    EXPECT_EQ(named(gold_plate::SHINE_NAME), 1);
    EXPECT_EQ(button_->theme_font_size(), 26) << "the second dress renews the size";
    EXPECT_EQ(button_->theme_color("font_color"), gold_plate::TEXT);
    // The fallback of -1 tells an outline explicitly set to 0 from one that was never set.
    EXPECT_EQ(button_->theme_constant("outline_size", -1), 0);
    run_->frames(1);
    ASSERT_TRUE(face());
    // The face is inset 8 at the left and right, 5 at the top and 7 at the bottom: 200 - 16 = 184
    // and 64 - 12 = 52. The same insets turn 260 x 80 into 244 x 68 in the resize test.
    EXPECT_EQ(face()->position(), (Vec2{8, 5}));
    EXPECT_EQ(face()->size(), (Vec2{184, 52}));
    auto *shine = dynamic_cast<ColorRect *>(button_->find_child(gold_plate::SHINE_NAME));
    EXPECT_NEAR(shine->size().y, 52 * 0.45f, 1e-4);
    // The face lies over the button, so it must let the pointer through for the button to be
    // pressed.
    EXPECT_EQ(face()->mouse_filter(), MouseFilter::Ignore);
}

TEST_F(GoldPlate, TheFaceFollowsTheButtonsStateAndSize) {
    gold_plate::dress(*button_, 32, files());
    run_->frames(1);
    EXPECT_EQ(face()->color(), gold_plate::FACE);
    button_->set_disabled(true);
    run_->frames(1);
    EXPECT_EQ(face()->color(), gold_plate::FACE_OFF);
    EXPECT_EQ(button_->state_font_color(ButtonState::Disabled), gold_plate::TEXT_OFF);
    auto *frame = dynamic_cast<const StyleBoxTexture *>(button_->theme_stylebox("disabled").get());
    ASSERT_TRUE(frame) << "the placeholder frame is packaged";
    EXPECT_EQ(frame->modulate, Color(0.6f, 0.6f, 0.6f, 1)) << "the frame greyed";
    // Enabling the button again must bring the normal colour back without another dress().
    button_->set_disabled(false);
    run_->frames(1);
    EXPECT_EQ(face()->color(), gold_plate::FACE);
    button_->set_size({260, 80});
    run_->frames(1);
    EXPECT_EQ(face()->size(), (Vec2{244, 68})) << "the face follows a resize";
}

TEST_F(GoldPlate, UndressingKeepsTheButtonsOwnStyles) {
    // Never dressed: only the overrides the dress would set go.
    button_->add_theme_color_override("font_color", Color(1, 0, 0));
    button_->add_theme_color_override("font_outline_color", Color(0, 1, 0));
    gold_plate::undress(*button_);
    // The blue fallback is what may be read once the red override is gone. The outline colour
    // stays because dress() does not set it.
    EXPECT_NE(button_->theme_color("font_color", Color(0, 0, 1)), Color(1, 0, 0));
    EXPECT_EQ(button_->theme_color("font_outline_color"), Color(0, 1, 0));

    gold_plate::dress(*button_, 32, files());
    // Kept to show that undress() leaves the very same style box in place, as it does the font
    // size; a caller has to set its own afterwards.
    const StyleBoxRef plate = button_->theme_stylebox("normal");
    gold_plate::undress(*button_);
    // The nodes are gone as soon as undress() returns, with no frame in between.
    EXPECT_EQ(named(gold_plate::FACE_NAME), 0);
    EXPECT_EQ(named(gold_plate::SHINE_NAME), 0);
    EXPECT_EQ(button_->theme_stylebox("normal"), plate) << "the caller puts its own skin back";
    EXPECT_EQ(button_->theme_font_size(), 32);
    EXPECT_EQ(button_->theme_color("font_outline_color"), Color(0, 1, 0));
    // Looks into the override map itself, since the entry must be removed and not merely reset to
    // some value.
    EXPECT_EQ(button_->theme_overrides().constants.count("outline_size"), 0u);
}

TEST_F(GoldPlate, WithoutItsFrameTheFaceStillDraws) {
    // With no resource cache the style becomes an empty box rather than null, and the face keeps
    // its 184 x 52, so its insets do not depend on the frame texture.
    gold_plate::dress(*button_, 30, nullptr);
    EXPECT_TRUE(dynamic_cast<const StyleBoxEmpty *>(button_->theme_stylebox("normal").get()));
    run_->frames(1);
    ASSERT_TRUE(face());
    EXPECT_EQ(face()->color(), gold_plate::FACE);
    EXPECT_EQ(face()->size(), (Vec2{184, 52}));
}
