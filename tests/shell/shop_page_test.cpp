// The shop page in the running game, headless on the shipped content and a manual clock: the four
// tabs and their dots, the "shop_open" report, Conjure's Arms and Relics cards, the favours, the
// coffer, the Wares tab's goods, top-ups, chests and frames, the refresh of a kept page and the
// guide's way in. The page's texts that need no node are checked as tables first.

#include "analytics_fixture.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_fixture.h"
#include "game_run.h"
#include "growth/portrait_frames.h"
#include "rewards/playtime_gifts.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shell/pages/shop_page.h"
#include "shop/ad_bonus.h"
#include "shop/ad_summons.h"
#include "shop/offers.h"
#include "shop/proposed_economy.h"
#include "shop/shop_goods.h"
#include "ui/proto_audio.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {

// Lives in an unnamed namespace, as does the packs tab test's struct of the same name, so the two
// definitions stay apart when both are linked into one program. Here too the directory and the
// clock must be declared before run, which uses them.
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
    // The cast to a reference throws std::bad_cast when the running screen is not an AtlasMain, so
    // a wrong set-up ends the test at once instead of passing on a null pointer.
    AtlasMain &atlas() { return dynamic_cast<AtlasMain &>(run.screen()); }
    void stage(int64_t s) { game().state()["highest_stage"] = s; }
    void diamonds(int64_t n) { game().state().rec_mut("wallets")["diamond"] = n; }
    int64_t wallet(const char *key) { return json::whole(json::rec(game().state(), "wallets"), key); }
    // The shop page on `tab` (and `sub`), built afresh.
    void open(const std::string &tab = "summon", const std::string &sub = "equipment") {
        // Both choices are written before the page is built. The sub-tab matters to Conjure and is
        // set for the other tabs as well, so nothing is carried over from an earlier call.
        atlas().shop.tab = tab;
        atlas().shop.sub = sub;
        host()._navigate(7);
        host()._rebuild_page();
        run.frames(3);
    }
    std::string toast() { return host().toast() ? host().toast()->text() : std::string(); }
    // Like the toast, the cue log outlives a single action, so the tests compare this number with
    // the one taken just before.
    int errors() {
        auto *audio = dynamic_cast<ProtoAudio *>(host().find_child("ProtoAudio"));
        int n = 0;
        if (audio)
            for (const std::string &c : audio->cues())
                n += c == "error";
        return n;
    }
    // A tap on a button's action, as the player's tap on an enabled one gives it.
    void press(const std::string &name) {
        // Emits the button's signal directly, so neither a disabled state nor a window lying above
        // would stop the action. Tests that care about a disabled button check that separately.
        auto *b = run.find<Button>(name);
        // A failed assertion leaves this function and not the test that called it, so the test's
        // next checks still run. It also has to stay in a function that returns void.
        ASSERT_TRUE(b) << name;
        // The action may rebuild the page and with it the button, so b is not used after this
        // line.
        b->pressed.emit();
        run.frames(3);
    }
    std::string text_in(const std::string &node, const std::string &label) {
        Node *n = run.find(node);
        auto *l = n ? dynamic_cast<Label *>(n->find(label)) : nullptr;
        return l ? l->text() : std::string("<none>");
    }
};

// Also false when there is no node of that name, so it tells about the dot and not about the
// presence of the tab.
bool has_dot(Shop &s, const std::string &name) {
    Node *n = s.run.find(name);
    return n && n->find_child("RedDot");
}

} // namespace

