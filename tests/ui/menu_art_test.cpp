// artgen's menu plates and element glyphs as the screens paint them: the compact plate on each state's
// nine-slice where the pixel-art plate is not packaged (and its focus frame where it is), and the
// element badges on their glyphs, each in its own element's colour. Probed in software frames.

#include "artgen_menu_plates.h"
#include "base/clock.h"
#include "base/files.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "support/test_paths.h"
#include "ui/element_matchup_ui.h"
#include "ui/growth_visual_layout.h"
#include "ui/scroll_tap_button.h"
#include "ui_test_screen.h"

#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace gvl = growth_visual_layout;
namespace emu = element_matchup_ui;
namespace amp = artgen_menu_plates;

// Looks up the face colour that the generator's table records for a plate, matching the file name
// without its folder or extension, so "button_pressed" finds the plate of that name wherever it
// lies. The state test compares painted pixels with this value, so it needs no colour numbers of
// its own. A name the table lacks gives a default Color.
Color face_of(std::string_view file) {
    for (const amp::PlateLook &look : amp::PLATES)
        if (fs::path(look.path).stem().string() == file)
            return look.face;
    return Color();
}

// A screen over a packaged root.
struct PackedScreen {
    ui_test::FakeScreen screen;
    RealFileSystem pack;
    ManualClock clock;
    // The cache is built from pack and clock, so both are declared before it.
    ResourceCache files;
    explicit PackedScreen(const std::string &root) : pack(root), files(pack, clock) {
        screen.tree.set_service<ResourceCache>(&files);
    }
    // Members are destroyed in reverse order, so the cache dies before the screen. Clearing the
    // service first keeps the tree from holding a pointer to a dead cache while its nodes go.
    ~PackedScreen() { screen.tree.set_service<ResourceCache>(nullptr); }
    // Draws the tree as it stands over opaque black and reads the pixels back; it does not advance
    // a frame, so callers run screen.frame() first. An empty Image means that there was no backend
    // or that the read failed, hence the width checks before a pixel is probed.
    Image paint(int w, int h) {
        auto backend = SdlRenderBackend::software(w, h);
        if (!backend)
            return Image();
        backend->begin_frame(Color(0, 0, 0, 1));
        render_canvas(screen.tree.root(), *backend);
        backend->end_frame();
        return backend->read_pixels().value_or(Image());
    }
};

// A root holding only the six plate pictures the tests' pack was drawn with.
struct PlatesOnly {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    fs::path root = fs::temp_directory_path() / ("dravik_menu_plates_" + std::to_string(::getpid()));
    PlatesOnly() {
        for (const amp::PlateLook &look : amp::PLATES) {
            fs::create_directories((root / look.path).parent_path());
            // Overwriting lets a folder left behind under the same process id be used again.
            fs::copy_file(fs::path(DRAVIK_PACK_DIR) / look.path, root / look.path,
                          fs::copy_options::overwrite_existing);
        }
    }
    ~PlatesOnly() { fs::remove_all(root); }
};

