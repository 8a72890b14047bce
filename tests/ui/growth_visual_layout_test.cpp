// The compact button plate and the stat art loader on a bare tree: the plate keeps its physical
// height in a taller button, a gesture holds the pressed plate, a refresh that changes nothing
// restyles nothing, the drawn skin plates stand in without plate art, and the painted art replaces
// a drawn icon only when it is packaged.

#include "base/clock.h"
#include "base/files.h"
#include "engine/canvas_item.h"
#include "engine/image.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "ui/button_skin_v2.h"
#include "ui/growth_stat_icon.h"
#include "ui/growth_visual_layout.h"
#include "ui/scroll_tap_button.h"
#include "ui_test_screen.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace gvl = growth_visual_layout;

// Puts a button wearing a compact plate on a bare screen. The window size in pixels is set before
// the first frame, so that frame already styles the plate for the chosen scale.
struct PlateScreen {
    ui_test::FakeScreen screen;
    explicit PlateScreen(double stretch = 1) {
        screen.platform.pixels = Vec2i(int(720 * stretch), int(1280 * stretch));
    }
    // The button type is a parameter because the gesture test needs a ScrollTapButton, which has
    // the gesture_feedback signal. Both returned pointers belong to nodes in the screen's tree, so
    // they are good only while the PlateScreen lives.
    template <class B = Button>
    std::pair<B *, gvl::CompactVisualPlate *> button(Vec2 size, std::string text = "GO") {
        auto *b = screen.root->make_child<B>("Plated");
        b->set_text(std::move(text));
        b->set_rect(Rect2(Vec2(10, 10), size));
        auto *plate = b->template make_child<gvl::CompactVisualPlate>();
        // This frame gives the plate its chance to style the button before a test reads the theme
        // values.
        screen.frame();
        return {b, plate};
    }
};