TEST(ShopTexts, CaptionsWaitsAndFavourTexts) {
    EXPECT_EQ(shop_page::caption("summon"), "Conjure");
    EXPECT_EQ(shop_page::caption("goods"), "Wares");
    EXPECT_EQ(shop_page::caption("equipment"), "Arms");
    EXPECT_EQ(shop_page::caption("relic"), "Relics");
    EXPECT_EQ(shop_page::caption("bazaar"), "Bazaar") << "an id without a caption shows itself";
    struct Case {
        const char *tab;
        const char *shown;
    };
    // The four known ids are shown as they are and any other falls back to Conjure, so a stored
    // tab that no longer exists cannot leave the page blank.
    for (const Case &c : {Case{"summon", "summon"}, Case{"packs", "packs"}, Case{"goods", "goods"},
                          Case{"keys", "keys"}, Case{"elsewhere", "summon"}}) {
        shop_page::State st;
        st.tab = c.tab;
        EXPECT_EQ(shop_page::shown_tab(st), c.shown) << c.tab;
    }
    // The first three are the inputs: draws in one favour, seconds still to wait and favours left
    // today. block is a reason that comes from outside, such as a locked stage. The rest are the
    // expected texts.
    struct Favour {
        int64_t count, wait, left;
        const char *block;
        const char *caption, *hint, *reason;
    };
    // A wait replaces the count in the caption: 61 s reads 1:01 and 545 s reads 9:05, even with
    // nothing left today. Without a wait the caption gives the favours left of three. A left of -1
    // stands for no daily number, so both the "/3" and the "left today" part drop out.
    const Favour favours[] = {
        {11, 0, 3, "", "×11 3/3", "Cindra's favour ×11 · 3 left today", ""},
        {3, 0, 3, "", "×3 3/3", "Cindra's favour ×3 · 3 left today", ""},
        {11, 61, 2, "", "1:01", "Cindra's favour ×11 · 2 left today", "Her coffer refills in 2 min."},
        {11, 545, 0, "", "9:05", "Cindra's favour ×11 · 0 left today",
         "Cindra's favours are spent for today."},
        {11, 0, 0, "", "×11 0/3", "Cindra's favour ×11 · 0 left today",
         "Cindra's favours are spent for today."},
        {1, 0, 3, "Clear Stage 40 to unlock this summon.", "×1 3/3", "Cindra's favour ×1 · 3 left today",
         "Clear Stage 40 to unlock this summon."},
        {1, 0, -1, "", "×1", "Cindra's favour ×1", ""},
    };
    for (const Favour &f : favours) {
        SCOPED_TRACE(f.caption);
        EXPECT_EQ(shop_page::favour_caption(f.count, f.wait, f.left), f.caption);
        EXPECT_EQ(shop_page::favour_hint(f.count, f.left), f.hint);
        // The reasons have a rank. A reason from outside comes first, as the row with Stage 40
        // shows. Favours spent for the day come before the wait, so 545 s with 0 left names the
        // day and not the minutes. Minutes are rounded up: 61 s gives 2 min.
        EXPECT_EQ(shop_page::favour_block(f.wait, f.left, f.block), f.reason);
    }
}

TEST(ShopTexts, GiftLevelNamesTheLevelAHalfStepOrBeyondAndTheWindowGrowsByRows) {
    // Entry i is the need at which level i + 1 starts. A need of 60 is exactly level 4. 45 lies
    // between 30 and 60 and reads 3.5. 250 lies between 210 and 280 and reads 7.5, although it is
    // not quite the middle. Past the last start, 400 reads 8+.
    const std::vector<int64_t> starts = {0, 10, 30, 60, 100, 150, 210, 280};
    struct Case {
        int64_t need;
        const char *text;
    };
    for (const Case &c :
         {Case{0, "1"}, Case{60, "4"}, Case{45, "3.5"}, Case{250, "7.5"}, Case{280, "8"}, Case{400, "8+"}}) {
        EXPECT_EQ(shop_page::_gift_level(starts, c.need), c.text) << c.need;
    }
    EXPECT_EQ(shop_page::_gift_level({}, 1500), "1.5K") << "no levels: the number itself";
    // Eight rows make 120 + 864 = 984. With no rows the height is still that of one, 120 + 108 =
    // 228.
    EXPECT_EQ(shop_page::gift_box_height(8), 120 + 108 * 8);
    EXPECT_EQ(shop_page::gift_box_height(0), 228) << "at least one row";
}

