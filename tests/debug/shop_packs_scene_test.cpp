// The packs tab's developer scene at the sizes players use: the banner with its two arrows and the
// cards lie across the screen, and a shot of a phone shows the iron arrows over the banner and the
// greyed art of the daily pack that is sold out for the day.

#include "debug/shop_packs_scene.h"

#include "engine/image.h"
#include "shell/atlas_main.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Opens the packs tab on a simulated phone and checks where its controls lie and what a rendered
// shot shows. The show helper seeds the game and picks the tab before it navigates, so the page is
// opened with both in place, and then runs four frames before rectangles are read. The layout test
// repeats this for each player size. The shot test runs 30 more frames, reads single points
// through scene_pixel and uses brightest to compare the art of a sold-out card with that of a live
// one.
void show(sized_run::Phone &phone) {
    phone.make_character();
    shop_packs_scene::seed(phone.game());
    // A failed cast to a reference throws std::bad_cast, so a phone with another kind of screen
    // stops the test here.
    auto &atlas = dynamic_cast<AtlasMain &>(phone.screen());
    atlas.shop.tab = "packs";
    atlas._navigate(7);
    phone.frames(4);
}

Color scene_pixel(const Image &shot, const Control &screen, Vec2 at) {
    // Turns screen units into shot pixels by the ratio of the widths, used for both axes.
    const float scale = float(shot.width()) / screen.size().x;
    return shot.get_pixel(int(std::floor(at.x * scale)), int(std::floor(at.y * scale)));
}

// The brightest channel over a grid of points inside `r`.
float brightest(const Image &shot, const Control &screen, const Rect2 &r) {
    float most = 0;
    // Seven by seven points at the eighths of the rectangle leave its edges out. In a width of 80
    // the columns lie at 10, 20 and so on to 70, so a bright detail between them can be missed.
    for (int i = 1; i < 8; ++i)
        for (int j = 1; j < 8; ++j) {
            const Color c = scene_pixel(shot, screen,
                                        r.position + Vec2(r.size.x * float(i) / 8, r.size.y * float(j) / 8));
            // The strongest single channel counts, so a pure red of 1.0 is as bright here as
            // white.
            most = std::max({most, c.r, c.g, c.b});
        }
    return most;
}

} // namespace

TEST(ShopPacksScene, TheBannerAndTheCardsStandAcrossTheScreenAtEachSize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        show(phone);
        const float width = phone.screen().size().x;
        for (const char *name : {"PacksStageHold", "PacksStagePrev", "PacksStageNext", "OfferFrame",
                                 "PacksGrid", "PackCard_daily_1", "OfferBuy_daily_1"}) {
            SCOPED_TRACE(name);
            Control *c = phone.find(name);
            ASSERT_TRUE(c);
            const Rect2 r = c->global_rect();
            EXPECT_GE(r.position.x, -0.5f);
            EXPECT_LE(r.position.x + r.size.x, width + 0.5f);
        }
        // Two cards a row, side by side.
        Control *grid = phone.find("PacksGrid");
        ASSERT_GE(grid->child_count(), 2);
        auto *a = dynamic_cast<Control *>(grid->child(0));
        auto *b = dynamic_cast<Control *>(grid->child(1));
        // The half unit lets the two cards touch or overlap by a rounding error; the next check
        // puts them on one row.
        EXPECT_LT(a->global_rect().right(), b->global_rect().left() + 0.5f);
        EXPECT_NEAR(a->global_rect().top(), b->global_rect().top(), 0.5f);
    }
}

TEST(ShopPacksScene, TheShotShowsTheArrowsAndTheGreySoldOutCard) {
    sized_run::Phone phone({720, 1280});
    show(phone);
    phone.frames(30);
    const Image shot = phone.shot("shop_packs_scene");
    ASSERT_FALSE(shot.empty());
    Control &screen = phone.screen();

    for (const char *name : {"PacksStagePrev", "PacksStageNext"}) {
        SCOPED_TRACE(name);
        Control *arrow = phone.find(name);
        ASSERT_TRUE(arrow);
        const Rect2 r = arrow->global_rect();
        // Seven units in from the left edge at half height, the point lies on the plate beside the
        // glyph.
        const Color plate = scene_pixel(shot, screen, r.position + Vec2(7, r.size.y * 0.5f));
        EXPECT_LT(std::max({plate.r, plate.g, plate.b}) - std::min({plate.r, plate.g, plate.b}), 0.12f)
            << "the iron plate is a grey";
        EXPECT_GT(brightest(shot, screen, r), 0.6f) << "the light glyph on it";
    }

    Control *sold = phone.find("PackCard_daily_1");
    ASSERT_TRUE(sold);
    // The search starts at the card because the art has the same name in both cards.
    auto *sold_art = dynamic_cast<Control *>(sold->find("WareArt"));
    ASSERT_TRUE(sold_art);
    // A channel halved from full brightness is at most 0.5, and the other 0.03 is slack for
    // rounding.
    EXPECT_LE(brightest(shot, screen, sold_art->global_rect()), 0.53f) << "the art is greyed to half";
    Control *live = phone.find("PackCard_card_30");
    ASSERT_TRUE(live);
    auto *live_art = dynamic_cast<Control *>(live->find("WareArt"));
    ASSERT_TRUE(live_art);
    // The live card is the counterpart: without it, art that is dark on both cards would pass the
    // check above.
    EXPECT_GT(brightest(shot, screen, live_art->global_rect()), 0.6f);
}
