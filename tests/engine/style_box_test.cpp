/*
 * Draws style boxes through a Canvas, into small images or into a draw list, and compares pixels,
 * commands and margins with values worked out by hand. Probes at chosen pixels settle where edges,
 * borders and shadows begin and end. The cached-look tests replay a recorded box on a LookScreen
 * with pictures off or on and compare whole frames. Its backend keeps its pictures from one paint
 * to the next, so the order of the paints decides the counts those tests expect. The last two
 * tests need no image and check outline points and theme lookups as plain data.
 */
#include "engine/style_box.h"

#include "engine/theme.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using draw_test::near_color;

namespace {

const Color RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};
const Color BLACK_BG{0, 0, 0, 1};

// A pixel position and the colour expected there. Pixel x spans x to x + 1, so on a 64-wide image
// the last column is 63.
struct Probe {
    int x, y;
    Color want;
};

Image paint(const StyleBox &box, const Rect2 &rect, int w = 64, int h = 64) {
    return draw_test::paint([&](Canvas &canvas) { box.draw(canvas, rect); }, w, h);
}

// Goes through every probe even after a miss, since EXPECT does not stop the test, and names the
// set and the pixel that failed.
void expect_probes(const Image &img, const std::vector<Probe> &probes, const char *what) {
    for (const Probe &p : probes)
        EXPECT_TRUE(near_color(img.get_pixel(p.x, p.y), p.want, 8)) << what << " at " << p.x << "," << p.y;
}

// The top left arc has its centre at (16, 16). Pixel (2, 2) has its middle at 2.5, about 19.1 from
// that centre and so outside the radius of 16; pixel (8, 8) is about 10.6 away and inside.
TEST(StyleBoxFlat, RoundedCornersStayTransparentOutsideTheirArc) {
    // The probes keep clear of the arc itself, where a soft edge blends, so one list serves both
    // modes.
    for (bool soft : {false, true}) {
        StyleBoxFlat box;
        box.bg_color = RED;
        box.set_corner_radius_all(16);
        box.anti_aliased = soft;
        Image img = paint(box, Rect2(0, 0, 64, 64));
        expect_probes(img,
                      {{1, 1, BLACK_BG},
                       {2, 2, BLACK_BG},
                       {62, 62, BLACK_BG},
                       {60, 2, BLACK_BG},
                       {16, 16, RED},
                       {32, 1, RED},
                       {1, 32, RED},
                       {8, 8, RED}},
                      soft ? "soft edge" : "hard edge");
    }
}

TEST(StyleBoxFlat, EachSideShowsItsBorderAtItsWidth) {
    StyleBoxFlat box;
    box.bg_color = RED;
    box.border_color = GREEN;
    // The sides run left, top, right, bottom, and four different widths make a swapped pair show.
    // On the 64-pixel plate the right border starts at 64 - 6 = 58 and the bottom one at 64 - 8 =
    // 56; the probes take the pixels on both sides of each change.
    box.border_width = Sides(2, 4, 6, 8);
    box.anti_aliased = false;
    Image img = paint(box, Rect2(0, 0, 64, 64));
    expect_probes(img,
                  {{0, 32, GREEN},
                   {1, 32, GREEN},
                   {2, 32, RED},
                   {32, 3, GREEN},
                   {32, 4, RED},
                   {58, 32, GREEN},
                   {57, 32, RED},
                   {32, 56, GREEN},
                   {32, 55, RED},
                   {32, 63, GREEN}},
                  "borders");
    // Without its own content margins the border widths keep the content off the frame.
    EXPECT_EQ(box.content_margins(), Sides(2, 4, 6, 8));
    // The size loses both borders of an axis: 100 - 2 - 6 = 92 and 50 - 4 - 8 = 38.
    EXPECT_EQ(box.content_rect(Rect2(0, 0, 100, 50)), Rect2(2, 4, 92, 38));
    // A negative content margin means unset and falls back to that side's border width, here 4 and
    // 6, while 0 is a real value and overrides the bottom border's 8. The minimum size is then 10
    // + 6 by 4 + 0.
    box.set_content_margins(Sides(10, -1, -1, 0));
    EXPECT_EQ(box.content_margins(), Sides(10, 4, 6, 0));
    EXPECT_EQ(box.minimum_size(), Vec2(16, 4));
}

