// The pack kit's node builders on the real game screen, headless: the one price button in each of
// its states, reward and offer tiles, icon trimming and its cache, and the fixed-layout canvas with
// the window's close button moved onto it.

#include "base/clock.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/shop/shop_cards.h"
#include "screens/shop/shop_packs.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "shop_screen_test.h"
#include "ui/offer_fx.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {

// The parse outcome is not checked here, so a literal that fails to parse can only show up in the
// expectations of the test that uses it.
Dict offer_of(std::string_view text) {
    return json::parse_object(text).value.as_object();
}

// The cast gives null when the button has no box for that state or a box of another class, so
// callers test the result before they read its texture. The pointer carries no ownership and is
// only used on the spot.
const StyleBoxTexture *textured(const Button &b, std::string_view state) {
    return dynamic_cast<const StyleBoxTexture *>(b.theme_stylebox(state).get());
}

} // namespace

class ShopKit : public ShopScreenTest {
protected:
    // Ownership goes to the host, and the raw pointer that comes back stays usable only while the
    // button is in its tree. Being in the running screen is what lets later frames lay the button
    // out and animate it.
    Button *shown(std::unique_ptr<Button> b) { return host().add(std::move(b)); }
};

TEST_F(ShopKit, AFreePackIsWatchedOnTheGoldPlateUntilItIsSoldOut) {
    const Dict free = offer_of(R"({"id":"gift_1","name":"Gift","free":true,"max_buy":1})");
    // The callback checks the offer id and counts its calls, so the tap further down can be shown
    // to reach it exactly once.
    int taken = 0;
    Button *ready =
        shown(shop_packs::price_button(host(), free, 200, 56, true, [&](ScreenHost &, const std::string &id) {
            EXPECT_EQ(id, "gift_1");
            ++taken;
        }));
    EXPECT_EQ(ready->name(), "OfferBuy_gift_1");
    EXPECT_EQ(ready->text(), "WATCH");
    EXPECT_FALSE(ready->disabled());
    EXPECT_EQ(ready->accessible_name, "Gift, WATCH");
    // The dot is fetched as a Control because its rectangle is read later; the assert stops the
    // test before a null pointer could be used.
    auto *dot = dynamic_cast<Control *>(ready->find_child("RedDot"));
    ASSERT_TRUE(dot);
    ASSERT_TRUE(textured(*ready, "normal"));
    EXPECT_EQ(textured(*ready, "normal")->texture, offer_fx::tex(files(), offer_fx::PLATE));
    EXPECT_TRUE(ready->find_child("OfferShine"));
    EXPECT_TRUE(ready->has_meta("compact_marker"));
    // Layout and the breathing animation both need frames to run, so nothing is measured before
    // them.
    run_->frames(12);
    const Rect2 b = ready->global_rect(), d = dot->global_rect();
    // The dot is a child of the button and grows with it, so each expected length is multiplied by
    // the current scale. At a scale of 1.05 the 16 unit dot would measure 16.8, and its left edge
    // would lie 12.6 left of the button's right edge.
    EXPECT_NEAR(d.size.x, 16 * ready->scale().x, 0.5f);
    EXPECT_GT(ready->scale().x, 1.0f) << "the ready button breathes";
    EXPECT_LE(ready->scale().x, shop_packs::PULSE_SCALE + 1e-4f);
    EXPECT_NEAR(d.position.x, b.position.x + b.size.x - 12 * ready->scale().x, 1.0f);
    EXPECT_NEAR(d.position.y, b.position.y - 4 * ready->scale().y, 1.0f);
    ready->press();
    ready->release();
    EXPECT_EQ(taken, 1);

    // One recorded purchase uses up the max_buy of 1. The button is then built anew, since its
    // state is checked straight after building, with no frame run in between.
    bought("gift_1", 1);
    Button *sold = shown(shop_packs::price_button(host(), free));
    EXPECT_EQ(sold->text(), "Sold out");
    EXPECT_TRUE(sold->disabled());
    EXPECT_FALSE(sold->find_child("RedDot"));
    EXPECT_FALSE(sold->find_child("OfferShine"));
    // Both a box without a texture and a texture other than the gold plate satisfy this; only the
    // plate itself fails.
    EXPECT_FALSE(textured(*sold, "normal") &&
                 textured(*sold, "normal")->texture == offer_fx::tex(files(), offer_fx::PLATE));
    EXPECT_TRUE(sold->tooltip.empty());
}

