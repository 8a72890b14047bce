// The packs tab in the running game, headless on the shipped catalogue and a manual clock: the
// banner or the help row first, the grid's order, the banner's arrows, wrap, swipe and pick, the
// ware cards' parts, and taking packs (the advert road of a free pack, refusals, the click report).

#include "analytics_fixture.h"
#include "cloud/plugin.h"
#include "debug/shop_packs_scene.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_tab.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "sized_run.h"
#include "ui/proto_audio.h"
#include "ui/screen_pass.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// The members are built in the order they stand in: run takes the path of data and the address of
// clock, so both have to come before it. Destruction goes the other way round, which keeps the
// directory and the clock alive until the game is gone.
struct Shop {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    Shop() {
        create(run);
        game().set_auto_save_enabled(false);
        run.frames(2);
    }
    GameState &game() { return run.game(); }
    MainScreen &host() { return run.screen(); }
    ResourceCache *files() { return run.app().tree().service<ResourceCache>(); }
    void stage(int64_t s) { game().state()["highest_stage"] = s; }
    // Writes the count straight into the offers record: nothing is charged or delivered, and n
    // replaces the old count instead of adding to it. A page already built knows nothing of it, so
    // the tests call open() afterwards.
    void bought(const std::string &id, int64_t n = 1) {
        Dict &record = json::rec_mut(game().state().edit(), offers::KEY);
        json::rec_mut(record, "bought")[id] = n;
    }
    // The shop page on its packs tab, built afresh.
    void open() {
        // The tab is set before the page is built, since the build reads it. The shop state
        // belongs to AtlasMain, so another kind of main screen would simply be left on its own
        // tab.
        if (auto *atlas = dynamic_cast<AtlasMain *>(&host()))
            atlas->shop.tab = "packs";
        host()._navigate(7);
        // Asked for explicitly, so that a second open() while the shop is already showing also
        // picks up state written since the last build.
        host()._rebuild_page();
        run.frames(3);
    }
    Control *frame_body() { return run.find("ShopPacksFrameBody"); }
    // The ids of the grid's cards in order.
    std::vector<std::string> cards() {
        // The 9 is the length of "PackCard_", so "PackCard_card_30" gives "card_30". Without a
        // grid the list is empty, and children with other names are passed over.
        std::vector<std::string> out;
        if (Control *grid = run.find("PacksGrid"))
            for (Node *n : grid->children())
                if (n->name().starts_with("PackCard_"))
                    out.push_back(n->name().substr(9));
        return out;
    }
    // Reads the offer id that the banner's holder carries as meta data. No banner, or no string
    // there, gives an empty text, which matches no cache id.
    std::string shown_cache() {
        Control *hold = run.find("PacksStageHold");
        return hold && hold->get_meta("offer_id").is_string()
                   ? std::string(hold->get_meta("offer_id").as_string())
                   : std::string();
    }
};

// Three caches open: the record is settled on stage 1 and the caches open as stage 65 is passed.
void three_caches(Shop &s) {
    s.open();
    s.stage(shop_packs_scene::STAGE);
    s.open();
}

// Counts the error cues in the audio node's log. The log keeps growing, so a test takes the number
// before an action and compares with it afterwards. Without an audio node the count stays 0 and a
// check for one more error fails.
int errors(Shop &s) {
    auto *audio = dynamic_cast<ProtoAudio *>(s.host().find_child("ProtoAudio"));
    int n = 0;
    if (audio)
        for (const std::string &c : audio->cues())
            n += c == "error";
    return n;
}

// A full gesture in screen pixels: down, a move to the halfway point, a move to the end, and up
// there. A negative x travels to the left. The two frames afterwards let a step rebuild the banner
// before the test reads it.
void swipe(Shop &s, Vec2 from, Vec2 travel) {
    s.run.input().pointer_down(from);
    s.run.input().pointer_move(from + travel * 0.5f);
    s.run.input().pointer_move(from + travel);
    s.run.input().pointer_up(from + travel);
    s.run.frames(2);
}

// The rectangle is read at each call and not kept, because a step builds the banner anew. The
// frame has to be on the page already, as the result of the search is used directly.
Vec2 on_frame(Shop &s) {
    const Rect2 r = s.run.find("OfferFrame")->global_rect();
    // Over the chest art, clear of the buttons and tiles.
    return r.position + Vec2(r.size.x * 0.16f, r.size.y * 0.8f);
}

