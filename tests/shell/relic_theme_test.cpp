/*
 * Checks three things about the relic theme: which style box it picks for a fill and edge colour,
 * what its generated tile holds pixel by pixel, and which calls its stone panel draws. The picking
 * tests write a small packaged root to a temporary folder, load it through a pack file system and
 * a resource cache, and cast the returned box to its concrete type to inspect it. The tile tests
 * call the static generator directly and need no files. The stone panel tests draw into a draw
 * list, replay it into a recording backend and compare the calls with the expected ones.
 */
#include "ui/relic_theme.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/canvas.h"
#include "engine/render_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr Color GOLD = Color::bytes(0xec, 0xb8, 0x5e);
constexpr Color PANEL = Color::bytes(0x2e, 0x22, 0x19);
constexpr Color BRIGHT = Color::bytes(0x80, 0x70, 0x60);
constexpr Color GREY_EDGE = Color::bytes(0x60, 0x60, 0x60);

// The default eps is about half of one byte step (1/255 is roughly 0.0039), so colours one step
// apart in any channel, alpha included, do not match.
bool near(Color a, Color b, float eps = 0.002f) {
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

// A packaged root holding only the given files.
class ThemePack {
public:
    // Must run inside a test, because the folder name takes the current test's name. The counter
    // keeps packs apart when one test builds several, as the case loop below does.
    explicit ThemePack(const std::map<std::string, std::string> &files) {
        root_ = fs::temp_directory_path() /
                ("dravik_relic_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(counter_++));
        // The counter starts at 0 again in each process, so a folder left by an earlier run can
        // have the same name. Its files would spoil the cases that rely on a file being absent.
        fs::remove_all(root_);
        fs::create_directories(root_);
        RealFileSystem writer(root_.string());
        for (const auto &[path, text] : files)
            EXPECT_TRUE(writer.write_text(path, text));
        // Built in order of dependence once the files are on disk: the cache is given the pack and
        // the clock, and the theme is given the cache.
        pack_ = std::make_unique<PackFileSystem>(root_.string());
        cache_ = std::make_unique<ResourceCache>(*pack_, clock_);
        theme_ = std::make_unique<RelicTheme>(*cache_);
    }
    // Tears down in the reverse order, theme before cache. pack_ and clock_ are members, so they
    // are destroyed only after this body and still exist while the cache goes.
    ~ThemePack() {
        theme_.reset();
        cache_.reset();
        fs::remove_all(root_);
    }
    RelicTheme &theme() { return *theme_; }
    ResourceCache &cache() { return *cache_; }

private:
    static inline int counter_ = 0;
    fs::path root_;
    std::unique_ptr<PackFileSystem> pack_;
    ManualClock clock_;
    std::unique_ptr<ResourceCache> cache_;
    std::unique_ptr<RelicTheme> theme_;
};

// A solid square picture as PNG bytes; a failed encode becomes an empty string.
std::string png(int side, Color c) {
    return Image(side, side, c).encode_png().value_or("");
}

const std::string FRAME_PANEL = "assets/ui/panel_frame.png";
const std::string FRAME_BUTTON = "assets/ui/button_frame.png";

// Builds the settings JSON. The panel entry gives a margin and the button entry a content pair,
// which the button case expects back as Sides(20, 9, 20, 9). With with_button false the button key
// is left out altogether.
std::string settings(bool enabled, bool with_button = true) {
    std::string s = std::string("{\"enabled\": ") + (enabled ? "true" : "false") +
                    ", \"panel\": {\"texture\": \"" + FRAME_PANEL + "\", \"margin\": 10}";
    if (with_button)
        s += ", \"button\": {\"texture\": \"" + FRAME_BUTTON + "\", \"content\": [20, 9]}";
    return s + "}";
}

// The three outcomes of frame(): a generated tile, a stretched frame picture, or a StonePanel that
// wraps such a frame picture.
enum class Look { Generated, PixelFrame, Stone };

TEST(RelicThemeFrame, PicksItsLookFromSettingsFilesAndColours) {
    const Color panel_tint = Color(1.1f, 1.0f, 0.85f) * Color(1.08f, 0.94f, 0.78f);
    // Only red is worked out because GREY_EDGE has equal channels. 0x60/255 is 0.376, and
    // lightening by 0.2 gives 0.501.
    const Color toward = Color(0x60 / 255.f + (1 - 0x60 / 255.f) * 0.2f, 0, 0); // edge lightened by 0.2
    // Moves a quarter of the way from white to the lightened edge: 1 + (0.501 - 1) * 0.25 is about
    // 0.875, the grey that the warm factor on the next line is applied to.
    const float k = 0.25f, t = 1 + (toward.r - 1) * k;
    const Color button_tint = Color(t, t, t) * Color(1.05f, 0.95f, 0.82f);
    struct Case {
        const char *name;
        std::map<std::string, std::string> files;
        Color fill, edge;
        Look look;
        Color tint;        // of the pixel frame
        Sides content{-1}; // of the returned box, when checked
    };
    const std::string frame = png(48, WHITE), stone = png(32, WHITE);
    // The first three rows reach the stone, panel and button looks; the later ones each take away
    // or spoil one condition and expect the generated tile. In "button entry missing" the panel
    // picture is present, which shows that a bright fill does not fall back to it.
    std::vector<Case> cases = {
        {"panel fill, gold edge, stone",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(true)},
          {FRAME_PANEL, frame},
          {std::string(RelicTheme::STONE_TILE), stone}},
         PANEL,
         GOLD,
         Look::Stone,
         panel_tint,
         Sides(16, 14, 16, 14)},
        {"panel fill without the stone tile",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(true)}, {FRAME_PANEL, frame}},
         PANEL,
         GOLD,
         Look::PixelFrame,
         panel_tint,
         Sides(16, 14, 16, 14)},
        {"bright fill takes the button frame",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(true)}, {FRAME_BUTTON, frame}},
         BRIGHT,
         GREY_EDGE,
         Look::PixelFrame,
         button_tint,
         Sides(20, 9, 20, 9)},
        {"button entry missing",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(true, false)}, {FRAME_PANEL, frame}},
         BRIGHT,
         GREY_EDGE,
         Look::Generated,
         WHITE,
         Sides(16, 12, 16, 12)},
        {"frame picture missing",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(true)}},
         PANEL,
         GOLD,
         Look::Generated,
         WHITE,
         Sides(16, 12, 16, 12)},
        {"settings disabled",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(false)}, {FRAME_PANEL, frame}},
         PANEL,
         GOLD,
         Look::Generated,
         WHITE,
         Sides(16, 12, 16, 12)},
        {"settings unreadable",
         {{std::string(RelicTheme::PIXEL_FRAMES), "{not json"}, {FRAME_PANEL, frame}},
         PANEL,
         GOLD,
         Look::Generated,
         WHITE,
         Sides(16, 12, 16, 12)},
        {"no settings file",
         {{FRAME_PANEL, frame}},
         PANEL,
         GOLD,
         Look::Generated,
         WHITE,
         Sides(16, 12, 16, 12)},
        {"transparent fill never framed",
         {{std::string(RelicTheme::PIXEL_FRAMES), settings(true)}, {FRAME_PANEL, frame}},
         Color(0, 0, 0, 0),
         GOLD,
         Look::Generated,
         WHITE,
         Sides(16, 12, 16, 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pack for each case, so generated_count() starts from zero and no cached texture
        // carries over.
        ThemePack pack(c.files);
        StyleBoxRef box = pack.theme().frame(c.fill, c.edge);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->content_margins(), c.content);
        const StyleBoxTexture *pixel = nullptr;
        switch (c.look) {
        case Look::Stone: {
            auto *panel = dynamic_cast<const RelicTheme::StonePanel *>(box.get());
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->tile, pack.cache().texture(RelicTheme::STONE_TILE));
            EXPECT_EQ(panel->inset, 14);
            // Unwraps the inner frame so that the checks after the switch cover the stone look
            // too. A frame of another type gives null here and stops at the ASSERT_NE below.
            pixel = dynamic_cast<const StyleBoxTexture *>(panel->frame.get());
            break;
        }
        case Look::PixelFrame:
            pixel = dynamic_cast<const StyleBoxTexture *>(box.get());
            break;
        case Look::Generated: {
            auto *tex = dynamic_cast<const StyleBoxTexture *>(box.get());
            ASSERT_NE(tex, nullptr);
            EXPECT_EQ(tex->texture->width(), RelicTheme::TILE_SIDE);
            EXPECT_EQ(tex->horizontal, SliceMode::Tile);
            // The margins contain the corner studs: a stud is centred 10 pixels in and reaches 3
            // further, to pixel 13, so it stays out of the repeated middle.
            EXPECT_EQ(tex->texture_margins, Sides(14));
            EXPECT_EQ(pack.theme().generated_count(), 1u);
            // Continues the case loop, not the switch, since the checks below are for frame
            // pictures only.
            continue;
        }
        }
        ASSERT_NE(pixel, nullptr);
        // A frame picture must be used without a tile being generated on the side.
        EXPECT_EQ(pack.theme().generated_count(), 0u);
        EXPECT_EQ(pixel->horizontal, SliceMode::Stretch);
        EXPECT_TRUE(near(pixel->modulate, c.tint))
            << pixel->modulate.r << " " << pixel->modulate.g << " " << pixel->modulate.b;
    }
}

