// The element badge on a bare tree: what an element, no element or a value that is not one shows,
// that the picture is loaded once per element, the drawn disc without art, the physical size on a
// scaled screen, and the text of a multiplier.

#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "ui/element_matchup_ui.h"
#include "ui_test_screen.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

namespace {

namespace emu = element_matchup_ui;

// A value that is no element is treated as none, whether it is a foreign word or a number, and the
// badge hides instead of failing.
TEST(ElementBadge, ShowsOneOfTheFourElementsAndNothingElse) {
    ui_test::FakeScreen screen;
    // An empty element still gives a complete badge, named and sized but hidden, so that an
    // element can be set on it later.
    auto badge = emu::badge("");
    EXPECT_EQ(badge->name(), emu::BADGE_NAME);
    EXPECT_FALSE(badge->is_visible());
    EXPECT_EQ(badge->accessible_name, "No elemental affinity");
    EXPECT_FLOAT_EQ(badge->dp, 22);
    // The tree takes ownership here, and the plain pointer is valid as long as the screen.
    emu::AffinityBadge *b = screen.root->add(std::move(badge));

    struct Row {
        Value value;
        bool visible;
        const char *name;
        std::string_view path;
    } rows[] = {
        {Value("fire"), true, "Fire element", "assets/presentation/icons/skill_01.png"},
        {Value("ice"), false, "No elemental affinity", ""},
        {Value("physical"), false, "No elemental affinity", ""},
        {Value(3), false, "No elemental affinity", ""},
        {Value("wind"), true, "Wind element", "assets/presentation/icons/catalogue/skill_04.png"},
        {Value("water"), true, "Water element", "assets/presentation/icons/skill_01_ice.png"},
        {Value("earth"), true, "Earth element", "assets/presentation/icons/skill_12.png"},
    };
    // One badge goes through the rows in order. The hidden rows follow fire, so they also show
    // that the old picture path, name and mark are cleared, and wind then shows that a hidden
    // badge comes back.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        emu::set_element(*b, row.value);
        EXPECT_EQ(b->is_visible(), row.visible);
        EXPECT_EQ(b->accessible_name, row.name);
        EXPECT_EQ(b->path(), row.path);
        // The string is read only for the visible rows, since one of the others holds a number. A
        // refused value leaves an empty mark, not its own text.
        const std::string want = row.visible ? std::string(row.value.get_string()) : "";
        EXPECT_EQ(b->get_meta(emu::ELEMENT_MARK), Value(want));
    }
}

// An equal path cannot tell a kept picture from one loaded again, so the load counter decides.
TEST(ElementBadge, TheSameElementAgainLoadsNoPicture) {
    ui_test::FakeScreen screen;
    emu::AffinityBadge *b = screen.root->add(emu::badge("fire"));
    const std::string path = b->path();
    emu::set_element(*b, Value("fire"));
    EXPECT_EQ(b->path(), path);
    emu::set_element(*b, Value("water"));
    EXPECT_NE(b->path(), path);
    // The count is taken after the change to water, so that only the repeated call is measured.
    const int loads = b->picture_loads();
    emu::set_element(*b, Value("water"));
    EXPECT_EQ(b->picture_loads(), loads);
}

// The badge hangs under a plain node with nothing that supplies pictures, so it has to draw its
// disc.
TEST(ElementBadge, WithoutArtTheFourDrawDiscsOfTheirOwnColours) {
    for (const emu::ElementIcon &icon : emu::ICONS) {
        SCOPED_TRACE(std::string(icon.element));
        auto backend = SdlRenderBackend::software(64, 64);
        ASSERT_TRUE(backend);
        Node root("root");
        emu::AffinityBadge *b = root.add(emu::badge(icon.element));
        b->set_size({40, 40});
        backend->begin_frame(Color(0, 0, 0, 1));
        render_canvas(root, *backend);
        backend->end_frame();
        // A failed read becomes an empty image, which the width check stops before a pixel is
        // read.
        const Image img = backend->read_pixels().value_or(Image());
        ASSERT_EQ(img.width(), 64);
        // The badge is 40 wide with its centre at (20, 20). The point (8, 20) lies 12 left of it,
        // inside the disc but clear of the middle. The point (50, 50) is outside the badge and
        // must keep the exact background.
        EXPECT_TRUE(draw_test::near_color(img.get_pixel(8, 20), icon.color, 6));
        EXPECT_TRUE(draw_test::near_color(img.get_pixel(50, 50), Color(0, 0, 0, 1), 0));
    }
}

// The side is the dp divided by the scale of the parents: 30 at a scale of 2 gives 15, and 34 at
// 0.5 gives 68. The stretch of the screen changes nothing, as the first two rows show.
TEST(ElementBadge, KeepsItsPhysicalSizeOnAScaledScreen) {
    struct Row {
        double stretch;
        float scale;
        float dp;
        Vec2 side;
    } rows[] = {{1, 1, 22, {22, 22}}, {2, 1, 22, {22, 22}}, {1, 2, 30, {15, 15}}, {2, 0.5f, 34, {68, 68}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.scale);
        ui_test::FakeScreen screen;
        // Pixels and scale are set before the badge is added, because its size is read straight
        // afterwards with no frame in between.
        screen.platform.pixels = Vec2i(int(720 * row.stretch), int(1280 * row.stretch));
        auto *holder = screen.root->make_child<Control>("Holder");
        holder->set_scale({row.scale, row.scale});
        emu::AffinityBadge *b = holder->add(emu::badge("earth", row.dp));
        EXPECT_EQ(b->custom_minimum_size(), row.side);
        EXPECT_EQ(b->size(), row.side) << "outside a container it takes the size too";
    }
}

// Only zeros after the point may go. 2.50 becomes 2.5 and 1.0 becomes 1, but 10 has to keep its
// zero.
TEST(ElementBadge, NumbersDropTrailingZerosAndThePoint) {
    const std::pair<double, const char *> rows[] = {
        {1.5, "1.5"},   {2, "2"},      {1.25, "1.25"}, {0.8, "0.8"}, {1.0, "1"},
        {0.75, "0.75"}, {2.50, "2.5"}, {1.3, "1.3"},   {0.7, "0.7"}, {10, "10"},
    };
    for (auto [value, text] : rows)
        EXPECT_EQ(emu::number(value), text) << value;
}

} // namespace
