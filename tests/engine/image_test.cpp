/*
 * Tests Image on tiny pictures whose results can be worked out by hand: opaque bounds, edits, PNG
 * and SVG decoding, then generated gradients and noise. Where pixels are only moved or copied,
 * packed 0xRRGGBBAA values must match exactly; where they are blended or rasterised, near_color
 * allows a few steps per channel. Crops, mirrors and resizes return a new image, while set_pixel,
 * fill_rect and blit change the one they are called on.
 */
#include "engine/image.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

using draw_test::near_color;
using draw_test::sprite;

namespace {

const Color RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};
const Color BLUE{0, 0, 1, 1};

// A pixel counts when its alpha is strictly above the threshold. The wanted rect is x, y, width
// and height, all zero when no pixel counts.
struct BoundsCase {
    const char *name;
    Image image;
    float threshold;
    Rect2i want;
};

TEST(ImageBounds, OpaqueBoundsOfGeneratedSprites) {
    Image faint(8, 8);
    // An alpha of 0.25 is stored as byte 64, which reads back as about 0.251. The pixel therefore
    // passes a threshold of 0.25 but not one of 64 / 255.
    faint.set_pixel(1, 1, Color(1, 1, 1, 0.25f)); // only a faint pixel
    faint.set_pixel(6, 5, Color(1, 1, 1, 1));
    Image corners(10, 7);
    corners.set_pixel(0, 0, RED);
    corners.set_pixel(9, 6, RED);
    const BoundsCase cases[] = {
        {"block", sprite(16, 16, {3, 4, 5, 6}, RED), 0.0f, {3, 4, 5, 6}},
        {"full", sprite(4, 3, {0, 0, 4, 3}, RED), 0.0f, {0, 0, 4, 3}},
        {"empty image", Image(5, 5), 0.0f, {0, 0, 0, 0}},
        {"faint pixel counts at 0", faint, 0.0f, {1, 1, 6, 5}},
        {"faint pixel kept just under its alpha", faint, 0.25f, {1, 1, 6, 5}},
        {"faint pixel dropped at its own alpha", faint, 64 / 255.0f, {6, 5, 1, 1}},
        {"one pixel per corner", corners, 0.5f, {0, 0, 10, 7}},
        {"nothing above 1", sprite(4, 4, {1, 1, 2, 2}, RED), 1.0f, {0, 0, 0, 0}},
    };
    for (const BoundsCase &c : cases)
        EXPECT_EQ(c.image.opaque_bounds(c.threshold), c.want) << c.name;
}

// A 4 x 2 sprite with a distinct colour per column and a darker bottom row.
Image columns() {
    Image img(4, 2);
    const Color top[4] = {RED, GREEN, BLUE, Color(1, 1, 1, 1)};
    for (int x = 0; x < 4; ++x) {
        img.set_pixel(x, 0, top[x]);
        // Halves the colour but keeps alpha at 1, so all eight pixels differ and a misplaced one
        // shows up.
        img.set_pixel(x, 1, top[x] * Color(0.5f, 0.5f, 0.5f, 1));
    }
    return img;
}

TEST(ImageEdits, CropTakesTheRegionAndClipsToTheImage) {
    Image img = columns();
    Image c = img.cropped({1, 0, 2, 2});
    ASSERT_EQ(c.width(), 2);
    ASSERT_EQ(c.height(), 2);
    EXPECT_EQ(c.get_rgba(0, 0), img.get_rgba(1, 0));
    EXPECT_EQ(c.get_rgba(1, 1), img.get_rgba(2, 1));
    // Of the 5 x 5 region starting at 3,1 only the last pixel lies inside the image, so the crop
    // shrinks to 1 x 1 and is not padded.
    Image clipped = img.cropped({3, 1, 5, 5});
    EXPECT_EQ(clipped.width(), 1);
    EXPECT_EQ(clipped.height(), 1);
    EXPECT_EQ(clipped.get_rgba(0, 0), img.get_rgba(3, 1));
    // A region wholly outside gives an empty image, not an error.
    EXPECT_TRUE(img.cropped({10, 10, 2, 2}).empty());
}

TEST(ImageEdits, MirrorsSwapColumnsOrRows) {
    Image img = columns();
    Image mx = img.mirrored_x(), my = img.mirrored_y();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(mx.get_rgba(x, y), img.get_rgba(3 - x, y));
            EXPECT_EQ(my.get_rgba(x, y), img.get_rgba(x, 1 - y));
        }
}

