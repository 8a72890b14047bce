#include "ui/button_skin_v2.h"

#include "base/clock.h"
#include "draw_test_util.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "support/content_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using draw_test::near_color;

namespace {

namespace skin = button_skin_v2;

constexpr Color BG{0, 0, 0, 1};

// A plate over the top 32 rows of a 64 x 64 frame.
Image paint_plate(std::string_view variant, std::string_view state) {
    StyleBoxRef box = skin::box(variant, state);
    return draw_test::paint([&](Canvas &canvas) { box->draw(canvas, Rect2(0, 0, 64, 32)); });
}

int brightness(Color c) {
    return Color::to_byte(c.r) + Color::to_byte(c.g) + Color::to_byte(c.b);
}

TEST(ButtonSkinPlates, StatesAreToldApartOnAFrame) {
    for (std::string_view variant : {"iron", "warm", "ember", "bronze"}) {
        SCOPED_TRACE(std::string(variant));
        Image normal = paint_plate(variant, "normal");
        Image pressed = paint_plate(variant, "pressed");
        Image disabled = paint_plate(variant, "disabled");
        Image focus = paint_plate(variant, "focus");
        if (normal.empty())
            return;
        Color n = normal.get_pixel(32, 16), p = pressed.get_pixel(32, 16), d = disabled.get_pixel(32, 16);
        EXPECT_FALSE(near_color(n, BG, 8));
        // Pressed: darker, and dropped 2 px so the top rows stay clear and the plate reaches 2 below.
        EXPECT_LT(brightness(p), brightness(n));
        EXPECT_FALSE(near_color(normal.get_pixel(32, 0), BG, 8));
        EXPECT_TRUE(near_color(pressed.get_pixel(32, 0), BG, 8));
        EXPECT_TRUE(near_color(normal.get_pixel(32, 33), BG, 8));
        EXPECT_FALSE(near_color(pressed.get_pixel(32, 33), BG, 8));
        // Disabled: grey.
        EXPECT_EQ(Color::to_byte(d.r), Color::to_byte(d.g));
        EXPECT_EQ(Color::to_byte(d.g), Color::to_byte(d.b));
        EXPECT_FALSE(near_color(d, n, 8));
        // Focus: a bronze frame with nothing inside.
        EXPECT_TRUE(near_color(focus.get_pixel(32, 16), BG, 8));
        EXPECT_TRUE(near_color(focus.get_pixel(32, 0), skin::BRONZE, 24));
    }
}

// The screens tell a button's variant by comparing its plate with `box`, so a drawn plate at scale 1 is
// one shared object per variant and state; other scales are made as asked.
TEST(ButtonSkinPlates, DrawnPlatesAtScaleOneAreShared) {
    StyleBoxRef a = skin::box("ember", "hover");
    EXPECT_EQ(a, skin::box("ember", "hover"));
    EXPECT_NE(a, skin::box("ember", "normal"));
    EXPECT_NE(a, skin::box("iron", "hover"));
    EXPECT_EQ(skin::box("ember", "hover", 1.5f)->content_margins(),
              skin::box("ember", "hover", 1.5f)->content_margins());
    EXPECT_NE(skin::box("ember", "hover", 1.5f)->content_margins(), a->content_margins());
    // What it does not know falls back to the iron plate at rest, at scale 1.
    EXPECT_EQ(skin::box("no such", "normal"), skin::box("iron", "normal"));
    EXPECT_EQ(skin::box("iron", "no such"), skin::box("iron", "normal"));
    EXPECT_EQ(skin::box("iron", "normal", -3), skin::box("iron", "normal"));
    EXPECT_EQ(skin::box("iron", "normal", 0), skin::box("iron", "normal"));
}

TEST(ButtonSkinPlates, ContentMarginsScaleAndDropWhenPressed) {
    Sides rest = skin::box("iron", "normal", 2)->content_margins();
    EXPECT_EQ(rest, Sides(2 * skin::PAD_X, 2 * skin::PAD_Y, 2 * skin::PAD_X, 2 * skin::PAD_Y));
    Sides pressed = skin::box("iron", "pressed", 2)->content_margins();
    EXPECT_EQ(pressed.top, rest.top + skin::PRESS_DROP);
    EXPECT_EQ(pressed.bottom, rest.bottom - skin::PRESS_DROP);
    EXPECT_EQ(skin::box("iron", "hover_pressed", 2)->content_margins(), pressed);
}

TEST(ButtonSkinText, ColoursPerVariant) {
    struct Case {
        std::string_view variant;
        Color normal;
    };
    for (const Case &c : std::vector<Case>{{"ember", skin::TEXT_PRIMARY},
                                           {"iron", skin::TEXT},
                                           {"warm", skin::TEXT},
                                           {"bronze", skin::TEXT}}) {
        SCOPED_TRACE(std::string(c.variant));
        Button b;
        skin::text_colors(b, b, c.variant);
        EXPECT_EQ(b.state_font_color(ButtonState::Normal), c.normal);
        EXPECT_EQ(b.state_font_color(ButtonState::Hover), WHITE);
        EXPECT_EQ(b.state_font_color(ButtonState::Pressed), skin::TEXT_PRESSED);
        EXPECT_EQ(b.state_font_color(ButtonState::HoverPressed), skin::TEXT_PRESSED);
        EXPECT_EQ(b.state_font_color(ButtonState::Disabled), skin::TEXT_DISABLED);
        EXPECT_EQ(b.theme_color("font_outline_color"), skin::OUTLINE);
        EXPECT_EQ(b.theme_constant("outline_size"), 3);
        EXPECT_EQ(b.theme_constant("shadow_offset_y"), 2);
    }
}

// A packaged root of its own holding the plate pictures of some variants, copied from the tests'
// root.
class PlateRoot {
public:
    explicit PlateRoot(std::vector<std::string> variants) {
        root_.write();
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(root_.pack().absolute("")) / "assets/presentation/ui/ui_v2";
        fs::create_directories(dir);
        for (const std::string &v : variants) {
            const std::string name = "button_" + v + ".png";
            fs::copy_file(fs::path(DRAVIK_PACK_DIR) / "assets/presentation/ui/ui_v2" / name, dir / name);
        }
        files_ = std::make_unique<ResourceCache>(root_.pack(), clock_);
    }
    ResourceCache &files() { return *files_; }

private:
    fixture::Root root_;
    ManualClock clock_;
    std::unique_ptr<ResourceCache> files_;
};

TEST(ButtonSkin, TheTexturedSkinIsThereExactlyWhereTheIronPlateIsPackaged) {
    struct Case {
        const char *what;
        std::vector<std::string> variants;
        bool available;
    } cases[] = {
        {"no plates", {}, false},
        {"only the iron plate", {"iron"}, true},
        {"every plate", {"iron", "warm", "ember", "bronze"}, true},
        {"plates but the iron one", {"warm", "ember", "bronze"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlateRoot root(c.variants);
        EXPECT_EQ(skin::available(&root.files()), c.available);
    }
    EXPECT_FALSE(skin::available(nullptr)) << "no packaged root, no pictures";
}

TEST(ButtonSkinPlates, AVariantsPictureMakesItsPlateAndOneWithoutKeepsTheDrawnPlate) {
    PlateRoot root({"iron", "ember"});
    ResourceCache &files = root.files();
    for (std::string_view variant : {"iron", "ember"}) {
        SCOPED_TRACE(std::string(variant));
        StyleBoxRef plate = skin::box(variant, "normal", 2, &files);
        auto *textured = dynamic_cast<const StyleBoxTexture *>(plate.get());
        ASSERT_TRUE(textured && textured->texture);
        EXPECT_EQ(textured->texture->path(),
                  "assets/presentation/ui/ui_v2/button_" + std::string(variant) + ".png");
        EXPECT_EQ(textured->texture_margins, Sides(skin::PLATE_SLICE));
        EXPECT_EQ(plate->content_margins(), skin::box(variant, "normal", 2)->content_margins());
        EXPECT_EQ(plate, skin::box(variant, "normal", 2, &files)) << "made once";
        EXPECT_NE(plate, skin::box(variant, "normal", 2)) << "no packaged root: the drawn plate";
    }
    EXPECT_EQ(skin::box("warm", "normal", 1, &files), skin::box("warm", "normal"));
    EXPECT_EQ(skin::box("bronze", "pressed", 1, &files), skin::box("bronze", "pressed"));
}

// A textured plate belongs to the cache whose picture it cuts: two screens over one packaged root
// each get their own, and neither outlives its cache.
TEST(ButtonSkinPlates, EachCacheKeepsItsOwnTexturedPlates) {
    PlateRoot root({"iron"});
    ResourceCache other(root.files().pack(), root.files().clock());
    StyleBoxRef mine = skin::box("iron", "disabled", 1, &root.files());
    StyleBoxRef theirs = skin::box("iron", "disabled", 1, &other);
    EXPECT_EQ(mine, skin::box("iron", "disabled", 1, &root.files()));
    EXPECT_EQ(theirs, skin::box("iron", "disabled", 1, &other));
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(skin::available(&other));
}

TEST(ButtonSkinPlates, TexturedStatesAreShadedAsTheDrawnOnes) {
    PlateRoot root({"iron", "warm", "ember", "bronze"});
    // One frame for all the states: a picture goes to one renderer, once.
    const std::string_view states[] = {"normal", "hover", "pressed", "disabled", "focus"};
    constexpr int ROW = 40;
    for (std::string_view variant : {"iron", "warm", "ember", "bronze"}) {
        SCOPED_TRACE(std::string(variant));
        Image frame = draw_test::paint(
            [&](Canvas &canvas) {
                for (int i = 0; i < 5; ++i)
                    skin::box(variant, states[i], 1, &root.files())
                        ->draw(canvas, Rect2(0, float(ROW * i), 64, 32));
            },
            64, 5 * ROW);
        if (frame.empty())
            return;
        auto at = [&](int state, int y) { return frame.get_pixel(32, ROW * state + y); };
        const Color n = at(0, 16), d = at(3, 16);
        EXPECT_FALSE(near_color(n, BG, 8));
        EXPECT_GT(brightness(at(1, 16)), brightness(n)) << "hover is lifted";
        EXPECT_LT(brightness(at(2, 16)), brightness(n)) << "pressed is darker";
        EXPECT_TRUE(near_color(at(2, 0), BG, 8)) << "pressed drops 2 px";
        EXPECT_FALSE(near_color(at(2, 33), BG, 8));
        EXPECT_NEAR(Color::to_byte(d.r), Color::to_byte(d.g), 1) << "disabled is grey";
        EXPECT_NEAR(Color::to_byte(d.g), Color::to_byte(d.b), 1);
        EXPECT_FALSE(near_color(d, n, 8));
        EXPECT_TRUE(near_color(at(4, 16), BG, 8)) << "focus is a frame without its middle";
        EXPECT_FALSE(near_color(at(4, 1), BG, 8));
    }
}

TEST(ButtonSkin, ApplyDressesAButtonOnlyWhereThePlatesArePackaged) {
    for (bool packaged : {false, true}) {
        SCOPED_TRACE(packaged ? "with the plates" : "without them");
        PlateRoot root(packaged ? std::vector<std::string>{"iron", "warm", "ember", "bronze"}
                                : std::vector<std::string>{});
        Button b;
        StyleBoxRef before = b.state_style(ButtonState::Normal);
        Color font = b.state_font_color(ButtonState::Normal);
        skin::apply(b, b, &root.files(), "ember", 30);
        if (!packaged) {
            EXPECT_EQ(b.state_style(ButtonState::Normal), before);
            EXPECT_EQ(b.state_font_color(ButtonState::Normal), font);
            continue;
        }
        EXPECT_EQ(b.state_style(ButtonState::Normal), skin::box("ember", "normal", 1, &root.files()));
        EXPECT_EQ(b.state_style(ButtonState::Disabled), skin::box("ember", "disabled", 1, &root.files()));
        EXPECT_EQ(b.state_font_color(ButtonState::Normal), skin::TEXT_PRIMARY);
        EXPECT_EQ(b.theme_font_size("font_size"), 30);
    }
}

TEST(ButtonSkin, ActiveTabMarkIsAddedOnceAndRemoved) {
    Button tab;
    skin::mark_active(tab, true);
    skin::mark_active(tab, true);
    ASSERT_EQ(tab.child_count(), 1);
    auto *mark = dynamic_cast<Control *>(tab.find_child(skin::ACTIVE_TAB_MARK));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->mouse_filter(), MouseFilter::Ignore);
    skin::mark_active(tab, false);
    EXPECT_EQ(tab.find_child(skin::ACTIVE_TAB_MARK), nullptr);
    skin::mark_active(tab, false);
    skin::mark_active(tab, true);
    EXPECT_NE(tab.find_child(skin::ACTIVE_TAB_MARK), nullptr);
}

TEST(ButtonSkin, ThinBoxKeepsTheFillAndThinsTheFrame) {
    auto flat = std::make_shared<StyleBoxFlat>();
    flat->set_border_width_all(4);
    flat->bg_color = Color(0.2f, 0.1f, 0.1f, 1);
    StyleBoxRef thin = skin::thin_box(flat);
    ASSERT_NE(thin, flat) << "a copy: the shared style is left alone";
    auto *made = dynamic_cast<const StyleBoxFlat *>(thin.get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->border_width, Sides(skin::THIN_EDGE));
    EXPECT_EQ(made->bg_color, flat->bg_color);
    EXPECT_EQ(flat->border_width, Sides(4));
    EXPECT_EQ(thin->content_margins(),
              Sides(skin::THIN_PAD, skin::THIN_PAD_Y, skin::THIN_PAD, skin::THIN_PAD_Y));

    auto tex = std::make_shared<StyleBoxTexture>();
    tex->texture_margins = Sides(20, 3, 12, 6);
    StyleBoxRef thin_tex = skin::thin_box(tex);
    auto *sliced = dynamic_cast<const StyleBoxTexture *>(thin_tex.get());
    ASSERT_TRUE(sliced);
    EXPECT_EQ(sliced->texture_margins, Sides(6, 3, 6, 6));
    EXPECT_EQ(skin::thin_box(nullptr), nullptr);
}

TEST(ButtonSkin, BoldFontIsTheEmboldenedCutOfAFace) {
    auto fonts = FontLibrary::create(std::make_unique<FakeFontBackend>());
    FontRef face = fonts->load("assets/fonts/Body.ttf");
    ASSERT_TRUE(face);
    FontRef bold = skin::bold_font(face);
    ASSERT_TRUE(bold);
    EXPECT_FLOAT_EQ(bold->variation().embolden, skin::BOLD_WEIGHT);
    EXPECT_FLOAT_EQ(face->variation().embolden, 0) << "the face itself stays as it was";
    EXPECT_EQ(skin::bold_font(bold), bold);
    EXPECT_EQ(skin::bold_font(nullptr), nullptr);
}

} // namespace