TEST(RelicThemeFrame, OneGeneratedTexturePerThickness) {
    ThemePack pack({});
    // The reference cast throws if the box is not a texture box, so a wrong look fails the test
    // here. With no files in the pack, frame() has only the generated tile to give.
    auto tex = [&](float thickness) {
        StyleBoxRef b = pack.theme().frame(BRIGHT, GOLD, thickness);
        return dynamic_cast<const StyleBoxTexture &>(*b).texture;
    };
    TextureRef two = tex(2), three = tex(3);
    EXPECT_NE(two, three);
    // Asking for thickness 2 again returns the first texture, so the count below stays at 2 after
    // three requests.
    EXPECT_EQ(two, tex(2));
    EXPECT_EQ(pack.theme().generated_count(), 2u);
    ASSERT_TRUE(two->image() && three->image());
    // Thickness separates the two textures but does not change the picture: their pixels are
    // equal.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(two->image()->get_rgba(x, y), three->image()->get_rgba(x, y)) << x << "," << y;
}

// Samples the tile along its rings, which follow the distance to the nearest side, then the
// speckles in the fill and two of the corner studs.
TEST(RelicThemeTile, RingsAndStudsByPixel) {
    const Color fill = Color::bytes(0x40, 0x30, 0x20), edge = Color::bytes(0xa0, 0x80, 0x40);
    Image img = RelicTheme::generated_tile(fill, edge);
    auto px = [&](int x, int y) { return img.get_pixel(x, y); };
    // dark scales a colour towards black and light moves it towards white by the share a, both
    // keeping alpha. For example, light(edge, 0.16) takes red from 160 to 160 + 95 * 0.16 = 175.2.
    auto dark = [](Color c, float a) { return Color(c.r * (1 - a), c.g * (1 - a), c.b * (1 - a), c.a); };
    auto light = [](Color c, float a) {
        return Color(c.r + (1 - c.r) * a, c.g + (1 - c.g) * a, c.b + (1 - c.b) * a, c.a);
    };
    struct Case {
        int x, y;
        Color want;
    };
    // The studs cover 7 to 13 and 50 to 56 on each axis, so 30 crosses the rings alone.
    const int m = 30; // away from the studs
    // The remainders in the table come from (11x + 7y) % 23; the sampled fill pixel with remainder
    // 0 is slightly lightened. The stud samples are light on the left and top and dark on the
    // right, around a dark centre.
    for (const Case &c : std::vector<Case>{
             {m, 0, Color::bytes(0x1b, 0x16, 0x12)},
             {63, m, Color::bytes(0x1b, 0x16, 0x12)},
             {m, 2, dark(edge, 0.32f)},
             {m, 3, dark(edge, 0.32f)},
             {4, m, light(edge, 0.16f)}, // upper half
             {4, 40, dark(edge, 0.18f)}, // lower half
             {m, 5, edge},
             {m, 6, Color::bytes(0x27, 0x1f, 0x1a)},
             {m, 7, fill},
             {m, 9, dark(edge, 0.52f)},
             {m, 10, fill},
             {11, 33, fill},                // (121 + 231) % 23 = 7
             {20, 31, light(fill, 0.025f)}, // (220 + 217) % 23 = 0
             {10, 10, Color::bytes(0x2c, 0x24, 0x1d)},
             {9, 10, light(edge, 0.16f)},
             {11, 10, dark(edge, 0.3f)},
             {53, 50, light(edge, 0.16f)},
             {56, 53, dark(edge, 0.3f)},
             {49, 53, fill}, // outside the stud's diamond
         }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Color got = px(c.x, c.y);
        // Both sides go through to_byte, so a float difference too small to change the stored byte
        // does not fail the test.
        EXPECT_EQ(Color::to_byte(got.r), Color::to_byte(c.want.r));
        EXPECT_EQ(Color::to_byte(got.g), Color::to_byte(c.want.g));
        EXPECT_EQ(Color::to_byte(got.b), Color::to_byte(c.want.b));
        EXPECT_EQ(Color::to_byte(got.a), 255);
    }
}