// Gives -1 for an id that is not listed. A check that one index is below another therefore has to
// establish separately that the first id is there.
int index_of(const std::vector<std::string> &list, const std::string &id) {
    auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? -1 : int(it - list.begin());
}

} // namespace

TEST(PacksTab, WithoutACacheTheHelpRowLeadsAndWithOneTheBanner) {
    Shop s;
    s.open();
    Control *body = s.frame_body();
    ASSERT_TRUE(body);
    ASSERT_GT(body->child_count(), 0);
    EXPECT_EQ(body->child(0)->name(), "PacksHelp");
    EXPECT_TRUE(body->child(0)->find_child("WindowHelp"));
    EXPECT_FALSE(s.run.find("PacksStageHold"));

    // Stage 25 lies past 20 and short of 40, so exactly one cache opens. The page was opened once
    // before the stage was raised, the same two steps as in three_caches.
    s.stage(25);
    s.open();
    // The body is looked up again because open() built a new page, and the pointer taken before
    // belongs to the old one.
    body = s.frame_body();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->child(0)->name(), "PacksStageHold");
    EXPECT_FALSE(s.run.find("PacksHelp"));
    EXPECT_EQ(s.shown_cache(), "stage_pack_20");
    EXPECT_FALSE(s.run.find("PacksStagePrev")) << "one cache has no arrows";
    EXPECT_FALSE(s.run.find("PacksStageSwipe"));
}

TEST(PacksBanner, ArrowsStepThroughThreeCachesAndWrapBothWays) {
    Shop s;
    three_caches(s);
    // The steps below rely on this order: index 0 is the cache of stage 20, 1 that of stage 40 and
    // 2 that of stage 60. A different list ends the test here instead of confusing each later
    // check.
    ASSERT_EQ(shop_packs::banner_list(s.host()),
              (std::vector<std::string>{"stage_pack_20", "stage_pack_40", "stage_pack_60"}));
    EXPECT_TRUE(s.run.find("PacksStageSwipe"));
    EXPECT_EQ(s.shown_cache(), "stage_pack_20");
    EXPECT_EQ(s.run.find<Button>("PacksStagePrev")->accessible_name, "Previous cache");
    EXPECT_EQ(s.run.find<Button>("PacksStageNext")->accessible_name, "Next cache");
    // Going back from index 0 lands on index 2, and the next tap goes on from 2 to 0, so both ends
    // of the list are crossed before an ordinary step to index 1.
    s.run.tap("PacksStagePrev");
    s.run.frames(1);
    EXPECT_EQ(s.shown_cache(), "stage_pack_60") << "back from the first shows the last";
    s.run.tap("PacksStageNext");
    s.run.frames(1);
    EXPECT_EQ(s.shown_cache(), "stage_pack_20") << "on from the last shows the first";
    s.run.tap("PacksStageNext");
    s.run.frames(1);
    EXPECT_EQ(s.shown_cache(), "stage_pack_40");
    // Rebuilt in place: still the frame's first child, and the grid was not built again.
    Control *grid = s.run.find("PacksGrid");
    s.run.tap("PacksStageNext");
    s.run.frames(1);
    EXPECT_EQ(s.shown_cache(), "stage_pack_60");
    EXPECT_EQ(s.frame_body()->child(0)->name(), "PacksStageHold");
    // Compares addresses: a rebuild of the whole page would have made another grid node. The old
    // pointer is compared and never followed, so the check is harmless even if the grid had been
    // replaced.
    EXPECT_EQ(s.run.find("PacksGrid"), grid);

    // The pick outlives the page, and moves back when its cache closes.
    s.open();
    EXPECT_EQ(s.shown_cache(), "stage_pack_60");
    // The stored pick is 2 at this point. Buying the last cache shortens the list to two, so index
    // 2 no longer exists and the pick falls back to 1, the cache of stage 40.
    s.bought("stage_pack_60");
    s.open();
    EXPECT_EQ(s.shown_cache(), "stage_pack_40");
    // The pick is read by way of the tree's ResourceCache service, not from a node of the page,
    // and has to agree with what the banner shows: the stored number itself was moved back.
    EXPECT_EQ(shop_packs::stage_pick(s.files()), 1);
}