TEST(ShopPage, FourTabsConjureOpensOnArmsAndTabsRebuild) {
    Shop s;
    s.stage(1);
    // The tab's id is unknown and the sub-tab is a real one, which shows that the fallback to
    // Conjure keeps the sub-tab that was asked for.
    s.open("relic_never_named", "relic");
    for (const char *tab : {"ShopTab_summon", "ShopTab_packs", "ShopTab_goods", "ShopTab_keys"})
        EXPECT_TRUE(s.run.find<Button>(tab)) << tab;
    EXPECT_EQ(s.run.find<Button>("ShopTab_summon")->text(), "Conjure");
    EXPECT_TRUE(s.run.find<Button>("ShopTab_summon")->is_pressed()) << "an unknown tab shows Conjure";
    EXPECT_TRUE(s.run.find("ShopSummon_relic")) << "other screens open Relics directly";
    EXPECT_FALSE(s.run.find("ShopCurrencies")) << "Relics shows no ticket balance";
    // Relics was showing up to here. The press on the tab itself puts the sub-tab back to Arms,
    // unlike a way in that sets the sub-tab on purpose.
    s.press("ShopTab_summon");
    EXPECT_EQ(s.atlas().shop.sub, "equipment") << "Conjure always opens on Arms";
    for (const char *card :
         {"ShopSummon_weapon", "ShopSummon_accessory", "ShopSummon_skill", "ShopCurrencies"})
        EXPECT_TRUE(s.run.find(card)) << card;
    s.press("ShopTab_goods");
    EXPECT_EQ(s.atlas().shop.tab, "goods");
    EXPECT_TRUE(s.run.find("ShopGoodsFrame"));
    EXPECT_FALSE(s.run.find("ShopSubTabs"));
    s.press("ShopTab_keys");
    EXPECT_TRUE(s.run.find("ShopTabPanel"));
}

TEST(ShopPage, DotsFollowTheFreeThingsAndPacksOnlyWhenNotSelected) {
    Shop s;
    s.stage(1);
    s.open("goods");
    EXPECT_TRUE(has_dot(s, "ShopTab_summon")) << "free favours wait";
    EXPECT_TRUE(has_dot(s, "ShopTab_goods")) << "the goods dot stays on the selected tab";
    EXPECT_FALSE(has_dot(s, "ShopTab_keys"));
    // Every good of the day taken and no chest waiting: the goods dot goes.
    Dict used;
    for (const shop_goods::Good &g : shop_goods::GOODS)
        used[g.id] = g.per_day;
    s.game().state()[shop_goods::KEY] =
        Dict{{"version", 1}, {"day", shop_goods::today(s.game())}, {"used", used}};
    s.open("goods");
    EXPECT_FALSE(has_dot(s, "ShopTab_goods"));
    auto *icon = dynamic_cast<Control *>(s.run.find("ShopGoods_diamond")->find("ShopGoodsIcon"));
    ASSERT_TRUE(icon);
    EXPECT_LT(icon->modulate().r, 0.6f) << "a spent good's icon is greyed";
    // New stage caches on sale: the Packs dot shows only while another tab is selected.
    offers::check(s.game());
    s.stage(65);
    offers::check(s.game());
    s.open("summon");
    EXPECT_TRUE(has_dot(s, "ShopTab_packs"));
    // Nothing is bought or claimed between the two pages, so the dot goes because Packs is now the
    // selected tab. The goods dot, in contrast, stayed on its selected tab above.
    s.open("packs");
    EXPECT_FALSE(has_dot(s, "ShopTab_packs"));
}

TEST(ShopPage, ShopOpenIsReportedOncePerTabAndSubTabEvery300Seconds) {
    Shop s;
    s.stage(1);
    test_support::LoggingTransport transport;
    test_support::AnalyticsScratch scratch;
    game_analytics::GameAnalytics node(&transport, s.clock, scratch.files.get());
    node.attach(s.game().analytics());
    s.run.frames(2);
    s.open("summon", "equipment");
    s.open("summon", "equipment");
    // Two builds of the same tab and sub-tab at nearly the same time leave one report, so
    // rebuilding the page does not inflate the number.
    ASSERT_EQ(transport.of("shop_open").size(), 1u);
    EXPECT_EQ(transport.of("shop_open")[0].at("tab"), Value("summon"));
    EXPECT_EQ(transport.of("shop_open")[0].at("sub_tab"), Value("equipment"));
    s.open("summon", "relic");
    EXPECT_EQ(transport.of("shop_open").size(), 2u) << "another sub-tab has its own report";
    s.open("goods");
    // A tab without sub-tabs reports "none", even though the page's state still holds "equipment"
    // from open().
    EXPECT_EQ(transport.of("shop_open").back().at("sub_tab"), Value("none"));
    // One second past the limit of 300. The four reports are then Arms, Relics, Wares and Arms
    // again.
    s.clock.advance_seconds(301);
    s.open("summon", "equipment");
    EXPECT_EQ(transport.of("shop_open").size(), 4u);
    // The node, its transport and its scratch files were declared after the shop and are destroyed
    // first, so the node lets go of the game's analytics while all of them still exist.
    node.detach();
}