TEST_F(ShopKit, AKeyChestShowsItsCostOverTheKeyIconAndNeedsTheKeys) {
    const Dict chest = offer_of(R"({"id":"key_chest","name":"Chest","cost":{"amount":1200}})");
    struct Case {
        int64_t held;
        bool enabled;
        std::string tip;
    };
    // The two amounts sit on either side of the rule: 800 of 1,200 keys is too few, while exactly
    // 1,200 is enough, so the comparison must include equality.
    const Case cases[] = {{800, false, "Not enough Ember Keys."}, {1200, true, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.held);
        // The keys are set before the button is built, because its disabled flag and tip are read
        // without running a frame.
        hold_keys(c.held);
        // Each round adds one more button to the host, and the earlier one stays there. All
        // lookups therefore start at the new button and not at the host, where equal names would
        // clash.
        Button *b = shown(shop_packs::price_button(host(), chest));
        EXPECT_EQ(b->disabled(), !c.enabled);
        EXPECT_EQ(b->tooltip, c.tip);
        ASSERT_TRUE(b->find_child("OfferKeyPrice"));
        auto *amount = dynamic_cast<Label *>(b->find("OfferKeyAmount"));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->text(), "1,200");
        // The caption is hidden through a font colour with zero alpha, so the amount label on the
        // key row is the only cost a player sees.
        EXPECT_EQ(b->theme_color("font_color").a, 0.0f) << "the button's own caption is hidden";
        EXPECT_FALSE(b->find_child("OfferShine")) << "key buttons wear no plate";
        EXPECT_FALSE(b->find_child("RedDot"));
    }
    // A two-digit cost is one the host's button would also draw as a large glyph of its own.
    const Dict cheap = offer_of(R"({"id":"key_cheap","name":"Chest","cost":{"amount":50}})");
    Button *b = shown(shop_packs::price_button(host(), cheap));
    auto *glyph = dynamic_cast<Label *>(b->find_child("GlyphCaption"));
    EXPECT_TRUE(!glyph || !glyph->is_visible()) << "the cost shows once, on the key row";
}

// With no store text to show, the price comes from base_price_usd, and the button stays disabled
// with a tip that gives the reason. A pack with neither a sku nor a base price still gets a
// caption, the plain word Buy.
TEST_F(ShopKit, AMoneyPackWithoutAStoreShowsItsPriceButCannotBeBought) {
    const Dict pack = offer_of(R"({"id":"pack_5","name":"Pack","sku":"pack_5","base_price_usd":4.99})");
    Button *b = shown(shop_packs::price_button(host(), pack));
    EXPECT_EQ(b->text(), "$4.99");
    EXPECT_EQ(b->auto_translate(), AutoTranslate::Off) << "a price is never translated";
    EXPECT_TRUE(b->disabled());
    EXPECT_EQ(b->tooltip, "Purchases are not available on this device.");
    EXPECT_FALSE(b->find_child("OfferShine"));
    Button *none = shown(shop_packs::price_button(host(), offer_of(R"({"id":"p","name":"P"})")));
    EXPECT_EQ(none->text(), "Buy");
}

TEST_F(ShopKit, TheLowPlateShrinksOnlyWhatIsDrawn) {
    auto b = widgets::small_button(host().kit(), "GO", {}, true, 120, 48);
    b->set_text("GO NOW");
    Button *placed = host().add(std::move(b));
    run_->frames(1);
    const float touch = placed->combined_minimum_size().y;
    // The margins expected below are worked out from a height of 48, so any other height ends the
    // test here.
    ASSERT_EQ(touch, 48);
    shop_packs::shrink_draw(*placed, 43);
    run_->frames(1);
    const StyleBoxRef normal = placed->theme_stylebox("normal");
    ASSERT_TRUE(normal);
    // The drawn height drops from 48 to 43, and the 5 units are shared equally: 2.5 off the top
    // and 2.5 off the bottom. A negative expand margin pulls the drawing inward without changing
    // the control's own rectangle.
    EXPECT_FLOAT_EQ(normal->expand_margins().top, -2.5f);
    EXPECT_FLOAT_EQ(normal->expand_margins().bottom, -2.5f);
    EXPECT_EQ(placed->size().y, 48) << "the whole height still takes touches";
    // A target taller than the button, here 60 against 48, gives no cut, so the plate is never
    // stretched past its control by this helper.
    EXPECT_FLOAT_EQ(shop_packs::shrink_cut(48, 60), 0);
}

