// The pack kit's developer scene at the sizes players use: every sample button, tile and the pouch
// window are built and lie across the screen, and a shot of a phone shows the gold plate of the
// ready free pack with its red dot and the iron plate of a money pack that cannot be bought here.

#include "debug/shop_kit_scene.h"

#include "engine/image.h"
#include "sized_run.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Builds the shop kit's sample scene on a simulated phone and judges it in two ways: by where its
// controls lie and by the colours of a rendered shot. Both tests keep the same order: make a
// character, seed the game, show the scene, then run frames before reading rectangles. The first
// repeats this on a new phone for each size in PLAYER_SIZES. The second uses one 720 by 1280 phone
// and turns control positions into shot pixels through scene_pixel.
const char *const SCENE_BUTTONS[] = {"OfferBuy_kit_free", "OfferBuy_kit_free_sold", "OfferBuy_kit_keys_short",
                                     "OfferBuy_kit_keys_ready", "OfferBuy_kit_money"};

// Control rectangles are in the screen's own units and the shot is in pixels, so the point is
// scaled by the ratio of the two widths. One factor serves both axes, which holds while the shot
// keeps the screen's proportions. With a shot 720 wide and a screen 360 wide, x = 10.4 becomes
// 20.8 and reads column 20.
Color scene_pixel(const Image &shot, const Control &screen, Vec2 at) {
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

} // namespace

TEST(ShopKitScene, EveryPartStandsAcrossTheScreenAtEachSize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.make_character();
        shop_kit_scene::seed(phone.game());
        ASSERT_TRUE(shop_kit_scene::show(phone.screen()));
        phone.frames(4);
        const float width = phone.screen().size().x;
        for (const char *name : SCENE_BUTTONS) {
            SCOPED_TRACE(name);
            auto *b = phone.find<Button>(name);
            ASSERT_TRUE(b);
            const Rect2 r = b->global_rect();
            EXPECT_GE(r.position.x, 0);
            EXPECT_LE(r.position.x + r.size.x, width + 0.5f);
        }
        EXPECT_EQ(phone.find("ShopKitTiles")->child_count(), 4);
        Control *canvas = phone.find("OfferLayoutInner");
        ASSERT_TRUE(canvas);
        Button *close = phone.screen().modal_close();
        ASSERT_TRUE(close);
        // The close button must be a direct child of the inner canvas; being somewhere in the
        // window is not enough.
        EXPECT_EQ(close->parent(), canvas);
        ASSERT_TRUE(phone.find<Button>("OfferBuy_funds_short"));
        const Rect2 c = close->global_rect();
        EXPECT_GE(c.position.x, 0);
        EXPECT_LE(c.position.x + c.size.x, width + 0.5f);
    }
}

TEST(ShopKitScene, TheShotShowsTheGoldPlateTheIronPlateAndTheDot) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    shop_kit_scene::seed(phone.game());
    shop_kit_scene::show(phone.screen());
    phone.frames(30);
    const Image shot = phone.shot("shop_kit_scene");
    ASSERT_FALSE(shot.empty());
    Control &screen = phone.screen();

    auto *gold = phone.find<Button>("OfferBuy_funds_short");
    ASSERT_TRUE(gold);
    const Rect2 g = gold->global_rect();
    // The probe sits near the plate's lower left, away from its centre. Strong red, middling green
    // and weak blue together make the gold.
    const Color on_gold = scene_pixel(shot, screen, g.position + Vec2(g.size.x * 0.08f, g.size.y * 0.72f));
    EXPECT_GT(on_gold.r, 0.8f);
    EXPECT_GT(on_gold.g, 0.5f);
    EXPECT_LT(on_gold.b, 0.45f);

    auto *iron = phone.find<Button>("OfferBuy_kit_money");
    ASSERT_TRUE(iron);
    const Rect2 i = iron->global_rect();
    const Color on_iron = scene_pixel(shot, screen, i.position + Vec2(8, i.size.y * 0.5f));
    EXPECT_LT(std::max({on_iron.r, on_iron.g, on_iron.b}), 0.4f);
    // The gap between the strongest and weakest channel measures tint. A grey of 0.30, 0.28, 0.25
    // has a gap of 0.05 and passes; a brown of 0.38, 0.25, 0.20 is dark enough but its gap of 0.18
    // fails.
    EXPECT_LT(std::max({on_iron.r, on_iron.g, on_iron.b}) - std::min({on_iron.r, on_iron.g, on_iron.b}),
              0.12f)
        << "the iron plate is a dark grey, not a warm one";

    // The dot is looked up beneath the gold button, so a dot on another button does not count.
    auto *dot = dynamic_cast<Control *>(gold->find_child("RedDot"));
    ASSERT_TRUE(dot);
    const Rect2 d = dot->global_rect();
    const Color on_dot = scene_pixel(shot, screen, d.position + d.size * 0.5f);
    // Channels are floats from 0 to 1; on the byte scale the tolerance below reads as 24 steps of
    // 255.
    auto byte = [](float v) { return int(std::lround(v * 255)); };
    EXPECT_NEAR(byte(on_dot.r), byte(ui_kit::RED.r), 24);
    EXPECT_NEAR(byte(on_dot.g), byte(ui_kit::RED.g), 24);
    EXPECT_NEAR(byte(on_dot.b), byte(ui_kit::RED.b), 24);
}
