// The spirit, skill card, relic, talisman and milestone summon windows in the running game, headless:
// the free advert pull counts down and pays through the desktop's simulated advert, the largest spirit
// repeat waits for its Diamonds; skill cards show their fixed chips, their funding and their odds per
// skill; three relics share the odds and a relic repeat that cannot run is disabled; the talisman
// odds keep the browsed level; a talisman reveal repeats by the offered packs and a window reached
// from the shop closes on back; the milestones button counts what can be claimed and a claim on a
// changed sequence is refused. Each window is shot once and probed.

#include "debug/summon_windows_scene.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/shop/economy_summon_panel.h"
#include "screens/shop/equipment_summon_chrome.h"
#include "screens/skills/skill_summons_ui.h"
#include "screens/spirits/spirit_summon_ui.h"
#include "shop/ad_summons.h"
#include "shop/proposed_economy.h"
#include "skills/skill_progression.h"
#include "spirits/spirit_summon.h"
#include "support/owned_spirits.h"
#include "ui/host_modals.h"
#include "ui/summon_reveal.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;
namespace esp = economy_summon_panel;

// The fixture behind the tests here: it starts a game over a scratch folder, and its helpers write
// balances straight into the live state and read the screen back by node name. Wallet changes made
// after a window is open are followed by showing that window again before its prices are checked.
struct Summons {
    // The folder has to be declared before the run, because the run's initialiser reads
    // data.str(). Members are destroyed in reverse order, so the game goes first and the folder
    // after it.
    Scratch data;
    GameRun run{data.str()};
    Summons() {
        create(run);
        run.frames(2);
        run.game().state()["highest_stage"] = 20;
    }
    GameState &game() { return run.game(); }
    // Sets the balance and does not add to it, so a test can lower it halfway, as the step from
    // 20,000 to 15,400 does.
    void diamonds(int64_t n) { game().state().rec_mut("wallets")["diamond"] = n; }
    void wallet(const char *id, int64_t n) { game().state().rec_mut("wallets")[id] = n; }
    // With `under` the search stays inside that node, which matters for names that repeat, such as
    // RewardAmount in the draw buttons. A null `under`, which a failed lookup also gives, searches
    // the whole screen. A missing node or one that is not a Label gives "", so the caller's
    // comparison fails without a null being dereferenced.
    std::string text(std::string_view name, Node *under = nullptr) {
        auto *label = dynamic_cast<Label *>(under ? under->find(std::string(name)) : run.find(name));
        return label ? label->text() : "";
    }
    std::string caption(std::string_view button) {
        auto *b = run.find<Button>(button);
        return b ? b->text() : "";
    }
    std::string toast() { return text("NotificationRow"); }
    // Skips the reveal, advances it by 30 and runs two frames, so that the repeat buttons can be
    // looked up afterwards. The ASSERT needs a void function and leaves just this helper: the
    // calling test still goes on.
    void finish_reveal() {
        summon_reveal::SummonReveal *reveal = summon_reveal::find(run.screen());
        ASSERT_TRUE(reveal);
        reveal->skip();
        reveal->advance(30);
        run.frames(2);
    }
    // The price is read inside the button for this count, since several repeats can stand side by
    // side. The null check is needed because text() would otherwise search the whole screen and
    // could return another button's price. A repeat that is not offered gives "".
    std::string repeat_price(int count) {
        Node *b = run.find("RevealRepeat" + std::to_string(count));
        return b ? text("RepeatPrice", b) : "";
    }
    // A pixel of the shot a little inside a control's left edge, halfway down.
    static Color inside(const Image &shot, const Control &c) {
        // A control at left 100 and top 200 with a height of 40 is read at (106, 220).
        const Rect2 r = c.global_rect();
        return shot.get_pixel(int(r.left() + 6), int(r.top() + r.size.y * 0.5f));
    }
};

// True when red leads blue by more than 0.05, with channels running from 0 to 1. A grey of 0.5 in
// all channels fails, while red 0.5 over blue 0.4 passes.
bool warm(Color c) {
    return c.r > c.b + 0.05f;
}

