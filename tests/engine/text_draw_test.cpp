#include "engine/text_draw.h"

#include "base/files.h"
#include "base/log.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

namespace {

constexpr const char *BODY = "assets/presentation/fonts/NotoSans.ttf";
constexpr const char *SYMBOLS = "assets/presentation/fonts/NotoSansSymbols.ttf";

const Color GREEN_TEXT{0, 1, 0, 1};

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    int width() const { return right - left + 1; }
};

// Pixels brighter than the black background.
InkBox ink(const Image &img, const Rect2 *outside = nullptr, int *stray = nullptr) {
    InkBox b;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Color c = img.get_pixel(x, y);
            if (c.r + c.g + c.b < 0.3f)
                continue;
            ++b.count;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            if (outside && stray && !outside->contains(Vec2(x + 0.5f, y + 0.5f)))
                ++*stray;
        }
    return b;
}

struct RealText {
    PackFileSystem pack{DRAVIK_PACK_DIR};
    std::shared_ptr<FontLibrary> library = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    FontRef font = library->default_font();
    TextRenderer renderer{*library};

    Image paint(const std::function<void(Canvas &)> &draw) { return draw_test::paint(draw, 160, 64); }
};

TEST(TextDraw, DrawnTextLeavesInkInsideItsBox) {
    RealText t;
    ASSERT_TRUE(t.font);
    const Rect2 box(10, 8, 140, 48);
    Image img = t.paint([&](Canvas &c) {
        t.renderer.draw_text_box(c, *t.font, "Ink and gold", box, {.size = 20, .align = TextAlign::Center},
                                 TextVAlign::Center, {.color = WHITE});
    });
    int stray = 0;
    InkBox b = ink(img, &box, &stray);
    EXPECT_GT(b.count, 50);
    EXPECT_EQ(stray, 0);
    // Centred: about as much room on both sides.
    EXPECT_NEAR(b.left - box.left(), box.right() - 1 - b.right, 4);
}

TEST(TextDraw, AnOutlineWidensTheInk) {
    RealText t;
    ASSERT_TRUE(t.font);
    auto draw = [&](int outline) {
        return ink(t.paint([&](Canvas &c) {
            t.renderer.draw_text(c, *t.font, "Ink", Vec2(20, 40), 24,
                                 {.color = WHITE, .outline = outline, .outline_color = Color(1, 0, 0, 1)});
        }));
    };
    InkBox plain = draw(0), outlined = draw(3);
    ASSERT_GT(plain.count, 0);
    EXPECT_GE(outlined.width(), plain.width() + 4);
    EXPECT_GT(outlined.count, plain.count);
    EXPECT_LT(outlined.left, plain.left);
}

TEST(TextDraw, RunsAreRasterisedOnceAndTheCacheIsBounded) {
    RealText t;
    ASSERT_TRUE(t.font);
    TextRenderer small(*t.library, 2);
    DrawList list;
    Canvas canvas(list);
    small.draw_text(canvas, *t.font, "Gold", {0, 20}, 20, {});
    small.draw_text(canvas, *t.font, "Gold", {0, 40}, 20, {});
    EXPECT_EQ(small.rasterised(), 1u);
    small.draw_text(canvas, *t.font, "Gold", {0, 40}, 20, {.outline = 2}); // adds the outline run
    EXPECT_EQ(small.rasterised(), 2u);
    small.draw_text(canvas, *t.font, "Iron", {0, 20}, 20, {});
    small.draw_text(canvas, *t.font, "Salt", {0, 20}, 20, {});
    EXPECT_EQ(small.cached_runs(), 2u);
    small.draw_text(canvas, *t.font, "Gold", {0, 20}, 20, {}); // evicted: drawn anew
    EXPECT_EQ(small.rasterised(), 5u);
    // Recorded lists keep their pictures alive after eviction.
    for (const auto &cmd : list.commands)
        EXPECT_TRUE(cmd.texture && cmd.texture->width() > 0);
}

