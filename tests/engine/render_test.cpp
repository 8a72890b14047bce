/*
 * Tests the pixels that the software render backend leaves in a frame, and the counters that tell
 * which route it took to them. A scene is recorded through a Canvas into a DrawList, replayed with
 * a ReplayState between begin_frame and end_frame, and read back as an Image. The first tests
 * probe chosen pixels; many later ones paint a scene twice, with a quick path on and with it
 * switched off by a setter, and limit the largest channel difference. The counters matter there,
 * since two equal pictures alone would not show that the quick path ran. An upload drops a
 * texture's CPU pixels unless it was created to keep them, so textures are either kept or made
 * anew for each backend.
 */
#include "engine/canvas.h"
#include "engine/render_backend.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

using draw_test::near_color;
using draw_test::paint;
using draw_test::Probe;

namespace {

const Color RENDER_TEST_RED{1, 0, 0, 1};
// Dark enough that two layers added together reach 0.8 and stay below the clamp at 1.
const Color GREY{0.4f, 0.4f, 0.4f, 1};
// Opaque black, the colour the frames are begun with, so a probe that wants it says that nothing
// was drawn there.
const Color CLEAR{0, 0, 0, 1};

// One scene for the probing tests: draw records the commands, state applies to their replay as a
// whole, and probes name the pixels to look at with the colour each must have.
struct PixelCase {
    const char *name;
    std::function<void(Canvas &)> draw;
    ReplayState state;
    std::vector<Probe> probes;
};

// Every texel has the same value, so neither stretching nor filtering can change the colour a
// probe expects. Each call makes a new texture, which gives each case pixels that no other backend
// has taken.
TextureRef grey_texture(float v, Filter = Filter::Nearest) {
    return Texture::create(Image(8, 8, Color(v, v, v, 1)));
}

TEST(SoftwareRender, PixelProbes) {
    ReplayState bright;
    bright.modulate = Color(1.5f, 1.5f, 1.5f, 1);
    ReplayState clipped;
    // Covers columns and rows 10 to 29: the far edge at 30 is outside, which the probes at 29 and
    // 30 pin down from both sides.
    clipped.clip = Rect2(10, 10, 20, 20);
    ReplayState additive_subtree;
    additive_subtree.blend = BlendMode::Additive;
    ReplayState rotated;
    // The rotation applies first, about the origin, and the translation then moves the result to
    // the middle of the frame. The other order would swing the square around the frame's corner.
    rotated.transform = Transform2D::translation({32, 32}) * Transform2D::rotation(0.7853982f);

    const std::vector<PixelCase> cases = {
        {"concave L leaves its notch empty",
         [](Canvas &c) {
             // The probe at (20, 20) is outside the L but inside the convex hull of its corners,
             // so it catches a polygon filled as if it were convex. (30, 30) lies beyond the hull
             // too, yet within the bounding box.
             Vec2 ell[6] = {{0, 0}, {40, 0}, {40, 16}, {16, 16}, {16, 40}, {0, 40}};
             c.draw_colored_polygon(ell, RENDER_TEST_RED);
         },
         {},
         {{5, 5, RENDER_TEST_RED},
          {35, 8, RENDER_TEST_RED},
          {8, 35, RENDER_TEST_RED},
          {30, 30, CLEAR},
          {20, 20, CLEAR},
          {45, 5, CLEAR}}},
        {"additive rect brightens what is below",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), GREY);
             // The blend mode changes partway through the list and so applies to the second rect
             // alone. Columns 16 to 31 lie under both: 0.4 + 0.3 = 0.7. Column 40 has just black
             // below it and shows 0.3.
             c.set_blend(BlendMode::Additive);
             c.draw_rect(Rect2(16, 0, 32, 32), Color(0.3f, 0.3f, 0.3f, 1));
         },
         {},
         {{8, 8, GREY}, {24, 8, Color(0.7f, 0.7f, 0.7f, 1)}, {40, 8, Color(0.3f, 0.3f, 0.3f, 1)}}},
        {"additive subtree adds even normal commands",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), GREY);
             // Drawn normally, the second opaque grey would replace the first and leave 0.4; the
             // additive state of the whole replay makes it 0.4 + 0.4 = 0.8.
             c.draw_rect(Rect2(0, 0, 32, 32), GREY);
         },
         additive_subtree,
         {{8, 8, Color(0.8f, 0.8f, 0.8f, 1)}}},
        {"1.5 multiplier brightens a texture",
         [](Canvas &c) { c.draw_texture_rect(grey_texture(0.4f), Rect2(0, 0, 16, 16)); },
         bright,
         {{8, 8, Color(0.6f, 0.6f, 0.6f, 1)}}},
        {"1.5 multiplier clamps at white",
         [](Canvas &c) { c.draw_texture_rect(grey_texture(0.8f), Rect2(0, 0, 16, 16)); },
         bright,
         {{8, 8, WHITE}}},
        {"a translucent rect blends",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), WHITE);
             // Half of red over white keeps red at 1 and halves the other channels: 0 * 0.5 + 1 *
             // 0.5 = 0.5.
             c.draw_rect(Rect2(0, 0, 32, 32), Color(1, 0, 0, 0.5f));
         },
         {},
         {{8, 8, Color(1, 0.5f, 0.5f, 1)}}},
        {"clip paints nothing outside",
         [](Canvas &c) { c.draw_rect(Rect2(0, 0, 64, 64), RENDER_TEST_RED); },
         clipped,
         {{15, 15, RENDER_TEST_RED},
          {10, 10, RENDER_TEST_RED},
          {29, 29, RENDER_TEST_RED},
          {9, 15, CLEAR},
          {30, 15, CLEAR},
          {15, 30, CLEAR}}},
        {"canvas clip inside the list",
         [](Canvas &c) {
             c.push_clip(Rect2(0, 0, 8, 64));
             c.draw_rect(Rect2(0, 0, 64, 64), RENDER_TEST_RED);
             c.pop_clip();
             // Drawn after the pop, so the white probe at x = 50, far outside the clip of 8
             // columns, shows that the clip has ended.
             c.draw_rect(Rect2(0, 40, 64, 8), WHITE);
         },
         {},
         {{4, 4, RENDER_TEST_RED}, {20, 4, CLEAR}, {50, 44, WHITE}}},
        {"rotated square covers its centre but not the corners",
         [](Canvas &c) { c.draw_rect(Rect2(-10, -10, 20, 20), RENDER_TEST_RED); },
         rotated,
         {{32, 32, RENDER_TEST_RED}, {32, 19, RENDER_TEST_RED}, {21, 21, CLEAR}, {43, 43, CLEAR}}},
        {"quad with per-corner colours",
         [](Canvas &c) {
             Vec2 p[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
             // Colours go with the corners in order, clockwise from the top left, so the top edge
             // is red and the bottom edge blue. The centre of row 1 is 1.5 / 64 = 0.02 of the way
             // down, hence the trace of blue in its probe.
             Color k[4] = {RENDER_TEST_RED, RENDER_TEST_RED, Color(0, 0, 1, 1), Color(0, 0, 1, 1)};
             c.draw_quad(p, k);
         },
         {},
         {{32, 1, Color(1, 0, 0.02f, 1)}, {32, 62, Color(0.02f, 0, 1, 1)}}},
        {"1-wide line lands on one pixel row",
         [](Canvas &c) {
             // Taken literally, a width of 1 around y = 10 spans 9.5 to 10.5 and would touch two
             // rows. The probes want row 10 in full white and both neighbours untouched.
             c.draw_line({0, 10}, {64, 10}, WHITE, 1);
         },
         {},
         {{20, 10, WHITE}, {20, 9, CLEAR}, {20, 11, CLEAR}}},
    };
    for (const PixelCase &c : cases) {
        Image img = paint(c.draw, 64, 64, c.state);
        // Stops the test if no picture came back, before the probes read from it.
        ASSERT_FALSE(img.empty()) << c.name;
        for (const Probe &p : c.probes)
            EXPECT_TRUE(near_color(img.get_pixel(p.x, p.y), p.want, 6))
                << c.name << " at " << p.x << "," << p.y;
    }
}

