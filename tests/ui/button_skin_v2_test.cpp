#include "ui/button_skin_v2.h"

#include "draw_test_util.h"
#include "engine/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using draw_test::near_color;

namespace {

namespace skin = button_skin_v2;

constexpr Color BG{0, 0, 0, 1};

// A plate over the top 32 rows of a 64 x 64 frame.
Image paint_plate(std::string_view variant, std::string_view state) {
    StyleBoxRef box = skin::box(variant, state);
    return draw_test::paint([&](Canvas &canvas) { box->draw(canvas, Rect2(0, 0, 64, 32)); });
}

int brightness(Color c) {
    return Color::to_byte(c.r) + Color::to_byte(c.g) + Color::to_byte(c.b);
}

TEST(ButtonSkinPlates, StatesAreToldApartOnAFrame) {
    for (std::string_view variant : {"iron", "warm", "ember", "bronze"}) {
        SCOPED_TRACE(std::string(variant));
        Image normal = paint_plate(variant, "normal");
        Image pressed = paint_plate(variant, "pressed");
        Image disabled = paint_plate(variant, "disabled");
        Image focus = paint_plate(variant, "focus");
        if (normal.empty())
            return;
        Color n = normal.get_pixel(32, 16), p = pressed.get_pixel(32, 16), d = disabled.get_pixel(32, 16);
        EXPECT_FALSE(near_color(n, BG, 8));
        // Pressed: darker, and dropped 2 px so the top rows stay clear and the plate reaches 2 below.
        EXPECT_LT(brightness(p), brightness(n));
        EXPECT_FALSE(near_color(normal.get_pixel(32, 0), BG, 8));
        EXPECT_TRUE(near_color(pressed.get_pixel(32, 0), BG, 8));
        EXPECT_TRUE(near_color(normal.get_pixel(32, 33), BG, 8));
        EXPECT_FALSE(near_color(pressed.get_pixel(32, 33), BG, 8));
        // Disabled: grey.
        EXPECT_EQ(Color::to_byte(d.r), Color::to_byte(d.g));
        EXPECT_EQ(Color::to_byte(d.g), Color::to_byte(d.b));
        EXPECT_FALSE(near_color(d, n, 8));
        // Focus: a bronze frame with nothing inside.
        EXPECT_TRUE(near_color(focus.get_pixel(32, 16), BG, 8));
        EXPECT_TRUE(near_color(focus.get_pixel(32, 0), skin::BRONZE, 24));
    }
}

TEST(ButtonSkinPlates, BoxIsMadeOncePerArgumentSet) {
    StyleBoxRef a = skin::box("ember", "hover", 1.5f);
    EXPECT_EQ(a, skin::box("ember", "hover", 1.5f));
    EXPECT_NE(a, skin::box("ember", "hover", 1));
    EXPECT_NE(a, skin::box("ember", "normal", 1.5f));
    EXPECT_NE(a, skin::box("iron", "hover", 1.5f));
    // What it does not know falls back to the iron plate at rest, at scale 1.
    EXPECT_EQ(skin::box("no such", "normal"), skin::box("iron", "normal"));
    EXPECT_EQ(skin::box("iron", "no such"), skin::box("iron", "normal"));
    EXPECT_EQ(skin::box("iron", "normal", -3), skin::box("iron", "normal"));
    EXPECT_EQ(skin::box("iron", "normal", 0), skin::box("iron", "normal"));
}

TEST(ButtonSkinPlates, ContentMarginsScaleAndDropWhenPressed) {
    Sides rest = skin::box("iron", "normal", 2)->content_margins();
    EXPECT_EQ(rest, Sides(2 * skin::PAD_X, 2 * skin::PAD_Y, 2 * skin::PAD_X, 2 * skin::PAD_Y));
    Sides pressed = skin::box("iron", "pressed", 2)->content_margins();
    EXPECT_EQ(pressed.top, rest.top + skin::PRESS_DROP);
    EXPECT_EQ(pressed.bottom, rest.bottom - skin::PRESS_DROP);
    EXPECT_EQ(skin::box("iron", "hover_pressed", 2)->content_margins(), pressed);
}

TEST(ButtonSkinText, ColoursPerVariant) {
    struct Case {
        std::string_view variant;
        Color normal;
    };
    for (const Case &c : std::vector<Case>{{"ember", skin::TEXT_PRIMARY},
                                           {"iron", skin::TEXT},
                                           {"warm", skin::TEXT},
                                           {"bronze", skin::TEXT}}) {
        SCOPED_TRACE(std::string(c.variant));
        Button b;
        skin::text_colors(b, c.variant);
        EXPECT_EQ(b.state_font_color(ButtonState::Normal), c.normal);
        EXPECT_EQ(b.state_font_color(ButtonState::Hover), WHITE);
        EXPECT_EQ(b.state_font_color(ButtonState::Pressed), skin::TEXT_PRESSED);
        EXPECT_EQ(b.state_font_color(ButtonState::HoverPressed), skin::TEXT_PRESSED);
        EXPECT_EQ(b.state_font_color(ButtonState::Disabled), skin::TEXT_DISABLED);
        EXPECT_EQ(b.theme_color("font_outline_color"), skin::OUTLINE);
        EXPECT_EQ(b.theme_constant("outline_size"), 3);
        EXPECT_EQ(b.theme_constant("shadow_offset_y"), 2);
    }
}

TEST(ButtonSkin, WithoutTheArtApplyLeavesTheButtonAlone) {
    ASSERT_FALSE(skin::available());
    Button b;
    StyleBoxRef before = b.state_style(ButtonState::Normal);
    Color font = b.state_font_color(ButtonState::Normal);
    skin::apply(b, "ember", 30);
    EXPECT_EQ(b.state_style(ButtonState::Normal), before);
    EXPECT_EQ(b.state_font_color(ButtonState::Normal), font);
}

TEST(ButtonSkin, ActiveTabMarkIsAddedOnceAndRemoved) {
    Button tab;
    skin::mark_active(tab, true);
    skin::mark_active(tab, true);
    ASSERT_EQ(tab.child_count(), 1);
    auto *mark = dynamic_cast<Control *>(tab.find_child(skin::ACTIVE_TAB_MARK));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->mouse_filter(), MouseFilter::Ignore);
    skin::mark_active(tab, false);
    EXPECT_EQ(tab.find_child(skin::ACTIVE_TAB_MARK), nullptr);
    skin::mark_active(tab, false);
    skin::mark_active(tab, true);
    EXPECT_NE(tab.find_child(skin::ACTIVE_TAB_MARK), nullptr);
}

