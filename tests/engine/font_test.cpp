/*
 * Tests fallback chains, shaping and metrics twice over: the FontChain tests use a fake backend
 * with simple metrics, so widths can be worked out exactly, and the RealFont tests measure and
 * render packaged faces through SDL_ttf. In both, a fixture moves its backend into a FontLibrary
 * and keeps a raw pointer for calls the library does not offer. Fonts are loaded by path and
 * linked with set_fallbacks, and shaping then splits text into runs that name the font used.
 */
#include "engine/font.h"

#include "base/files.h"
#include "base/log.h"
#include "engine/text_layout.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

constexpr const char *BODY = "assets/presentation/fonts/NotoSans.ttf";
constexpr const char *SYMBOLS = "assets/presentation/fonts/NotoSansSymbols.ttf";

struct FakeFonts {
    FakeFontBackend *fake;
    std::shared_ptr<FontLibrary> library;
    FakeFonts() {
        auto backend = std::make_unique<FakeFontBackend>();
        // Taken before the move, which leaves the unique_ptr null. Coverage is set before the
        // library exists, so it is in place before the first load.
        fake = backend.get();
        fake->set_coverage(BODY, {{0x20, 0x7E}});
        fake->set_coverage(SYMBOLS, {{0x2600, 0x26FF}});
        library = FontLibrary::create(std::move(backend));
    }
};

std::vector<std::string> run_texts(const ShapedText &s) {
    std::vector<std::string> out;
    for (const auto &r : s.runs)
        out.push_back(r.text);
    return out;
}

TEST(FontChain, GlyphMissingFromTheFirstFaceGoesToTheFallback) {
    FakeFonts f;
    FontRef body = f.library->load(BODY);
    FontRef symbols = f.library->load(SYMBOLS);
    ASSERT_TRUE(body && symbols);
    // With system fallback off on both faces, only these two can supply a glyph, so the star has
    // to come from the symbols face.
    body->set_system_fallback(false);
    symbols->set_system_fallback(false);
    body->set_fallbacks({symbols});

    ShapedText s = body->shape("ab\u2605", 20);
    ASSERT_EQ(run_texts(s), (std::vector<std::string>{"ab", "\u2605"}));
    EXPECT_EQ(s.runs[0].font.get(), body.get());
    EXPECT_EQ(s.runs[1].font.get(), symbols.get());
    EXPECT_TRUE(s.runs[1].provided);
    // The fake advances half the size per character: at size 20, "ab" ends at 20 and the star's
    // own 10 brings the width to 30.
    EXPECT_FLOAT_EQ(s.runs[1].x, 20.0f);
    EXPECT_FLOAT_EQ(s.width, 30.0f);
}

TEST(FontChain, WithoutSystemFallbackAMissingGlyphStaysUnprovided) {
    FakeFonts f;
    FontRef body = f.library->load(BODY);
    body->set_system_fallback(false);
    ShapedText s = body->shape("a\u4E00", 10);
    // A character no face has still gets a run of its own, flagged as not provided, so the text is
    // not lost.
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_FALSE(s.runs[1].provided);
    EXPECT_FALSE(body->has_char(0x4E00));

    // Switching the system fallback on ends the chain with the packaged system font.
    body->set_system_fallback(true);
    s = body->shape("a\u4E00", 10);
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_TRUE(s.runs[1].provided);
    EXPECT_EQ(s.runs[1].font->path(), FontLibrary::SYSTEM_FONT_PATH);
}

TEST(FontChain, FallbackLoopsAndRepeatsAreTriedOnce) {
    FakeFonts f;
    FontRef body = f.library->load(BODY);
    FontRef symbols = f.library->load(SYMBOLS);
    body->set_system_fallback(false);
    symbols->set_system_fallback(false);
    body->set_fallbacks({symbols, symbols});
    // Symbols is listed twice but counted once, beside the body itself.
    EXPECT_EQ(body->chain().size(), 2u);
    // A chain change is seen by every font that falls back through it.
    FontRef extra = f.library->load("assets/fonts/locale/NotoSansJP-subset.ttf");
    extra->set_system_fallback(false);
    symbols->set_fallbacks({extra});
    // The body's own list is unchanged. The third face is reached through symbols, so the chain
    // has to follow nested fallbacks and notice later edits to them.
    EXPECT_EQ(body->chain().size(), 3u);
    EXPECT_TRUE(body->has_char(0x4E00));
    symbols->set_fallbacks({});
}