// A skill counts as a hero reward and gets the badge, while diamonds do not. The tiles are never
// added to the host; the test owns them, and their children can be found without a layout pass.
TEST_F(ShopKit, RewardTilesMarkHeroRewardsAndCountTheRest) {
    const Color theme = Color::bytes(0x3f, 0x8a, 0xe6);
    auto hero =
        shop_packs::reward_tile(host(), offer_of(R"({"type":"skill","amount":3,"item":"x"})"), 96, theme);
    EXPECT_EQ(hero->name(), "OfferTile");
    EXPECT_TRUE(hero->find("OfferTileBadge"));
    EXPECT_EQ(dynamic_cast<Label *>(hero->find("OfferTileCount"))->text(), "x3");
    auto plain = shop_packs::reward_tile(host(), offer_of(R"({"type":"diamond","amount":1500})"), 64, theme);
    EXPECT_FALSE(plain->find("OfferTileBadge"));
    EXPECT_EQ(dynamic_cast<Label *>(plain->find("OfferTileCount"))->theme_font_size(), 18);
}

TEST_F(ShopKit, OfferTilesSizeTheirIconAndFallBackToTheDiamond) {
    struct Case {
        float width;
        int given;
        float icon;
    };
    // The last number is an icon size given by the caller. Zero means the size follows from the
    // tile width, so 175 gives 118 and 120 gives 72, while a given 40 wins over the width.
    const Case cases[] = {{175, 0, 118}, {120, 0, 72}, {175, 40, 40}};
    const Dict row = offer_of(R"({"type":"no_such_currency","amount":1200})");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        auto tile = shop_packs::offer_tile(host(), row, c.width, "", "", c.given);
        auto *icon = dynamic_cast<TextureRect *>(tile->find("OfferTileIcon"));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->custom_minimum_size().x, c.icon);
        // The reward type is unknown on purpose. The tile must still show a picture and its count,
        // so the diamond icon stands in.
        EXPECT_EQ(icon->texture(), offer_fx::tex(files(), offers::DIAMOND_ICON));
        EXPECT_EQ(dynamic_cast<Label *>(tile->find("OfferTileCount"))->text(), "1,200");
    }
    // Two tiles of 105 with a gap of 14 take 224 of the 557, which leaves 333 to split, so the
    // first starts at 166.5 and the second 119 further on at 285.5. A single tile has no gap: (557
    // - 105) / 2 is 226. Halves are exact in a float, so plain equality works.
    EXPECT_EQ(shop_packs::tile_lefts(2, 557, 105), (std::vector<float>{166.5f, 285.5f}));
    EXPECT_EQ(shop_packs::tile_lefts(1, 557, 105), (std::vector<float>{226}));
}

TEST_F(ShopKit, TrimmingCutsSmallIconsOnceAndLeavesLargeOnesWhole) {
    // Draws an opaque red rectangle on a square image whose other pixels are left as the image
    // starts out; the trimming depends on those being transparent.
    auto make = [](int side, Rect2i drawn) {
        Image img(side, side);
        for (int y = drawn.y; y < drawn.y + drawn.h; ++y)
            for (int x = drawn.x; x < drawn.x + drawn.w; ++x)
                img.set_pixel(x, y, Color(1, 0, 0, 1));
        return Texture::create(std::move(img), true);
    };
    TextureRef small = make(64, {12, 10, 40, 40});
    TextureRef cut = shop_packs::trimmed(files(), small);
    ASSERT_NE(cut, small);
    EXPECT_EQ(cut->width(), 40);
    EXPECT_EQ(cut->height(), 40);
    // The counter is read after the first cut. The next two calls, one with the source and one
    // with its cut-out, must both be answered without raising it, which shows that the cache knows
    // both textures.
    const int looked = shop_packs::trim_lookups(files());
    EXPECT_EQ(shop_packs::trimmed(files(), small), cut);
    EXPECT_EQ(shop_packs::trimmed(files(), cut), cut) << "a cut-out stays as it is";
    EXPECT_EQ(shop_packs::trim_lookups(files()), looked);
    // A drawn area of 60 by 60 in 64 leaves too thin a border to be worth a cut, so the very same
    // texture comes back.
    TextureRef full = make(64, {2, 2, 60, 60});
    EXPECT_EQ(shop_packs::trimmed(files(), full), full);
    // This image has a wide empty border, so only its side of 512 can be the reason it is left
    // whole.
    TextureRef large = make(512, {200, 200, 40, 40});
    EXPECT_EQ(shop_packs::trimmed(files(), large), large);
}

