/*
 * Pins the look of two settings controls: the tick box pictures, read back pixel by pixel, and the
 * style boxes a hamburger button carries in each state. The tick box is asked for by tree and
 * state, so its test needs two trees, while the button is styled on its own with no tree at all.
 * No frame is run in either test.
 */
#include "ui/settings_control_style.h"

#include "draw_test_util.h"
#include "engine/tree.h"

#include <gtest/gtest.h>

using draw_test::near_color;

namespace {

namespace style = settings_control_style;

// The same tree and state must hand back an equal texture. The sample points are plain numbers:
// (31, 31) is the far corner while CHECKBOX_SIDE is 32, so a new size needs new points.
TEST(SettingsControlStyle, TickBoxIsDrawnOncePerStateAndTree) {
    Tree tree, other;
    TextureRef off = style::checkbox_icon(tree, false), on = style::checkbox_icon(tree, true);
    ASSERT_TRUE(off && on);
    EXPECT_EQ(off, style::checkbox_icon(tree, false));
    EXPECT_EQ(on, style::checkbox_icon(tree, true));
    EXPECT_NE(off, on);
    EXPECT_NE(off, style::checkbox_icon(other, false)) << "each tree draws its own";
    for (const TextureRef &t : {off, on}) {
        EXPECT_EQ(t->width(), style::CHECKBOX_SIDE);
        EXPECT_EQ(t->height(), style::CHECKBOX_SIDE);
        EXPECT_TRUE(near_color(t->get_pixel(0, 0), style::CHECKBOX_EDGE, 0));
        EXPECT_TRUE(near_color(t->get_pixel(31, 31), style::CHECKBOX_EDGE, 0));
    }
    // The tick's corner and its long stroke show only on the ticked box.
    for (Vec2i p : {Vec2i{14, 21}, Vec2i{19, 15}, Vec2i{9, 16}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_TRUE(near_color(on->get_pixel(p.x, p.y), style::CHECKBOX_TICK, 0));
        EXPECT_TRUE(near_color(off->get_pixel(p.x, p.y), style::CHECKBOX_FILL, 0));
    }
    // Away from the tick the ticked box keeps the fill.
    EXPECT_TRUE(near_color(on->get_pixel(24, 24), style::CHECKBOX_FILL, 0));
}

TEST(SettingsControlStyle, HamburgerIsBareUntilTouched) {
    Button b;
    style::hamburger(b);
    for (ButtonState s : {ButtonState::Normal, ButtonState::Disabled}) {
        SCOPED_TRACE(button_state_style(s));
        EXPECT_NE(dynamic_cast<const StyleBoxEmpty *>(b.state_style(s).get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<const StyleBoxEmpty *>(b.theme_stylebox("focus").get()), nullptr);
    struct Case {
        ButtonState state;
        Color tint;
    };
    // The cast gives null for a bare box, so the assert also proves that a touched button has left
    // its empty style. Pressed and HoverPressed share a tint: moving the pointer over a held
    // button changes nothing.
    for (const Case &c : {Case{ButtonState::Hover, style::HAMBURGER_HOVER},
                          Case{ButtonState::Pressed, style::HAMBURGER_PRESSED},
                          Case{ButtonState::HoverPressed, style::HAMBURGER_PRESSED}}) {
        SCOPED_TRACE(button_state_style(c.state));
        auto *flat = dynamic_cast<const StyleBoxFlat *>(b.state_style(c.state).get());
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(flat->bg_color, c.tint);
    }
}

} // namespace