// Pre-tinted runs: where nothing else colours the text, the software renderer copies runs already
// in their colours instead of tinting white ones as it draws. Same places, same colours.
TEST(TextDraw, TintedRunsLandWhereTintedDrawingPutTheInk) {
    RealText t;
    ASSERT_TRUE(t.font);
    auto backend = SdlRenderBackend::software(200, 64);
    ASSERT_TRUE(backend);
    DrawList list;
    Canvas canvas(list);
    t.renderer.draw_text(canvas, *t.font, "Gold 1.2M", Vec2(12, 40), 24,
                         {.color = Color(1, 0.85f, 0.2f, 1),
                          .outline = 2,
                          .outline_color = Color(0.3f, 0.1f, 0, 0.8f),
                          .shadow_color = Color(0, 0, 0, 0.5f),
                          .shadow_offset = {2, 3}});
    // Each run has its tinted copy beside the white picture the recording keeps.
    for (const DrawCommand &cmd : list.commands) {
        ASSERT_TRUE(cmd.tinted);
        EXPECT_NE(cmd.tinted, cmd.texture);
    }
    auto frame = [&](bool pictures, Color modulate) {
        backend->set_pictures(pictures);
        backend->begin_frame(Color(0.3f, 0.5f, 0.7f, 1));
        ReplayState state;
        state.modulate = modulate;
        replay(list, state, *backend);
        backend->end_frame();
        return backend->read_pixels().value_or(Image());
    };
    // The largest difference of a colour channel, in levels.
    auto most = [](const Image &a, const Image &b) {
        int d = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
                for (auto [u, v] : {std::pair{p.r, q.r}, {p.g, q.g}, {p.b, q.b}})
                    d = std::max(d, std::abs(int(Color::to_byte(u)) - int(Color::to_byte(v))));
            }
        return d;
    };
    const Image tinting = frame(false, WHITE), tinted = frame(true, WHITE);
    EXPECT_GT(ink(tinting).count, 100);
    // The renderer's tinting rounds a level differently here and there.
    EXPECT_LE(most(tinting, tinted), 2);
    // A multiplier (a fade) colours the white runs as before.
    const Color fade(1, 1, 1, 0.5f);
    EXPECT_EQ(most(frame(false, fade), frame(true, fade)), 0);
    // Colours are part of the key: the same run in another colour is another copy, the same colour
    // the same copy.
    DrawList more;
    Canvas again(more);
    const size_t tints = t.renderer.cached_tints();
    t.renderer.draw_text(again, *t.font, "Gold 1.2M", Vec2(12, 40), 24, {.color = Color(1, 0.85f, 0.2f, 1)});
    EXPECT_EQ(t.renderer.cached_tints(), tints);
    t.renderer.draw_text(again, *t.font, "Gold 1.2M", Vec2(12, 40), 24, {.color = GREEN_TEXT});
    EXPECT_EQ(t.renderer.cached_tints(), tints + 1);
}

struct FakeText {
    FakeFontBackend *fake;
    std::shared_ptr<FontLibrary> library;
    FontRef body, symbols;
    FakeText() {
        auto backend = std::make_unique<FakeFontBackend>();
        fake = backend.get();
        fake->set_coverage(BODY, {{0x20, 0x7E}});
        fake->set_coverage(SYMBOLS, {{0x2600, 0x26FF}});
        library = FontLibrary::create(std::move(backend));
        body = library->load(BODY);
        symbols = library->load(SYMBOLS);
        body->set_system_fallback(false);
        symbols->set_system_fallback(false);
        body->set_fallbacks({symbols});
    }
};