// Opaque rectangles on whole pixels are filled rather than rasterised as triangles: both must
// cover the same pixels, inside a clip too.
TEST(SoftwareRender, AFilledRectangleCoversWhatItsTrianglesWould) {
    ReplayState clipped;
    // Cuts the rect, which spans columns 3 to 12, after column 8, so the right edge compared below
    // comes from the clip and not from the rect itself.
    clipped.clip = Rect2(0, 0, 9, 64);
    for (const ReplayState &state : {ReplayState{}, clipped}) {
        const Image filled =
            paint([](Canvas &c) { c.draw_rect(Rect2(3, 5, 10, 7), RENDER_TEST_RED); }, 20, 20, state);
        // Not quite opaque: drawn from its triangles.
        const Image rasterised =
            paint([](Canvas &c) { c.draw_rect(Rect2(3, 5, 10, 7), RENDER_TEST_RED.with_alpha(0.999f)); }, 20,
                  20, state);
        ASSERT_EQ(filled.width(), 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                // The colours differ slightly because of the 0.999 alpha, so coverage is compared
                // instead: red above one half counts as painted.
                EXPECT_EQ(filled.get_pixel(x, y).r > 0.5f, rasterised.get_pixel(x, y).r > 0.5f);
            }
        // The two pictures could agree and both be wrong, so the edges are pinned as well. A
        // height of 7 from row 5 ends with row 11, and column 8 is the last one inside under
        // either state.
        EXPECT_TRUE(near_color(filled.get_pixel(3, 5), RENDER_TEST_RED));
        EXPECT_TRUE(near_color(filled.get_pixel(2, 5), CLEAR));
        EXPECT_TRUE(near_color(filled.get_pixel(8, 11), RENDER_TEST_RED));
        EXPECT_TRUE(near_color(filled.get_pixel(8, 12), CLEAR));
    }
}

TEST(SoftwareRender, MirroredTextureShowsItsOtherSide) {
    Image halves(8, 8, RENDER_TEST_RED);
    halves.fill_rect({4, 0, 4, 8}, WHITE);
    TextureRef tex = Texture::create(halves);
    ReplayState nearest;
    // With nearest filtering the seam between the red and white halves stays sharp, so probes
    // close to the edges see pure colours.
    nearest.filter = Filter::Nearest;
    Image img = paint(
        [&](Canvas &c) {
            c.draw_texture_rect(tex, Rect2(0, 0, 32, 32));
            // A negative width runs leftwards from x = 64 and covers columns 32 to 63 with the
            // picture flipped: white, the right half of the source, now comes first.
            c.draw_texture_rect(tex, Rect2(64, 32, -32, 32));
        },
        64, 64, nearest);
    EXPECT_TRUE(near_color(img.get_pixel(4, 4), RENDER_TEST_RED));
    EXPECT_TRUE(near_color(img.get_pixel(28, 4), WHITE));
    EXPECT_TRUE(near_color(img.get_pixel(36, 36), WHITE));
    EXPECT_TRUE(near_color(img.get_pixel(60, 36), RENDER_TEST_RED));
}

TEST(SoftwareRender, NearestAndLinearFilteringDiffer) {
    Image checker(2, 1);
    checker.set_pixel(0, 0, BLACK);
    checker.set_pixel(1, 0, WHITE);
    // The flag keeps the CPU pixels after the upload. Both paints below need them, and so does the
    // get_pixel at the end.
    TextureRef tex = Texture::create(checker, true);
    ReplayState nearest, linear;
    nearest.filter = Filter::Nearest;
    linear.filter = Filter::Linear;
    auto draw = [&](Canvas &c) { c.draw_texture_rect(tex, Rect2(0, 0, 64, 8)); };
    Image n = paint(draw, 64, 64, nearest), l = paint(draw, 64, 64, linear);
    // Just left of the middle: nearest is still black, linear is already a grey.
    EXPECT_TRUE(near_color(n.get_pixel(30, 4), BLACK));
    // The centre of pixel 30 falls at 30.5 / 32 = 0.95 texels, still inside the black one. Linear
    // filtering mixes between texel centres at 0.5 and 1.5, so it is already about 45 % white
    // there.
    EXPECT_GT(l.get_pixel(30, 4).r, 0.2f);
    // A texture kept for pixel reads still answers after its upload.
    EXPECT_TRUE(tex->image());
    EXPECT_EQ(tex->get_pixel(1, 0), WHITE);
}

TEST(SoftwareRender, ATextureDrawnWithBothFiltersKeepsEach) {
    // The first upload lets the CPU pixels go; the other filter shares that copy.
    Image checker(2, 1);
    checker.set_pixel(0, 0, BLACK);
    checker.set_pixel(1, 0, WHITE);
    // Created without the keep flag, so after the first replay has uploaded it the second filter
    // has no CPU pixels to upload again.
    TextureRef tex = Texture::create(checker);
    auto backend = SdlRenderBackend::software(64, 16);
    ASSERT_TRUE(backend);
    DrawList list;
    Canvas canvas(list);
    canvas.draw_texture_rect(tex, Rect2(0, 0, 64, 8));
    ReplayState linear, nearest;
    linear.filter = Filter::Linear;
    nearest.filter = Filter::Nearest;
    // Moves the second replay of the same list down by 8 rows, so one frame shows the linear
    // result in rows 0 to 7 and the nearest one in rows 8 to 15.
    nearest.transform = Transform2D::translation({0, 8});
    backend->begin_frame(CLEAR);
    replay(list, linear, *backend);
    replay(list, nearest, *backend);
    backend->end_frame();
    // Shows that the pixels really were let go in this frame; otherwise the test would not cover
    // the shared copy.
    EXPECT_FALSE(tex->image());
    Image img = backend->read_pixels().value_or(Image());
    ASSERT_FALSE(img.empty());
    EXPECT_GT(img.get_pixel(30, 4).r, 0.2f);               // linear: already grey
    EXPECT_TRUE(near_color(img.get_pixel(30, 12), BLACK)); // nearest: still black
    EXPECT_EQ(backend->stats().texture_bytes, 2u * 1 * 4); // one copy
}