TEST(SpiritSummonWindow, TheAdvertPullCountsDownAndPaysOnTheDesktop) {
    Summons s;
    s.game().state()["bound_lanterns"] = test_support::own_shipped_spirits(s.game(), 2);
    s.diamonds(20'000);
    spirit_summon_ui::show(s.run.screen());
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(spirit_summon_ui::NAME));
    EXPECT_EQ(s.caption("SpiritSummonAd"), "FREE ×1  3/3");
    EXPECT_EQ(s.text("SpiritSummonBonusLine"), "Summon Bonus: Legendary Random +1");
    // No advert plugin on the desktop: the simulated advert pays the free pull at once.
    s.run.tap("SpiritSummonAd");
    s.run.frames(1);
    EXPECT_EQ(ad_summons::family_left(s.game(), spirit_summon_ui::AD_FAMILY), 2);
    // The free pull still counts as a pull in the spirit record, although the wallet below stays
    // at 20,000.
    EXPECT_EQ(json::whole(spirit_summon::view(s.game().state()), "count"), 1);
    EXPECT_EQ(json::whole(json::rec(s.game().state(), "wallets"), "diamond"), 20'000)
        << "the free pull is free";
    s.finish_reveal();
    // With 20,000 Diamonds all three repeats; Done shows the pull as the latest result.
    for (int n : {1, 11, 33})
        EXPECT_TRUE(s.run.find("RevealRepeat" + std::to_string(n))) << n;
    s.run.tap("RevealConfirm");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find("SpiritSummonLast"));
    // One pull has been made, so the latest result holds one entry.
    EXPECT_EQ(s.run.find("SpiritSummonLast")->child_count(), 1);
    EXPECT_EQ(s.caption("SpiritSummonAd"), "FREE ×1  2/3");

    // A paid pull that leaves less than 15,000 Diamonds offers no ×33 repeat.
    s.diamonds(15'400);
    // The balance starts above the 15,000 limit and falls below it through the pull itself, so
    // this shows that the repeats are judged on what is left after paying.
    spirit_summon_ui::show(s.run.screen());
    s.run.frames(2);
    s.run.tap("SpiritSummon1");
    s.finish_reveal();
    EXPECT_TRUE(s.run.find("RevealRepeat11"));
    EXPECT_FALSE(s.run.find("RevealRepeat33"));
}

TEST(SpiritSummonWindow, TheOddsShowEveryGradeAndTheShotFramesThem) {
    Summons s;
    s.game().state()["bound_lanterns"] = test_support::own_shipped_spirits(s.game(), 2);
    spirit_summon_ui::show(s.run.screen());
    s.run.frames(2);
    // The odds are opened through the window's own button and not directly, so that back has a
    // window to return to at the end.
    s.run.tap("SpiritOddsButton");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(spirit_summon_ui::ODDS_NAME));
    struct Case {
        int grade;
        const char *chance;
    };
    // The strings also fix the format: trailing zeros are dropped, so the second grade reads 8.2%
    // and not 8.20%.
    for (const Case &c : {Case{1, "89.55%"}, Case{2, "8.2%"}, Case{5, "0.15%"}})
        EXPECT_EQ(s.text("SpiritOddsChance" + std::to_string(c.grade)), c.chance) << c.grade;
    const Image shot = s.run.shot("spirit_odds");
    ASSERT_GT(shot.width(), 0);
    // The Legendary chance is drawn in its orange.
    Control *legendary = s.run.find("SpiritOddsChance5");
    const Rect2 r = legendary->global_rect();
    bool orange = false;
    // Walks the middle row of the label from left to right and stops at the first orange pixel.
    // Much of that row is background or blended glyph edge, so one hit is enough.
    for (int x = int(r.left()); x < int(r.right()) && !orange; ++x) {
        const Color c = shot.get_pixel(x, int(r.top() + r.size.y * 0.5f));
        // The green band is what tells orange from its neighbours: white (1, 1, 1) is too high in
        // green and pure red (1, 0, 0) too low.
        orange = c.r > 0.8f && c.g > 0.5f && c.g < 0.75f && c.b < 0.35f;
    }
    EXPECT_TRUE(orange);
    s.run.back();
    s.run.frames(1);
    EXPECT_TRUE(s.run.find(spirit_summon_ui::NAME)) << "leaving the odds comes back";
}