TEST(RelicThemeTile, TransparentFillKeepsOnlyTheInnerRingAndStuds) {
    Image img = RelicTheme::generated_tile(Color(0, 0, 0, 0), GOLD);
    // Starts at 7 to skip the outer rings, which occupy distances 0 to 6.
    for (int y = 7; y < 57; ++y)
        for (int x = 7; x < 57; ++x) {
            // Distance to the nearest side. At (20, 54) it is min(20, 43, 54, 9) = 9, which lies
            // on the inner ring.
            int d = std::min({x, 63 - x, y, 63 - y});
            bool stud = false;
            // A stud is a diamond of step distance 3 around its centre: (12, 11) is 2 + 1 = 3 and
            // belongs to the stud at (10, 10), while (12, 12) is 4 and does not.
            for (Vec2i s : {Vec2i{10, 10}, Vec2i{53, 10}, Vec2i{10, 53}, Vec2i{53, 53}})
                stud = stud || std::abs(x - s.x) + std::abs(y - s.y) <= 3;
            uint8_t a = Color::to_byte(img.get_pixel(x, y).a);
            if (d == 9 || stud)
                ASSERT_EQ(a, 255) << x << "," << y;
            else
                ASSERT_EQ(a, 0) << x << "," << y;
        }
}

// Turns a box into a plain list of backend calls: the canvas fills the draw list, and replaying
// that list into the recording backend gives calls that can be counted and compared.
std::vector<RecordingBackend::Call> record(const StyleBox &box, const Rect2 &rect) {
    DrawList list;
    Canvas canvas(list);
    box.draw(canvas, rect);
    RecordingBackend rec;
    rec.begin_frame(BLACK);
    replay(list, {}, rec);
    return rec.calls();
}