// Rects on whole pixels in one colour are filled (translucent ones as blended copies of a strip of
// their colour) instead of rasterised as triangles: the pixels must stay where the triangles put
// them, opaque ones exactly, translucent ones within SDL's blending rounding.
TEST(SoftwareRender, QuickFillsDrawWhereTheirTrianglesDid) {
    // A ground of every grey level, so blending is tried over many colours.
    Image ramp(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.set_pixel(x, y, Color::bytes((x * 4 + y) & 255, (y * 4) & 255, (x * 7 + y * 3) & 255));
    // Paints one scene over the ramp on a backend of its own. With pictures off the shapes go
    // through their triangles, which gives the reference; strip_budget limits the memory for the
    // colour strips.
    auto draw = [&](bool pictures, const std::function<void(Canvas &)> &scene, const ReplayState &state,
                    size_t strip_budget) {
        auto backend = SdlRenderBackend::software(64, 64);
        EXPECT_TRUE(backend);
        // A fatal ASSERT can't be used in a lambda that returns a value, so failure is reported by
        // the EXPECT and an empty picture goes back for the caller to check.
        if (!backend)
            return Image();
        backend->set_pictures(pictures);
        backend->set_strip_budget(strip_budget);
        // The ground has a list of its own and is replayed with a default state, so the clip and
        // fade of a case touch the scene and not what lies beneath it.
        DrawList under, list;
        Canvas(under).draw_texture(Texture::create(ramp), {0, 0}); // a texture goes to one renderer
        Canvas canvas(list);
        scene(canvas);
        backend->begin_frame(CLEAR);
        replay(under, {}, *backend);
        replay(list, state, *backend);
        backend->end_frame();
        return backend->read_pixels().value_or(Image());
    };
    // Compares red, green and blue in whole bytes, the unit of the tolerances below; alpha is left
    // out. The loops take their size from a, so b must be at least as large.
    auto most_apart = [](const Image &a, const Image &b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
                for (auto [u, v] : {std::pair{p.r, q.r}, {p.g, q.g}, {p.b, q.b}})
                    most = std::max(most, std::abs(int(Color::to_byte(u)) - int(Color::to_byte(v))));
            }
        return most;
    };
    ReplayState clipped;
    clipped.clip = Rect2(6, 9, 40, 30);
    // The tolerance is the largest difference in bytes that a case may show: 0 where both routes
    // must give the same bytes, more where blending or shading rounds differently.
    struct Case {
        const char *name;
        std::function<void(Canvas &)> scene;
        ReplayState state;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"opaque rects, outlines and one past the edges",
         [](Canvas &c) {
             c.draw_rect(Rect2(3, 4, 20, 9), RENDER_TEST_RED);
             c.draw_rect(Rect2(30, 2, 25, 30), WHITE, false, 3);
             // Starts left of the frame and ends right of it, so the fill has to cut the rect to
             // the frame as the rasteriser does.
             c.draw_rect(Rect2(-5, 40, 80, 6), GREY);
             c.draw_rect(Rect2(10.5f, 50.25f, 7, 5), Color(0, 1, 0, 1)); // fractional: triangles
         },
         {},
         0},
        {"opaque rects under a clip",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 64, 64), RENDER_TEST_RED);
             c.draw_rect(Rect2(20, 20, 10, 40), WHITE);
         },
         clipped, 0},
        {"translucent rects of many colours, one wider than the screen",
         [](Canvas &c) {
             // Forty colours and alphas on a grid of 8 by 5. Each rect is one pixel larger than
             // its step of 8 by 12, so neighbours overlap and blend twice along their seams.
             for (int i = 0; i < 40; ++i)
                 c.draw_rect(Rect2(float(i % 8) * 8, float(i / 8) * 12, 9, 13),
                             Color::bytes(i * 6, 255 - i * 5, (i * 37) & 255, 20 + i * 5));
             c.draw_rect(Rect2(-10, 30, 90, 20), Color(0, 0, 0, 0.6f));
             c.draw_rect(Rect2(5, 5, 30, 30), Color(0, 0, 0, 0)); // blends nothing
         },
         {},
         2},
        {"a translucent rect under a clip and a faded item",
         [](Canvas &c) { c.draw_rect(Rect2(0, 0, 64, 64), Color(0.9f, 0.2f, 0.1f, 0.96f)); },
         ReplayState{.transform = {}, .modulate = Color(1, 1, 1, 0.5f), .clip = Rect2(6, 9, 40, 30)}, 2},
        {"bands fading down, as a screen flash draws them, meeting off the pixel grid",
         [](Canvas &c) {
             const Color clear(1.0f, 0.8f, 0.3f, 0.0f), full(1.0f, 0.8f, 0.3f, 0.42f),
                 low(1.0f, 0.8f, 0.3f, 0.23f);
             // The bands share the edge at y = 44.8, inside pixel row 44. That row must be painted
             // by one band or the other as the triangles do it; a gap or a double blend there
             // would exceed the tolerance.
             c.draw_quad({Vec2(0, 0), Vec2(64, 0), Vec2(64, 44.8f), Vec2(0, 44.8f)},
                         {clear, clear, full, full});
             c.draw_quad({Vec2(0, 44.8f), Vec2(64, 44.8f), Vec2(64, 64), Vec2(0, 64)},
                         {full, full, low, low});
         },
         {},
         4}, // the rasteriser shades in whole bytes along each triangle, a band once per row
        {"a fade off the pixel grid, past the screen's edges and under a clip",
         [](Canvas &c) {
             const Color top(0.2f, 0.4f, 0.9f, 0.9f), bottom(0.2f, 0.4f, 0.9f, 0.05f);
             c.draw_quad({Vec2(-7.3f, -3.6f), Vec2(50.6f, -3.6f), Vec2(50.6f, 70.2f), Vec2(-7.3f, 70.2f)},
                         {top, top, bottom, bottom});
             // From 5.5 to 6.25 the fade is less than one row high, so it can cover at most one
             // row's centre and has almost no height to spread its alpha over. The clip, which
             // starts at row 9, then hides it.
             c.draw_quad({Vec2(12.25f, 5.5f), Vec2(40.75f, 5.5f), Vec2(40.75f, 6.25f), Vec2(12.25f, 6.25f)},
                         {top, top, bottom, bottom}); // thinner than a row
         },
         clipped, 3},
        {"circles, ellipses and polygons of one colour, off the pixel grid and past the edges",
         [](Canvas &c) {
             c.draw_circle(Vec2(20.3f, 18.7f), 14.2f, Color(0.1f, 0.9f, 0.4f, 0.35f));
             c.draw_ellipse(Vec2(40.5f, 44.25f), Vec2(30.6f, 5.4f), Color(1, 1, 1, 0.04f), 48);
             c.draw_ellipse(Vec2(36, 50), Vec2(40, 9), Color(0.9f, 0.3f, 0.2f, 0.6f));
             // The fourth corner (48, 14) cuts a notch into the shape, so some rows are covered in
             // two separate spans.
             const Vec2 notch[] = {Vec2(34, 4), Vec2(62.5f, 6), Vec2(60, 30.2f), Vec2(48, 14),
                                   Vec2(36.7f, 28)};
             c.draw_colored_polygon(notch, Color(0.2f, 0.3f, 1.0f, 0.5f)); // concave
         },
         {},
         3}, // three translucent shapes over each other, each rounded on its own
        {"an opaque circle and a translucent one under a clip",
         [](Canvas &c) {
             c.draw_circle(Vec2(31.5f, 30.2f), 20.7f, Color(1, 0.5f, 0, 1), 40);
             c.draw_circle(Vec2(8, 40), 25, Color(0, 0, 1, 0.3f));
         },
         clipped, 2},
        {"fades the quick fill leaves to the triangles: across, in colour, or turned",
         [](Canvas &c) {
             const Color a(1, 0, 0, 0.8f), b(1, 0, 0, 0.1f), g(0, 1, 0, 0.5f);
             // The quick fill takes fades that run straight down in one colour. These three run
             // from left to right, from red to green, and along a turned quad. They take the
             // triangles on both sides, which is why the tolerance is 0.
             c.draw_quad({Vec2(2, 2), Vec2(30, 2), Vec2(30, 30), Vec2(2, 30)}, {a, b, b, a});
             c.draw_quad({Vec2(34, 2), Vec2(62, 2), Vec2(62, 30), Vec2(34, 30)}, {a, a, g, g});
             c.draw_quad({Vec2(20, 34), Vec2(40, 44), Vec2(30, 62), Vec2(10, 52)}, {a, a, b, b});
         },
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t budget = SdlRenderBackend::DEFAULT_STRIP_BUDGET;
        // The same scene by both routes, each on a new backend, so no strip or texture from one
        // run can serve the other.
        Image triangles = draw(false, c.scene, c.state, budget),
              filled = draw(true, c.scene, c.state, budget);
        ASSERT_FALSE(triangles.empty());
        EXPECT_LE(most_apart(triangles, filled), c.tolerance);
        // With room for no strip but the one in hand, each colour's strip goes while the frame
        // still holds copies of it: those must land all the same.
        EXPECT_LE(most_apart(triangles, draw(true, c.scene, c.state, 0)), c.tolerance);
    }
}