TEST(SkillCardSummon, ChipsFundingAndRepeatPrices) {
    Summons s;
    s.wallet("skill_ticket", 5);
    s.diamonds(10'000);
    skill_summons_ui::show_page(s.run.screen());
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(skill_summons_ui::NAME));
    Node *rates = s.run.find("SkillCardRates");
    ASSERT_TRUE(rates);
    // Asserted and not just expected, because the loop below indexes six children.
    ASSERT_EQ(rates->child_count(), 6);
    // The six chances add up to 100: 40 + 30 + 20 + 8 + 1 + 1.
    const char *chips[] = {"40%", "30%", "20%", "8%", "1%", "1%"};
    for (int i = 0; i < 6; ++i) {
        Node *chip = rates->children()[size_t(i)];
        std::string shown;
        // The loop does not stop at a match, so in a chip with several labels the last one is
        // compared.
        for (Node *n : chip->children())
            if (auto *l = dynamic_cast<Label *>(n))
                shown = l->text();
        EXPECT_EQ(shown, chips[i]) << i;
    }
    // Both draw buttons hold a RewardAmount, so the lookup is limited to the named button. Five
    // tickets cover the single draw, priced at 1, but not the eleven, which are priced at 3,000 in
    // Diamonds.
    auto amount = [&](const char *button) { return s.text("RewardAmount", s.run.find(button)); };
    EXPECT_EQ(amount("SkillCardDraw1"), "×1 · 1");
    EXPECT_EQ(amount("SkillCardDraw11"), "×11 · 3,000");

    s.run.tap("SkillCardDraw1");
    s.finish_reveal();
    // Four tickets left: every repeat is priced in Diamonds, in plain digits.
    EXPECT_EQ(s.repeat_price(33), "9000");
    // The price per card is the same in both packs: 33 cards cost three times 3,000.
    EXPECT_EQ(s.repeat_price(11), "3000");

    // A draw that cannot be paid reopens the window with the reason.
    s.wallet("skill_ticket", 0);
    s.diamonds(200);
    skill_summons_ui::show_page(s.run.screen());
    s.run.frames(2);
    // The button stays enabled though the draw cannot be paid, since the tap is what brings up the
    // reason.
    EXPECT_FALSE(s.run.find<Button>("SkillCardDraw1")->disabled());
    s.run.tap("SkillCardDraw1");
    s.run.frames(1);
    EXPECT_EQ(s.text("SkillCardMessage"), "More Skill Summon Tickets needed");
}

TEST(SkillCardSummon, TheOddsSplitEachRarityOverItsSkillsAndOpenOneGridAtATime) {
    // 40% shared by seven skills is 5.714...%, shown with two decimals.
    EXPECT_EQ(window_kit::fmt_pct(skill_summons_ui::cell_chance(40, 7)), "5.71%");
    Summons s;
    skill_summons_ui::details(s.run.screen());
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(skill_summons_ui::ODDS_NAME));
    // The number of common skills comes from the game's data, so the expected chance follows the
    // pool when skills are added or removed.
    const size_t commons = skill_progression::pool(s.game(), 0).size();
    ASSERT_GT(commons, 0u);
    Node *grid = s.run.find("SkillOddsGrid_Common");
    // The grid is in the tree with its cells even while it is closed, so it can be counted before
    // the first tap. Opening it changes its visibility.
    ASSERT_TRUE(grid);
    EXPECT_EQ(size_t(grid->child_count()), commons);
    EXPECT_EQ(s.text("SkillOddsCellChance", grid),
              window_kit::fmt_pct(skill_summons_ui::cell_chance(40, int64_t(commons))));
    auto shown = [&](const char *name) { return s.run.find<Control>(name)->is_visible(); };
    EXPECT_FALSE(shown("SkillOddsGrid_Common"));
    s.run.tap("SkillOdds_Common");
    EXPECT_TRUE(shown("SkillOddsGrid_Common"));
    // Opening one rarity closes the other, and a second tap on the open one closes it, leaving
    // both grids hidden.
    s.run.tap("SkillOdds_Epic");
    EXPECT_TRUE(shown("SkillOddsGrid_Epic"));
    EXPECT_FALSE(shown("SkillOddsGrid_Common"));
    s.run.tap("SkillOdds_Epic");
    EXPECT_FALSE(shown("SkillOddsGrid_Epic"));
}