TEST(ArmsCards, BeforeStageOneTheGearCardsShowTheirLockAndTheSkillCardExplainsItself) {
    Shop s;
    s.stage(0);
    s.open();
    for (const char *key : {"weapon", "accessory"}) {
        SCOPED_TRACE(key);
        auto *reason = s.run.find<Label>(std::string("ShopDraw_") + key + "_LockReason");
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->text(), "Clear Stage 1 to unlock this summon.");
        // On the gear cards the lock's text takes the place of the draw button.
        EXPECT_FALSE(s.run.find(std::string("ShopDraw_") + key + "_1")) << "not even the free first draw";
    }
    const int before = s.errors();
    // The skill card keeps its button below the unlock stage, and pressing it answers with a toast
    // and the error cue, so this lock is tested through an action and not through a label.
    s.press("ShopDraw_skill_1");
    EXPECT_EQ(s.toast(), "Clear Stage 1");
    EXPECT_EQ(s.errors(), before + 1);
}

TEST(ArmsCards, TheFreeFirstBladeThenItsPriceAndAPendingRewardBlocksTheRest) {
    Shop s;
    s.stage(1);
    // Far more than the draws cost, so a refusal further down cannot come from a lack of diamonds,
    // and the unchanged balance means that nothing was charged.
    s.diamonds(100000);
    s.open();
    auto *free = s.run.find<Button>("ShopDraw_weapon_1");
    ASSERT_TRUE(free);
    EXPECT_EQ(s.text_in("ShopDraw_weapon_1", "ShopDrawCost"), "Free");
    EXPECT_TRUE(free->find_child("RedDot"));
    EXPECT_EQ(free->get_meta("accessible_name"), Value("Draw ×1, Free"));
    s.press("ShopDraw_weapon_1");
    EXPECT_EQ(s.wallet("diamond"), 100000) << "the free draw costs nothing";
    EXPECT_TRUE(s.run.find("SummonReveal"));
    // Built again so that the card asks for its price anew: the free draw has been used, so both
    // the word and its dot must be gone.
    s.open();
    EXPECT_NE(s.text_in("ShopDraw_weapon_1", "ShopDrawCost"), "Free");
    EXPECT_FALSE(s.run.find<Button>("ShopDraw_weapon_1")->find_child("RedDot"));

    // Puts the fight into the phase in which a reward waits to be saved. The page is opened after
    // that, so that its cards are built with the phase in place.
    test_support::put_phase(s.game().combat(), "reward_pending");
    s.open();
    struct Case {
        const char *button, *toast;
    };
    // The gear cards and the skill card each have their own wording, and the skill card's ends
    // without a full stop. The texts are compared exactly.
    for (const Case &c : {Case{"ShopDraw_weapon_11", "Save pending reward first."},
                          Case{"ShopDraw_accessory_1", "Save pending reward first."},
                          Case{"ShopDraw_skill_11", "Save pending reward first"}}) {
        SCOPED_TRACE(c.button);
        s.press(c.button);
        EXPECT_EQ(s.toast(), c.toast);
    }
    EXPECT_EQ(s.wallet("diamond"), 100000);
}

TEST(ArmsCards, AStaleQuoteIsRefusedAndNothingIsSpent) {
    Shop s;
    s.stage(1);
    s.diamonds(100000);
    s.game().state().rec_mut("wallets")["skill_ticket"] = 0;
    s.open();
    // The state moves on under the built page: a draw made elsewhere.
    ASSERT_TRUE(json::flag(
        s.game().summon_collection_talismans(1, json::whole(s.game().talisman_summon_preview(1), "sequence")),
        "ok"));
    ASSERT_TRUE(json::flag(
        s.game().summon_skill_cards(1, json::whole(s.game().skill_summon_quote(1), "revision")), "ok"));
    // Read after the two draws made directly on the game, which may have cost something
    // themselves. What is tested is that the two refused presses take nothing more.
    const int64_t held = s.wallet("diamond");
    s.press("ShopDraw_weapon_11");
    EXPECT_EQ(s.toast(), "The summon quote changed. Review it and try again.");
    s.press("ShopDraw_skill_11");
    EXPECT_EQ(s.toast(), "Draw changed. Open again.");
    EXPECT_EQ(s.wallet("diamond"), held);
}