TEST(SoftwareRender, CountersAndTextureMemory) {
    auto backend = SdlRenderBackend::software(64, 64);
    ASSERT_TRUE(backend);
    TextureRef tex = Texture::create(Image(16, 8, WHITE));
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect(Rect2(0, 0, 4, 4), RENDER_TEST_RED);
    canvas.draw_texture(tex, {10, 10});
    backend->begin_frame(CLEAR);
    replay(list, {}, *backend);
    backend->end_frame();
    // One call for the rect and one for the texture, with four vertices each. Filling the rect
    // instead of rasterising it doesn't change what is counted.
    EXPECT_EQ(backend->stats().draw_calls, 2);
    EXPECT_EQ(backend->stats().vertices, 8);
    EXPECT_EQ(backend->stats().texture_bytes, 16u * 8 * 4);
    // The pixels are on the GPU now; the CPU copy of a plain texture is let go.
    EXPECT_FALSE(tex->image());
    // Once nobody holds the texture, its GPU copy is freed at the end of the next frame.
    list.clear();
    // The recorded command refers to the texture as well, so the list is cleared too; dropping
    // just one of the two would keep the texture, and its GPU copy, alive.
    tex.reset();
    backend->begin_frame(CLEAR);
    backend->end_frame();
    EXPECT_EQ(backend->stats().texture_bytes, 0u);
}

TEST(SoftwareRender, FramesSaveAsPng) {
    auto backend = SdlRenderBackend::software(32, 16);
    ASSERT_TRUE(backend);
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect(Rect2(0, 0, 16, 16), RENDER_TEST_RED);
    backend->begin_frame(CLEAR);
    replay(list, {}, *backend);
    backend->end_frame();
    // The process id in the name keeps test processes that run at the same time from writing over
    // each other's file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("dravik_render_test_shot_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(backend->save_png(file));
    std::FILE *f = std::fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    std::string bytes;
    char buf[4096];
    // fread returns 0 at the end of the file, which ends the loop; a short last read appends just
    // the n bytes it delivered.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.append(buf, n);
    std::fclose(f);
    // Removed before the decoding is checked, so a failure there leaves no file behind.
    std::filesystem::remove(file);
    std::optional<Image> back = Image::decode(bytes);
    ASSERT_TRUE(back);
    // A wrong size would show a picture saved at another scale. The red rect is 16 wide, so
    // columns 4 and 20 lie on either side of its edge.
    EXPECT_EQ(back->width(), 32);
    EXPECT_TRUE(near_color(back->get_pixel(4, 4), RENDER_TEST_RED));
    EXPECT_TRUE(near_color(back->get_pixel(20, 4), CLEAR));
}

} // namespace
namespace {

// The quick paths of the software renderer draw what the slow ones would: an opaque picture is
// copied rather than blended unless its colour makes it translucent, and a flat rectangle on whole
// pixels is filled rather than rasterised.
TEST(SoftwareRender, QuickPathsDrawWhatBlendingWould) {
    Image spotted(8, 8, GREY);
    // One translucent texel among 64 is enough to make the whole texture count as not opaque, and
    // so keeps it from being copied over what is below. An empty picture is not opaque either.
    spotted.set_pixel(0, 0, Color(0.4f, 0.4f, 0.4f, 0.5f));
    EXPECT_TRUE(grey_texture(0.4f)->opaque());
    EXPECT_FALSE(Texture::create(spotted)->opaque());
    EXPECT_FALSE(Texture::create(Image())->opaque());

    // Each case paints on a backend of its own: a fresh texture each, since an uploaded one lets go
    // of its pixels.
    const std::vector<PixelCase> cases = {
        {"an opaque picture replaces what is below",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), RENDER_TEST_RED);
             c.draw_texture_rect(grey_texture(0.4f), Rect2(8, 8, 16, 16));
         },
         {},
         {{4, 4, RENDER_TEST_RED}, {12, 12, GREY}}},
        {"an opaque picture at half alpha still blends",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), RENDER_TEST_RED);
             // The texels are opaque but the colour is not, so copying would be wrong: 0.4 * 0.5 +
             // 1 * 0.5 = 0.7 for red and 0.4 * 0.5 = 0.2 for the others. A plain copy would show
             // 0.4.
             c.draw_texture_rect(grey_texture(0.4f), Rect2(8, 8, 16, 16), Color(1, 1, 1, 0.5f));
         },
         {},
         {{12, 12, Color(0.7f, 0.2f, 0.2f, 1)}}},
        {"a translucent rectangle on whole pixels blends and keeps its edges",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), RENDER_TEST_RED);
             // Covers columns and rows 8 to 15. The probes sit right inside and right outside
             // opposite corners, so a fill shifted or grown by one pixel fails.
             c.draw_rect(Rect2(8, 8, 8, 8), Color(0, 0, 1, 0.5f));
         },
         {},
         {{7, 8, RENDER_TEST_RED},
          {8, 8, Color(0.5f, 0, 0.5f, 1)},
          {15, 15, Color(0.5f, 0, 0.5f, 1)},
          {16, 16, RENDER_TEST_RED}}},
        {"a rectangle off the pixel grid is still drawn",
         [](Canvas &c) { c.draw_rect(Rect2(4.5f, 4.5f, 10, 10), GREY); },
         {},
         {{9, 9, GREY}, {1, 1, CLEAR}, {20, 20, CLEAR}}},
    };
    for (const PixelCase &pc : cases) {
        SCOPED_TRACE(pc.name);
        Image img = paint(pc.draw, 32, 32, pc.state);
        for (const Probe &p : pc.probes)
            EXPECT_TRUE(near_color(img.get_pixel(p.x, p.y), p.want, 3)) << p.x << "," << p.y;
    }
}

} // namespace

namespace {

// A smooth opaque picture (red across, green down), kept for uploads to several backends.
TextureRef ramp_texture() {
    // Dividing by 63 and 39, one less than the size, lets red and green run from exactly 0 to
    // exactly 1. The steady slopes make a stretch that samples at the wrong place visible as a
    // difference.
    Image img(64, 40);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.set_pixel(x, y, Color(float(x) / 63.0f, float(y) / 39.0f, 0.5f, 1.0f));
    return Texture::create(img, true);
}

// The largest channel difference between two pictures over `area`.
int largest_difference(const Image &a, const Image &b, const Rect2i &area) {
    int worst = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            for (float d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a})
                worst = std::max(worst, int(std::lround(std::fabs(d) * 255.0f)));
        }
    return worst;
}

} // namespace