TEST(CompactVisualPlate, KeepsItsPhysicalHeightCentredInATallerButton) {
    // The inset is half of what the button has over the plate: (48 - 44 / 2) / 2 = 13. A plate
    // height of 0 stands for the default 44 pixels.
    EXPECT_FLOAT_EQ(gvl::plate_inset(48, 0, 2), 13) << "44 pixels are 22 units at scale 2";
    EXPECT_FLOAT_EQ(gvl::plate_inset(48, 44, 1), 2);
    // (30 - 44) / 2 would be -7, so the result is held at 0.
    EXPECT_FLOAT_EQ(gvl::plate_inset(30, 44, 1), 0) << "never drawn outside the button";
    PlateScreen s(2);
    auto [b, plate] = s.button({120, 48});
    ASSERT_GE(plate->restyles(), 1);
    const StyleBoxRef normal = b->theme_stylebox("normal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal, plate->normal_plate);
    // Negative expand margins draw the box smaller than the button: 48 - 13 - 13 leaves 22 units,
    // which is 44 pixels at scale 2.
    EXPECT_FLOAT_EQ(normal->expand_margins().top, -13);
    EXPECT_FLOAT_EQ(normal->expand_margins().bottom, -13);
    // 13 / 2 is 6.5, which rounds up to 7.
    EXPECT_EQ(b->theme_font_size(), 7) << "13 pixels at two to the unit";
    EXPECT_EQ(b->theme_color("font_color"), gvl::TEXT_LIT) << "an action reads lit";
}

TEST(CompactVisualPlate, AGestureHoldsThePressedPlateUntilItEnds) {
    PlateScreen s;
    auto [b, plate] = s.button<ScrollTapButton>({120, 56});
    s.screen.frame();
    b->gesture_feedback.emit(true);
    EXPECT_TRUE(plate->held);
    EXPECT_EQ(b->theme_stylebox("normal"), plate->pressed_plate);
    // A new size gives the refresh something real to work on while the gesture is still held.
    b->set_size({130, 56});
    plate->refresh();
    EXPECT_EQ(b->theme_stylebox("normal"), plate->pressed_plate) << "a refresh while held keeps it";
    b->gesture_feedback.emit(false);
    EXPECT_FALSE(plate->held);
    EXPECT_EQ(b->theme_stylebox("normal"), plate->normal_plate);
    // Were both states to share one box, the checks above would pass without showing any change.
    EXPECT_NE(plate->normal_plate, plate->pressed_plate);
}

TEST(CompactVisualPlate, AnUnchangedRefreshRestylesNothing) {
    PlateScreen s;
    auto [b, plate] = s.button({120, 56});
    plate->role = "tab";
    plate->refresh();
    const int settled = plate->restyles();
    EXPECT_EQ(b->theme_color("font_color"), gvl::TEXT_PLAIN);
    EXPECT_EQ(b->theme_font_size(), 14) << "a tab's text";
    for (int i = 0; i < 3; ++i)
        plate->refresh();
    s.screen.frame();
    EXPECT_EQ(plate->restyles(), settled);
    plate->selected = true;
    plate->refresh();
    EXPECT_EQ(plate->restyles(), settled + 1);
    EXPECT_EQ(b->theme_color("font_color"), gvl::TEXT_LIT) << "selecting swaps the text colour at once";
    EXPECT_TRUE(b->find_child(button_skin_v2::ACTIVE_TAB_MARK)) << "a selected tab is marked";
    // A screen that put its own style on the button gets the plate back.
    b->add_theme_stylebox_override("normal", std::make_shared<StyleBoxEmpty>());
    // Role, selection and size are as before, so the refresh has to look at what the button wears
    // and not just at its own inputs.
    plate->refresh();
    EXPECT_EQ(plate->restyles(), settled + 2);
    EXPECT_EQ(b->theme_stylebox("normal"), plate->normal_plate);
}

TEST(CompactVisualPlate, WithoutPlateArtTheDrawnSkinPlateShows) {
    PlateScreen s;
    auto [b, plate] = s.button({120, 56});
    // With the plate as tall as the button the inset is 0, so the plate fills the button from y 10
    // to 66.
    plate->plate_height_pixels = 56;
    plate->refresh();
    const auto *drawn = dynamic_cast<const StyleBoxFlat *>(button_skin_v2::box("iron", "normal").get());
    ASSERT_TRUE(drawn);
    auto backend = SdlRenderBackend::software(160, 80);
    ASSERT_TRUE(backend);
    backend->begin_frame(Color(0, 0, 0, 1));
    render_canvas(s.screen.tree.root(), *backend);
    backend->end_frame();
    // A failed read becomes an empty image, which the width check then stops.
    const Image shot = backend->read_pixels().value_or(Image());
    ASSERT_GT(shot.width(), 0);
    // Inside the plate, clear of its edge and of the centred caption.
    EXPECT_TRUE(draw_test::near_color(shot.get_pixel(20, 38), drawn->bg_color, 6));
}

TEST(StatArt, ReplacesTheDrawnIconOnlyWhenTheArtIsPackaged) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("dravik_stat_art_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "assets/presentation/growth_stats_v01");
    // Art is written for attack alone, so health takes the path without a file.
    ASSERT_TRUE(Image(16, 8, WHITE)
                    .save_png((root / "assets/presentation/growth_stats_v01/stat_attack_v01.png").string()));
    RealFileSystem pack(root.string());
    ManualClock clock;
    ResourceCache files(pack, clock);
    ui_test::FakeScreen screen;
    screen.tree.set_service<ResourceCache>(&files);
    auto *row = screen.root->make_child<HBoxContainer>("StatRow");
    auto *drawn = row->make_child<GrowthStatIcon>("health");
    EXPECT_EQ(gvl::art("health", *drawn, 40), nullptr);
    EXPECT_EQ(drawn->get_meta(gvl::ART_PENDING), Value("health"));
    EXPECT_FALSE(drawn->queued_for_freeing());

    auto *sword = row->make_child<GrowthStatIcon>("attack");
    std::unique_ptr<TextureRect> painted = gvl::art("attack", *sword, 40);
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->name(), "StatArt_attack");
    EXPECT_EQ(painted->custom_minimum_size(), Vec2(40, 40));
    // The file is 16 by 8, so keeping its shape in a 40 by 40 box matters: it is drawn 40 by 20,
    // not stretched.
    EXPECT_EQ(painted->stretch_mode(), StretchMode::KeepAspectCentered);
    EXPECT_TRUE(sword->queued_for_freeing()) << "the drawn icon goes at the end of the frame";
    // The tree has only a pointer to the local cache, so it is taken out before the files behind
    // it are deleted.
    screen.tree.set_service<ResourceCache>(nullptr);
    std::filesystem::remove_all(root);
}

} // namespace