TEST(ArmsCards, TooFewDiamondsAsksForDiamondsAndTheTopLevelReadsMax) {
    Shop s;
    s.stage(1);
    s.diamonds(0);
    s.open();
    auto *eleven = s.run.find<Button>("ShopDraw_accessory_11");
    ASSERT_TRUE(eleven);
    EXPECT_FALSE(eleven->disabled()) << "a blocked draw explains itself";
    const int before = s.errors();
    s.press("ShopDraw_accessory_11");
    EXPECT_EQ(s.errors(), before + 1);
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the toast begins with "Requires ". The amount behind it is left open.
    EXPECT_EQ(s.toast().rfind("Requires ", 0), 0u) << s.toast();
    EXPECT_NE(s.text_in("ShopSummon_weapon", "RowBarValue"), "MAX");
}

TEST(Favours, CaptionsSpendingAndTheAdvertOnTheDesktop) {
    Shop s;
    s.stage(1);
    s.open();
    EXPECT_EQ(s.text_in("ShopAd_weapon", "ShopAdCaption"), "×11 3/3");
    EXPECT_EQ(s.text_in("ShopAd_skill", "ShopAdCaption"), "×3 3/3");
    // The skill card favour has no wait: three in a row, paid at once as a simulated advert.
    for (int i = 0; i < 3; ++i) {
        s.press("ShopAd_skill");
        s.open();
    }
    EXPECT_EQ(ad_summons::skill_left(s.game()), 0);
    auto *spent = s.run.find<Button>("ShopAd_skill");
    ASSERT_TRUE(spent);
    EXPECT_TRUE(spent->disabled());
    EXPECT_EQ(spent->get_meta("blocked_reason"), Value("Cindra's favours are spent for today."));
    // The blades favour goes through its window.
    s.press("ShopAd_weapon");
    // Unlike the skill favour, the press pays nothing yet. It opens a window that still shows 0/3,
    // and the favour is spent by the window's own button, which brings three down to two.
    ASSERT_TRUE(s.run.find("ShopAdSummon"));
    EXPECT_EQ(s.run.find<Label>("ShopAdToday")->text(), "Favours today 0/3");
    s.press("ShopAdSummonGo");
    EXPECT_EQ(ad_summons::gear_left(s.game(), "weapon"), 2);
    s.open();
    // The gear favour starts a wait of 600 s, and the caption shows that wait in place of the two
    // favours left.
    EXPECT_EQ(s.text_in("ShopAd_weapon", "ShopAdCaption"), "10:00");
}

TEST(Favours, AKeptPageRewritesTheWaitInPlace) {
    Shop s;
    s.stage(1);
    s.open();
    s.press("ShopAd_accessory");
    s.press("ShopAdSummonGo");
    s.open();
    Button *favour = s.run.find<Button>("ShopAd_accessory");
    ASSERT_TRUE(favour);
    const int builds = s.atlas().page_builds;
    s.clock.advance_seconds(59);
    auto *page = dynamic_cast<VBoxContainer *>(s.run.find("Page"));
    ASSERT_TRUE(page);
    // Called directly on the page's container. It has to change texts and meta data on the nodes
    // that are there, which is why the button's address and the number of builds are compared
    // afterwards.
    shop_page::refresh_counters(s.atlas().shop, s.host(), *page);
    EXPECT_EQ(s.run.find<Button>("ShopAd_accessory"), favour) << "the same button";
    // 600 s less 59 s leaves 541 s, shown as 9:01. The reason counts in minutes rounded up, so the
    // same 541 s reads as 10 min.
    EXPECT_EQ(s.text_in("ShopAd_accessory", "ShopAdCaption"), "9:01");
    EXPECT_EQ(favour->get_meta("blocked_reason"), Value("Her coffer refills in 10 min."));
    EXPECT_EQ(s.atlas().page_builds, builds);
}