// A large stretched picture is drawn from a copy stretched once to its size on screen: it looks as
// the stretch drawn each time does, and a new size on screen makes a new copy.
TEST(SoftwareRender, LargeStretchedPicturesDrawFromAStretchedCopy) {
    TextureRef tex = ramp_texture();
    struct Case {
        const char *name;
        Rect2 dest;
        Color modulate;
        // Whether this draw should be served from a kept copy; it decides the counts expected
        // below, while the pictures must match either way.
        bool copied;
    };
    const Case cases[] = {
        {"off the pixel grid", Rect2(3.3f, 5.6f, 180.4f, 113.2f), WHITE, true},
        {"at half alpha over the background: blended in one pass", Rect2(10, 4, 150.5f, 120),
         Color(1, 1, 1, 0.5f), false},
        {"tinted", Rect2(0, 0, 200, 150), Color(0.5f, 1, 1, 1), true},
        {"small: drawn as it is", Rect2(4, 4, 40, 30), WHITE, false},
        {"mirrored: drawn as it is", Rect2(200, 0, -180, 120), WHITE, false},
    };
    auto draw = [&](SdlRenderBackend &backend, const Rect2 &dest, Color modulate) {
        DrawList list;
        Canvas canvas(list);
        // A red ground over the whole frame shows through wherever a picture is too faint, too
        // small or misplaced.
        canvas.draw_rect(Rect2(0, 0, 256, 160), RENDER_TEST_RED);
        canvas.draw_texture_rect(tex, dest, modulate);
        backend.begin_frame(CLEAR);
        replay(list, ReplayState{}, backend);
        backend.end_frame();
        return backend.read_pixels().value_or(Image());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair of backends for each case, so the counts start at zero and can be compared
        // with 0 or 1 directly.
        auto copied = SdlRenderBackend::software(256, 160);
        auto direct = SdlRenderBackend::software(256, 160);
        ASSERT_TRUE(copied && direct);
        // With no room for copies this backend has to stretch at each draw, which makes it the
        // reference.
        direct->set_scaled_budget(0);
        const Image want = draw(*direct, c.dest, c.modulate);
        const Image got = draw(*copied, c.dest, c.modulate);
        EXPECT_EQ(direct->scaled_count(), 0u);
        EXPECT_EQ(copied->scaled_count(), c.copied ? 1u : 0u);
        // Within a pixel at the edges, the same inside.
        const Rect2 d = c.dest.abs();
        // Two pixels in from each side: a picture from 3.3 to 183.7 is compared over columns 5 to
        // 180.
        const Rect2i inside{int(d.position.x) + 2, int(d.position.y) + 2, int(d.size.x) - 4,
                            int(d.size.y) - 4};
        EXPECT_LE(largest_difference(got, want, inside), 4);
        // Drawn again, the copy is reused.
        draw(*copied, c.dest, c.modulate);
        // scaled_made counts the copies ever created and scaled_count those held now. A count of 1
        // after the second draw could also mean a copy thrown away and rebuilt; one creation in
        // total rules that out.
        EXPECT_EQ(copied->scaled_made(), c.copied ? 1u : 0u);
    }

    // A sheet's cells stretched, and a mid-size sprite, draw from copies too, one per cell; an
    // additive one is added as the stretch drawn each time adds it. (A faded one is blended in one
    // pass, see below.)
    Image sheet_pixels(128, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 128; ++x)
            sheet_pixels.set_pixel(x, y,
                                   Color(float(x % 32) / 31.0f, float(y) / 39.0f, x < 64 ? 0.2f : 0.8f,
                                         0.5f + float(x % 7) / 14.0f));
    TextureRef sheet = Texture::create(sheet_pixels, true);
    struct Cell {
        const char *name;
        Rect2 source, dest;
        bool additive;
    };
    // The first and third cells have the same size and place on screen and differ in their source
    // alone; a copy looked up without its source would draw the wrong cell.
    const Cell cells[] = {
        {"first cell", Rect2(0, 0, 32, 40), Rect2(10.5f, 7, 120, 150), false},
        {"third cell", Rect2(64, 0, 32, 40), Rect2(10.5f, 7, 120, 150), false},
        {"mid-size", Rect2(32, 0, 32, 40), Rect2(100, 40, 52, 60), false},
        {"added", Rect2(96, 0, 32, 40), Rect2(20, 3, 160, 150), true},
    };
    auto draw_cell = [&](SdlRenderBackend &backend, const Cell &c) {
        DrawList list;
        Canvas canvas(list);
        canvas.draw_rect(Rect2(0, 0, 256, 160), RENDER_TEST_RED);
        canvas.draw_texture_region(sheet, c.dest, c.source, c.additive ? Color(1, 1, 1, 0.8f) : WHITE);
        ReplayState state;
        if (c.additive)
            state.blend = BlendMode::Additive;
        backend.begin_frame(CLEAR);
        replay(list, state, backend);
        backend.end_frame();
        return backend.read_pixels().value_or(Image());
    };
    // One pair of backends serves all the cells, so the copies made for earlier cells are still
    // around when a later one is looked up.
    auto sheet_copies = SdlRenderBackend::software(256, 160);
    auto sheet_direct = SdlRenderBackend::software(256, 160);
    ASSERT_TRUE(sheet_copies && sheet_direct);
    sheet_direct->set_scaled_budget(0);
    for (const Cell &c : cells) {
        SCOPED_TRACE(c.name);
        const uint64_t made = sheet_copies->scaled_made();
        const Image got = draw_cell(*sheet_copies, c);
        // Exactly one more than before: not zero, which would mean another cell's copy was taken
        // or none was used.
        EXPECT_EQ(sheet_copies->scaled_made(), made + 1);
        const Rect2i inside{int(c.dest.position.x) + 2, int(c.dest.position.y) + 2, int(c.dest.size.x) - 4,
                            int(c.dest.size.y) - 4};
        EXPECT_LE(largest_difference(got, draw_cell(*sheet_direct, c), inside), 4);
    }
    EXPECT_EQ(sheet_direct->scaled_count(), 0u);

    // A resize: the picture takes its new size from a new copy, and with room for one copy only
    // the old one goes.
    auto backend = SdlRenderBackend::software(256, 160);
    auto direct = SdlRenderBackend::software(256, 160);
    ASSERT_TRUE(backend && direct);
    direct->set_scaled_budget(0);
    const Rect2 small(2, 2, 150, 110), large(2, 2, 230, 150);
    // Room for exactly the larger copy, 230 * 150 * 4 = 138000 bytes. The smaller one takes 66000,
    // so the two don't fit together and the old one has to go.
    backend->set_scaled_budget(size_t(230) * 150 * 4);
    draw(*backend, small, WHITE);
    const Image got = draw(*backend, large, WHITE);
    EXPECT_EQ(backend->scaled_made(), 2u);
    EXPECT_EQ(backend->scaled_count(), 1u);
    EXPECT_EQ(backend->scaled_bytes(), size_t(230) * 150 * 4);
    // The picture starts at (2, 2), so this leaves out the same two pixels on each side as the
    // comparisons above.
    EXPECT_LE(largest_difference(got, draw(*direct, large, WHITE), Rect2i{4, 4, 226, 146}), 4);
    // The copies go with their texture.
    tex.reset();
    draw(*backend, small, WHITE);
    EXPECT_EQ(backend->scaled_count(), 0u);
}

