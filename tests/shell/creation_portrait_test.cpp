// The bearer cards' portraits in the first-run creation window: painted from the battle view's
// sheets when the packaged root has them, empty (and the window still working) when it has none.

#include "game_run.h"

#include "game/game_state.h"
#include "presentation/atlas_sheets.h"
#include "presentation/character_appearance_view.h"
#include "support/test_paths.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {

// A packaged root with the game's fonts and data, and, when asked, the atlas fixture art.
struct PortraitPack {
    atlas_sheets::PackFolder folder;
    explicit PortraitPack(bool art) {
        // Linked file by file, so the fixture's own documents are written beside the game's.
        const fs::path root(folder.root());
        for (const char *dir : {"assets/fonts", "data", "data/equipment"}) {
            fs::create_directories(root / dir);
            for (const auto &entry : fs::directory_iterator(fs::path(DRAVIK_PACK_DIR) / dir))
                if (std::string(dir) != "data" || entry.path().filename() != "equipment")
                    fs::create_symlink(entry.path(), root / dir / entry.path().filename());
        }
        if (art)
            atlas_sheets::write_pack(folder);
    }
};

} // namespace

TEST(CreationPortraits, EachCardPaintsItsBearerFromTheSheets) {
    PortraitPack pack(true);
    Scratch data;
    GameRun run(data.str(), pack.folder.root());
    run.frames(2);
    ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
    auto *ira = run.find<CharacterAppearanceView>("BearerPreview_female");
    auto *arel = run.find<CharacterAppearanceView>("BearerPreview_male");
    ASSERT_TRUE(ira && arel);
    EXPECT_GE(ira->size().y, 280.0f);
    ASSERT_FALSE(ira->appearance().empty());
    EXPECT_EQ(ira->appearance().actor, "ira");
    EXPECT_EQ(ira->appearance().weapon.family, "sword");
    // The fixture has no male body: that card's portrait stays empty.
    EXPECT_TRUE(arel->appearance().empty());
    Image shot = run.shot("creation_portraits");
    EXPECT_FALSE(ira->draw_witness().empty());
    // Low on the body's left, clear of the sword in its hand: the idle cell's colour.
    const Rect2 r = ira->global_rect();
    const List &painted = json::list(ira->draw_witness(), "painted_bounds");
    ASSERT_EQ(painted.size(), 4u);
    const Vec2 at =
        r.position + Vec2(float(painted[0].to_number<double>()) + 5.0f,
                          float(painted[1].to_number<double>() + painted[3].to_number<double>()) - 5.0f);
    const Color middle = shot.get_pixel(int(at.x), int(at.y));
    const Color idle = atlas_sheets::cell_colour(0, 0);
    EXPECT_NEAR(middle.b, idle.b, 0.05f);
    EXPECT_NEAR(middle.r, idle.r, 0.05f);
    create(run);
}

TEST(CreationPortraits, WithoutArtTheWindowOpensWithEmptyPortraits) {
    PortraitPack pack(false);
    Scratch data;
    GameRun run(data.str(), pack.folder.root());
    run.frames(2);
    ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
    for (const char *name : {"BearerPreview_female", "BearerPreview_male"}) {
        auto *portrait = run.find<CharacterAppearanceView>(name);
        ASSERT_TRUE(portrait) << name;
        EXPECT_TRUE(portrait->appearance().empty()) << name;
    }
    run.tap("BearerCard_male");
    run.tap("AWAKEN");
    ASSERT_TRUE(run.screen().started());
    EXPECT_EQ(json::text(run.game().state(), "gender"), "male");
}

// Choosing a bearer only marks the card: both portraits keep the size they were painted at, on the
// tests' art (whose frame tabs fill every cell to its edges) and on the game's own, whose bodies sit
// inside their cells and lose their pixels once drawn.
TEST(CreationPortraits, ATapOnACardKeepsBothPortraitsTheirSize) {
    for (const char *pack : {DRAVIK_PACK_DIR, test_paths::game_pack_dir()}) {
        SCOPED_TRACE(pack);
        Scratch data;
        GameRun run(data.str(), pack);
        run.frames(2);
        ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
        auto painted_height = [&](const char *name) {
            run.shot(std::string("creation_") + name);
            auto *view = run.find<CharacterAppearanceView>(name);
            const List &painted = json::list(view->draw_witness(), "painted_bounds");
            return painted.size() == 4 ? painted[3].to_number<double>() : 0.0;
        };
        const double ira = painted_height("BearerPreview_female");
        const double arel = painted_height("BearerPreview_male");
        ASSERT_GT(ira, 0.0);
        ASSERT_GT(arel, 0.0);
        for (const char *card : {"BearerCard_male", "BearerCard_female", "BearerCard_male"}) {
            SCOPED_TRACE(card);
            run.tap(card);
            run.frames(2);
            EXPECT_NEAR(painted_height("BearerPreview_female"), ira, 0.5);
            EXPECT_NEAR(painted_height("BearerPreview_male"), arel, 0.5);
        }
    }
}

// The chosen card wears the gold selection frame, the other the plain tile rim, and the frame moves
// with every choice.
TEST(CreationPortraits, TheChosenCardWearsTheGoldFrame) {
    Scratch data;
    GameRun run(data.str());
    run.frames(2);
    ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
    auto rim = [&](const Image &shot, const char *card) {
        const Rect2 r = run.find(card)->global_rect();
        return shot.get_pixel(int(r.position.x + 1), int(r.position.y + r.size.y / 2));
    };
    auto near = [](Color got, Color want) {
        auto b = [](float v) { return int(Color::to_byte(v)); };
        return std::abs(b(got.r) - b(want.r)) <= 6 && std::abs(b(got.g) - b(want.g)) <= 6 &&
               std::abs(b(got.b) - b(want.b)) <= 6;
    };
    for (const char *chosen : {"", "BearerCard_male", "BearerCard_female"}) {
        SCOPED_TRACE(*chosen ? chosen : "at first");
        if (*chosen)
            run.tap(chosen);
        const char *lit = *chosen ? chosen : "BearerCard_female";
        const char *other = std::string(lit) == "BearerCard_female" ? "BearerCard_male" : "BearerCard_female";
        const Image shot = run.shot(std::string("creation_frame_") + lit);
        EXPECT_TRUE(near(rim(shot, lit), ui_kit::GOLD));
        EXPECT_FALSE(near(rim(shot, other), ui_kit::GOLD));
    }
}