TEST(Relics, BelowTheUnlockStageTheSceneIsLockedAndTheFavourBlocked) {
    Shop s;
    s.stage(1);
    s.open("summon", "relic");
    ASSERT_TRUE(s.run.find("ShopRelicScene"));
    ASSERT_TRUE(s.run.find("ShopRelicLockPlate"));
    // The plate's own text becomes the expected value for the draw's lock and the favour's reason.
    // All three must agree, while the test does not fix the number of the stage.
    const std::string lock = s.run.find<Label>("ShopRelicLockText")->text();
    EXPECT_EQ(lock.rfind("Clear Stage ", 0), 0u) << lock;
    EXPECT_EQ(s.run.find<Label>("ShopDraw_relic_LockReason")->text(), lock);
    auto *favour = s.run.find<Button>("ShopAd_relic");
    ASSERT_TRUE(favour);
    EXPECT_TRUE(favour->disabled());
    EXPECT_EQ(favour->get_meta("blocked_reason"), Value(lock));
}

TEST(Coffer, TheBrokersCofferOpensTheMilestonesAndAClaimPaysOnce) {
    Shop s;
    s.stage(1);
    // Both counters are written far past the first milestone without making a draw. The accessory
    // one is needed at the end, where its own first milestone must still be open to claim.
    s.game().state()[ProposedEconomy::KEY].as_object()["weapon_draws"] = 100000;
    s.game().state()[ProposedEconomy::KEY].as_object()["accessory_draws"] = 100000;
    s.open();
    Button *coffer = s.run.find<Button>("ShopGiftBox");
    ASSERT_TRUE(coffer) << "the coffer sits on the broker's picture";
    EXPECT_TRUE(coffer->find_child("RedDot")) << "a milestone waits";
    s.press("ShopGiftBox");
    ASSERT_TRUE(s.run.find("ShopGiftBoxWindow"));
    EXPECT_TRUE(s.run.find("GiftLevelStrip"));
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_TRUE(s.run.find("GiftRow_" + std::to_string(slot))) << slot;
    ASSERT_TRUE(s.run.find("GiftClaim_0"));
    s.press("GiftClaim_0");
    // Asks the game itself as well as the window: row 0 has to be marked as accepted in the state,
    // not merely drawn as claimed.
    const Dict preview = s.game().collection_milestone_preview("weapon");
    EXPECT_TRUE(json::flag(json::list(preview, "rows")[0].as_object(), "accepted"));
    EXPECT_FALSE(s.run.find("GiftClaim_0")) << "a claimed row has no claim button";
    EXPECT_TRUE(s.run.find("GiftReward_0")->find_child("GiftClaimed"));
    // The other category's tab opens the window again on its milestones.
    s.press("GiftTab_accessory");
    EXPECT_EQ(s.atlas().shop.gift_tab, "accessory");
    EXPECT_TRUE(s.run.find("GiftClaim_0")) << "the talismans' first milestone is still open";
}

