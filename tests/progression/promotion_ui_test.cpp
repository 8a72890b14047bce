// Boss portraits and the ceremony's animation frames over a packaged root of the test's own: the
// first cell of a sheet cut to its visible pixels, kept per tree, misses included; frame lists read
// from their document, and the frame shown at an age.

#include "screens/growth/promotion_ui.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "presentation/actor_manifest.h"
#include "presentation/actor_portrait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Built from whole byte values, because the portrait test compares pixels read back from a saved
// PNG with exact equality.
constexpr Color INK = Color::bytes(0xcc, 0x4c, 0x1a);

// Member order matters here. The file system is built from the directory and the cache from the
// file system and clock, and the tree comes last, so it is destroyed before the platform and cache
// whose addresses it was given.
struct Pack {
    fs::path dir;
    PackFileSystem files;
    ManualClock clock;
    ResourceCache art;
    FixedPlatform platform;
    Tree tree;
    Pack() : dir(make_dir()), files(dir.string()), art(files, clock) {
        tree.set_platform(&platform);
        tree.set_service<ResourceCache>(&art);
    }
    ~Pack() { fs::remove_all(dir); }
    // The process id keeps parallel test runs apart, and the counter separates two packs within
    // one process. A directory left by an earlier process with the same id is emptied first.
    static fs::path make_dir() {
        static int n = 0;
        const fs::path p = fs::temp_directory_path() /
                           ("dravik_promotion_ui_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }
    // A failed assertion returns from this helper only; the calling test is marked failed but runs
    // on.
    void save(const std::string &rel, const Image &image) {
        fs::create_directories((dir / rel).parent_path());
        ASSERT_TRUE(image.save_png((dir / rel).string()));
    }
    // The temporary stream closes at the end of its statement, so the text is written out before
    // the caller reads it.
    void write(const std::string &rel, const std::string &text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
};

// Two 20 × 20 cells side by side: the first holds ink at x 5-12, y 4-15 on a clear ground, the
// second is solid, so a cut that strays past the first cell shows.
Image two_cells() {
    Image sheet(40, 20, Color(0, 0, 0, 0));
    // The rectangle is x, y, width and height: 5 + 8 - 1 gives the last ink column 12, and 4 + 12
    // - 1 the last row 15.
    sheet.fill_rect({5, 4, 8, 12}, INK);
    sheet.fill_rect({20, 0, 20, 20}, Color(0.1f, 0.9f, 0.2f, 1));
    return sheet;
}

} // namespace

TEST(PromotionPortrait, TheFirstCellIsCutToItsVisiblePixels) {
    Pack p;
    p.save("assets/actors/ghoul.png", two_cells());
    p.save("assets/actors/blank.png", Image(40, 20, Color(0, 0, 0, 0)));
    actor_manifest::put(
        p.tree,
        Dict{{"actors",
              Dict{{"ghoul", Dict{{"file", "assets/actors/ghoul.png"}, {"cell", List{20, 20}}}},
                   // Ten world units drawn from twice as many texels: the cell on the sheet is 20.
                   {"scaled",
                    Dict{{"file", "assets/actors/ghoul.png"}, {"cell", List{10, 10}}, {"texel_scale", 2}}},
                   {"blank", Dict{{"file", "assets/actors/blank.png"}, {"cell", List{20, 20}}}},
                   {"unpacked", Dict{{"file", "assets/actors/gone.png"}, {"cell", List{20, 20}}}},
                   {"cellless", Dict{{"file", "assets/actors/ghoul.png"}}}}}});
    // The blank cell has no visible pixels to cut to and comes back whole at 20 × 20. A sheet that
    // is not on disk, an entry without a cell and an unknown name each give no portrait.
    const struct {
        const char *actor;
        int width, height; // 0: none
    } cases[] = {{"ghoul", 8, 12},   {"scaled", 8, 12},  {"blank", 20, 20},
                 {"unpacked", 0, 0}, {"cellless", 0, 0}, {"nobody", 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actor);
        const TextureRef cut = actor_portrait::portrait(p.tree.root(), c.actor);
        if (c.width == 0) {
            EXPECT_FALSE(cut);
            continue;
        }
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->width(), c.width);
        EXPECT_EQ(cut->height(), c.height);
    }
    const TextureRef ghoul = actor_portrait::portrait(p.tree.root(), "ghoul");
    ASSERT_TRUE(ghoul && ghoul->image());
    // Both corners of the cut are ink: its (0, 0) is the sheet's (5, 4), and its (7, 11) is the
    // sheet's (12, 15).
    EXPECT_EQ(ghoul->get_pixel(0, 0), INK);
    EXPECT_EQ(ghoul->get_pixel(7, 11), INK);
}

TEST(PromotionPortrait, EachActorIsCutOnceAndAMissIsKeptToo) {
    Pack p;
    p.save("assets/actors/ghoul.png", two_cells());
    actor_manifest::put(
        p.tree,
        Dict{{"actors", Dict{{"ghoul", Dict{{"file", "assets/actors/ghoul.png"}, {"cell", List{20, 20}}}}}}});
    const TextureRef first = actor_portrait::portrait(p.tree.root(), "ghoul");
    ASSERT_TRUE(first);
    EXPECT_EQ(actor_portrait::portrait(p.tree.root(), "ghoul"), first);
    EXPECT_FALSE(actor_portrait::portrait(p.tree.root(), "wight"));
    // The actor arrives later: the kept miss still answers.
    actor_manifest::add_actor(p.tree, p.files, "wight",
                              Dict{{"file", "assets/actors/ghoul.png"}, {"cell", List{20, 20}}});
    // The new entry names a sheet that exists, so only the remembered miss can explain the empty
    // answer.
    EXPECT_FALSE(actor_portrait::portrait(p.tree.root(), "wight"));

    // Another tree cuts its own.
    Pack other;
    other.save("assets/actors/ghoul.png", two_cells());
    actor_manifest::put(
        other.tree,
        Dict{{"actors", Dict{{"wight", Dict{{"file", "assets/actors/ghoul.png"}, {"cell", List{20, 20}}}}}}});
    // The same entry yields a portrait in a tree that never missed it, which shows that the entry
    // was sound and that the miss belongs to the first tree.
    EXPECT_TRUE(actor_portrait::portrait(other.tree.root(), "wight"));
}

TEST(PromotionCeremonyFrames, FramesComeFromTheirListAndPlayAtTheirRate) {
    Pack p;
    // The sheet is wide enough for four frames of 16 while its list names three, so a count of 3
    // shows that the list decides and not the width.
    p.save("assets/fx/burst.png", Image(64, 16, Color(1, 1, 1, 1)));
    p.write("assets/fx/burst.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 16, "h": 16}},
                                                    {"frame": {"x": 16, "y": 0, "w": 16, "h": 16}},
                                                    {"frame": {"x": 32, "y": 0, "w": 16, "h": 16}}]})");
    p.save("assets/fx/listless.png", Image(16, 16, Color(1, 1, 1, 1)));
    p.save("assets/fx/broken.png", Image(16, 16, Color(1, 1, 1, 1)));
    // Each remaining case has one defect: a frame of zero width here, then a frame starting left
    // of the sheet, then a list with no image beside it.
    p.write("assets/fx/broken.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 0, "h": 16}}]})");
    p.save("assets/fx/astray.png", Image(16, 16, Color(1, 1, 1, 1)));
    p.write("assets/fx/astray.json", R"({"frames": [{"frame": {"x": -16, "y": 0, "w": 16, "h": 16}}]})");
    p.write("assets/fx/sheetless.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 16, "h": 16}}]})");

    const promotion_ui::SheetFrames once =
        promotion_ui::_sheet_frames(p.tree.root(), "assets/fx/burst", 10, false);
    ASSERT_EQ(once.frames.size(), 3u);
    // Three frames at 10 a second last 3 / 10 = 0.3 seconds.
    EXPECT_DOUBLE_EQ(once.length(), 0.3);
    const promotion_ui::SheetFrames looping =
        promotion_ui::_sheet_frames(p.tree.root(), "assets/fx/burst", 10, true);
    // At 0.15 the frame index is 1.5 cut to 1, hence x 16. At 0.31 the index is 3, past the end:
    // the single run holds its last frame at x 32 and the loop wraps to 3 mod 3 = 0. A negative
    // age shows the first frame in both.
    const struct {
        double age;
        float once_x, loop_x;
    } ages[] = {{0.0, 0, 0}, {0.15, 16, 16}, {0.29, 32, 32}, {0.31, 32, 0}, {0.95, 32, 0}, {-1.0, 0, 0}};
    for (const auto &a : ages) {
        SCOPED_TRACE(a.age);
        EXPECT_EQ(once.at(a.age).position.x, a.once_x);
        EXPECT_EQ(looping.at(a.age).position.x, a.loop_x);
    }
    for (const char *base : {"assets/fx/listless", "assets/fx/broken", "assets/fx/astray",
                             "assets/fx/sheetless", "assets/fx/none"}) {
        SCOPED_TRACE(base);
        const promotion_ui::SheetFrames none = promotion_ui::_sheet_frames(p.tree.root(), base, 12, true);
        EXPECT_TRUE(none.frames.empty());
        EXPECT_EQ(none.length(), 0.0);
        // Asking an empty list for a frame gives an empty rectangle, so a caller need not test for
        // frames first.
        EXPECT_TRUE(none.at(0.5).empty());
    }
}