TEST(RelicSummons, OddsAreEvenAndARepeatThatCannotRunIsDisabled) {
    Summons s;
    s.diamonds(120);
    esp::_relic_odds(s.run.screen());
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(esp::RELIC_ODDS));
    // Three relics share 100% evenly. The chance label has the same name in the three rows, so it
    // is read inside the row of its relic.
    for (const char *id : {"relic_cinder", "relic_bastion", "relic_eye"})
        EXPECT_EQ(s.text("RelicOddsChance", s.run.find(std::string("RelicOdds_") + id)), "33.33%") << id;
    s.run.back();
    s.run.frames(1);
    EXPECT_TRUE(s.run.find(esp::RELIC_HALL)) << "away from the shop the odds lead back to the hall";

    // 120 Diamonds pay one relic (50) but not eleven (500).
    const Dict quote = s.game().relic_summon_preview(1);
    // The sequence of the preview is handed back with the draw and ties it to the state that was
    // quoted.
    const Dict drawn = s.game().summon_relics(1, json::whole(quote, "sequence"));
    ASSERT_TRUE(json::flag(drawn, "ok")) << json::text(drawn, "message");
    esp::_relic_results(s.run.screen(), drawn);
    s.finish_reveal();
    ASSERT_TRUE(s.run.find<Button>("RevealRepeat1"));
    ASSERT_TRUE(s.run.find<Button>("RevealRepeat11"));
    // The draw took 50 of the 120 Diamonds. The 70 left pay for another single relic but not for
    // eleven. This reveal keeps the unaffordable repeat as a disabled button, whereas the spirit
    // and talisman reveals leave it out.
    EXPECT_FALSE(s.run.find<Button>("RevealRepeat1")->disabled());
    EXPECT_TRUE(s.run.find<Button>("RevealRepeat11")->disabled());
}

TEST(RelicSummons, TheHallLevelsARelicWithASpareCopy) {
    Summons s;
    GameState &game = s.game();
    // The economy record must exist before its relics are written, so ensure() comes before
    // rec_mut().
    game.part<ProposedEconomy>().ensure(game.state().edit());
    Dict &relics = json::rec_mut(json::rec_mut(game.state().edit(), ProposedEconomy::KEY), "relics");
    relics["relic_cinder"] = Dict{{"level", 1}, {"xp", 0}, {"copies", 3}};
    relics["relic_bastion"] = Dict{{"level", 1}, {"xp", 0}, {"copies", 1}};
    esp::show_relic_hall(s.run.screen());
    s.run.frames(2);
    auto *cinder = s.run.find<Button>("RelicEnhance_relic_cinder");
    auto *bastion = s.run.find<Button>("RelicEnhance_relic_bastion");
    ASSERT_TRUE(cinder && bastion);
    // The first copy is the relic itself and the rest are spare: three copies show ×2, and a
    // single copy shows ×0 and disables the button.
    EXPECT_EQ(s.text("PriceAmount", cinder), "×2");
    EXPECT_FALSE(cinder->disabled());
    EXPECT_EQ(s.text("PriceAmount", bastion), "×0");
    EXPECT_TRUE(bastion->disabled());
    EXPECT_TRUE(s.run.find("RelicHall_relic_cinder")->find("RelicEffectNext"));
    EXPECT_FALSE(s.run.find("RelicHall_relic_eye")->find("RelicEffectNext")) << "a relic never drawn";
    const Image shot = s.run.shot("relic_hall_levels");
    EXPECT_TRUE(warm(Summons::inside(shot, *cinder))) << "the levelable button wears the ember plate";
    s.run.tap("RelicEnhance_relic_cinder");
    s.run.frames(1);
    const Dict &after =
        json::rec(json::rec(json::rec(game.state(), ProposedEconomy::KEY), "relics"), "relic_cinder");
    // The spare is spent whether or not the attempt succeeds: copies go from 3 to 2 in both cases.
    EXPECT_EQ(json::whole(after, "copies"), 2) << "one spare spent";
    // Levelling up can fail by chance, so either message passes, and the toast is printed when
    // neither matches.
    EXPECT_TRUE(s.toast() == "Success! Lv.2" || s.toast() == "The relic resisted.") << s.toast();
    EXPECT_TRUE(s.run.find(esp::RELIC_HALL));
}

