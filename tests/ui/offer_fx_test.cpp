// The offer dressing on the real game screen, headless: the builders' named parts, what each does
// without its picture, and the picture cache that looks a missing path up only once.

#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/offer_fx.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// One tint is passed to the hero, ribbon, frame and showcase builders, so no check depends on a
// difference in colour.
constexpr Color OFFER_GOLD = Color::bytes(0xe8, 0x9a, 0x2a);

} // namespace

// Unlike a suite-wide run, each test here gets a fresh one, so children added to the screen and
// lookup counts do not carry over. The builders return parts that are not yet in the tree; a test
// checks them as built, then moves them onto the host when it wants to see them animate, and goes
// on using raw pointers because the move hands over ownership without replacing the nodes.
class OfferFx : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = std::make_unique<GameRun>(data_.str());
        run_->frames(1);
    }
    MainScreen &host() { return run_->screen(); }
    // The cache is the one registered on the app's own tree, so the builders and the running
    // screen read through the same one.
    ResourceCache *files() { return run_->app().tree().service<ResourceCache>(); }
    TextureRef art() {
        return offer_fx::tex(files(), "assets/presentation/icons/events/flow_reveal_chest.png");
    }

    // Declared before run_, so it is built first and outlives the run that uses its path.
    Scratch data_;
    std::unique_ptr<GameRun> run_;
};

TEST_F(OfferFx, TheCacheAsksTheDiskOncePerPathMissingOrNot) {
    // Building the screen may already have looked pictures up, so the test counts from here and
    // not from zero.
    const int before = offer_fx::disk_lookups(files());
    EXPECT_FALSE(offer_fx::tex(files(), "assets/presentation/offers/no_such_picture.png"));
    EXPECT_FALSE(offer_fx::tex(files(), "assets/presentation/offers/no_such_picture.png"));
    // Two requests for the missing path cost one lookup, so the miss itself is remembered.
    EXPECT_EQ(offer_fx::disk_lookups(files()), before + 1);
    const TextureRef halo = offer_fx::tex(files(), offer_fx::HALO);
    EXPECT_TRUE(halo) << "drawn by the placeholder art";
    EXPECT_EQ(offer_fx::tex(files(), offer_fx::HALO), halo);
    // The two halo requests add one more lookup. This also relies on nothing having asked for the
    // halo in this run before the count was taken.
    EXPECT_EQ(offer_fx::disk_lookups(files()), before + 2);
    EXPECT_FALSE(offer_fx::tex(nullptr, offer_fx::HALO));
}

TEST_F(OfferFx, TheHeroPictureHasItsLayersAndTheyMoveOnScreen) {
    auto made = offer_fx::hero_art(files(), art(), OFFER_GOLD, 120);
    ASSERT_EQ(made->name(), "OfferHero");
    // The width follows from the height: 1.67 * 120 = 200.4.
    EXPECT_EQ(made->custom_minimum_size(), (Vec2{1.67f * 120, 120}));
    for (const char *part : {"OfferRays", "OfferHalo", "OfferKeyArt", "OfferSparkles"})
        EXPECT_TRUE(made->find_child(part)) << part;
    // The pointer stays good after the hero is moved to the host, which lets the same rays be read
    // before and after the frames.
    auto *rays = dynamic_cast<Control *>(made->find_child("OfferRays"));
    EXPECT_TRUE(rays->additive());
    EXPECT_EQ(rays->rotation(), 0.0f) << "nothing turns before it is on screen";
    Control *hero = host().add(std::move(made));
    run_->frames(10);
    EXPECT_GT(rays->rotation(), 0.0f);
    auto *sparks = dynamic_cast<ParticleEmitter *>(hero->find_child("OfferSparkles"));
    ASSERT_TRUE(sparks);
    EXPECT_GT(sparks->alive_count(), 0) << "the sparkles start already under way";
}

