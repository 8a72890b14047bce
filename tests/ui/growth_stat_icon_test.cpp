// The drawn stat icon, painted on the software renderer: each kind's glyph in gold on the dark disc,
// the arrow for any other kind, and the glyph sized by the shorter side from the top-left corner.

#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "ui/growth_stat_icon.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using draw_test::near_color;

const Color STAT_ICON_CLEAR{0, 0, 0, 1};

Image paint_icon(const std::string &kind, Vec2 size) {
    auto backend = SdlRenderBackend::software(64, 64);
    EXPECT_TRUE(backend);
    if (!backend)
        return Image();
    Node root("root");
    auto *icon = root.make_child<GrowthStatIcon>(kind);
    icon->set_size(size);
    backend->begin_frame(STAT_ICON_CLEAR);
    render_canvas(root, *backend);
    backend->end_frame();
    return backend->read_pixels().value_or(Image());
}

struct Point {
    int x, y;
};

TEST(GrowthStatIcon, EachKindDrawsItsGoldGlyphOnTheDarkDisc) {
    struct Row {
        const char *kind;
        std::vector<Point> gold;
        std::vector<Point> disc; // inside the disc, clear of this glyph
    };
    const Row rows[] = {
        {"attack", {{31, 31}, {21, 36}}, {{46, 46}, {25, 24}}},
        {"health", {{24, 26}, {40, 26}, {32, 44}}, {{46, 46}, {32, 52}}},
        {"defense", {{24, 30}, {40, 30}, {32, 46}}, {{46, 46}, {32, 30}}},
        {"crit_chance", {{32, 32}, {49, 32}, {32, 53}, {10, 32}}, {{42, 32}, {46, 46}}},
        {"crit_multiplier", {{32, 32}, {34, 17}, {28, 48}}, {{46, 46}, {20, 24}}},
        {"level", {{32, 40}, {25, 24}, {39, 24}}, {{46, 46}, {24, 40}}},
        // Kinds without a glyph of their own draw the arrow.
        {"recovery", {{32, 40}, {25, 24}, {39, 24}}, {{46, 46}, {24, 40}}},
        {"", {{32, 40}, {25, 24}, {39, 24}}, {{46, 46}, {24, 40}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        const Image img = paint_icon(row.kind, {64, 64});
        ASSERT_EQ(img.width(), 64);
        for (Point p : row.gold)
            EXPECT_TRUE(near_color(img.get_pixel(p.x, p.y), GrowthStatIcon::GLYPH, 8)) << p.x << "," << p.y;
        for (Point p : row.disc)
            EXPECT_TRUE(near_color(img.get_pixel(p.x, p.y), GrowthStatIcon::DISC, 8)) << p.x << "," << p.y;
        // The rim, and nothing outside the disc.
        EXPECT_TRUE(near_color(img.get_pixel(32, 58), GrowthStatIcon::RIM, 8));
        EXPECT_TRUE(near_color(img.get_pixel(2, 2), STAT_ICON_CLEAR, 0));
    }
}

TEST(GrowthStatIcon, ANonSquareRectDrawsAtItsShorterSideFromTheTopLeft) {
    // 32 × 48: half the design size, the disc centred at (16, 16) and the space below it empty.
    const Image img = paint_icon("level", {32, 48});
    ASSERT_EQ(img.width(), 64);
    EXPECT_TRUE(near_color(img.get_pixel(16, 20), GrowthStatIcon::GLYPH, 8)) << "the arrow's shaft";
    EXPECT_TRUE(near_color(img.get_pixel(23, 23), GrowthStatIcon::DISC, 8));
    EXPECT_TRUE(near_color(img.get_pixel(16, 40), STAT_ICON_CLEAR, 0)) << "nothing below the disc";
    EXPECT_TRUE(near_color(img.get_pixel(40, 16), STAT_ICON_CLEAR, 0)) << "nothing beside it";
}

TEST(GrowthStatIcon, ChangingTheKindRedrawsTheGlyph) {
    GrowthStatIcon icon("attack");
    EXPECT_EQ(GrowthStatIcon::glyph_of(icon.kind()), GrowthStatIcon::Glyph::Sword);
    icon.update_draw_list();
    EXPECT_FALSE(icon.redraw_queued());
    icon.set_kind("health");
    EXPECT_TRUE(icon.redraw_queued());
    EXPECT_EQ(GrowthStatIcon::glyph_of(icon.kind()), GrowthStatIcon::Glyph::Heart);
}

} // namespace