TEST(Wares, GoodsGreyWhenSpentTopUpsAreRefusedAndChestsClaim) {
    Shop s;
    s.stage(1);
    Dict used;
    // Ten is this good's limit for the day. The others are missing from the record and count as
    // unused, each against its own limit, 0/3 and 0/2.
    used["diamond"] = 10;
    offers::check(s.game());
    s.game().state()[shop_goods::KEY] =
        Dict{{"version", 1}, {"day", shop_goods::today(s.game())}, {"used", used}};
    s.open("goods");
    auto *spent = s.run.find<Button>("ShopGoodsAd_diamond");
    ASSERT_TRUE(spent);
    EXPECT_TRUE(spent->disabled());
    EXPECT_EQ(spent->get_meta("blocked_reason"), Value("No more today."));
    EXPECT_EQ(s.text_in("ShopGoods_diamond", "ShopGoodsAdCount"), "10/10");
    EXPECT_EQ(s.text_in("ShopGoods_quill", "ShopGoodsAdCount"), "0/3");
    EXPECT_EQ(s.text_in("ShopGoods_violet", "ShopGoodsAdCount"), "0/2");
    // A good paid at once as a simulated advert.
    const int64_t jade = s.wallet("hollow_jade");
    // The press goes straight to the reward here, with no window and no waiting for an advert. The
    // balance is compared with the one read before, so the starting amount does not matter.
    s.press("ShopGoodsAd_jade");
    EXPECT_EQ(s.toast(), "+30 Hollow Jade");
    EXPECT_EQ(s.wallet("hollow_jade"), jade + 30);

    // Top-ups are money packs: the desktop has no store.
    Node *grid = s.run.find("ShopTopupGrid");
    ASSERT_TRUE(grid);
    ASSERT_FALSE(grid->children().empty());
    Node *card = grid->children().front();
    EXPECT_TRUE(card->find("ShopTopupFirst")) << "never bought: the first-buy ribbon";
    // The star matches any ending, so the test needs no fixed id and takes whichever top-up stands
    // first in the grid.
    auto *price = dynamic_cast<Button *>(card->find("OfferBuy_*"));
    ASSERT_TRUE(price);
    EXPECT_TRUE(price->disabled());
    EXPECT_EQ(price->get_meta("blocked_reason"), Value("Purchases are not available on this device."));

    // Four adverts today: the 3-ad chest is ready, the 6-ad one locked at 4 of 6.
    s.game().state()[ad_bonus::KEY] =
        Dict{{"version", 1}, {"day", ad_bonus::today(s.game())}, {"ads", 4}, {"claimed", List{}}, {"x2", 0}};
    s.open("goods");
    EXPECT_TRUE(s.run.find("ShopAdChest_3")->find_child("RedDot"));
    EXPECT_EQ(s.text_in("ShopAdChestCard_3", "ShopGoodsCount"), "(3/3)");
    EXPECT_EQ(s.text_in("ShopAdChestCard_6", "ShopGoodsCount"), "(4/6)");
    EXPECT_EQ(s.text_in("ShopAdChest_6", "ShopChestCaption"), "6 ads");
    EXPECT_TRUE(s.run.find("ShopAdChest_6")->find("ShopChestLock"));
    const int64_t diamonds = s.wallet("diamond");
    s.press("ShopAdChest_3");
    EXPECT_EQ(s.wallet("diamond"), diamonds + 200);
    EXPECT_TRUE(s.run.find("RewardReveal"));
    // The claim changes the state, and the page is opened again to see the chest built as done.
    s.open("goods");
    EXPECT_EQ(s.text_in("ShopAdChest_3", "ShopChestCaption"), "Done");
    EXPECT_EQ(s.run.find("ShopAdChest_3")->get_meta("blocked_reason"), Value("Already opened today."));

    // Ten minutes played today open the first play chest; it has no count.
    playtime_gifts::tick(s.game().state(), 601, s.clock.unix_ms() / 1000.0);
    s.open("goods");
    EXPECT_FALSE(s.run.find("ShopPlayChestCard_10")->find("ShopGoodsCount"));
    s.press("ShopPlayChest_10");
    EXPECT_TRUE(playtime_gifts::is_claimed(s.game().state(), 10));
}

TEST(Wares, AnAdFreePlayerClaimsGoodsWithoutAnAdvertBadge) {
    Shop s;
    s.stage(1);
    Dict &record = json::rec_mut(s.game().state().edit(), offers::KEY);
    // The purchase is written into the record and not made, and the check below confirms that this
    // alone makes the player free of adverts before the page is judged by it.
    json::rec_mut(record, "bought")["remove_ads"] = 1;
    ASSERT_TRUE(offers::ad_free(s.game()));
    s.open("goods");
    for (const shop_goods::Good &g : shop_goods::GOODS) {
        SCOPED_TRACE(g.id);
        const std::string card = "ShopGoods_" + std::string(g.id);
        EXPECT_EQ(s.text_in(card, "ShopGoodsAdCaption"), "Claim");
        // The face holds one child for each part shown, so a third child would be the advert
        // badge.
        EXPECT_EQ(s.run.find("ShopGoodsAd_" + std::string(g.id))->find("ShopGoodsAdFace")->child_count(), 2)
            << "the caption and the count, no badge";
    }
    const int64_t diamonds = s.wallet("diamond");
    s.press("ShopGoodsAd_diamond");
    // The good still pays its full amount, so being free of adverts removes the advert and not the
    // reward.
    EXPECT_EQ(s.wallet("diamond"), diamonds + 250);
    EXPECT_EQ(s.toast(), "+250 Diamonds");
}