TEST_F(OfferFx, StickersRibbonsAndFrames) {
    // The empty word and the final true ask for a sticker that shows its value alone and stands
    // still; the shorter call further down shows the defaults, a second line of text and a tilt.
    auto still = offer_fx::sticker(host(), files(), "300%", 124, "", true);
    EXPECT_EQ(still->name(), "OfferOffSticker");
    EXPECT_EQ(still->rotation(), 0.0f) << "a still sticker is upright";
    EXPECT_EQ(still->find("OfferStickerText")->child_count(), 1) << "an empty word shows the value alone";
    EXPECT_TRUE(still->find_child("OfferStickerStar")) << "the packaged star lies under the text";
    auto rocking = offer_fx::sticker(host(), files(), "300%");
    // 12 degrees is about 0.2094 radians. No frame has run, so this is the angle the sticker is
    // built with.
    EXPECT_NEAR(rocking->rotation(), 12 * M_PI / 180, 1e-5);
    EXPECT_EQ(rocking->find("OfferStickerText")->child_count(), 2);

    auto ribbon = offer_fx::ribbon(host(), files(), "Starter Pack", OFFER_GOLD);
    EXPECT_EQ(ribbon->name(), "OfferRibbon");
    auto *title = dynamic_cast<Label *>(ribbon->find_child("OfferRibbonTitle"));
    ASSERT_TRUE(title);
    // A short title stays on one line; the long one below must both come down to size 20 and wrap
    // by words.
    EXPECT_EQ(title->autowrap(), TextWrap::None);
    const std::string long_title =
        "An Extraordinarily Generous Bundle Of Every Single Treasure The Realm Has Ever Known";
    auto wide = offer_fx::ribbon(host(), files(), long_title, OFFER_GOLD);
    auto *wrapped = dynamic_cast<Label *>(wide->find_child("OfferRibbonTitle"));
    EXPECT_EQ(wrapped->autowrap(), TextWrap::Word) << "a title that cannot fit 500 px at 20 wraps";
    EXPECT_EQ(wrapped->theme_font_size(), 20);

    auto frame = offer_fx::glow_frame(OFFER_GOLD, "OfferFrame");
    // This pointer is read again after the frames, so the check depends on the glow changing this
    // very box and not putting another in its place.
    auto *style = dynamic_cast<const StyleBoxFlat *>(frame->theme_stylebox("panel").get());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->shadow_size, 8);
    PanelContainer *shown = host().add(std::move(frame));
    // Only a frame that is in the tree is animated, so the shadow is still at its resting 8 until
    // these frames run.
    run_->frames(20);
    EXPECT_GT(style->shadow_size, 8) << "the glow breathes once on screen";
    (void)shown;
}