TEST(ImageEdits, NearestResizeRepeatsPixelsInBlocks) {
    Image img = columns();
    // The scale is 2 across and 3 down, so target pixel 5,4 repeats source pixel 2,1.
    Image big = img.resized(8, 6, Image::Interpolation::Nearest);
    ASSERT_EQ(big.width(), 8);
    ASSERT_EQ(big.height(), 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(big.get_rgba(x, y), img.get_rgba(x / 2, y / 3)) << x << "," << y;
    Image small = img.resized(2, 1, Image::Interpolation::Nearest);
    // Shrinking samples at the centre of each block: target column 0 maps to (0 + 0.5) * 2 = 1,
    // column 1 to 3, and the single row to 0.5 * 2 = 1.
    EXPECT_EQ(small.get_rgba(0, 0), img.get_rgba(1, 1));
    EXPECT_EQ(small.get_rgba(1, 0), img.get_rgba(3, 1));
}

TEST(ImageEdits, BilinearResizeBlendsWithoutDarkTransparentFringes) {
    Image ramp(2, 1);
    ramp.set_pixel(0, 0, Color(0, 0, 0, 1));
    ramp.set_pixel(1, 0, Color(1, 1, 1, 1));
    // Pixel centres are lined up: target 1 sits at 1.5 / 2 - 0.5 = 0.25 between the two sources,
    // target 2 at 0.75. The outer two fall beyond the source centres and take the end colours.
    Image r = ramp.resized(4, 1, Image::Interpolation::Bilinear);
    EXPECT_TRUE(near_color(r.get_pixel(0, 0), Color(0, 0, 0, 1)));
    EXPECT_TRUE(near_color(r.get_pixel(1, 0), Color(0.25f, 0.25f, 0.25f, 1)));
    EXPECT_TRUE(near_color(r.get_pixel(2, 0), Color(0.75f, 0.75f, 0.75f, 1)));
    EXPECT_TRUE(near_color(r.get_pixel(3, 0), Color(1, 1, 1, 1)));
    // Red beside transparent black stays red, only fading.
    Image edge(2, 1);
    // The other pixel stays transparent black. Blending plain channels would darken red to 0.75 at
    // target 1, so colours have to be weighted by alpha.
    edge.set_pixel(0, 0, RED);
    Image e = edge.resized(4, 1, Image::Interpolation::Bilinear);
    EXPECT_TRUE(near_color(e.get_pixel(1, 0), Color(1, 0, 0, 0.75f)));
    EXPECT_TRUE(near_color(e.get_pixel(2, 0), Color(1, 0, 0, 0.25f)));
}

TEST(ImageEdits, BlitAndFillClipToTheImage) {
    Image dst(4, 4, BLUE);
    Image src = sprite(3, 3, {0, 0, 3, 3}, RED);
    // The block would cover columns 2 to 4 and rows -1 to 1. Clipping leaves columns 2 and 3 of
    // rows 0 and 1.
    dst.blit(src, {0, 0, 3, 3}, {2, -1});
    EXPECT_EQ(dst.get_rgba(2, 0), 0xff0000ffu);
    EXPECT_EQ(dst.get_rgba(3, 1), 0xff0000ffu);
    EXPECT_EQ(dst.get_rgba(1, 0), 0x0000ffffu);
    EXPECT_EQ(dst.get_rgba(2, 2), 0x0000ffffu);
    // Only row 3 of this oversized rect lies inside the image, so row 2 keeps its blue.
    dst.fill_rect({-5, 3, 100, 100}, GREEN);
    EXPECT_EQ(dst.get_rgba(0, 3), 0x00ff00ffu);
    EXPECT_EQ(dst.get_rgba(0, 2), 0x0000ffffu);
    EXPECT_EQ(dst.get_rgba(99, 99), 0u); // outside reads transparent
}

TEST(ImageFiles, PngRoundTripKeepsEveryPixel) {
    Image img = columns();
    // A half-transparent pixel, since its colour could lose precision if it were multiplied by
    // alpha on the way.
    img.set_pixel(0, 1, Color(0.2f, 0.4f, 0.6f, 0.5f));
    std::optional<std::string> png = img.encode_png();
    ASSERT_TRUE(png);
    std::optional<Image> back = Image::decode(*png);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), 4);
    ASSERT_EQ(back->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back->get_rgba(x, y), img.get_rgba(x, y));
}

struct LayoutCase {
    const char *name;
    std::string png;
    uint32_t want[2]; // the two pixels, 0xRRGGBBAA
};

TEST(ImageFiles, PngsWithoutAnAlphaChannelDecodeToRgba) {
    // 2 x 1 files: 8-bit RGB (red, green), and a palette (blue, yellow) whose first entry is transparent.
    const LayoutCase cases[] = {
        {"rgb",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00"
                     "\x02\x00\x00\x00\x01\x08\x02\x00\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0f\x49"
                     "\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xc0\xf0\x9f\x01\x00\x07\xff\x01\xff\x01"
                     "\x7f\x89\xa7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                     72),
         {0xff0000ffu, 0x00ff00ffu}},
        {"palette with transparency",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00"
                     "\x02\x00\x00\x00\x01\x08\x03\x00\x00\x00\xc3\xfc\x8f\xb8\x00\x00\x00\x06\x50"
                     "\x4c\x54\x45\x00\x00\xff\xff\xff\x00\x56\xde\x76\xa1\x00\x00\x00\x01\x74\x52"
                     "\x4e\x53\x00\x40\xe6\xd8\x66\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60"
                     "\x60\x04\x00\x00\x04\x00\x02\xbf\x7a\x3f\x4a\x00\x00\x00\x00\x49\x45\x4e\x44"
                     "\xae\x42\x60\x82",
                     99),
         {0x0000ff00u, 0xffff00ffu}},
    };
    for (const LayoutCase &c : cases) {
        std::string why;
        std::optional<Image> img = Image::decode(c.png, &why);
        ASSERT_TRUE(img) << c.name << ": " << why;
        ASSERT_EQ(img->width(), 2) << c.name;
        // Colour is compared even under alpha 0: the palette case wants its first pixel to stay
        // blue while fully transparent.
        EXPECT_EQ(img->get_rgba(0, 0), c.want[0]) << c.name;
        EXPECT_EQ(img->get_rgba(1, 0), c.want[1]) << c.name;
    }
}