TEST(RelicThemeStonePanel, DrawsFrameFillTilesAndBands) {
    auto frame = std::make_shared<StyleBoxFlat>();
    frame->bg_color = Color(0.2f, 0.4f, 0.6f, 1);
    frame->anti_aliased = false;
    // The frame is recorded alone first, so the panel's own calls can be found after it without
    // assuming how many calls a flat box needs.
    const size_t frame_calls = record(*frame, Rect2(0, 0, 300, 100)).size();
    ASSERT_GT(frame_calls, 0u);

    RelicTheme::StonePanel panel;
    panel.frame = frame;
    panel.tile = Texture::create(Image(64, 32, WHITE));
    // A whole tile covers 100 x 100 whatever the picture's size. A tile cut to 72 must show the
    // same share of the 64 x 32 picture, 46.08 across or 23.04 down, rather than squeeze the whole
    // picture in.
    panel.tile_size = 100;
    // Inner area 272 x 72: three tiles, the last 72 x 72, all cut to 72 high.
    std::vector<RecordingBackend::Call> calls = record(panel, Rect2(0, 0, 300, 100));
    // One fill, three tiles and four pairs of bands must follow the frame. The assertion also
    // keeps the indexing below in range.
    ASSERT_GE(calls.size(), frame_calls + 1 + 3 + 8);
    // i is the index of the last call checked, so each later step increments it before reading.
    size_t i = frame_calls;
    EXPECT_EQ(calls[i].rect, Rect2(14, 14, 272, 72)) << calls[i].describe();
    EXPECT_TRUE(near(calls[i].color, panel.fill)) << calls[i].describe();
    struct Tile {
        Rect2 dest, source;
    };
    const std::vector<Tile> tiles = {{Rect2(14, 14, 100, 72), Rect2(0, 0, 64, 32 * 0.72f)},
                                     {Rect2(114, 14, 100, 72), Rect2(0, 0, 64, 32 * 0.72f)},
                                     {Rect2(214, 14, 72, 72), Rect2(0, 0, 64 * 0.72f, 32 * 0.72f)}};
    for (const Tile &t : tiles) {
        const auto &c = calls[++i];
        SCOPED_TRACE(c.describe());
        EXPECT_EQ(c.texture_id, panel.tile->id());
        EXPECT_EQ(c.rect, t.dest);
        EXPECT_NEAR(c.source.size.x, t.source.size.x, 1e-3);
        EXPECT_NEAR(c.source.size.y, t.source.size.y, 1e-3);
        EXPECT_TRUE(near(c.color, panel.tint));
    }
    for (int band = 0; band < 4; ++band) {
        const auto &top = calls[++i], &bottom = calls[++i];
        SCOPED_TRACE(band);
        // Each pair moves 3 further in on each side. For band 1 the top is at y 17 and the bottom
        // at 86 - 3 - 3 = 80, both 266 wide; 86 is the lower end of the inner area, 14 + 72.
        float s = 3.0f * float(band);
        EXPECT_EQ(top.rect, Rect2(14 + s, 14 + s, 272 - 2 * s, 3)) << top.describe();
        EXPECT_TRUE(near(top.color, Color(0, 0, 0, 0.18f)));
        EXPECT_EQ(bottom.rect, Rect2(14 + s, 86 - s - 3, 272 - 2 * s, 3)) << bottom.describe();
        EXPECT_TRUE(near(bottom.color, Color(0, 0, 0, 0.22f)));
    }
    // The earlier check set only a minimum; this one rules out extra calls after the last band.
    EXPECT_EQ(calls.size(), i + 1);
}

TEST(RelicThemeStonePanel, OnlyTheFrameWhenTooSmallOrWithoutTile) {
    auto frame = std::make_shared<StyleBoxFlat>();
    frame->anti_aliased = false;
    struct Case {
        const char *name;
        Rect2 rect;
        bool tile;
    };
    // A width of 28 is exactly two insets of 14, so the inner area has zero width: the boundary
    // where the stone must already be left out.
    for (const Case &c : {Case{"narrower than two insets", Rect2(0, 0, 28, 200), true},
                          Case{"lower than two insets", Rect2(0, 0, 200, 20), true},
                          Case{"no tile", Rect2(0, 0, 200, 200), false}}) {
        SCOPED_TRACE(c.name);
        RelicTheme::StonePanel panel;
        panel.frame = frame;
        if (c.tile)
            panel.tile = Texture::create(Image(8, 8, WHITE));
        EXPECT_EQ(record(panel, c.rect).size(), record(*frame, c.rect).size());
    }
}

} // namespace