// A tinted or faded picture, and a blended or added one that no kept copy draws (a part of a
// sheet's cell, a small or growing one), is stretched and blended over the frame in one pass; it
// looks as SDL's own stretch and blend of it does.
TEST(SoftwareRender, StretchedBlendsLookAsSdlDrawsThem) {
    // Soft edges, clear corners and every alpha, so sampling and blending are both tried.
    Image pixels(96, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const float dx = float(x % 48) - 23.5f, dy = float(y) - 31.5f;
            const float a = std::clamp(1.2f - std::sqrt(dx * dx + dy * dy) / 26.0f, 0.0f, 1.0f);
            pixels.set_pixel(x, y, Color(float(x) / 95.0f, float(y) / 63.0f, x < 48 ? 0.9f : 0.2f, a));
        }
    TextureRef sheet = Texture::create(pixels, true);
    TextureRef solid = ramp_texture();
    // A picture drawn by one command, with the state it is replayed under. Each case must be one
    // that the backend doesn't serve from a kept copy, since exactly one stretched blend is
    // expected.
    struct Case {
        const char *name;
        TextureRef texture;
        Rect2 dest, source;
        Color modulate;
        BlendMode blend;
        Filter filter;
        std::optional<Rect2> clip;
    };
    // Most sources stop inside a cell or between texels, as 31.2 of 64 rows does, so the edge
    // texels are sampled with a fraction.
    const Case cases[] = {
        {"a cell cut short, as a ground line cuts it",
         sheet,
         Rect2(20.6f, 12.2f, 150.3f, 97.7f),
         Rect2(0, 0, 48, 31.2f),
         Color(1, 1, 1, 0.7f),
         BlendMode::Normal,
         Filter::Linear,
         {}},
        {"tinted and faint",
         sheet,
         Rect2(40, 20, 171, 120),
         Rect2(48.5f, 0, 47.5f, 64),
         Color(0.95f, 0.8f, 0.53f, 0.14f),
         BlendMode::Normal,
         Filter::Linear,
         {}},
        {"shrunk",
         sheet,
         Rect2(100.5f, 60.5f, 31, 22),
         Rect2(0, 0, 48, 64),
         WHITE,
         BlendMode::Normal,
         Filter::Linear,
         {}},
        {"added, small",
         sheet,
         Rect2(10, 100, 40, 44),
         Rect2(48, 0, 48, 64),
         Color(1, 1, 1, 0.6f),
         BlendMode::Additive,
         Filter::Linear,
         {}},
        {"nearest",
         sheet,
         Rect2(130, 10, 110.4f, 140.2f),
         Rect2(0, 0, 47.3f, 64),
         Color(1, 1, 1, 0.9f),
         BlendMode::Normal,
         Filter::Nearest,
         {}},
        // Opaque texels laid untinted are copied as they are.
        {"nearest, untinted at full alpha",
         sheet,
         Rect2(60, 4, 121.7f, 151),
         Rect2(48, 0, 47.6f, 64),
         WHITE,
         BlendMode::Normal,
         Filter::Nearest,
         {}},
        {"an opaque picture at half alpha under a clip", solid, Rect2(-30.4f, -12.7f, 200, 130),
         Rect2(0, 0, 63.4f, 40), Color(1, 1, 1, 0.5f), BlendMode::Normal, Filter::Linear,
         Rect2(12, 8, 150, 90)},
        {"past the frame's far edges",
         sheet,
         Rect2(180.2f, 100.4f, 120, 90),
         Rect2(0, 0, 48, 60.5f),
         Color(1, 1, 1, 0.8f),
         BlendMode::Normal,
         Filter::Linear,
         {}},
    };
    // Returns the frame along with the number of stretches blended in one pass, so a case can
    // check the route as well as the pixels. With pictures off SDL stretches and blends by itself.
    auto draw = [&](bool pictures, const Case &c) {
        auto backend = SdlRenderBackend::software(256, 160);
        EXPECT_TRUE(backend);
        if (!backend)
            return std::pair{Image(), uint64_t(0)};
        backend->set_pictures(pictures);
        DrawList under, list;
        Canvas ground(under);
        // Eight bars of different colours instead of a plain ground, so an error in blending is
        // tried against several values. They have their own list, which keeps the blend mode and
        // clip of the case off them.
        for (int i = 0; i < 8; ++i)
            ground.draw_rect(Rect2(float(i) * 32, 0, 32, 160),
                             Color::bytes(40 + i * 25, 200 - i * 20, 90, 255));
        Canvas canvas(list);
        canvas.draw_texture_region(c.texture, c.dest, c.source, c.modulate);
        ReplayState state;
        state.blend = c.blend;
        state.filter = c.filter;
        state.clip = c.clip;
        backend->begin_frame(CLEAR);
        replay(under, {}, *backend);
        replay(list, state, *backend);
        backend->end_frame();
        return std::pair{backend->read_pixels().value_or(Image()), backend->stretched_blends()};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [want, none] = draw(false, c);
        const auto [got, blended] = draw(true, c);
        ASSERT_FALSE(want.empty() || got.empty());
        EXPECT_EQ(none, 0u);
        // Without this a case that fell back to SDL would be compared with itself and pass.
        EXPECT_EQ(blended, 1u);
        // Within SDL's rounding inside; SDL shifts its clipped edges by up to a texel, so a rim
        // around the picture and the clip is left out.
        Rect2 shown = c.dest.intersection(Rect2(0, 0, 256, 160));
        if (c.clip)
            shown = shown.intersection(*c.clip);
        const Rect2i inside{int(shown.position.x) + 2, int(shown.position.y) + 2, int(shown.size.x) - 4,
                            int(shown.size.y) - 4};
        EXPECT_LE(largest_difference(got, want, inside), 2);
        // Nothing lands outside the picture and its clip.
        const Rect2 rim = shown.grown(2.0f);
        int outside = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 256; ++x)
                if (!rim.contains(Vec2(float(x) + 0.5f, float(y) + 0.5f)))
                    outside = std::max(outside, largest_difference(got, want, Rect2i{x, y, 1, 1}));
        EXPECT_EQ(outside, 0);
    }
}