TEST(ImageFiles, BrokenBytesGiveAReasonNotAnImage) {
    std::string why;
    EXPECT_FALSE(Image::decode("", &why));
    EXPECT_FALSE(why.empty());
    // Cleared so that the second check cannot pass on the reason left by the first.
    why.clear();
    // Starts with a valid PNG signature, so recognising the format is not enough and the decoder
    // has to fail on what follows.
    EXPECT_FALSE(Image::decode("\x89PNG\r\n\x1a\n truncated", &why));
    EXPECT_FALSE(why.empty());
}

TEST(ImageFiles, SvgIsRasterisedAtTheAskedSize) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                            R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
    // The drawing itself is 10 x 10, so the asked size scales it by 4 instead of padding it.
    std::optional<Image> img = Image::decode(svg, nullptr, {40, 40});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 40);
    EXPECT_EQ(img->height(), 40);
    EXPECT_TRUE(near_color(img->get_pixel(20, 20), RED));
}

TEST(ImageGenerated, RadialGradientAlphaAtCentreThirtyFivePercentAndRim) {
    const Color white0 = Color(1, 1, 1, 0);
    // Stop positions are fractions of the radius, measured from the centre.
    Image g = Image::radial_gradient(128, {{0.0f, WHITE}, {0.35f, Color(1, 1, 1, 0.45f)}, {1.0f, white0}});
    ASSERT_EQ(g.width(), 128);
    // The true centre lies on the corner between pixels, so this one is already about 0.7 pixels
    // out and a little below full alpha.
    EXPECT_NEAR(g.get_pixel(64, 64).a, 1.0f, 0.03f);
    // 35 % of the 64-pixel radius to the right of the centre.
    EXPECT_NEAR(g.get_pixel(64 + 22, 64).a, 0.45f, 0.03f);
    // The pixel centre is 63.5 out of 64 from the middle, just inside the rim, so a trace of alpha
    // may remain.
    EXPECT_NEAR(g.get_pixel(127, 64).a, 0.0f, 0.02f);
    EXPECT_EQ(g.get_pixel(0, 0).a, 0.0f); // beyond the rim in the corner
    // Alpha is forced to 1 so that only the colour is compared.
    EXPECT_TRUE(near_color(g.get_pixel(64, 64).with_alpha(1), WHITE));
}

TEST(ImageGenerated, NoiseStaysInRangeAndFollowsItsSeed) {
    // The first two share every parameter and must agree exactly. The third differs only in its
    // seed.
    GradientNoise a(8541, 0.027, 3), same(8541, 0.027, 3), other(8542, 0.027, 3);
    double lo = 1, hi = -1;
    int differ = 0;
    for (int y = 0; y < 200; y += 3) {
        for (int x = 0; x < 320; x += 3) {
            double v = a.get(x, y);
            ASSERT_GE(v, -1.0);
            ASSERT_LE(v, 1.0);
            // The limits start at the opposite ends of the range, so the first sample already
            // replaces both.
            lo = std::min(lo, v), hi = std::max(hi, v);
            EXPECT_EQ(v, same.get(x, y));
            differ += v != other.get(x, y);
        }
    }
    // A real field, not a constant: it spans a good part of the range.
    EXPECT_LT(lo, -0.3);
    EXPECT_GT(hi, 0.3);
    // The grid has 67 * 107 = 7169 samples, so the bound leaves room for points where two seeds
    // happen to agree.
    EXPECT_GT(differ, 1000);
    // Smooth: neighbours a tenth of a unit apart hardly differ at this frequency.
    EXPECT_NEAR(a.get(100.0, 50.0), a.get(100.1, 50.0), 0.02);
    // Huge or broken coordinates are no crash.
    EXPECT_EQ(a.get(std::nan(""), 1.0), 0.0);
    // Far beyond what an integer can hold, so converting to a lattice cell has to cope. Only the
    // range of the result is fixed.
    double far = a.get(1e300, -1e300);
    EXPECT_GE(far, -1.0);
    EXPECT_LE(far, 1.0);
}

TEST(ImageGenerated, MoreOctavesAddDetailToTheSameBase) {
    // Seed and frequency are the same, so only the number of octaves can make the two differ.
    GradientNoise one(7, 0.05, 1), four(7, 0.05, 4);
    int differ = 0;
    for (int x = 0; x < 100; ++x)
        differ += one.get(x * 1.3, 17.0) != four.get(x * 1.3, 17.0);
    // More than half of the 100 samples must change, which tolerates a few where the added octaves
    // cancel out.
    EXPECT_GT(differ, 50);
}

} // namespace