TEST(StyleBoxFlat, WithoutItsCentreOnlyTheBorderIsDrawn) {
    StyleBoxFlat box;
    box.bg_color = RED;
    box.draw_center = false;
    box.border_color = GREEN;
    box.set_border_width_all(4);
    box.anti_aliased = false;
    Image img = paint(box, Rect2(0, 0, 64, 64));
    expect_probes(img, {{2, 32, GREEN}, {32, 32, BLACK_BG}}, "frame only");
}

TEST(StyleBoxFlat, AShadowFadesOutward) {
    StyleBoxFlat box;
    box.bg_color = RED;
    box.shadow_color = Color(1, 1, 1, 1);
    box.shadow_size = 8;
    box.anti_aliased = false;
    Image img = paint(box, Rect2(16, 16, 32, 32));
    // Neither the red plate nor the black ground has any green, so this channel reads the strength
    // of the white shadow alone. The plate starts at x = 16 and the shadow reaches 8 further, to x
    // = 8, so pixel 9 must still be tinted and pixel 6 must not.
    float a15 = img.get_pixel(15, 32).g, a12 = img.get_pixel(12, 32).g, a9 = img.get_pixel(9, 32).g;
    EXPECT_GT(a15, a12);
    EXPECT_GT(a12, a9);
    EXPECT_GT(a9, 0.05f);
    EXPECT_TRUE(near_color(img.get_pixel(6, 32), BLACK_BG));
    EXPECT_TRUE(near_color(img.get_pixel(32, 32), RED)); // the plate covers its own shadow
    // An offset shadow shows on one side only.
    box.shadow_size = 0;
    // Without a fade the shadow is the plate's 16 to 48 moved to 20 to 52, which leaves a full
    // white strip from 48 to 52 at the right and the bottom. Pixel (14, 20) lies left of both
    // shapes.
    box.shadow_offset = Vec2(4, 4);
    img = paint(box, Rect2(16, 16, 32, 32));
    expect_probes(img, {{50, 40, Color(1, 1, 1, 1)}, {14, 20, BLACK_BG}, {40, 50, Color(1, 1, 1, 1)}},
                  "offset");
}

TEST(StyleBoxFlat, NegativeExpandMarginsShrinkThePlate) {
    // A 48-high button whose plate is 2.5 short of its rect on every side: 43 high drawn.
    StyleBoxFlat box;
    box.bg_color = RED;
    box.set_expand_margins(Sides(-2.5f));
    Rect2 button(0, 0, 64, 48);
    Rect2 plate = box.drawn_rect(button);
    EXPECT_FLOAT_EQ(plate.size.y, 43);
    EXPECT_FLOAT_EQ(plate.top(), 2.5f);
    Image img = paint(box, button);
    // Counting down one column measures the height really drawn, so the pixels are held to the
    // same 43 that drawn_rect reports.
    int solid_rows = 0;
    for (int y = 0; y < 64; ++y)
        solid_rows += near_color(img.get_pixel(32, y), RED) ? 1 : 0;
    EXPECT_EQ(solid_rows, 43);
    // Past the soft edge nothing is drawn, though the rect reaches there.
    expect_probes(img, {{32, 0, BLACK_BG}, {32, 47, BLACK_BG}, {0, 24, BLACK_BG}, {63, 24, BLACK_BG}},
                  "shrunk plate");
    // Positive margins grow it past the rect.
    box.set_expand_margins(Sides(0, 0, 0, 8));
    // The new margins replace the negative ones, and the bottom alone grows: 48 + 8 = 56.
    EXPECT_EQ(box.drawn_rect(button), Rect2(0, 0, 64, 56));
}