// A translucent picture that grows from frame to frame is blended in one pass rather than copied
// anew at every size; once it holds its size it is drawn from a kept copy again.
TEST(SoftwareRender, AGrowingPictureMakesNoCopyPerFrame) {
    // Alpha climbs along the diagonals and drops from 1 to 0 where x + y passes 63, so the sprite
    // has soft slopes and a hard edge and can't be taken for opaque.
    Image pixels(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.set_pixel(x, y,
                             Color(float(x) / 63.0f, 0.5f, float(y) / 63.0f, float((x + y) % 64) / 63.0f));
    TextureRef sprite = Texture::create(pixels, true);
    auto backend = SdlRenderBackend::software(256, 160);
    auto direct = SdlRenderBackend::software(256, 160);
    ASSERT_TRUE(backend && direct);
    direct->set_pictures(false);
    auto draw = [&](SdlRenderBackend &b, float side) {
        DrawList list;
        Canvas canvas(list);
        canvas.draw_rect(Rect2(0, 0, 256, 160), GREY);
        canvas.draw_texture_region(sprite, Rect2(10, 5, side, side), Rect2(0, 0, 64, 64));
        b.begin_frame(CLEAR);
        replay(list, ReplayState{}, b);
        b.end_frame();
        return b.read_pixels().value_or(Image());
    };
    // Each side is larger than the one before and no size comes twice, so a copy made for one
    // frame would be of no use to the next.
    for (float side : {100.0f, 108.0f, 117.0f, 127.0f, 138.0f}) {
        SCOPED_TRACE(side);
        const Image got = draw(*backend, side);
        EXPECT_LE(largest_difference(got, draw(*direct, side), Rect2i{12, 7, int(side) - 4, int(side) - 4}),
                  2);
    }
    // The first size, 100, makes a copy as for any picture of lasting size. The other four are
    // seen to be growing and are blended, so five frames give one copy and four blends.
    EXPECT_EQ(backend->scaled_made(), 1u);
    EXPECT_EQ(backend->stretched_blends(), 4u);
    // 150 is once more a new size, so one of these frames is still blended, which brings the
    // blends to five. Then the size holds, one copy is made and the remaining frames draw from it.
    for (int frame = 0; frame < 4; ++frame)
        draw(*backend, 150.0f);
    EXPECT_EQ(backend->scaled_made(), 2u);
    EXPECT_EQ(backend->stretched_blends(), 5u);
}

// A turned picture added over the frame (a beam across a card) is added from a copy of it drawn
// once, each sheet cell its own; it comes out as SDL's own turned triangles added over the frame.
TEST(SoftwareRender, TurnedAddedPicturesAddFromACopyDrawnOnce) {
    // Two cells of 32 columns whose alpha depends on x + 3y, so it varies in both directions and a
    // copy turned the wrong way, or taken from the other cell, would not match.
    Image pixels(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.set_pixel(
                x, y, Color(float(x % 32) / 31.0f, 0.6f, float(y) / 31.0f, float((x + 3 * y) % 32) / 31.0f));
    TextureRef sheet = Texture::create(pixels, true);
    // Where the picture's centre goes, how far it is turned in radians, and the cell and tint it
    // is drawn with. copied says whether the backend should keep a copy for it.
    struct Case {
        const char *name;
        Vec2 at;
        float turn;
        Rect2 cell;
        Color tint;
        bool copied;
    };
    const Case cases[] = {
        {"turned a little, off the pixel grid", {120.3f, 80.6f}, 0.35f, Rect2(0, 0, 32, 32), WHITE, true},
        {"the second cell, faded and tinted",
         {120.3f, 80.6f},
         0.35f,
         Rect2(32, 0, 32, 32),
         Color(1, 0.5f, 0.8f, 0.6f),
         true},
        {"a quarter turn less a little", {128, 80}, 1.4f, Rect2(0, 0, 32, 32), WHITE, true},
        {"hanging over the frame's edge", {240, 150}, -0.6f, Rect2(0, 0, 32, 32), WHITE, true},
        {"small: drawn as it is", {60, 60}, 0.5f, Rect2(0, 0, 32, 32), WHITE, false},
    };
    auto draw = [&](SdlRenderBackend &backend, const Case &c) {
        DrawList list;
        Canvas canvas(list);
        canvas.draw_rect(Rect2(0, 0, 256, 160), Color(0.2f, 0.1f, 0.3f, 1));
        // The turn is part of the recorded list, not of the replay state; the rect below is
        // centred on the origin, so the picture turns about its own middle and lands with it on
        // c.at.
        canvas.set_transform(c.at, c.turn);
        // The size hangs on the case's name: one that starts with "small" is drawn 30 by 15, the
        // others 110 by 55. Renaming a case can therefore change what it tests.
        const float side = std::string_view(c.name).starts_with("small") ? 30.0f : 110.0f;
        canvas.draw_texture_region(sheet, Rect2(-side / 2, -side / 4, side, side / 2), c.cell, c.tint);
        ReplayState state;
        state.blend = BlendMode::Additive;
        backend.begin_frame(CLEAR);
        replay(list, state, backend);
        backend.end_frame();
        return backend.read_pixels().value_or(Image());
    };
    // Shared by all the cases, so a copy from an earlier one could be picked up by mistake. Three
    // cases use the same cell and tint at different turns, and each must still make its own.
    auto copies = SdlRenderBackend::software(256, 160);
    auto direct = SdlRenderBackend::software(256, 160);
    ASSERT_TRUE(copies && direct);
    direct->set_pictures(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t made = copies->scaled_made();
        const Image got = draw(*copies, c);
        const Image want = draw(*direct, c);
        // The tally grows by one for a copied picture and stays put for the small one, which is
        // too small to be worth a copy and is drawn directly.
        EXPECT_EQ(copies->scaled_made(), made + (c.copied ? 1 : 0));
        // Byte for byte, the turned edges too.
        EXPECT_EQ(largest_difference(got, want, Rect2i{0, 0, 256, 160}), 0);
        // Drawn again, the copy is added again.
        EXPECT_EQ(largest_difference(draw(*copies, c), want, Rect2i{0, 0, 256, 160}), 0);
        EXPECT_EQ(copies->scaled_made(), made + (c.copied ? 1 : 0));
    }
    // The reference never held a copy, so the comparisons above really were between two routes.
    EXPECT_EQ(direct->scaled_count(), 0u);
}

// An added stretched picture over the offscreen frame is stretched into the pixels it is added from
// without SDL, and only where it shows: byte for byte what SDL's stretch and its read-back give, as
// more of it comes into view too.
TEST(SoftwareRender, AddedCopiesStretchedHereLookAsSdlStretchesThem) {
    Image soft(96, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const float dx = float(x % 48) - 23.5f, dy = float(y) - 31.5f;
            const float a = std::clamp(1.2f - std::sqrt(dx * dx + dy * dy) / 26.0f, 0.0f, 1.0f);
            soft.set_pixel(x, y, Color(float(x) / 95.0f, float(y) / 63.0f, x < 48 ? 0.9f : 0.2f, a));
        }
    TextureRef sheet = Texture::create(soft, true);
    TextureRef solid = ramp_texture();
    // An added picture with its filter and clip. Unlike the earlier blends, each of these is
    // expected to be kept as one copy.
    struct Case {
        const char *name;
        TextureRef texture;
        Rect2 dest, source;
        Color tint;
        Filter filter;
        std::optional<Rect2> clip;
    };
    // Two cases show just part of their copy, through the frame's edges or a clip. These are the
    // ones where stretching what shows, and no more, can go wrong.
    const Case cases[] = {
        {"soft edges, off the pixel grid",
         sheet,
         Rect2(3.3f, 5.6f, 180.4f, 133.2f),
         Rect2(0, 0, 48, 64),
         WHITE,
         Filter::Linear,
         {}},
        {"a cell, tinted and faded",
         sheet,
         Rect2(30, 10, 161, 147),
         Rect2(48, 0, 48, 64),
         Color(1, 0.8f, 0.35f, 0.55f),
         Filter::Linear,
         {}},
        {"opaque", solid, Rect2(10, 4, 171, 121), Rect2(0, 0, 64, 40), WHITE, Filter::Linear, {}},
        {"nearest", sheet, Rect2(20.5f, 7, 141, 150), Rect2(0, 0, 48, 64), WHITE, Filter::Nearest, {}},
        {"larger than the frame, most of it off it",
         sheet,
         Rect2(-190.7f, -60.2f, 640, 290),
         Rect2(0, 0, 48, 64),
         WHITE,
         Filter::Linear,
         {}},
        {"under a clip", sheet, Rect2(-20, 0, 300, 160), Rect2(48, 0, 48, 64), WHITE, Filter::Linear,
         Rect2(40, 30, 101, 77)},
    };
    auto draw = [&](SdlRenderBackend &backend, const Case &c, Vec2 shift) {
        DrawList under, list;
        Canvas ground(under);
        for (int i = 0; i < 8; ++i)
            ground.draw_rect(Rect2(float(i) * 32, 0, 32, 160),
                             Color::bytes(40 + i * 25, 200 - i * 20, 90, 255));
        Canvas canvas(list);
        // The shift moves the destination and leaves its size and source as they are, so the
        // fraction of a pixel it starts at stays the same as well.
        canvas.draw_texture_region(c.texture, Rect2(c.dest.position + shift, c.dest.size), c.source, c.tint);
        ReplayState state;
        state.blend = BlendMode::Additive;
        state.filter = c.filter;
        state.clip = c.clip;
        backend.begin_frame(CLEAR);
        replay(under, {}, backend);
        replay(list, state, backend);
        backend.end_frame();
        return backend.read_pixels().value_or(Image());
    };
    const Rect2i all{0, 0, 256, 160};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto here = SdlRenderBackend::software(256, 160);
        auto by_sdl = SdlRenderBackend::software(256, 160);
        ASSERT_TRUE(here && by_sdl);
        // Both backends keep a copy; this switch just hands the stretching, and the read-back
        // after it, to SDL. That is why both are expected to make one copy.
        by_sdl->set_stretch_added(false);
        // Moved by whole pixels the copy stays the same; what comes into view is stretched then.
        for (Vec2 shift : {Vec2(0, 0), Vec2(0, 0), Vec2(37, 21), Vec2(-45, -9)}) {
            SCOPED_TRACE(testing::Message() << "shifted " << shift.x << ", " << shift.y);
            const Image want = draw(*by_sdl, c, shift);
            const Image got = draw(*here, c, shift);
            ASSERT_FALSE(want.empty() || got.empty());
            EXPECT_EQ(largest_difference(got, want, all), 0);
            // Checked after each move: what is newly in view must be added to the copy already
            // there, not answered by building another.
            EXPECT_EQ(here->scaled_made(), 1u);
        }
        EXPECT_EQ(by_sdl->scaled_made(), 1u);
    }

    // A picture that changes every few frames (the turning rays) takes a new copy each time, and
    // the old one goes with its texture.
    auto here = SdlRenderBackend::software(256, 160);
    auto by_sdl = SdlRenderBackend::software(256, 160);
    ASSERT_TRUE(here && by_sdl);
    by_sdl->set_stretch_added(false);
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        // Starts from the untouched picture at each turn, so the lines drawn for earlier turns
        // don't pile up.
        Image turned = soft;
        // Draws a slanting line of opaque white texels that sits 11 rows lower at each turn:
        // column 0 has it in row 0, then 11, then 22. The rest of the picture is unchanged, so a
        // stale copy would differ along these lines.
        for (int x = 0; x < 96; ++x)
            turned.set_pixel(x, (x + turn * 11) % 64, Color(1, 1, 1, 1));
        // The texture belongs to this case and goes with it at the end of the turn, so the next
        // turn meets a new texture at the same size and place. Both backends upload it, hence the
        // flag that keeps its pixels.
        const Case c{"turned",
                     Texture::create(std::move(turned), true),
                     Rect2(-12.4f, 3, 290, 150),
                     Rect2(0, 0, 96, 64),
                     Color(1, 0.82f, 0.35f, 0.55f),
                     Filter::Linear,
                     {}};
        EXPECT_EQ(largest_difference(draw(*here, c, {}), draw(*by_sdl, c, {}), all), 0);
        EXPECT_EQ(here->scaled_made(), uint64_t(turn + 1));
    }
    // The last turn's texture is gone, but no frame has ended since. The call clears its copy
    // without waiting for another one.
    here->release_unused();
    EXPECT_EQ(here->scaled_count(), 0u);
}

