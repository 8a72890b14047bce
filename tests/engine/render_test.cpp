#include "engine/canvas.h"
#include "engine/render_backend.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using draw_test::near_color;
using draw_test::paint;
using draw_test::Probe;

namespace {

const Color RED{1, 0, 0, 1};
const Color GREY{0.4f, 0.4f, 0.4f, 1};
const Color CLEAR{0, 0, 0, 1};

struct PixelCase {
    const char *name;
    std::function<void(Canvas &)> draw;
    ReplayState state;
    std::vector<Probe> probes;
};

TextureRef grey_texture(float v, Filter = Filter::Nearest) {
    return Texture::create(Image(8, 8, Color(v, v, v, 1)));
}

TEST(SoftwareRender, PixelProbes) {
    ReplayState bright;
    bright.modulate = Color(1.5f, 1.5f, 1.5f, 1);
    ReplayState clipped;
    clipped.clip = Rect2(10, 10, 20, 20);
    ReplayState additive_subtree;
    additive_subtree.blend = BlendMode::Additive;
    ReplayState rotated;
    rotated.transform = Transform2D::translation({32, 32}) * Transform2D::rotation(0.7853982f);

    const std::vector<PixelCase> cases = {
        {"concave L leaves its notch empty",
         [](Canvas &c) {
             Vec2 ell[6] = {{0, 0}, {40, 0}, {40, 16}, {16, 16}, {16, 40}, {0, 40}};
             c.draw_colored_polygon(ell, RED);
         },
         {},
         {{5, 5, RED}, {35, 8, RED}, {8, 35, RED}, {30, 30, CLEAR}, {20, 20, CLEAR}, {45, 5, CLEAR}}},
        {"additive rect brightens what is below",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), GREY);
             c.set_blend(BlendMode::Additive);
             c.draw_rect(Rect2(16, 0, 32, 32), Color(0.3f, 0.3f, 0.3f, 1));
         },
         {},
         {{8, 8, GREY}, {24, 8, Color(0.7f, 0.7f, 0.7f, 1)}, {40, 8, Color(0.3f, 0.3f, 0.3f, 1)}}},
        {"additive subtree adds even normal commands",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), GREY);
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
             c.draw_rect(Rect2(0, 0, 32, 32), Color(1, 0, 0, 0.5f));
         },
         {},
         {{8, 8, Color(1, 0.5f, 0.5f, 1)}}},
        {"clip paints nothing outside",
         [](Canvas &c) { c.draw_rect(Rect2(0, 0, 64, 64), RED); },
         clipped,
         {{15, 15, RED}, {10, 10, RED}, {29, 29, RED}, {9, 15, CLEAR}, {30, 15, CLEAR}, {15, 30, CLEAR}}},
        {"canvas clip inside the list",
         [](Canvas &c) {
             c.push_clip(Rect2(0, 0, 8, 64));
             c.draw_rect(Rect2(0, 0, 64, 64), RED);
             c.pop_clip();
             c.draw_rect(Rect2(0, 40, 64, 8), WHITE);
         },
         {},
         {{4, 4, RED}, {20, 4, CLEAR}, {50, 44, WHITE}}},
        {"rotated square covers its centre but not the corners",
         [](Canvas &c) { c.draw_rect(Rect2(-10, -10, 20, 20), RED); },
         rotated,
         {{32, 32, RED}, {32, 19, RED}, {21, 21, CLEAR}, {43, 43, CLEAR}}},
        {"quad with per-corner colours",
         [](Canvas &c) {
             Vec2 p[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
             Color k[4] = {RED, RED, Color(0, 0, 1, 1), Color(0, 0, 1, 1)};
             c.draw_quad(p, k);
         },
         {},
         {{32, 1, Color(1, 0, 0.02f, 1)}, {32, 62, Color(0.02f, 0, 1, 1)}}},
        {"1-wide line lands on one pixel row",
         [](Canvas &c) {
             c.draw_line({0, 10}, {64, 10}, WHITE, 1);
         },
         {},
         {{20, 10, WHITE}, {20, 9, CLEAR}, {20, 11, CLEAR}}},
    };
    for (const PixelCase &c : cases) {
        Image img = paint(c.draw, 64, 64, c.state);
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
    clipped.clip = Rect2(0, 0, 9, 64);
    for (const ReplayState &state : {ReplayState{}, clipped}) {
        const Image filled = paint([](Canvas &c) { c.draw_rect(Rect2(3, 5, 10, 7), RED); }, 20, 20, state);
        // Not quite opaque: drawn from its triangles.
        const Image rasterised =
            paint([](Canvas &c) { c.draw_rect(Rect2(3, 5, 10, 7), RED.with_alpha(0.999f)); }, 20, 20, state);
        ASSERT_EQ(filled.width(), 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                EXPECT_EQ(filled.get_pixel(x, y).r > 0.5f, rasterised.get_pixel(x, y).r > 0.5f);
            }
        EXPECT_TRUE(near_color(filled.get_pixel(3, 5), RED));
        EXPECT_TRUE(near_color(filled.get_pixel(2, 5), CLEAR));
        EXPECT_TRUE(near_color(filled.get_pixel(8, 11), RED));
        EXPECT_TRUE(near_color(filled.get_pixel(8, 12), CLEAR));
    }
}