// Cached looks: the software renderer draws a flat box's triangles once into a picture and copies
// it from then on. The copy must land where the triangles did, in their colours.
struct LookScreen {
    explicit LookScreen(int w = 96, int h = 96) : backend(SdlRenderBackend::software(w, h)) {}
    // One backend serves all paints of a screen, so pictures and counters carry over between them.
    // Tests assert that it exists before the first paint, which uses it unchecked.
    std::unique_ptr<SdlRenderBackend> backend;
    // Records the box into a fresh list each time, so nothing but the backend can remember an
    // earlier paint. With pictures off the same list is replayed as triangles, which gives the
    // reference frame.
    Image paint(const StyleBox &box, const Rect2 &rect, bool pictures, const ReplayState &state = {}) {
        DrawList list;
        Canvas canvas(list);
        box.draw(canvas, rect);
        backend->set_pictures(pictures);
        // A coloured ground, so a wrong coverage shows as a wrong colour.
        backend->begin_frame(Color(0.2f, 0.4f, 0.6f, 1));
        replay(list, state, *backend);
        backend->end_frame();
        return backend->read_pixels().value_or(Image());
    }
};

// In colour levels, over the colour channels: the frame is opaque, so its colour is what shows.
int max_channel_difference(const Image &a, const Image &b) {
    // The loops run over the size of the first image, so both must have the same size, as two
    // frames of one screen do.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            // Channels are compared as bytes, so a result of 1 means one step out of 255.
            for (auto [u, v] : {std::pair{p.r, q.r}, {p.g, q.g}, {p.b, q.b}})
                most = std::max(most, std::abs(int(Color::to_byte(u)) - int(Color::to_byte(v))));
        }
    return most;
}