TEST(PacksBanner, AFlatFarSwipeStartingOnTheBannerSteps) {
    Shop s;
    three_caches(s);
    ASSERT_TRUE(s.run.find("OfferFrame"));
    struct Case {
        const char *what;
        Vec2 travel;
        const char *shown;
    };
    // The cases share one shop, and each starts from the cache the one before it left: 20, then
    // 40, still 40, back to 20, and 40 again. Their order is therefore part of the test. They
    // enclose the limits: 69 px fails where 70 passes, and over 70 px a height of 30 passes where
    // 35 does not.
    const Case cases[] = {
        {"69 px to the left is too short", {-69, 0}, "stage_pack_20"},
        {"70 px to the left with 30 up shows the next", {-70, 30}, "stage_pack_40"},
        {"70 px with 35 of height is too steep", {-70, 35}, "stage_pack_40"},
        {"to the right shows the previous", {90, 0}, "stage_pack_20"},
        {"ending outside the banner still steps", {-300, -20}, "stage_pack_40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        swipe(s, on_frame(s), c.travel);
        EXPECT_EQ(s.shown_cache(), c.shown);
    }
    // A touch starting outside the banner does nothing, ending on it or not.
    const Rect2 r = s.run.find("OfferFrame")->global_rect();
    // Starts 60 px below the frame and moves 80 px up, so it ends 20 px above the frame's bottom
    // edge. It is long enough at 200 px, and 80 of 200 is flatter than the 30 of 70 accepted
    // above, which leaves the starting point as the reason that nothing happens.
    swipe(s, r.position + Vec2(r.size.x * 0.8f, r.size.y + 60), {-200, -80});
    EXPECT_EQ(s.shown_cache(), "stage_pack_40");
    // Nor does one under a window.
    ASSERT_TRUE(s.host()._modal("Covering"));
    s.run.frames(1);
    // This swipe is flat and longer than the 70 px needed, and starts on the frame, so without the
    // window it would step to the next cache.
    swipe(s, on_frame(s), {-120, 0});
    EXPECT_EQ(s.shown_cache(), "stage_pack_40");
}

TEST(PacksGrid, TheFirstCardsLeadThenTheFeaturedPackThenTheRest) {
    Shop s;
    s.open();
    s.stage(25);
    s.open();
    const std::vector<std::string> ids = s.cards();
    ASSERT_FALSE(ids.empty());
    // The four first cards that are listed, in their order, then the featured timed cache.
    std::vector<std::string> first;
    // The expected head of the grid is built from FIRST_CARDS in its own order, leaving out ids
    // that the page does not list at the moment. The test then holds for any selection of them on
    // sale, but not for another order.
    for (std::string_view id : shop_packs::FIRST_CARDS)
        if (index_of(ids, std::string(id)) >= 0)
            first.emplace_back(id);
    // Guards two reads below: the range of the first cards, and ids[first.size()], the place right
    // after them where the featured cache must stand.
    ASSERT_GE(ids.size(), first.size() + 1);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + long(first.size())), first);
    EXPECT_EQ(shop_packs::_featured_offer(s.game()), "stage_pack_20");
    EXPECT_EQ(ids[first.size()], "stage_pack_20");
    // The remove-ads pack is listed while never bought, before the regular packs.
    EXPECT_GT(index_of(ids, "remove_ads"), int(first.size()));
    // The check above has already shown that remove_ads is listed, since a missing id would give
    // -1. If starter_free were missing, its -1 would make this comparison fail, so both cards have
    // to be there.
    EXPECT_LT(index_of(ids, "remove_ads"), index_of(ids, "starter_free"));
    EXPECT_FALSE(s.run.find("PackNoAds"));

    // Bought: its card goes and the "Ads removed" banner closes the tab.
    s.bought("remove_ads");
    s.open();
    EXPECT_EQ(index_of(s.cards(), "remove_ads"), -1);
    Control *banner = s.run.find("PackNoAds");
    ASSERT_TRUE(banner);
    // An index is a node's place among its siblings, so one more than the grid's means directly
    // below the grid.
    EXPECT_EQ(banner->index(), s.run.find("PacksGrid")->index() + 1);
    auto *title = s.run.find<Label>("PackNoAdsTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Ads removed");
}