TEST(MenuPlates, EachStateStandsOnItsOwnNineSliceWithoutThePixelPlate) {
    // Declared before the screen, so the folder is removed only after the cache that reads from it
    // is gone.
    PlatesOnly plates;
    PackedScreen s(plates.root.string());
    auto *b = s.screen.root->make_child<ScrollTapButton>("Plated");
    b->set_rect(Rect2(10, 10, 160, 80));
    // The role and fill_button are set before the plate joins the button, so they are already in
    // place when it does.
    auto made = std::make_unique<gvl::CompactVisualPlate>();
    made->role = "tab";
    made->fill_button = true;
    auto *plate = b->add(std::move(made));
    s.screen.frame();
    // The cases run in order on one button and build on each other. The plate stays selected from
    // the second case on, so the last two also show that pressed and disabled win over selected.
    struct Case {
        const char *what;
        std::function<void()> step;
        std::string_view file;
    } cases[] = {
        {"a tab at rest", [] {}, "button_normal"},
        {"selected",
         [&] {
             // selected is a plain field, so refresh() is called to have the plate take up the new
             // value.
             plate->selected = true;
             plate->refresh();
         },
         "button_selected"},
        {"held by a gesture", [&] { b->gesture_feedback.emit(true); }, "button_pressed"},
        {"released and disabled",
         [&] {
             b->gesture_feedback.emit(false);
             b->set_disabled(true);
         },
         "button_disabled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        // The step only changes state; a frame is run before painting so the new look is in place.
        // The pixel probed below is (22, 50), 12 right and 40 down from the button's corner.
        s.screen.frame();
        const Image shot = s.paint(200, 120);
        ASSERT_GT(shot.width(), 0);
        // Inside the left slice below the light band, clear of the rim.
        EXPECT_TRUE(draw_test::near_color(shot.get_pixel(10 + 12, 10 + 40), face_of(c.file), 6));
    }
    auto *focus = dynamic_cast<const StyleBoxTexture *>(b->theme_stylebox("focus").get());
    ASSERT_TRUE(focus && focus->texture);
    // With no centre, the focus frame can lie over the current state's plate without covering its
    // face.
    EXPECT_FALSE(focus->draw_center);
    EXPECT_EQ(focus->texture_margins, Sides(gvl::TEXTURE_MARGIN));
}

TEST(MenuPlates, WithThePixelPlateOnlyFocusKeepsItsPicture) {
    PackedScreen s(DRAVIK_PACK_DIR);
    // The rest of the test means something only if the pixel plate is in the pack, so its absence
    // stops the test here.
    ASSERT_TRUE(s.files.exists(gvl::PIXEL_PLATE));
    auto *b = s.screen.root->make_child<Button>("Plated");
    b->set_rect(Rect2(10, 10, 160, 80));
    b->make_child<gvl::CompactVisualPlate>();
    s.screen.frame();
    // Gives an empty string when the state's box is of another kind or has no texture, so the
    // comparisons below fail with a readable value instead of following a null pointer.
    auto texture_path = [&](std::string_view state) {
        auto *box = dynamic_cast<const StyleBoxTexture *>(b->theme_stylebox(state).get());
        return box && box->texture ? box->texture->path() : std::string();
    };
    EXPECT_EQ(texture_path("focus"), "assets/presentation/ui/button_focus.png");
    // Only the folder is fixed: the path must start with it, whatever the picture's own name is.
    EXPECT_EQ(texture_path("normal").rfind("assets/presentation/ui/ui_v2/", 0), 0u) << texture_path("normal");
}

TEST(ElementGlyphs, EachBadgeShowsItsPackagedGlyphInItsElementsColour) {
    PackedScreen s(DRAVIK_PACK_DIR);
    for (const amp::ElementGlyph &glyph : amp::GLYPHS) {
        SCOPED_TRACE(std::string(glyph.element));
        emu::AffinityBadge *b = s.screen.root->add(emu::badge(glyph.element, 40));
        b->set_position({0, 0});
        s.screen.frame();
        ASSERT_TRUE(b->texture()) << "the glyph is packaged";
        EXPECT_EQ(b->texture()->path(), std::string(emu::icon_path(glyph.element)));
        const Image shot = s.paint(64, 64);
        ASSERT_GT(shot.width(), 0);
        // The badge is 40 wide and sits at the origin, so (20, 20) is its middle. The painted
        // pixel may differ by up to 6, while the two colour tables compared next must agree
        // exactly.
        EXPECT_TRUE(draw_test::near_color(shot.get_pixel(20, 20), glyph.color, 6));
        EXPECT_TRUE(draw_test::near_color(glyph.color, emu::element_color(glyph.element), 0))
            << "the glyph's colour is the badge's own";
        // Each badge is placed at the origin, so this one leaves the tree before the next is
        // painted there.
        b->detach();
    }
}

} // namespace