TEST(FontChain, MissingFaceShortensTheChainAndNoFontAtAllIsLoggedOnce) {
    auto backend = std::make_unique<FakeFontBackend>();
    // Both faces are made missing while the backend is still at hand. With the system font gone
    // too, default_font has nothing left to return.
    backend->set_missing(std::string(FontLibrary::SYSTEM_FONT_PATH));
    backend->set_missing(BODY);
    auto library = FontLibrary::create(std::move(backend));
    log_line::TestSink sink;
    EXPECT_EQ(library->load(BODY), nullptr);
    EXPECT_EQ(library->default_font(), nullptr);
    // The repeated call fails the same way but must not add a second log line, which the count
    // below checks.
    EXPECT_EQ(library->default_font(), nullptr);
    int no_font = 0;
    for (const auto &line : sink.lines())
        no_font += line.find("no font") != std::string::npos;
    EXPECT_EQ(no_font, 1);

    // A font whose system fallback is on but finds none just keeps its own chain.
    FontRef other = library->load("assets/fonts/Cinzel.ttf");
    ASSERT_TRUE(other);
    // The single entry is the font itself.
    EXPECT_EQ(other->chain().size(), 1u);
}

TEST(FontChain, VariationsSpacingAndMetricOverrides) {
    FakeFonts f;
    FontRef body = f.library->load(BODY);
    FontRef spaced = body->variation({.glyph_spacing = 2, .space_spacing = 3});
    // Measured after the variation was made, so this also shows that the original font keeps its
    // own spacing.
    EXPECT_FLOAT_EQ(body->string_width("a b", 10), 15.0f);
    // Each of the three glyphs adds 2, the space included, and the space adds 3 more: 15 + 6 + 3 =
    // 24.
    EXPECT_FLOAT_EQ(spaced->string_width("a b", 10), 15.0f + 3 * 2 + 3);
    EXPECT_EQ(spaced->path(), body->path());

    FontRef cjk = body->variation({.spacing_top = -4});
    // Top spacing moves only the ascent, from 16 to 12 at size 20. The descent stays at 4.
    EXPECT_FLOAT_EQ(cjk->ascent(20), 16.0f - 4);
    EXPECT_FLOAT_EQ(cjk->descent(20), 4.0f);

    // The symbols face set on the body's line.
    FontRef symbols = f.library->load(SYMBOLS);
    // Overrides are held per size. Size 30 gets 40 and 1, while 200 lies past the loop and keeps
    // the fake's own 0.8 * 200 = 160.
    for (int size = 1; size <= 128; ++size)
        symbols->set_metrics_override(size, 10.0f + size, 1.0f);
    EXPECT_FLOAT_EQ(symbols->ascent(30), 40.0f);
    EXPECT_FLOAT_EQ(symbols->height(30), 41.0f);
    EXPECT_FLOAT_EQ(symbols->ascent(200), 160.0f);
    body->set_system_fallback(false);
    body->set_fallbacks({symbols});
    ShapedText s = body->shape("a\u2605", 30);
    // The line takes the larger value of its runs, each on its own: the ascent is the symbols' 40
    // over the body's 24, the descent the body's 6 over the symbols' 1.
    EXPECT_FLOAT_EQ(s.ascent, 40.0f);
    EXPECT_FLOAT_EQ(s.descent, 6.0f);
}

TEST(FontChain, OpenTypeSwitchesAreStoredOnly) {
    FakeFonts f;
    FontRef body = f.library->load(BODY);
    float before = body->string_width("locale", 20);
    body->set_opentype_features({{"locl", 0}});
    EXPECT_EQ(body->opentype_features().at("locl"), 0);
    EXPECT_FLOAT_EQ(body->string_width("locale", 20), before);
}

// ---- The packaged DejaVu faces through SDL_ttf ----

struct RealFonts {
    // Declared first so that it is built before the backend that is given it, and destroyed after
    // the library member.
    PackFileSystem pack{DRAVIK_PACK_DIR};
    TtfFontBackend *ttf = nullptr;
    std::shared_ptr<FontLibrary> library;
    explicit RealFonts(size_t handles = TtfFontBackend::DEFAULT_MAX_HANDLES) {
        auto backend = std::make_unique<TtfFontBackend>(pack, handles);
        ttf = backend.get();
        library = FontLibrary::create(std::move(backend));
    }
};