TEST(TalismanSummons, TheOddsKeepTheBrowsedLevelAndTheRevealRepeatsByPack) {
    Summons s;
    s.diamonds(400);
    esp::_weapon_odds(s.run.screen(), "accessory");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(esp::DRAW_ODDS));
    EXPECT_EQ(s.text("WeaponOddsProgress"), "Talismans · Draw Lv.1");
    EXPECT_TRUE(s.run.find<Button>("WeaponOddsPrev")->disabled());
    s.run.tap("WeaponOddsNext");
    s.run.frames(1);
    EXPECT_EQ(s.text("WeaponOddsProgress"), "Talismans · Draw Lv.2");
    // Closed directly and not through back, so that the next call builds the window anew and the
    // level has to come from what was remembered.
    s.run.screen()._close_modal();
    esp::_weapon_odds(s.run.screen(), "accessory");
    s.run.frames(1);
    EXPECT_EQ(s.text("WeaponOddsProgress"), "Talismans · Draw Lv.2")
        << "the browsed level outlives the window";
    esp::_weapon_odds(s.run.screen(), "weapon");
    s.run.frames(1);
    EXPECT_EQ(s.text("WeaponOddsProgress"), "Blades · Draw Lv.1")
        << "another category starts at the player's";
    // The pairs go in by rising grade and come out with the highest grade first.
    EXPECT_EQ(esp::grade_line({{1, 10}, {2, 20}, {3, 30}, {4, 40}}),
              "G4 40%  ·  G3 30%  ·  G2 20%  ·  G1 10%");

    // A ×1 draw with 400 Diamonds: the packs are 11 and 33, and 33 cannot be paid, so only 11 repeats.
    esp::show_talisman(s.run.screen());
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(esp::TALISMANS));
    ASSERT_TRUE(s.run.find("TalismanDraw33"));
    s.run.tap("TalismanDraw1");
    s.finish_reveal();
    EXPECT_TRUE(s.run.find("RevealRepeat11"));
    EXPECT_FALSE(s.run.find("RevealRepeat33"));
    // The repeats follow the packs on offer and not the size of the draw just made, so a single
    // draw has no ×1 repeat.
    EXPECT_FALSE(s.run.find("RevealRepeat1"));
    EXPECT_EQ(s.repeat_price(11), "300");

    // Reached from the shop page, back only closes the window.
    s.run.screen()._navigate(esp::SHOP_ROUTE);
    s.run.frames(2);
    esp::show_talisman(s.run.screen());
    s.run.frames(2);
    // The page index must still be the shop's afterwards. The relic odds opened away from the shop
    // behave differently and lead back to the hall.
    s.run.back();
    s.run.frames(1);
    EXPECT_FALSE(s.run.find(esp::TALISMANS));
    EXPECT_EQ(s.run.screen().page_index(), esp::SHOP_ROUTE);
}

TEST(SummonMilestones, TheButtonCountsClaimsAndAStaleClaimIsRefused) {
    Summons s;
    GameState &game = s.game();
    game.part<ProposedEconomy>().ensure(game.state().edit());
    const List rows = json::list(game.collection_milestone_preview("accessory"), "rows");
    // The threshold is read from the preview and not written here, so the test holds when the
    // milestone table changes. Setting the count to exactly this value makes the first two rows
    // claimable, since a requirement is met on equality.
    const int64_t second = json::whole(rows[1].get_object(), "draws_required");
    json::rec_mut(game.state().edit(), ProposedEconomy::KEY)["accessory_draws"] = second;
    int64_t ready = 0;
    // A second preview is needed because the first was taken before the draw count was raised.
    const Dict fresh = game.collection_milestone_preview("accessory");
    for (const Value &v : json::list(fresh, "rows"))
        ready += json::flag(v.get_object(), "ok");
    ASSERT_EQ(ready, 2);
    const window_kit::ButtonSpec spec = esp::_milestone_spec(s.run.screen(), "accessory");
    EXPECT_EQ(spec.text, "MILESTONES | 2");
    EXPECT_TRUE(spec.primary);
    // The blades have nothing to claim, so their button has no count and is not primary.
    EXPECT_FALSE(esp::_milestone_spec(s.run.screen(), "weapon").primary);
    EXPECT_EQ(esp::_milestone_spec(s.run.screen(), "weapon").text, "MILESTONES");

    esp::show_milestones(s.run.screen(), "accessory");
    s.run.frames(2);
    ASSERT_TRUE(s.run.find(esp::MILESTONES));
    // A talisman draw made after the window was built changes the sequence: the claim is refused.
    s.diamonds(1000);
    // The draw goes through the game and not through the window, so the open window keeps its old
    // sequence and its next claim is stale.
    const Dict quote = game.talisman_summon_preview(1);
    ASSERT_TRUE(json::flag(game.summon_collection_talismans(1, json::whole(quote, "sequence")), "ok"));
    s.run.tap("ClaimSummonMilestone_0");
    s.run.frames(1);
    EXPECT_EQ(s.text("SummonMilestoneMessage"), "Rewards changed. Review again.");
    // The rebuilt window claims on its fresh quote.
    s.run.tap("ClaimSummonMilestone_0");
    s.run.frames(1);
    EXPECT_EQ(s.text("SummonMilestoneMessage"), "Milestone reward received.");
    EXPECT_TRUE(s.run.find<Button>("ClaimSummonMilestone_0")->disabled());
    const Image shot = s.run.shot("talisman_milestones");
    // Two rows were ready and one has been claimed, so the second still has a live button to
    // probe.
    EXPECT_TRUE(warm(Summons::inside(shot, *s.run.find<Control>("ClaimSummonMilestone_1"))))
        << "the claimable row's button wears the ember plate";
}

} // namespace