TEST(PacksGrid, PassesStayWhileTheyHaveSomethingToGive) {
    Shop s;
    s.open();
    // The diary passes are asked from the shop and not written down here, so the check follows
    // whatever the catalogue has on sale at the clock's time.
    const std::vector<std::string> diary = offers::shop_list(s.game(), {"diary_pass"});
    for (const std::string &id : diary)
        EXPECT_GE(index_of(s.cards(), id), 0) << id << ": an unbought diary pass on sale has its card";
    EXPECT_EQ(index_of(s.cards(), "promotion_pass_footman"), -1) << "not open at the first rank";
    // The two purchases have opposite effects. A diary pass has its card until it is bought, while
    // this promotion pass, not yet open at the first rank, gets a card once it is owned and has
    // questions left.
    s.bought("diary_pass_novice");
    s.bought("promotion_pass_footman");
    s.open();
    EXPECT_EQ(index_of(s.cards(), "diary_pass_novice"), -1) << "a bought diary pass leaves";
    EXPECT_GE(index_of(s.cards(), "promotion_pass_footman"), 0) << "its questions are not answered yet";
    // An owned pass carries a button named OfferOpen_ in place of a price, because there is
    // nothing left to pay but still something to answer.
    auto *open = s.run.find<Button>("OfferOpen_promotion_pass_footman");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), "Open");
    // The button's scale moves over time and is sampled once, so it gets 20 frames to grow visibly
    // past its resting size of 1.
    s.run.frames(20);
    EXPECT_GT(open->scale().x, 1.0f) << "the Open button breathes";

    // Every question answered: the pass has nothing left and leaves the tab.
    List done;
    const Dict *pass = offers::catalogue(s.game()).find("promotion_pass_footman");
    // Collects the number "q" of each question in the catalogue's quiz. Stored as the pass's
    // "done" list, they mark it as fully answered without playing the quiz or paying its rewards,
    // whatever the number of questions.
    for (const Value &q : json::list(*pass, "quiz"))
        done.push_back(json::whole(q.as_object(), "q", 0));
    Dict &quiz = json::rec_mut(json::rec_mut(s.game().state().edit(), offers::KEY), "quiz");
    quiz["promotion_pass_footman"] = Dict{{"done", done}};
    s.open();
    EXPECT_EQ(index_of(s.cards(), "promotion_pass_footman"), -1);
}

TEST(WareCard, ASoldOutPackGreysAndDropsItsStickerAndShine) {
    Shop s;
    three_caches(s);
    Control *featured = s.run.find("PackCard_stage_pack_20");
    ASSERT_TRUE(featured);
    EXPECT_TRUE(featured->find("OfferShine")) << "the featured card shines";
    EXPECT_TRUE(featured->find("PackValueBurst"));
    EXPECT_TRUE(featured->find("WareLimit"));
    s.bought("stage_pack_20");
    s.bought("daily_1");
    // A daily pack bought up for the day keeps its card.
    Dict &record = json::rec_mut(s.game().state().edit(), offers::KEY);
    // The total count alone does not make a daily pack sold out. The period entry is a pair: the
    // key of the current day, made from the game's own clock, and the number bought in that day.
    // One purchase is enough to use up daily_1.
    json::rec_mut(record, "period")["daily_1"] =
        List{Value(offers::_pkey(s.game(), "day", offers::now(s.game()))), Value(1)};
    s.open();
    EXPECT_FALSE(s.run.find("PackCard_stage_pack_20")) << "a sold cache without a period leaves";
    Control *daily = s.run.find("PackCard_daily_1");
    ASSERT_TRUE(daily);
    EXPECT_FALSE(daily->find("PackValueBurst"));
    EXPECT_FALSE(daily->find("OfferShine"));
    auto *art = dynamic_cast<Control *>(daily->find("WareArt"));
    ASSERT_TRUE(art);
    // Greying is read from the tint: modulate multiplies the picture's colours, so a red factor
    // under 0.6 means clearly darkened. The reward icons below are held to the same limit.
    EXPECT_LT(art->modulate().r, 0.6f);
    auto *price = dynamic_cast<Button *>(daily->find("OfferBuy_daily_1"));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->text(), "Sold out");
    // The column may hold children other than reward rows, so the rows are picked by name before
    // an icon is expected in them.
    for (Node *line : daily->find("PackRewardColumn")->children())
        if (line->name() == "PackRewardRow") {
            auto *icon = dynamic_cast<Control *>(line->find_child("PackRewardIcon"));
            ASSERT_TRUE(icon);
            EXPECT_LT(icon->modulate().r, 0.6f);
        }
}