TEST(TextDraw, ShadowThenOutlineThenFillEachTinted) {
    FakeText f;
    TextRenderer renderer(*f.library);
    DrawList list;
    Canvas canvas(list);
    const Color fill(1, 1, 0, 1), edge(0, 0, 1, 1), shade(0, 0, 0, 0.5f);
    renderer.draw_text(
        canvas, *f.body, "ab\u2605", {10, 20}, 20,
        {.color = fill, .outline = 2, .outline_color = edge, .shadow_color = shade, .shadow_offset = {3, 4}});
    // Two runs (two faces), three passes.
    ASSERT_EQ(list.commands.size(), 6u);
    const Color order[] = {shade, shade, edge, edge, fill, fill};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(list.commands[i].color, order[i]) << i;
    // The fill's first run sits on the pen: its top is the ascent above the baseline.
    const Rect2 &r = list.commands[4].rect;
    EXPECT_FLOAT_EQ(r.left(), 10.0f);
    EXPECT_FLOAT_EQ(r.top(), 20.0f - 16.0f);
    // The outline run is larger by the stroke on each side; the shadow is offset.
    EXPECT_FLOAT_EQ(list.commands[2].rect.left(), 8.0f);
    EXPECT_FLOAT_EQ(list.commands[2].rect.size.x, r.size.x + 4);
    EXPECT_FLOAT_EQ(list.commands[0].rect.left(), 11.0f);
    // The symbol run starts after the body's two letters.
    EXPECT_FLOAT_EQ(list.commands[5].rect.left(), 30.0f);
}

TEST(TextDraw, StretchRasterisesAtThePixelSize) {
    FakeText f;
    f.library->set_stretch(2);
    TextRenderer renderer(*f.library);
    DrawList list;
    Canvas canvas(list);
    renderer.draw_text(canvas, *f.body, "ab", {0, 20}, 20, {});
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawCommand &cmd = list.commands[0];
    ASSERT_TRUE(cmd.texture);
    EXPECT_EQ(cmd.texture->height(), 40);    // drawn at 40 px
    EXPECT_FLOAT_EQ(cmd.rect.size.y, 20.0f); // shown at 20 units
    EXPECT_FLOAT_EQ(cmd.rect.size.x, 20.0f);
}

TEST(TextDraw, PrerenderWarmsEveryFaceOfTheChainWithItsOwnLetters) {
    FakeText f;
    f.library->set_stretch(1.5f);
    TextRenderer renderer(*f.library);
    renderer.prerender(*f.body, "a\u2605b", 24, 2);
    const auto &warmed = f.fake->warmed();
    ASSERT_EQ(warmed.size(), 2u);
    EXPECT_EQ(warmed[0].face, f.body->face());
    EXPECT_EQ(warmed[0].chars, "ab");
    EXPECT_EQ(warmed[1].face, f.symbols->face());
    EXPECT_EQ(warmed[1].chars, "\u2605");
    EXPECT_EQ(warmed[0].style.px, 36);
    EXPECT_EQ(warmed[0].style.outline, 3);
}

} // namespace

namespace {

TEST(TextDraw, ARunWiderThanAnyScreenIsSkipped) {
    FakeText f;
    TextRenderer renderer(*f.library);
    DrawList list;
    Canvas canvas(list);
    log_line::TestSink sink;
    renderer.draw_text(canvas, *f.body, std::string(2000, 'w'), {0, 20}, 20, {}); // 20,000 px
    EXPECT_TRUE(list.commands.empty());
    EXPECT_TRUE(sink.contains("TEXT"));
    renderer.draw_text(canvas, *f.body, "ok", {0, 20}, 20, {});
    EXPECT_EQ(list.commands.size(), 1u);
}

TEST(TextDraw, ARunWhoseColourKeepsChangingIsTintedAsItIsDrawn) {
    FakeText f;
    TextRenderer renderer(*f.library);
    auto record = [&](float green) {
        DrawList list;
        Canvas canvas(list);
        renderer.draw_text(canvas, *f.body, "pulse", {0, 20}, 20, {.color = Color(1, green, 0, 1)});
        return list.commands.at(0).tinted != nullptr;
    };
    // A few colours (a button's states) each get their copy, and keep it when they come back.
    EXPECT_TRUE(record(0.1f));
    EXPECT_TRUE(record(0.2f));
    EXPECT_TRUE(record(0.1f));
    // A colour new every time (a pulse, frame after frame) stops making copies...
    int tinted = 0;
    for (int i = 0; i < 20; ++i)
        tinted += record(0.3f + 0.03f * float(i)) ? 1 : 0;
    EXPECT_EQ(tinted, TextRenderer::MAX_FRESH_TINTS);
    // ...until it settles on one it was in lately.
    EXPECT_TRUE(record(0.3f + 0.03f * 19));
}

} // namespace
