// The battle gear skin: each role's state boxes (fill, edge, width) with and without selection,
// and the theme it installs.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/battle_gear_skin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace battle_gear_skin;

void expect_color(Color got, Color want, const char *what) {
    EXPECT_NEAR(got.r, want.r, 1e-4) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4) << what;
}

const StyleBoxFlat &flat(const Button &b, const char *state) {
    auto s = std::dynamic_pointer_cast<const StyleBoxFlat>(b.theme_overrides().styles.at(state));
    EXPECT_TRUE(s) << state;
    static StyleBoxFlat none;
    return s ? *s : none;
}

TEST(BattleGearSkin, BoxesCarryTheirBorderAndFixedMargins) {
    auto b = box(PANEL, EDGE, 3);
    expect_color(b->bg_color, PANEL, "fill");
    expect_color(b->border_color, EDGE, "edge");
    EXPECT_EQ(b->border_width.left, 3);
    EXPECT_EQ(b->border_width.bottom, 3);
    const Sides m = b->content_margins();
    EXPECT_EQ(m.left, 12);
    EXPECT_EQ(m.right, 12);
    EXPECT_EQ(m.top, 8);
    EXPECT_EQ(m.bottom, 8);
}

TEST(BattleGearSkin, EveryRoleAndSelectionGetsItsStateBoxes) {
    struct Row {
        const char *role;
        bool selected;
        Color fill, edge;
        float width;
    };
    const Row rows[] = {
        {"navigation", false, INK, INK, 1}, {"navigation", true, INK, GOLD, 2},
        {"item", false, PANEL, EDGE, 1},    {"item", true, PANEL, ACTIVE, 2},
        {"skill", false, PANEL, EDGE, 1},   {"skill", true, PANEL, ACTIVE, 2},
        {"context", false, PANEL, EDGE, 1}, {"context", true, PANEL, ACTIVE, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.role) + (row.selected ? " selected" : ""));
        Button b;
        button_role(b, row.role, row.selected);
        const StyleBoxFlat &normal = flat(b, "normal");
        expect_color(normal.bg_color, row.fill, "normal fill");
        expect_color(normal.border_color, row.edge, "normal edge");
        EXPECT_EQ(normal.border_width.top, row.width);

        // "Lightened" and "darkened" move toward white and black by the share, alpha kept.
        const StyleBoxFlat &hover = flat(b, "hover");
        expect_color(hover.bg_color,
                     Color(row.fill.r + (1 - row.fill.r) * 0.08f, row.fill.g + (1 - row.fill.g) * 0.08f,
                           row.fill.b + (1 - row.fill.b) * 0.08f, 1),
                     "hover fill");
        expect_color(hover.border_color, GOLD, "hover edge");
        EXPECT_EQ(hover.border_width.top, 1);

        const StyleBoxFlat &pressed = flat(b, "pressed");
        expect_color(pressed.bg_color, Color(row.fill.r * 0.85f, row.fill.g * 0.85f, row.fill.b * 0.85f, 1),
                     "pressed fill");
        expect_color(pressed.border_color, ACTIVE, "pressed edge");
        EXPECT_EQ(pressed.border_width.top, 2);

        const StyleBoxFlat &disabled = flat(b, "disabled");
        expect_color(disabled.bg_color, INK, "disabled fill");
        expect_color(disabled.border_color, Color(EDGE.r * 0.5f, EDGE.g * 0.5f, EDGE.b * 0.5f, 1),
                     "disabled edge");

        const StyleBoxFlat &focus = flat(b, "focus");
        EXPECT_FALSE(focus.draw_center && focus.bg_color.a > 0) << "a focus ring, no fill";
        expect_color(focus.border_color, GOLD, "focus edge");
        EXPECT_EQ(focus.border_width.left, 2);

        expect_color(b.theme_overrides().colors.at("font_color"), TEXT, "text");
        expect_color(b.theme_overrides().colors.at("font_disabled_color"),
                     Color(MUTED.r * 0.75f, MUTED.g * 0.75f, MUTED.b * 0.75f, 1), "disabled text");
        EXPECT_EQ(b.filter(), CanvasItem::FilterMode::Nearest);
        EXPECT_EQ(b.custom_minimum_size().y, 96);
    }
}

TEST(BattleGearSkin, ARoleKeepsATallerMinimumAndTheWidth) {
    Button b;
    b.set_custom_minimum_size({110, 130});
    button_role(b, "skill");
    EXPECT_EQ(b.custom_minimum_size(), Vec2(110, 130));
}

TEST(BattleGearSkin, TheThemeSetsFontTextPanelsBarsAndSpacing) {
    const Theme t = install(nullptr);
    EXPECT_EQ(t.default_font_size, 26);
    expect_color(t.color("Label", "font_color").value_or(BLACK), TEXT, "label text");
    auto panel = std::dynamic_pointer_cast<const StyleBoxFlat>(t.stylebox("PanelContainer", "panel"));
    ASSERT_TRUE(panel);
    expect_color(panel->bg_color, PANEL, "panel");
    expect_color(panel->border_color, EDGE, "panel edge");
    auto back = std::dynamic_pointer_cast<const StyleBoxFlat>(t.stylebox("ProgressBar", "background"));
    auto fill = std::dynamic_pointer_cast<const StyleBoxFlat>(t.stylebox("ProgressBar", "fill"));
    ASSERT_TRUE(back && fill);
    expect_color(back->bg_color, INK, "bar back");
    expect_color(fill->bg_color, BLOOD, "bar fill");
    EXPECT_EQ(fill->border_width.left, 0);
    EXPECT_EQ(t.constant("BoxContainer", "separation").value_or(0), 8);
}

} // namespace