TEST(ButtonSkin, ThinBoxKeepsTheFillAndThinsTheFrame) {
    auto flat = std::make_shared<StyleBoxFlat>();
    flat->set_border_width_all(4);
    flat->bg_color = Color(0.2f, 0.1f, 0.1f, 1);
    StyleBoxRef thin = skin::thin_box(flat);
    ASSERT_NE(thin, flat) << "a copy: the shared style is left alone";
    auto *made = dynamic_cast<const StyleBoxFlat *>(thin.get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->border_width, Sides(skin::THIN_EDGE));
    EXPECT_EQ(made->bg_color, flat->bg_color);
    EXPECT_EQ(flat->border_width, Sides(4));
    EXPECT_EQ(thin->content_margins(),
              Sides(skin::THIN_PAD, skin::THIN_PAD_Y, skin::THIN_PAD, skin::THIN_PAD_Y));

    auto tex = std::make_shared<StyleBoxTexture>();
    tex->texture_margins = Sides(20, 3, 12, 6);
    StyleBoxRef thin_tex = skin::thin_box(tex);
    auto *sliced = dynamic_cast<const StyleBoxTexture *>(thin_tex.get());
    ASSERT_TRUE(sliced);
    EXPECT_EQ(sliced->texture_margins, Sides(6, 3, 6, 6));
    EXPECT_EQ(skin::thin_box(nullptr), nullptr);
}

TEST(ButtonSkin, BoldFontIsTheEmboldenedCutOfAFace) {
    auto fonts = FontLibrary::create(std::make_unique<FakeFontBackend>());
    FontRef face = fonts->load("assets/fonts/Body.ttf");
    ASSERT_TRUE(face);
    FontRef bold = skin::bold_font(face);
    ASSERT_TRUE(bold);
    EXPECT_FLOAT_EQ(bold->variation().embolden, skin::BOLD_WEIGHT);
    EXPECT_FLOAT_EQ(face->variation().embolden, 0) << "the face itself stays as it was";
    EXPECT_EQ(skin::bold_font(bold), bold);
    EXPECT_EQ(skin::bold_font(nullptr), nullptr);
}

} // namespace