TEST(SoftwareRender, MirroredTextureShowsItsOtherSide) {
    Image halves(8, 8, RED);
    halves.fill_rect({4, 0, 4, 8}, WHITE);
    TextureRef tex = Texture::create(halves);
    ReplayState nearest;
    nearest.filter = Filter::Nearest;
    Image img = paint(
        [&](Canvas &c) {
            c.draw_texture_rect(tex, Rect2(0, 0, 32, 32));
            c.draw_texture_rect(tex, Rect2(64, 32, -32, 32));
        },
        64, 64, nearest);
    EXPECT_TRUE(near_color(img.get_pixel(4, 4), RED));
    EXPECT_TRUE(near_color(img.get_pixel(28, 4), WHITE));
    EXPECT_TRUE(near_color(img.get_pixel(36, 36), WHITE));
    EXPECT_TRUE(near_color(img.get_pixel(60, 36), RED));
}

TEST(SoftwareRender, NearestAndLinearFilteringDiffer) {
    Image checker(2, 1);
    checker.set_pixel(0, 0, BLACK);
    checker.set_pixel(1, 0, WHITE);
    TextureRef tex = Texture::create(checker, true);
    ReplayState nearest, linear;
    nearest.filter = Filter::Nearest;
    linear.filter = Filter::Linear;
    auto draw = [&](Canvas &c) { c.draw_texture_rect(tex, Rect2(0, 0, 64, 8)); };
    Image n = paint(draw, 64, 64, nearest), l = paint(draw, 64, 64, linear);
    // Just left of the middle: nearest is still black, linear is already a grey.
    EXPECT_TRUE(near_color(n.get_pixel(30, 4), BLACK));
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
    TextureRef tex = Texture::create(checker);
    auto backend = SdlRenderBackend::software(64, 16);
    ASSERT_TRUE(backend);
    DrawList list;
    Canvas canvas(list);
    canvas.draw_texture_rect(tex, Rect2(0, 0, 64, 8));
    ReplayState linear, nearest;
    linear.filter = Filter::Linear;
    nearest.filter = Filter::Nearest;
    nearest.transform = Transform2D::translation({0, 8});
    backend->begin_frame(CLEAR);
    replay(list, linear, *backend);
    replay(list, nearest, *backend);
    backend->end_frame();
    EXPECT_FALSE(tex->image());
    Image img = backend->read_pixels().value_or(Image());
    ASSERT_FALSE(img.empty());
    EXPECT_GT(img.get_pixel(30, 4).r, 0.2f);               // linear: already grey
    EXPECT_TRUE(near_color(img.get_pixel(30, 12), BLACK)); // nearest: still black
    EXPECT_EQ(backend->stats().texture_bytes, 2u * 1 * 4); // one copy
}

TEST(SoftwareRender, CountersAndTextureMemory) {
    auto backend = SdlRenderBackend::software(64, 64);
    ASSERT_TRUE(backend);
    TextureRef tex = Texture::create(Image(16, 8, WHITE));
    DrawList list;
    Canvas canvas(list);
    canvas.draw_rect(Rect2(0, 0, 4, 4), RED);
    canvas.draw_texture(tex, {10, 10});
    backend->begin_frame(CLEAR);
    replay(list, {}, *backend);
    backend->end_frame();
    EXPECT_EQ(backend->stats().draw_calls, 2);
    EXPECT_EQ(backend->stats().vertices, 8);
    EXPECT_EQ(backend->stats().texture_bytes, 16u * 8 * 4);
    // The pixels are on the GPU now; the CPU copy of a plain texture is let go.
    EXPECT_FALSE(tex->image());
    // Once nobody holds the texture, its GPU copy is freed at the end of the next frame.
    list.clear();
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
    canvas.draw_rect(Rect2(0, 0, 16, 16), RED);
    backend->begin_frame(CLEAR);
    replay(list, {}, *backend);
    backend->end_frame();
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("dravik_render_test_shot_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(backend->save_png(file));
    std::FILE *f = std::fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    std::string bytes;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.append(buf, n);
    std::fclose(f);
    std::filesystem::remove(file);
    std::optional<Image> back = Image::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 32);
    EXPECT_TRUE(near_color(back->get_pixel(4, 4), RED));
    EXPECT_TRUE(near_color(back->get_pixel(20, 4), CLEAR));
}

} // namespace
namespace {

// The quick paths of the software renderer draw what the slow ones would: an opaque picture is
// copied rather than blended unless its colour makes it translucent, and a flat rectangle on whole
// pixels is filled rather than rasterised.
TEST(SoftwareRender, QuickPathsDrawWhatBlendingWould) {
    Image spotted(8, 8, GREY);
    spotted.set_pixel(0, 0, Color(0.4f, 0.4f, 0.4f, 0.5f));
    EXPECT_TRUE(grey_texture(0.4f)->opaque());
    EXPECT_FALSE(Texture::create(spotted)->opaque());
    EXPECT_FALSE(Texture::create(Image())->opaque());

    // Each case paints on a backend of its own: a fresh texture each, since an uploaded one lets go
    // of its pixels.
    const std::vector<PixelCase> cases = {
        {"an opaque picture replaces what is below",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), RED);
             c.draw_texture_rect(grey_texture(0.4f), Rect2(8, 8, 16, 16));
         },
         {},
         {{4, 4, RED}, {12, 12, GREY}}},
        {"an opaque picture at half alpha still blends",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), RED);
             c.draw_texture_rect(grey_texture(0.4f), Rect2(8, 8, 16, 16), Color(1, 1, 1, 0.5f));
         },
         {},
         {{12, 12, Color(0.7f, 0.2f, 0.2f, 1)}}},
        {"a translucent rectangle on whole pixels blends and keeps its edges",
         [](Canvas &c) {
             c.draw_rect(Rect2(0, 0, 32, 32), RED);
             c.draw_rect(Rect2(8, 8, 8, 8), Color(0, 0, 1, 0.5f));
         },
         {},
         {{7, 8, RED}, {8, 8, Color(0.5f, 0, 0.5f, 1)}, {15, 15, Color(0.5f, 0, 0.5f, 1)}, {16, 16, RED}}},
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