namespace {

// Translucent fills of one rect in a row (a window's dim under its panel) are blended in one pass:
// the frame must come out byte for byte as it does when each fill is copied on its own.
TEST(SoftwareRender, FillsOfOneRectInARowBlendAsEachAlone) {
    // Every byte in each channel, so each blend is tried over every value it can meet.
    Image ground(256, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 256; ++x)
            ground.set_pixel(x, y, Color::bytes(x, 255 - x, (x * 7 + y * 37) & 255));
    struct Fill {
        Rect2 rect;
        Color color;
    };
    // Fills drawn in order within one frame. fused is how many of them should take part in a
    // shared pass: 2 for a pair, and 0 when each one is drawn on its own.
    struct Case {
        const char *name;
        std::vector<Fill> fills;
        std::optional<Rect2> clip;
        uint64_t fused;
        // A textured row drawn straight after the first fill, as a picture's edge part is.
        std::optional<Rect2> row_after_first = std::nullopt;
    };
    const Rect2 all(0, 0, 256, 24);
    // The panel's alpha is 250 of 255, close to opaque but not quite, so the dim and the ground
    // below still count in the last bytes of the result.
    const Color dim(0, 0, 0, 0.6f), panel = Color::bytes(0x1e, 0x16, 0x11, 0xfa);
    // With five fills of one rect four are fused and the last is left alone, so a full batch must
    // be blended before the next fill comes in. In the last two cases a textured row comes between
    // the fills: above the frame it paints nothing and they may stay together; on row 0 it must
    // land over the first and under the second.
    const std::vector<Case> cases = {
        {"a window's dim and panel over the whole frame", {{all, dim}, {all, panel}}, {}, 2},
        {"past the frame and under a clip, at half alpha",
         {{Rect2(-8, -8, 300, 40), Color(0.9f, 0.3f, 0.6f, 0.5f)}, {Rect2(-8, -8, 300, 40), panel}},
         Rect2(10, 3, 200, 15),
         2},
        {"more than are held at once",
         {{all, dim},
          {all, panel},
          {all, dim},
          {all, Color(1, 1, 1, 0.1f)},
          {all, Color(0.2f, 0.9f, 0, 0.3f)}},
         {},
         4},
        {"fills of other rects each alone",
         {{Rect2(0, 0, 100, 24), dim}, {Rect2(50, 0, 100, 24), panel}},
         {},
         0},
        {"a lone fill at half alpha, past the frame and under a clip",
         {{Rect2(-8, -8, 300, 40), Color(0.9f, 0.3f, 0.6f, 0.5f)}},
         Rect2(10, 3, 200, 15),
         0},
        {"a lone faint fill", {{all, Color(1, 1, 1, 0.1f)}}, {}, 0},
        {"a row wholly above the frame between them keeps them together",
         {{all, dim}, {all, panel}},
         {},
         2,
         Rect2(-1, -1, 258, 1)},
        {"a row on the frame between them lands the first before it",
         {{all, dim}, {all, panel}},
         {},
         0,
         Rect2(-1, 0, 258, 1)},
    };
    // apart switches the fusing off, which gives the reference with each fill blended alone. The
    // number of fused fills comes back with the frame.
    auto draw = [&](const Case &c, bool apart) {
        auto backend = SdlRenderBackend::software(256, 24);
        EXPECT_TRUE(backend);
        if (!backend)
            return std::pair{Image(), uint64_t(0)};
        DrawList below;
        Canvas(below).draw_texture(Texture::create(ground), {0, 0}); // a texture goes to one renderer
        TextureRef white = Texture::create(Image(4, 4, WHITE));
        backend->set_fuse_fills(!apart);
        ReplayState state;
        state.clip = c.clip;
        backend->begin_frame(CLEAR);
        replay(below, {}, *backend);
        // Each fill has a list and a replay of its own, so fills are held back across replays
        // within one frame and not just inside a list.
        for (size_t i = 0; i < c.fills.size(); ++i) {
            DrawList list;
            Canvas(list).draw_rect(c.fills[i].rect, c.fills[i].color);
            replay(list, state, *backend);
            if (i == 0 && c.row_after_first) {
                // Sent straight to the backend rather than through a Canvas, so the call has to
                // carry both the corners and the plain rect and source that describe the same
                // quad.
                const Rect2 &r = *c.row_after_first;
                const Vertex quad[4] = {{r.position, WHITE, {0, 0}},
                                        {{r.right(), r.top()}, WHITE, {1, 0}},
                                        {r.end(), WHITE, {1, 1}},
                                        {{r.left(), r.bottom()}, WHITE, {0, 1}}};
                // Two triangles that share the diagonal from corner 0, the top left, to corner 2,
                // the bottom right.
                static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
                DrawCall call;
                call.kind = DrawKind::Texture;
                call.vertices = quad;
                call.indices = QUAD;
                call.texture = white.get();
                call.filter = Filter::Nearest;
                call.rect = r;
                call.source = Rect2(0, 0, 4, 4);
                call.color = WHITE;
                backend->draw(call);
            }
        }
        // Fills still held back have to be in the frame by the end of this call, since the pixels
        // and the count are read right after it.
        backend->end_frame();
        return std::pair{backend->read_pixels().value_or(Image()), backend->fused_fills()};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [want, none] = draw(c, true);
        const auto [got, fused] = draw(c, false);
        ASSERT_FALSE(want.empty() || got.empty());
        EXPECT_EQ(none, 0u);
        // Together with the 0 of the reference this shows which route ran. The pictures must be
        // equal whether or not fills were fused, so they can't tell.
        EXPECT_EQ(fused, c.fused);
        // No tolerance: blending two fills in one pass has to round after each of them, as
        // separate passes do. Rounding once at the end could differ by a byte.
        EXPECT_EQ(largest_difference(got, want, Rect2i{0, 0, 256, 24}), 0);
    }
}

} // namespace