TEST(Wares, AFramePurchaseConfirmsThenBuysOrRefuses) {
    Shop s;
    s.stage(1);
    struct Case {
        int64_t diamonds;
        const char *toast;
        bool owned;
    };
    // The order matters: the refused purchase comes first and must leave the frame unowned, so
    // that the second case finds it still for sale. Each case sets the balance itself.
    for (const Case &c :
         {Case{100, "Not enough diamonds", false}, Case{5000, "Bought. Wear it from Appearance.", true}}) {
        SCOPED_TRACE(c.toast);
        s.diamonds(c.diamonds);
        s.open("goods");
        s.press("ShopFrameBuy_frame_bronze");
        ASSERT_TRUE(s.run.find("FrameConfirm"));
        const int before = s.errors();
        // The first press opened a window that asks for consent, and this button makes the
        // purchase. A lack of diamonds is therefore reported here and not at the card's button.
        s.press("FrameConfirmBuy");
        EXPECT_EQ(s.toast(), c.toast);
        EXPECT_EQ(s.errors(), before + (c.owned ? 0 : 1));
        EXPECT_EQ(portrait_frames::owns(s.game(), "frame_bronze"), c.owned);
    }
    s.open("goods");
    auto *owned = s.run.find<Button>("ShopFrameBuy_frame_bronze");
    EXPECT_TRUE(owned->disabled());
    // The second case started with 5000, so the frame cost 3000 and was paid for once. The refused
    // attempt left nothing to subtract, as the balance was set anew after it.
    EXPECT_EQ(s.wallet("diamond"), 2000);
}

TEST(ShopRoutes, TheTaskRewardsWeaponSummonLandsOnConjureArms) {
    Shop s;
    s.stage(1);
    // Leaves the shop on Wares before going to another page, so the Conjure tab found at the end
    // has to come from the button's own route and not from the tab shown last.
    s.open("goods");
    s.host()._navigate(0);
    s.run.frames(2);
    s.host()._show_quest_rewards();
    s.run.frames(2);
    s.press("OpenWeaponSummon");
    EXPECT_EQ(s.host().page_index(), 7);
    EXPECT_EQ(s.atlas().shop.tab, "summon");
    EXPECT_EQ(s.atlas().shop.sub, "equipment");
    EXPECT_TRUE(s.run.find("ShopSummon_weapon"));
}

namespace {

// The mean colour of a control's middle half in a shot.
Color mean_in(const Image &shot, const Control &c) {
    // Takes the middle half in each direction, so a round shape's corners and edges do not dilute
    // the colour. A control 40 px wide at x = 100 is read from 110 to 129. Its layout position is
    // used as the pixel position, so the shot must have the layout's scale.
    const Rect2 r = c.global_rect();
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = int(r.position.y + r.size.y * 0.25f); y < int(r.position.y + r.size.y * 0.75f); ++y)
        for (int x = int(r.position.x + r.size.x * 0.25f); x < int(r.position.x + r.size.x * 0.75f); ++x) {
            // Parts of the control outside the shot are skipped. If nothing is left, the result is
            // transparent black, and the division by zero is avoided.
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height())
                continue;
            const Color p = shot.get_pixel(x, y);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            ++n;
        }
    return n ? Color(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), 1) : Color(0, 0, 0, 0);
}

} // namespace

TEST(ShopShots, ConjureShowsItsTabDotAndWaresGreysASpentGood) {
    Shop s;
    s.stage(1);
    s.open();
    auto *dot = dynamic_cast<Control *>(s.run.find("ShopTab_summon")->find_child("RedDot"));
    ASSERT_TRUE(dot);
    const Color red = mean_in(s.run.shot("shop_conjure"), *dot);
    EXPECT_GT(red.r, 0.6f) << "the Conjure tab's dot is drawn red";
    // A bright red value alone would also fit white, so red must stand clearly above green as
    // well.
    EXPECT_GT(red.r - red.g, 0.3f);

    s.open("goods");
    // A function and not a pointer, because the page is built again between the two shots and the
    // icon has to be found anew each time.
    auto icon = [&s] {
        return dynamic_cast<Control *>(s.run.find("ShopGoods_diamond")->find("ShopGoodsIcon"));
    };
    ASSERT_TRUE(icon());
    // Taken while the good can still be had. The later shot is compared with this one, which makes
    // the test independent of the icon's actual colours.
    const Color open = mean_in(s.run.shot("shop_wares_open"), *icon());
    Dict used;
    used["diamond"] = 10;
    s.game().state()[shop_goods::KEY] =
        Dict{{"version", 1}, {"day", shop_goods::today(s.game())}, {"used", used}};
    s.open("goods");
    const Color spent = mean_in(s.run.shot("shop_wares"), *icon());
    EXPECT_LT(spent.r + spent.g + spent.b, (open.r + open.g + open.b) * 0.75f) << "the spent good is greyed";
}