TEST(StyleBoxFlat, CachedLooksMatchTheTrianglesTheyStandFor) {
    // The style function changes a box that already has a red plate; the state is applied when the
    // list is replayed, after the box has been drawn into it.
    struct Case {
        const char *name;
        std::function<void(StyleBoxFlat &)> style;
        Rect2 rect;
        ReplayState state;
    };
    const std::vector<Case> cases = {
        {"rounded corners with soft edges",
         [](StyleBoxFlat &b) { b.set_corner_radius_all(14); },
         Rect2(10, 10, 70, 50),
         {}},
        {"borders of four widths round a rounded plate",
         [](StyleBoxFlat &b) {
             // Unequal widths and radii, one corner being square, make a side or corner copied to
             // the wrong place show up.
             b.border_width = Sides(1, 3, 5, 2);
             b.border_color = Color(0.9f, 0.8f, 0.1f, 1);
             b.corner_radius = {12, 0, 6, 20};
         },
         Rect2(8, 12, 72, 60),
         {}},
        {"a shadow with an offset under a translucent plate",
         [](StyleBoxFlat &b) {
             // At 0.7 alpha whatever lies beneath the plate shows through, so the order of
             // blending matters here too.
             b.bg_color = Color(0.9f, 0.2f, 0.3f, 0.7f);
             b.set_corner_radius_all(8);
             b.shadow_color = Color(0, 0, 0, 0.6f);
             b.shadow_size = 6;
             b.shadow_offset = Vec2(3, 4);
         },
         Rect2(16, 16, 56, 48),
         {}},
        {"a frame without its centre, at a fractional place",
         [](StyleBoxFlat &b) {
             b.draw_center = false;
             b.set_border_width_all(3);
             b.border_color = GREEN;
             b.set_corner_radius_all(10);
         },
         Rect2(10.5f, 9.25f, 60, 60),
         {}},
        {"a faded, scaled item",
         [](StyleBoxFlat &b) {
             // The state below doubles the 40 x 30 rect to 80 x 60 and halves the opacity, so the
             // copy has to match after both.
             b.set_corner_radius_all(6);
             b.set_border_width_all(1);
         },
         Rect2(4, 4, 40, 30),
         ReplayState{
             .transform = Transform2D::scaling({2, 2}), .modulate = Color(1, 1, 1, 0.5f), .clip = {}}},
        // Large plates are pictured from their rims and one pixel of their flat middles.
        {"a window's translucent panel with a thin border",
         [](StyleBoxFlat &b) {
             // Alpha 0xf5 is 245 of 255, so a little of the coloured ground still shows through
             // the panel.
             b.bg_color = Color::bytes(0x1e, 0x16, 0x11, 0xf5);
             b.border_color = Color::bytes(0xc9, 0x94, 0x47);
             b.set_border_width_all(2);
             b.set_corner_radius_all(8);
         },
         Rect2(12, 9, 290, 214),
         {}},
        {"a large card with a shadow below it and uneven corners, at a fractional place",
         [](StyleBoxFlat &b) {
             b.bg_color = Color(0.3f, 0.6f, 0.2f, 0.9f);
             b.corner_radius = {16, 4, 24, 0};
             b.set_border_width_all(3);
             b.border_color = Color(0.1f, 0.1f, 0.4f, 0.8f);
             b.shadow_color = Color(0, 0, 0, 0.5f);
             b.shadow_size = 8;
             // The shadow reaches from 20.5 - 3 - 8 = 9.5 at the left to 14.75 + 180 + 6 + 8 =
             // 208.75 at the bottom, which stays on the 320 x 240 screen.
             b.shadow_offset = Vec2(-3, 6);
         },
         Rect2(20.5f, 14.75f, 260, 180),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StyleBoxFlat box;
        box.bg_color = RED;
        c.style(box);
        // A new screen for each case starts with an empty cache, so the count of 1 below belongs
        // to this case alone and also shows that the triangle pass made no picture.
        LookScreen screen(320, 240);
        ASSERT_TRUE(screen.backend);
        Image triangles = screen.paint(box, c.rect, false);
        Image cached = screen.paint(box, c.rect, true);
        EXPECT_EQ(screen.backend->pictures_made(), 1u);
        // One level is left for rounding, as blending a finished picture need not round like
        // blending its triangles.
        EXPECT_LE(max_channel_difference(triangles, cached), 1);
        // Drawn again, it is copied from the cache.
        Image again = screen.paint(box, c.rect, true);
        EXPECT_EQ(screen.backend->pictures_made(), 1u);
        EXPECT_EQ(max_channel_difference(cached, again), 0);
    }
}

TEST(StyleBoxFlat, CachedLooksAreKeptByValueBoundedAndMadeAgainAfterALostDevice) {
    LookScreen screen;
    ASSERT_TRUE(screen.backend);
    StyleBoxFlat box;
    box.set_corner_radius_all(8);
    // Kept until the end, where the picture made after the lost device has to equal it exactly.
    Image first = screen.paint(box, Rect2(10, 10, 40, 30), true);
    // The four bands round the flat middle are copied, the middle filled.
    EXPECT_EQ(screen.backend->stats().draw_calls, 5);
    // An equal box elsewhere (on whole pixels) is the same picture; a changed one is another.
    StyleBoxFlat twin = box;
    // The move from (10, 10) to (30, 50) keeps the size and the whole-pixel position, so the count
    // must stay at 1.
    screen.paint(twin, Rect2(30, 50, 40, 30), true);
    EXPECT_EQ(screen.backend->pictures_made(), 1u);
    twin.bg_color = GREEN;
    screen.paint(twin, Rect2(30, 50, 40, 30), true);
    EXPECT_EQ(screen.backend->pictures_made(), 2u);
    screen.paint(box, Rect2(10, 10, 41, 30), true); // another size
    EXPECT_EQ(screen.backend->pictures_made(), 3u);
    EXPECT_EQ(screen.backend->picture_count(), 3u);

    // The bound: older pictures go, the one of this frame stays.
    const size_t one = screen.backend->picture_bytes() / 3;
    screen.backend->set_picture_budget(one * 2);
    screen.paint(box, Rect2(10, 10, 42, 30), true);
    EXPECT_LE(screen.backend->picture_bytes(), one * 2 + one / 4);
    EXPECT_LE(screen.backend->picture_count(), 2u);

    // A lost device drops them; the next frame draws the same picture anew.
    screen.backend->set_picture_budget(SdlRenderBackend::DEFAULT_PICTURE_BUDGET);
    screen.backend->textures_lost();
    EXPECT_EQ(screen.backend->picture_count(), 0u);
    // Read after the loss, so the next paint must add exactly one.
    const uint64_t made = screen.backend->pictures_made();
    Image after = screen.paint(box, Rect2(10, 10, 40, 30), true);
    EXPECT_EQ(screen.backend->pictures_made(), made + 1);
    EXPECT_EQ(max_channel_difference(first, after), 0);
}

TEST(StyleBoxTexture, DrawsANineSliceOverTheExpandedRect) {
    StyleBoxTexture box;
    box.texture = Texture::create(Image(12, 12));
    box.texture_margins = Sides(4);
    box.horizontal = SliceMode::Tile;
    // Expanding moves the drawn rect, not the content: the margins stay at the texture's 4, while
    // (10, 10, 40, 20) grows by 2 a side to (8, 8, 44, 24).
    box.set_expand_margins(Sides(2));
    EXPECT_EQ(box.content_margins(), Sides(4));
    DrawList list;
    Canvas canvas(list);
    box.draw(canvas, Rect2(10, 10, 40, 20));
    ASSERT_FALSE(list.commands.empty());
    EXPECT_EQ(list.commands[0].kind, DrawKind::NineSlice);
    EXPECT_EQ(list.bounds, Rect2(8, 8, 44, 24));
    // No texture: nothing drawn, no fault.
    StyleBoxTexture bare;
    DrawList none;
    Canvas c2(none);
    bare.draw(c2, Rect2(0, 0, 10, 10));
    EXPECT_TRUE(none.empty());
}

TEST(StyleBoxLineAndCustom, LinesSitAcrossTheMiddleAndPaintersGetThePlate) {
    StyleBoxLine line;
    line.color = GREEN;
    // Two pixels across the middle of a 20-high rect cover 9 to 11, which are rows 9 and 10.
    line.thickness = 2;
    EXPECT_EQ(line.minimum_size(), Vec2(0, 2));
    Image img = paint(line, Rect2(0, 0, 64, 20));
    expect_probes(img, {{32, 9, GREEN}, {32, 10, GREEN}, {32, 8, BLACK_BG}, {32, 11, BLACK_BG}}, "rule");

    Rect2 seen;
    // The painter stores the rect it is given through a reference, so seen must outlive the draw
    // call.
    StyleBoxCustom custom([&](Canvas &, const Rect2 &r) { seen = r; });
    custom.set_expand_margins(Sides(-1));
    custom.min_size = Vec2(30, 10);
    custom.set_content_margin_all(6);
    DrawList list;
    Canvas canvas(list);
    custom.draw(canvas, Rect2(0, 0, 20, 20));
    EXPECT_EQ(seen, Rect2(1, 1, 18, 18));
    // Each axis takes the larger of min_size and the content margins: 30 against 6 + 6 across, and
    // 10 against 12 down.
    EXPECT_EQ(custom.minimum_size(), Vec2(30, 12));
}

TEST(RoundedOutline, RadiiShrinkTogetherToFitTheSides) {
    // The first two radii are the top corners. They ask for 40 + 40 = 80 on a side of 40, so both
    // are halved to 20.
    std::array<Vec2, 4> r = {Vec2(40, 40), Vec2(40, 40), Vec2(0, 0), Vec2(0, 0)};
    std::vector<Vec2> pts = rounded_rect_outline(Rect2(0, 0, 40, 100), r, 4);
    // Four steps make five points a corner, 4 x 5 = 20 in all, so pts[4] is the end of the first
    // arc.
    ASSERT_EQ(pts.size(), 20u);
    for (Vec2 p : pts) {
        EXPECT_GE(p.x, -0.001f);
        EXPECT_LE(p.x, 40.001f);
    }
    // The top corners meet in the middle of the top side.
    EXPECT_NEAR(pts[4].x, 20, 0.01);
    EXPECT_NEAR(pts[4].y, 0, 0.01);
}

TEST(DefaultTheme, EveryButtonStateHasAStyleAndLookupsMissQuietly) {
    Theme t = Theme::make_default();
    for (const char *s : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
        EXPECT_TRUE(t.stylebox("Button", s)) << s;
    EXPECT_TRUE(t.color("Label", "font_color"));
    // An unknown name under a known type and an unknown type both give an empty result, which
    // callers can test.
    EXPECT_FALSE(t.color("Label", "no_such_color"));
    EXPECT_FALSE(t.constant("NoSuchKind", "separation"));
    EXPECT_EQ(t.font("Label", "font"), nullptr); // no default font until one is set
}

} // namespace