TEST_F(OfferFx, AShowcaseWithoutArtPutsTheFrameFirst) {
    // A null picture is a valid request: the showcase still has its root, frame and body, and the
    // sticker is placed without a hero to sit against.
    offer_fx::Showcase plain =
        offer_fx::showcase(host(), files(), nullptr, OFFER_GOLD, 200, "50%", "Featured");
    ASSERT_TRUE(plain.root && plain.frame && plain.body);
    EXPECT_EQ(plain.root->name(), "Featured");
    EXPECT_EQ(plain.frame->name(), "OfferFrame");
    // Being child 0 of its parent proves that nothing was put in above the frame.
    EXPECT_EQ(plain.frame->parent()->child(0), plain.frame) << "no spacer above the frame";
    EXPECT_EQ(plain.body->child_count(), 0);
    auto *star = dynamic_cast<Control *>(plain.root->find_child("OfferOffSticker"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->anchor_layout().offsets.top, 0.0f);

    // The reverse case: art is given and the sticker text is empty, so there is a hero and no
    // sticker.
    offer_fx::Showcase art_case = offer_fx::showcase(host(), files(), art(), OFFER_GOLD, 200, "", "WithArt");
    EXPECT_TRUE(art_case.root->find_child("OfferHero"));
    EXPECT_FALSE(art_case.root->find_child("OfferOffSticker"));
    // With art the body is not empty when the caller gets it; content added later comes after this
    // spacer.
    EXPECT_EQ(art_case.body->child_count(), 1) << "the overlap spacer";
}

TEST_F(OfferFx, TheEntranceGrowsThePanelInAndFlashes) {
    auto *panel = host().make_child<PanelContainer>("OfferWindow");
    panel->set_size({300, 200});
    auto *flash_target = host().make_child<Control>("FlashTarget");
    offer_fx::entrance(panel, flash_target);
    // The starting look is set within the call, before any frame, so the panel cannot appear once
    // at full size and then jump back to 0.7.
    EXPECT_EQ(panel->modulate().a, 0.0f);
    EXPECT_EQ(panel->scale(), (Vec2{0.7f, 0.7f}));
    EXPECT_TRUE(flash_target->find_child("OfferFlash"));
    // Forty frames are enough for both the growth and the flash to finish; the flash node must be
    // removed by then, not merely faded.
    run_->frames(40);
    EXPECT_NEAR(panel->modulate().a, 1.0f, 1e-4);
    EXPECT_NEAR(panel->scale().x, 1.0f, 1e-3);
    EXPECT_FALSE(flash_target->find_child("OfferFlash")) << "the flash is gone";
    // The target is valid here and only the panel is null, which shows that the missing panel
    // alone stops the flash.
    offer_fx::entrance(nullptr, flash_target);
    EXPECT_FALSE(flash_target->find_child("OfferFlash")) << "no panel, no flash";
}

TEST_F(OfferFx, ThePriceSkinWantsItsPlate) {
    // The button is a local that never joins a tree, so the skin must work from the cache it is
    // handed.
    Button plain("Price", "$4.99");
    offer_fx::skin_price(plain, files(), 28);
    const bool packaged = offer_fx::tex(files(), offer_fx::PLATE) != nullptr;
    EXPECT_TRUE(packaged) << "the packaged gold plate";
    // The shine is present exactly when the plate is, so the two checks agree in either case.
    EXPECT_EQ(plain.find_child("OfferPriceShine") != nullptr, packaged);
    EXPECT_EQ(plain.theme_overrides().styles.count("disabled"), 0u) << "the disabled look is left alone";
    if (packaged) {
        EXPECT_EQ(plain.theme_font_size(), 28);
        EXPECT_EQ(plain.theme_color("font_color"), WHITE);
    }
}

TEST_F(OfferFx, MissingPicturesLeaveTheirLayersOutAndTheRibbonFlat) {
    // With neither cache nor picture, the rays and halo drop out, while the key art and sparkles
    // are still built, so code that finds those two by name keeps working.
    auto hero = offer_fx::hero_art(nullptr, nullptr, OFFER_GOLD, 100);
    EXPECT_FALSE(hero->find_child("OfferRays"));
    EXPECT_FALSE(hero->find_child("OfferHalo"));
    EXPECT_TRUE(hero->find_child("OfferKeyArt"));
    EXPECT_TRUE(hero->find_child("OfferSparkles"));
    auto flat = offer_fx::ribbon(host(), nullptr, "Starter Pack", OFFER_GOLD);
    EXPECT_TRUE(dynamic_cast<const StyleBoxFlat *>(flat->theme_stylebox("panel").get()));
    auto still = offer_fx::sticker(host(), nullptr, "2x", 44, "", true);
    EXPECT_FALSE(still->find_child("OfferStickerStar"));
    // The empty word leaves the value as the only child, so child 0 is the label to measure.
    auto *value = dynamic_cast<Label *>(still->find("OfferStickerText")->child(0));
    EXPECT_EQ(value->theme_font_size(), 20) << "the value is never below 20 at the sticker's own size";
}