// Columns of a surface holding any ink.
std::pair<int, int> ink_columns(SDL_Surface *s) {
    // These start values make a surface without ink return lo > hi, which the caller's test for
    // ink relies on.
    int lo = s->w, hi = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Reads each row as 32-bit pixels, so the surface must have four bytes per pixel.
        auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            // Faint edge pixels from antialiasing do not count as ink.
            if (a > 64)
                lo = std::min(lo, x), hi = std::max(hi, x);
        }
    }
    SDL_UnlockSurface(s);
    return {lo, hi};
}

TEST(RealFont, DejaVuMeasuresText) {
    RealFonts f;
    FontRef font = f.library->default_font();
    ASSERT_TRUE(font) << "DejaVu Sans should be packaged under " << DRAVIK_PACK_DIR;
    float w = font->string_width("Hello, world", 20);
    EXPECT_GT(w, 0.0f);
    EXPECT_GT(font->height(20), 10.0f);
    EXPECT_GT(font->ascent(20), font->descent(20));
    // Doubling the size should about double the width. Asking for 1.5 times leaves room for
    // hinting and rounding.
    EXPECT_GT(font->string_width("Hello, world", 40), w * 1.5f);
    // Kerning and shaping: a run is measured whole, and spacing is added glyph by glyph.
    FontRef spaced = font->variation({.glyph_spacing = 1});
    // With glyph spacing on, the width is the sum of the single advances plus 1 for each of the
    // four letters.
    EXPECT_FLOAT_EQ(spaced->string_width("abcd", 20), font->char_width('a', 20) + font->char_width('b', 20) +
                                                          font->char_width('c', 20) +
                                                          font->char_width('d', 20) + 4);
    FontRef bold = f.library->load("assets/fonts/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(bold);
    EXPECT_GT(bold->string_width("Hello, world", 20), w);
}

TEST(RealFont, MissingAndBrokenFilesAreNoFonts) {
    RealFonts f;
    log_line::TestSink sink;
    EXPECT_EQ(f.library->load("assets/fonts/Cinzel.ttf"), nullptr);
    EXPECT_EQ(f.library->load("data/README.md"), nullptr);
    EXPECT_EQ(f.library->load("../etc/passwd"), nullptr);
    // The failed loads must leave the library able to hand out a font.
    EXPECT_TRUE(f.library->default_font());
}

TEST(RealFont, HandlesStayWithinTheirBound) {
    RealFonts f(2);
    FontRef font = f.library->default_font();
    ASSERT_TRUE(font);
    float w16 = font->string_width("Bounded", 16);
    // Five different sizes cannot all stay open within two handles. Size 16 comes round again
    // last, and its width must match the first measurement.
    for (int size : {17, 18, 19, 20, 16})
        font->string_width("Bounded", size);
    EXPECT_LE(f.ttf->open_handles(), 2u);
    EXPECT_FLOAT_EQ(font->string_width("Bounded", 16), w16);
}

TEST(RealFont, RenderedRunHasInkAndAnOutlineWidensIt) {
    RealFonts f;
    FontRef font = f.library->default_font();
    ASSERT_TRUE(font);
    // The test owns both rendered surfaces and frees them at the end.
    SDL_Surface *fill = f.ttf->render(font->face(), font->style(24), "Ink");
    SDL_Surface *outline = f.ttf->render(font->face(), font->style(24, 3), "Ink");
    ASSERT_TRUE(fill && outline);
    auto [fl, fh] = ink_columns(fill);
    auto [ol, oh] = ink_columns(outline);
    EXPECT_LE(fl, fh);
    // An outline of 3 can add up to 3 columns on each side. Only more than 3 in total is required,
    // as thin edge pixels may fall under the ink limit.
    EXPECT_GT(oh - ol, fh - fl + 3);
    SDL_FreeSurface(fill);
    SDL_FreeSurface(outline);
}

TEST(RealFont, GlyphChecksFollowTheFace) {
    RealFonts f;
    FontRef font = f.library->default_font();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->own_glyph('A'));
    EXPECT_TRUE(font->own_glyph(0x0416));  // Cyrillic
    EXPECT_FALSE(font->own_glyph(0x4E00)); // no CJK in DejaVu Sans
    // System fallback is not switched off here, yet the run stays unprovided because no face in
    // the chain has the character.
    ShapedText s = font->shape("A\u4E00", 20);
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_FALSE(s.runs[1].provided);
}

} // namespace