TEST_F(ShopKit, ThePopupCanvasTakesTheCloseButtonAndItStillCloses) {
    VBoxContainer *box = host()._modal("Pack");
    ASSERT_TRUE(box);
    Control *canvas = shop_packs::popup_layout(host(), *box, 800);
    ASSERT_EQ(canvas->name(), "OfferLayoutInner");
    // The close button is moved and the window laid out while frames run, so the parent, the mark
    // and the positions are read only afterwards.
    run_->frames(3);
    Button *close = host().modal_close();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->parent(), canvas);
    EXPECT_TRUE(canvas->has_meta("_relaid"));
    const Rect2 at = close->global_rect();
    // CLOSE_RECT is measured from the panel's corner, so the panel's place on the screen has to be
    // taken off the button's global position first.
    const Vec2 origin = host().modal_panel()->global_position();
    EXPECT_NEAR(at.position.x - origin.x, shop_packs::CLOSE_RECT.position.x, 1.0f);
    EXPECT_NEAR(at.position.y - origin.y, shop_packs::CLOSE_RECT.position.y, 1.0f);
    EXPECT_EQ(at.size, shop_packs::CLOSE_RECT.size);
    // A header strip now leaves the canvas window alone.
    shop_packs::_strip_header(host());
    EXPECT_EQ(close->parent(), canvas);
    close->press();
    close->release();
    // Closing takes effect over the following frames. After them the box, the canvas and the
    // button may be gone, so only the host is asked from here on.
    run_->frames(2);
    EXPECT_EQ(host().modal_box(), nullptr) << "the moved close button still closes the window";
}