TEST(WareCard, TheRemoveAdsCardAndADailyCardShowTheirParts) {
    Shop s;
    s.open();
    Control *no_ads = s.run.find("PackCard_remove_ads");
    ASSERT_TRUE(no_ads);
    auto *title = dynamic_cast<Label *>(no_ads->find("WareTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "REMOVE ADS") << "two words stand as one block";
    EXPECT_FALSE(no_ads->find("WareTitleHead"));
    // The monthly card pays daily: one reward line, its daily strip, no plus line.
    Control *card = s.run.find("PackCard_card_30");
    ASSERT_TRUE(card);
    int lines = 0;
    // Rows are counted by name, so another kind of child in the column does not raise the number.
    for (Node *n : card->find("PackRewardColumn")->children())
        lines += n->name() == "PackRewardRow";
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(card->find("PackDailyStrip"));
    EXPECT_FALSE(card->find("PackRewardMore"));
    EXPECT_TRUE(card->find("OfferKeys")) << "it brings Ember Keys";
}

TEST(PacksConfirm, AFreePackPlaysAnAdvertAndTellsWhereItWent) {
    Shop s;
    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();
    plugins.add(plugin);
    attach_plugins(s.run, plugins);
    test_support::LoggingTransport transport;
    test_support::AnalyticsScratch scratch;
    game_analytics::GameAnalytics node(&transport, s.clock, scratch.files.get());
    node.attach(s.game().analytics());
    s.run.frames(4);
    s.open();
    ASSERT_TRUE(s.run.find<Button>("OfferBuy_starter_free"));
    EXPECT_EQ(s.run.find<Button>("OfferBuy_starter_free")->text(), "WATCH");
    // Taken before the pack is confirmed, so that a higher number afterwards can be put down to
    // the purchase and the advert.
    const int builds = dynamic_cast<AtlasMain &>(s.host()).page_builds;
    shop_packs::confirm(s.host(), "starter_free");
    // The advert and its reward are played out by the scripted plugin over several frames, so
    // nothing is checked directly after confirm() returns.
    s.run.frames(8);
    EXPECT_EQ(offers::bought(s.game().state(), "starter_free"), 1) << "the advert paid";
    ASSERT_TRUE(s.host().toast());
    EXPECT_EQ(s.host().toast()->text(), "Wayfarer's Gift: check your Mailbox.");
    EXPECT_GT(dynamic_cast<AtlasMain &>(s.host()).page_builds, builds) << "the page shows the new state";

    // A second tap within 5 s is not reported again; one after it is.
    shop_packs::confirm(s.host(), "starter_free");
    s.run.frames(4);
    EXPECT_EQ(transport.of("offer_click").size(), 1u);
    // The size check above lets the test go on when it fails, so this one stops it before element
    // 0 of an empty list is read.
    ASSERT_FALSE(transport.of("offer_click").empty());
    EXPECT_EQ(transport.of("offer_click")[0].at("offer_id"), Value("starter_free"));
    // Just past the 5 s within which the same offer is not reported again, so the count goes from
    // one to two.
    s.clock.advance_seconds(5.1);
    shop_packs::confirm(s.host(), "starter_free");
    s.run.frames(4);
    EXPECT_EQ(transport.of("offer_click").size(), 2u);
    // The registry is a local declared after the shop and so is destroyed before it. It is taken
    // out of the tree's services, and the analytics node detached, while the game and both objects
    // still exist.
    s.run.app().tree().set_service<PluginRegistry>(nullptr);
    node.detach();
}

TEST(PacksConfirm, RefusalsAreToastedWithTheErrorCue) {
    Shop s;
    s.open();
    struct Case {
        const char *id;
        const char *message;
    };
    // Three reasons for a refusal: a money pack on a device without a store, a chest whose price
    // in keys the new player cannot pay, and an id that is not in the catalogue. A null message
    // means that the cue is checked and the toast's text is not.
    const Case cases[] = {
        {"card_30", "Purchases are not available on this device."},
        {"key_diamond_box", "Not enough Ember Keys."},
        {"no_such_pack", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const int before = errors(s);
        shop_packs::confirm(s.host(), c.id);
        s.run.frames(2);
        EXPECT_EQ(errors(s), before + 1);
        if (c.message)
            EXPECT_EQ(s.host().toast()->text(), c.message);
        // A refusal must leave no purchase in the record, or the pack's limits would count it.
        EXPECT_EQ(offers::bought(s.game().state(), c.id), 0);
    }
}

TEST(PacksConfirm, AKeyChestOpensTheRewardSheetAndTheTabIsRebuiltWhenItCloses) {
    Shop s;
    s.open();
    s.game().state().rec_mut("wallets")["ember_key"] = 500;
    // Stands in for the window from which a chest is bought. It is there so that the test can see
    // confirm() close it.
    ASSERT_TRUE(s.host()._modal("Diamond Box"));
    shop_packs::confirm(s.host(), "key_diamond_box");
    s.run.frames(3);
    EXPECT_FALSE(s.host().modal_box()) << "the open window closes";
    EXPECT_EQ(offers::bought(s.game().state(), "key_diamond_box"), 1);
    // From 500 keys 440 are left, so the chest took its price of 60 exactly once.
    EXPECT_EQ(offers::keys(s.game().state()), 440);
    auto *sheet = s.run.find("RewardReveal");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->is_visible_in_tree());
    // Read after the purchase has been shown, so rebuilds up to here do not count. The higher
    // number at the end must come from the time when the sheet is left.
    const int builds = dynamic_cast<AtlasMain &>(s.host()).page_builds;
    s.run.frames(90);
    s.run.back();
    s.run.frames(6);
    EXPECT_GT(dynamic_cast<AtlasMain &>(s.host()).page_builds, builds);
}

TEST(PacksTab, TheShopPageSwitchesBetweenPacksAndKeys) {
    Shop s;
    s.open();
    EXPECT_TRUE(s.run.find("ShopPacksFrame"));
    auto *keys = s.run.find<Button>("ShopTab_keys");
    ASSERT_TRUE(keys);
    EXPECT_FALSE(keys->is_pressed());
    s.run.tap("ShopTab_keys");
    s.run.frames(2);
    EXPECT_EQ(dynamic_cast<AtlasMain &>(s.host()).shop.tab, "keys");
    EXPECT_FALSE(s.run.find("ShopPacksFrame"));
    // Looked up again because the tap on the tab rebuilt the page. The pointer in keys belongs to
    // the row of tabs built before.
    ASSERT_TRUE(s.run.find<Button>("ShopTab_keys"));
    EXPECT_TRUE(s.run.find<Button>("ShopTab_keys")->is_pressed());
    s.run.tap("ShopTab_packs");
    s.run.frames(2);
    EXPECT_TRUE(s.run.find("ShopPacksFrame"));
}

TEST(PacksTab, TheHelpButtonOpensTheHelpSheet) {
    Shop s;
    s.open();
    auto *help = dynamic_cast<Button *>(s.run.find("PacksHelp")->find_child("WindowHelp"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->tooltip, "Details");
    const Rect2 r = help->global_rect();
    // Pressed with the pointer at the button's centre and not through its signal, so the test also
    // shows that nothing lies over the button and takes the touch.
    s.run.input().pointer_down(r.position + r.size * 0.5f);
    s.run.input().pointer_up(r.position + r.size * 0.5f);
    s.run.frames(2);
    EXPECT_TRUE(s.run.visible("HelpCards"));
    Control *first = s.run.find("HelpCard1");
    ASSERT_TRUE(first);
    auto *text = dynamic_cast<Label *>(first->find("HelpCardText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Packs arrive in your Mailbox and never expire there.");
}

TEST(PacksFirstGift, TheGiftRowShowsUntilTheFirstPaidDelivery) {
    Shop s;
    s.open();
    // An invented offer, so the check does not hang on the shipped catalogue. The two variants
    // each differ from it in one field, the free flag or the missing extra, and that field is then
    // the reason why no row is made.
    const Dict offer = json::parse_object(R"({"id":"gift_pack","kind":"special","theme":"fire",
        "first_purchase_extra":[{"type":"diamond","amount":100},{"type":"hollow_jade","amount":20},
                                {"type":"skill_ticket","amount":1}]})")
                           .value.as_object();
    Dict free_offer = offer;
    free_offer["free"] = true;
    Dict plain = offer;
    plain.erase("first_purchase_extra");
    auto *column = s.host().make_child<VBoxContainer>("GiftColumn");
    EXPECT_FALSE(shop_packs::_first_gift(s.host(), *column, free_offer)) << "a free pack brings no gift";
    EXPECT_FALSE(shop_packs::_first_gift(s.host(), *column, plain));
    // Free deliveries leave the gift on offer.
    s.bought("starter_free");
    Control *row = shop_packs::_first_gift(s.host(), *column, offer);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name(), "OfferFirstGift");
    int tiles = 0;
    for (Node *n : row->children())
        tiles += n->name().starts_with("OfferTile");
    // One tile for each of the three entries in first_purchase_extra.
    EXPECT_EQ(tiles, 3);
    auto *text = dynamic_cast<Label *>(row->find_child("OfferFirstGiftText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "+ First purchase gift");
    // After a paid delivery of any pack, no gift row again.
    s.bought("card_30");
    EXPECT_FALSE(shop_packs::_first_gift(s.host(), *column, offer));
}