namespace {

// The talisman window's header adapter is one per overlay, and the wallet keeps to the header's room.
TEST(EquipmentSummonChrome, OneAdapterPerOverlayAndAWalletWithinTheHeader) {
    // A wallet that fits keeps its wanted width. One that is too wide is cut to the header less
    // the two other values, 400 - 6 - 20 = 374. Where that goes negative, 10 - 6 - 20 = -16, the
    // width is held at 1.
    EXPECT_EQ(equipment_summon_chrome::wallet_width(120, 400, 6, 20), 120);
    EXPECT_EQ(equipment_summon_chrome::wallet_width(500, 400, 6, 20), 374);
    EXPECT_EQ(equipment_summon_chrome::wallet_width(50, 10, 6, 20), 1);
    Summons s;
    esp::show_talisman(s.run.screen());
    s.run.frames(2);
    // Showing the window a second time is the point of the test: the overlay must still hold a
    // single adapter and not gain one per opening.
    esp::show_talisman(s.run.screen());
    s.run.frames(2);
    Control *overlay = s.run.screen().overlay();
    ASSERT_TRUE(overlay);
    int adapters = 0;
    for (Node *n : overlay->children())
        adapters += n->name() == equipment_summon_chrome::NAME;
    EXPECT_EQ(adapters, 1);
    auto *adapter = dynamic_cast<equipment_summon_chrome::ChromeAdapter *>(
        overlay->find_child(equipment_summon_chrome::NAME));
    ASSERT_TRUE(adapter);
    EXPECT_GT(adapter->refreshes(), 0);
    auto *milestones = s.run.find<Control>("SummonMilestones_accessory");
    ASSERT_TRUE(milestones);
    EXPECT_TRUE(milestones->h_size_flags().expand) << "the milestones button fills its row";
}

// Every summon window of the developer scenes, on their summoning state, covers the fight under it:
// the panel's middle is drawn by the window, not by the page behind it.
TEST(SummonWindowShots, EachWindowIsDrawnOverThePage) {
    Summons s;
    summon_windows_scene::seed(s.game());
    s.run.frames(2);
    // Taken before the first window opens, as the picture of the page that the later shots are
    // compared with.
    const Image bare = s.run.shot("summon_bare");
    for (std::string_view window : summon_windows_scene::WINDOWS) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(summon_windows_scene::open(s.run.screen(), window));
        s.run.frames(3);
        auto *panel = s.run.find<Control>("ModalPanel");
        ASSERT_TRUE(panel && panel->is_visible_in_tree());
        const Image shot = s.run.shot("summon_" + std::string(window));
        const Rect2 r = panel->global_rect();
        int differ = 0;
        // Eight points from 10% to 80% of the panel's width, halfway down. A point counts when its
        // three channel differences add up to more than 0.05. Four of eight are enough, since a
        // window may happen to match the page in places.
        for (int k = 1; k <= 8; ++k) {
            const int x = int(r.left() + r.size.x * 0.1f * float(k)), y = int(r.top() + r.size.y * 0.5f);
            const Color a = shot.get_pixel(x, y), b = bare.get_pixel(x, y);
            differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f;
        }
        EXPECT_GE(differ, 4);
        // Closed before the next round, so that windows do not stack and the next one opens over
        // the bare page.
        s.run.screen()._close_modal();
        s.run.frames(1);
    }
}

} // namespace