// An empty icon path still yields an icon node of 44 by 44, so the amount keeps its place beside
// it. A path with no file behind it must not stop the pill from being built either.
TEST_F(ShopKit, PillsKeepTheirIconPlaceAndTip) {
    auto p = shop_cards::pill(host(), "", "12", "", false);
    EXPECT_EQ(p->name(), "WarePill");
    auto *icon = dynamic_cast<Control *>(p->find("WarePillIcon"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->custom_minimum_size(), Vec2(44, 44));
    EXPECT_TRUE(p->tooltip.empty());
    auto strong = shop_cards::pill(host(), "assets/none.png", "3", "Three", true);
    EXPECT_EQ(strong->tooltip, "Three");
}

TEST_F(ShopKit, ClocksRewriteThemselvesEverySecondWhileTheyLive) {
    const Dict daily = offer_of(R"({"id":"daily_x","name":"Daily","period":"day","max_buy":1})");
    Label *card = host().add(shop_packs::_card_clock(host(), daily, WHITE));
    Label *offer = host().add(shop_packs::_clock(host(), daily, 22, WHITE));
    const std::string card_before = card->text(), offer_before = offer->text();
    EXPECT_EQ(card_before, shop_packs::card_clock_text(offers::seconds_left(game(), daily)));
    EXPECT_FALSE(offer_before.empty());
    // Two things have to move: the test clock changes the time that is left, and the frames let
    // the labels' timers run and write the new text.
    clock_.advance_seconds(3 * 3600);
    run_->frames(70);
    EXPECT_EQ(card->text(), shop_packs::card_clock_text(offers::seconds_left(game(), daily)));
    // Without this check a label that never changed could pass if the expected text happened to
    // stay the same. A jump of three hours always alters the card clock, which counts in seconds
    // below one day.
    EXPECT_NE(card->text(), card_before);
    EXPECT_EQ(offer->text(), shop_packs::clock_text(offers::seconds_left(game(), daily), false));
    // The node is freed by the queue during the next frames, and 70 more follow so that a timer
    // that outlived its label would fire on freed memory.
    card->queue_free();
    run_->frames(70);
    SUCCEED() << "a freed clock's timer went with it";
}

TEST_F(ShopKit, DailyStripsTakeTheCalendarOnlyWithoutACaption) {
    const Dict offer = offer_of(R"({"id":"d","daily_days":7})");
    const Dict reward = offer_of(R"({"type":"diamond","amount":1200})");
    ASSERT_TRUE(shop_packs::picture(host(), shop_packs::CALENDAR_STRIP)) << "artgen draws the strip";
    auto calendar = shop_packs::_daily_strip(host(), offer, reward);
    EXPECT_EQ(calendar->name(), "PackDailyStrip");
    EXPECT_TRUE(calendar->find("PackCalendar"));
    EXPECT_EQ(dynamic_cast<Label *>(calendar->find("PackDailyAmount"))->text(), "+1,200");
    // A caption switches the strip to the plain band, because the calendar picture leaves no place
    // for the text. The last two words are joined by a no-break space, so the 200 cannot wrap onto
    // a line alone.
    auto band = shop_packs::_daily_strip(host(), offer, reward, "Every 20 stages up to 200");
    EXPECT_FALSE(band->find("PackCalendar"));
    EXPECT_EQ(dynamic_cast<Label *>(band->find("PackDailyCaption"))->text(),
              "Every 20 stages up to\u00a0200");
}

TEST_F(ShopKit, TheEntranceNeedsAWindowAndTheSwitch) {
    EXPECT_FALSE(shop_packs::_entrance(host())) << "no open window";
    host()._modal("Pack");
    // With the switch off, the call reports false and must not touch the panel, which would
    // otherwise be left see-through with nothing to fade it in.
    shop_packs::set_animate(files(), false);
    EXPECT_FALSE(shop_packs::_entrance(host()));
    EXPECT_EQ(host().modal_panel()->modulate().a, 1.0f);
    shop_packs::set_animate(files(), true);
    EXPECT_TRUE(shop_packs::_entrance(host()));
    // The panel is hidden at once, before a frame runs, so the window is never seen in full ahead
    // of its entrance. After 30 frames the alpha must be exactly 1, while the scale has a small
    // tolerance.
    EXPECT_EQ(host().modal_panel()->modulate().a, 0.0f);
    run_->frames(30);
    EXPECT_EQ(host().modal_panel()->modulate().a, 1.0f);
    EXPECT_NEAR(host().modal_panel()->scale().x, 1.0f, 1e-4f);
}

TEST_F(ShopKit, ChestStagesLayerGlowsBehindThePicture) {
    // Children are drawn in order, so both glows come first and the picture last, on top of them.
    // The second stage passes false at the end and has one glow only, which puts its picture at
    // index 1.
    auto stage = shop_packs::_chest_stage(host(), "assets/presentation/icons/offers/chest.png",
                                          Color::bytes(0xf0, 0xa0, 0x40), 200, "PackArtStage");
    ASSERT_EQ(stage->child_count(), 3);
    EXPECT_EQ(stage->child(0)->name(), "PackArtGlow");
    EXPECT_TRUE(stage->child(1)->name().starts_with("PackArtGlow")) << "siblings keep names of their own";
    EXPECT_EQ(stage->child(2)->name(), "PackArt");
    EXPECT_TRUE(stage->child(0)->has_meta("light_overlay"));
    EXPECT_TRUE(dynamic_cast<TextureRect *>(stage->child(2))->texture());
    auto plain = shop_packs::_chest_stage(host(), "assets/none.png", WHITE, 100, "Bare", false);
    ASSERT_EQ(plain->child_count(), 2);
    EXPECT_FALSE(dynamic_cast<TextureRect *>(plain->child(1))->texture())
        << "a missing picture draws nothing";
}

TEST_F(ShopKit, TheRegionListIsReadOnceForTheApp) {
    const std::vector<shop_packs::Region> &list = shop_packs::regions(files());
    ASSERT_FALSE(list.empty()) << "the packaged regions";
    // Equal addresses prove that the second call hands out the same stored list and not an equal
    // copy.
    EXPECT_EQ(&shop_packs::regions(files()), &list);
    const Dict pack =
        offer_of(R"({"id":"s","kind":"stage","name":"Cache","trigger":{"type":"stage","value":0}})");
    // A trigger value of 0 falls in the first region of the first pass, so the title ends with the
    // bare region name and no numeral.
    EXPECT_EQ(shop_packs::display_name(host(), pack), "Region Pack · " + list.front().name);
}

// The label is found by the text it shows and not by its node name, and only that label has its
// translation turned off. The other label in the same window keeps its setting.
TEST_F(ShopKit, KeptTitlesAreNotTranslatedAgain) {
    VBoxContainer *box = host()._modal("Pack");
    Label *title = box->add(std::make_unique<Label>("Title", "SHOWN"));
    Label *other = box->add(std::make_unique<Label>("Other", "Other"));
    shop_packs::_keep_title(host(), "SHOWN");
    EXPECT_EQ(title->auto_translate(), AutoTranslate::Off);
    EXPECT_NE(other->auto_translate(), AutoTranslate::Off);
}

TEST_F(ShopKit, TrimmingAWindowLeavesGlowsAndLightsAlone) {
    Image img(64, 64);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            img.set_pixel(x, y, Color(0, 1, 0, 1));
    const TextureRef art = Texture::create(std::move(img), true);
    Control root("Root");
    // All four pictures share one texture and start out alike. What sets them apart is the glow's
    // name, the light's meta flag and the last one's stretch mode, so each exception is tested
    // alone.
    auto picture = [&](const char *name) {
        auto *pic = root.make_child<TextureRect>(name);
        pic->set_texture(art);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        return pic;
    };
    TextureRect *icon = picture("Icon");
    TextureRect *glow = picture("PackArtGlow");
    TextureRect *light = picture("Light");
    light->set_meta("light_overlay", true);
    TextureRect *stretched = picture("Stretched");
    stretched->set_stretch_mode(StretchMode::Scale);
    shop_packs::trim_icons(files(), root);
    EXPECT_NE(icon->texture(), art);
    EXPECT_EQ(icon->texture()->width(), 20);
    // The mark is set together with the cut: the icon has both, and the three pictures left alone
    // below have neither.
    EXPECT_TRUE(icon->has_meta("icon_fill_off"));
    for (TextureRect *kept : {glow, light, stretched}) {
        SCOPED_TRACE(kept->name());
        EXPECT_EQ(kept->texture(), art);
        EXPECT_FALSE(kept->has_meta("icon_fill_off"));
    }
}

TEST_F(ShopKit, ATileSlotShowsTheIconAloneAndFlowBoxesNeedTheirArt) {
    auto tile = shop_packs::reward_tile(host(), offer_of(R"({"type":"diamond","amount":5})"), 96, WHITE);
    // The slot takes the whole tile by move, so the tile variable is empty afterwards. The count
    // is looked for one frame later, and only the icon remains, at 84 units for a tile of 96.
    Control *slot = host().add(shop_packs::_tile_slot(std::move(tile)));
    run_->frames(1);
    EXPECT_EQ(slot->name(), "PackDetailTileSlot");
    EXPECT_FALSE(slot->find("OfferTileCount"));
    EXPECT_EQ(dynamic_cast<Control *>(slot->find("OfferTileIcon"))->custom_minimum_size(), Vec2(84, 84));
    EXPECT_TRUE(shop_packs::flow_box(host(), "price_plate.png", Sides(8), Sides(14, 2, 14, 2)));
    // A missing plate gives null and not an unstyled box, so a caller has to test the result.
    EXPECT_FALSE(shop_packs::flow_box(host(), "no_such_plate.png", Sides(8), Sides(8)));
    // The first 12 characters are exactly the two opening words. With an empty offer and 40 per
    // cent, only the start and the closing sentence are fixed here; the text between them may
    // change freely.
    EXPECT_EQ(shop_packs::value_help({}, 40).substr(0, 12), "Value counts");
    EXPECT_TRUE(shop_packs::value_help({}, 40).ends_with("Saves 40% against that rate."));
}
