// One spirit up close in the running game on the shipped content, headless: the catalogue's locks and
// claims, the detail and the preview a reward opens, the role and stats opening with the form, LEVEL
// UP held to the cap, the attack clip's frames and its timer, the copy cards, merging, the inventory's
// purchases and Level Sync.

#include "base/format.h"
#include "debug/spirits_scene.h"
#include "engine/image.h"
#include "engine/timer.h"
#include "equipment/equipment_collection.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_role_rules.h"
#include "spirits/spirit_stats.h"
#include "spirits_fixture.h"
#include "trials/vigil_font.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace spirits_fixture;

constexpr const char *HALO = "spirit_dawn_halo";   // unlocks at Stage 40
constexpr const char *SHADE = "spirit_dusk_shade"; // unlocks at Stage 50

// Builds the saved fields for a grade, on top of any others passed in. The stage runs one behind
// the grade and stops at 4: grade 3 gives stage 2, grade 5 gives 4, and so would grade 7.
Dict rarity(int64_t r, Dict more = {}) {
    more["rarity"] = r;
    more["evolution_stage"] = std::min<int64_t>(r, 5) - 1;
    return more;
}

// Enough Lantern Oil and Soul Splinters for any level.
void rich(Spirits &s) {
    // The view is changed and stored whole, so the other fields it returns are kept beside the new
    // oil.
    Dict font = vigil_font::view(s.run.game().state());
    font["oil"] = 1e9;
    s.run.game().state()[std::string(vigil_font::KEY)] = font;
    s.run.game().state().rec_mut(EquipmentCollection::KEY)["cubes"] = 1e9;
}

// Index 0 is Common and index 4 Legendary: 3, 1, 0, 0, 1 means three Common copies, one Great and
// one Legendary.
std::array<int64_t, 5> copies(Spirits &s, std::string_view id) {
    return spirit_growth_rules::copies_of(s.saved(), id);
}

// Counts through the whole tree, the root included, so a timer left behind under any parent would
// show up. A node with the name that is not a Timer is not counted.
size_t timers_named(Node &root, std::string_view name) {
    size_t n = (root.name() == name && dynamic_cast<Timer *>(&root)) ? 1 : 0;
    for (Node *child : root.children())
        n += timers_named(*child, name);
    return n;
}

} // namespace

TEST(SpiritCatalogue, LocksAndStagesClaimsAndTheDetailItOpens) {
    Spirits s(60);
    s.own({{MOTH, MOTH}});
    // Only the Stage 40 boss is recorded as beaten. That makes HALO free to claim, while SHADE
    // still waits for the boss of Stage 50.
    s.run.game().state()["first_clears"] = List{40};
    ui::_catalogue(s.host());
    s.run.frames(1);
    ASSERT_EQ(s.window(), ui::CATALOGUE_NAME);
    EXPECT_EQ(s.text_in("SpiritDetail_" + std::string(SHADE), "CatalogueStage"), "50");
    EXPECT_FALSE(s.in("SpiritDetail_" + std::string(SHADE), "RedDot"));
    EXPECT_TRUE(s.in("SpiritDetail_" + std::string(HALO), "RedDot")) << "its boss fell: free to claim";
    // Not claimable yet: the claim only says when it will be.
    s.press("SpiritDetail_" + std::string(SHADE));
    ASSERT_EQ(s.window(), ui::DETAIL_NAME);
    s.press("SpiritClaim");
    EXPECT_EQ(s.toast(), "Free after Stage 50 boss");
    // The refused claim must not have given the spirit away: an owned one would show its level
    // button here.
    EXPECT_FALSE(s.run.find("SpiritLevelUp"));
    // Claimable: claiming reopens the detail with its level, costs and actions.
    ui::_catalogue(s.host());
    s.run.frames(1);
    s.press("SpiritDetail_" + std::string(HALO));
    s.press("SpiritClaim");
    // Ownership is read from the save and not from the window, so the claim is shown to have been
    // stored and not just drawn.
    const List owned = json::list(s.saved(), "owned");
    EXPECT_NE(std::find(owned.begin(), owned.end(), Value(HALO)), owned.end());
    EXPECT_EQ(s.window(), ui::DETAIL_NAME);
    EXPECT_FALSE(s.run.find("SpiritClaim"));
    EXPECT_TRUE(s.run.find("SpiritLevelUp"));
    EXPECT_TRUE(s.run.find("SpiritEquip"));
    EXPECT_TRUE(s.run.find("SpiritLevelCost"));
}

TEST(SpiritDetail, ARewardPreviewShowsItsGradeAndSentenceAndNoActions) {
    // The preview has to look the same whether or not the player owns the spirit. The owned case
    // matters most, since its normal detail would offer actions.
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        Spirits s(20);
        if (owned)
            s.own({{KITE, KITE}});
        window_kit::inspect(s.host(), Dict{{"type", "spirit"}, {"item", KITE}, {"grade", 5}}, {});
        s.run.frames(1);
        ASSERT_EQ(s.window(), ui::DETAIL_NAME);
        const BoundLanterns &rt = s.lanterns();
        // The expected sentence is worked out from the shipped definition and the previewed
        // record, so a change of balance in the pack does not break the test.
        const Dict look = ui::preview_record(rt, KITE, 5);
        // Grade 5 has to come out as evolution stage 4, the same step of one that rarity()
        // applies.
        EXPECT_EQ(spirit_role_rules::evolution_of(look), 4);
        const Dict &definition = rt.definitions().at(KITE).get_object();
        const double power = spirit_role_rules::value(definition, look, false);
        EXPECT_EQ(s.text("SpiritRoleLine"), ui::_description(json::text(definition, "role"), power));
        EXPECT_FALSE(s.run.find("SpiritOpensAt")) << "Legendary: the role is open";
        for (const char *action : {"SpiritClaim", "SpiritLevelUp", "SpiritDevelopment", "SpiritEquip",
                                   "SpiritUnequip", "SpiritEnhance"})
            EXPECT_FALSE(s.run.find(action)) << action;
        EXPECT_TRUE(s.run.find("SpiritDetailStill")) << "a preview shows the still portrait";
    }
}

TEST(SpiritDetail, TheRoleAndTheGoldAndExpRowsOpenWithTheForm) {
    struct Case {
        int64_t rarity;
        bool role, gold, xp;
    };
    // Gold opens at rarity 3, experience at 4 and the role at 5. The label counts stages, which
    // run one lower, so a role that needs rarity 5 reads "Opens at 4".
    const Case cases[] = {
        {1, false, false, false}, {3, false, true, false}, {4, false, true, true}, {5, true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rarity);
        Spirits s(20);
        s.own({{MOTH, MOTH, rarity(c.rarity)}});
        ui::_pet_detail(s.host(), MOTH);
        s.run.frames(1);
        ASSERT_EQ(s.window(), ui::DETAIL_NAME);
        // The notice has to be there exactly when the part is closed, so its presence is compared
        // with the negated flag. One line then covers both the open and the closed cases.
        EXPECT_EQ(s.in("SpiritRolePanel", "SpiritOpensAt") != nullptr, !c.role);
        if (!c.role)
            EXPECT_EQ(s.text_in("SpiritRolePanel", "SpiritOpensAt"), "Opens at 4");
        EXPECT_EQ(s.in("SpiritRolePanel", "SpiritEnhance") != nullptr, c.role);
        EXPECT_EQ(s.in("SpiritEffect_gold", "SpiritOpensAt") != nullptr, !c.gold);
        EXPECT_EQ(s.in("SpiritEffect_xp", "SpiritOpensAt") != nullptr, !c.xp);
        // Attack has no threshold among these cases: its row is open even at rarity 1.
        EXPECT_FALSE(s.in("SpiritEffect_attack", "SpiritOpensAt"));
    }
}

TEST(SpiritDetail, ThePartnerShowsItsSlotAndValueAndUnequips) {
    Spirits s(20);
    // Rarity 5 opens the role, so there is a value to show. Only the first slot is open, and the
    // spirit sits in it as the partner.
    s.own({{MOTH, MOTH, rarity(5)}}, List{MOTH, "", ""}, {}, List{true, false, false});
    ui::_pet_detail(s.host(), MOTH);
    s.run.frames(1);
    EXPECT_EQ(s.text("SpiritDetailSlot"), "PARTNER");
    const BoundLanterns &rt = s.lanterns();
    // card_stat works on a roster row of the snapshot, not on the saved record, so the spirit's
    // row is looked up by its id first.
    const Dict view = rt.snapshot(s.run.game().state(), 200);
    Dict row;
    for (const Value &r : json::list(view, "roster"))
        if (json::text(r.get_object(), "id") == MOTH)
            row = r.get_object();
    EXPECT_EQ(s.text("SpiritRoleValue"), ui::card_stat(rt, row, view).text);
    // What the detail says it adds is what the hero gets with it alone in the partner slot.
    const spirit_stats::Totals totals = spirit_stats::totals(rt, s.run.game().state());
    EXPECT_EQ(s.text_in("SpiritEffect_attack", "SpiritEffectValue"), "+" + ui::stat_pct(totals.attack));
    EXPECT_EQ(s.text_in("SpiritEffect_health", "SpiritEffectValue"), "+" + ui::stat_pct(totals.health));
    // Taking the spirit out empties slot 0 and leads back to the spirits window, not to the
    // detail.
    s.press("SpiritUnequip");
    EXPECT_EQ(s.slot(0), "");
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
}

TEST(SpiritDetail, LevelUpRepeatsWhileHeldAndStopsAtTheCap) {
    Spirits s(20);
    s.own({{MOTH, MOTH}});
    rich(s);
    // The cap comes from the game and not from a fixed number. It must exceed 4 so that the
    // starting level, cap - 4, stays above zero.
    const int64_t cap = s.lanterns().level_cap(s.lanterns()._record(MOTH), s.run.game().state());
    ASSERT_GT(cap, 4);
    s.run.game()
        .state()["bound_lanterns"]
        .as_object()["instances"]
        .as_object()[MOTH]
        .as_object()["normal_level"] = cap - 4;
    // Reads the save anew at each call, since every level gained changes it.
    auto level = [&s] {
        return json::whole(json::rec(json::rec(s.saved(), "instances"), MOTH), "normal_level");
    };
    ui::_pet_detail(s.host(), MOTH);
    s.run.frames(1);
    Control *button = s.run.find("SpiritLevelUp");
    ASSERT_TRUE(button);
    // The point is kept because the window is rebuilt after a level and the first button pointer
    // must not be used again. The pointer stays down at the same place throughout, and the button
    // is looked up again at the end.
    const Vec2 at = button->global_rect().center();
    s.run.input().pointer_down(at);
    s.later(300);
    EXPECT_EQ(level(), cap - 4) << "nothing before the hold delay";
    // 300 + 110 makes 410 since the press, enough for one repeat but not for two.
    s.later(110);
    EXPECT_EQ(level(), cap - 3) << "the first repeat, and the rebuilt window keeps the hold";
    // Three levels are left and twenty more waits of 100 follow, so the button is still held well
    // after the cap is reached.
    for (int i = 0; i < 20; ++i)
        s.later(100);
    EXPECT_EQ(level(), cap) << "it stops at the cap";
    s.run.input().pointer_up(at);
    s.later(10);
    // Letting go must not count as one more tap.
    EXPECT_EQ(level(), cap);
    EXPECT_EQ(s.text("SpiritLevelMax"), "MAX");
    auto *up = s.run.find<Button>("SpiritLevelUp");
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->disabled());
}

TEST(SpiritDetail, TheAttackClipPlaysOnceRestsAndEndsWithTheWindow) {
    // With six cells a round takes 27 ticks: 0 to 5 play the cells and 6 to 26 rest on the first.
    // Tick 27 is cell 0 of the next round, and 28 shows cell 1.
    EXPECT_EQ(ui::clip_cell(0, 6), 0);
    EXPECT_EQ(ui::clip_cell(5, 6), 5);
    EXPECT_EQ(ui::clip_cell(6, 6), 0) << "the rest on the first cell";
    EXPECT_EQ(ui::clip_cell(26, 6), 0);
    EXPECT_EQ(ui::clip_cell(27, 6), 0) << "the loop starts over";
    EXPECT_EQ(ui::clip_cell(28, 6), 1);

    Spirits s(20);
    // The clip belongs to the form: MOTH at rarity 5 has one, while WISP as owned here does not
    // and falls back to the portrait.
    s.own({{MOTH, MOTH, rarity(5)}, {WISP, WISP}});
    // A form without a clip shows the still portrait.
    ui::_pet_detail(s.host(), WISP);
    s.run.frames(1);
    EXPECT_FALSE(s.run.find("SpiritAttackClip"));
    EXPECT_TRUE(s.run.find("SpiritDetailStill"));

    ui::_pet_detail(s.host(), MOTH);
    s.run.frames(1);
    auto *clip = s.run.find<TextureRect>("SpiritAttackClip");
    auto *timer = s.run.find<Timer>(ui::CLIP_TIMER_NAME);
    ASSERT_TRUE(clip && timer);
    EXPECT_TRUE(timer->running());
    EXPECT_NEAR(timer->wait_time(), ui::CLIP_TICK, 1e-12);
    // Dividing the region's x by the width of one cell turns it into a cell index, whatever the
    // size of the sheet.
    const float cell = clip->region().size.x;
    std::vector<float> xs;
    // The timer is advanced by hand with no frames in between, so each round is exactly one tick.
    // The clip starts on cell 0, so the first tick shows 1, the fifth shows 5, and the last three
    // fall in the rest.
    for (int i = 0; i < 8; ++i) {
        timer->advance(ui::CLIP_TICK);
        xs.push_back(clip->region().position.x / cell);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0}));
    s.run.screen()._close_modal();
    s.run.frames(2);
    EXPECT_FALSE(s.run.find("SpiritAttackClip"));
    // The picture being gone does not prove that its timer went too, so the timers are counted on
    // their own.
    EXPECT_EQ(timers_named(s.run.screen(), ui::CLIP_TIMER_NAME), 0u);
}

TEST(SpiritCopies, CardsMergeAndMergeAllLeaveTheCounts) {
    Spirits s(20);
    // A copy has its own instance id, made of the spirit's id, "~copy", the grade and a number,
    // while a main instance uses the plain spirit id.
    const std::string slotted = std::string(MOTH) + "~copy3_1";
    // Slot 0 is taken by the MOTH copy, slot 1 is open and empty, and slot 2 is closed. KITE holds
    // seven Common copies and one Legendary, which gives one set to merge and one grade that
    // cannot merge.
    s.own({{MOTH, MOTH}, {slotted, MOTH, rarity(3, Dict{{"copy_grade", 3}, {"locked", true}})}, {KITE, KITE}},
          List{slotted, "", ""}, Dict{{KITE, List{7, 0, 0, 0, 1}}}, List{true, true, false});
    s.open();
    // The slotted copy first within its grade, then the spares by grade from the top.
    EXPECT_TRUE(s.run.find(fill("SpiritCopyEquipped_%s_3", {MOTH})));
    // Tile names end in the grade and an index from zero, so seven Common copies run from 1_0 to
    // 1_6 and 1_7 must not exist.
    EXPECT_TRUE(s.run.find(fill("SpiritCopy_%s_5_0", {KITE})));
    EXPECT_TRUE(s.run.find(fill("SpiritCopy_%s_1_6", {KITE})));
    EXPECT_FALSE(s.run.find(fill("SpiritCopy_%s_1_7", {KITE})));
    auto *merge_all = s.run.find<Button>("SpiritMergeAllEntry");
    ASSERT_TRUE(merge_all);
    EXPECT_FALSE(merge_all->disabled());
    EXPECT_TRUE(s.in("SpiritMergeAllEntry", "RedDot"));

    // Seven Common: four merge into one Great.
    s.press(fill("SpiritCopy_%s_1_0", {KITE}));
    ASSERT_EQ(s.window(), ui::COPY_NAME);
    EXPECT_EQ(s.text("SpiritCopyCount"), ui::_glue("Copies · 7 / 4"));
    EXPECT_EQ(s.run.find<Label>("SpiritCopyCount")->theme_color("font_color"), ui_kit::GREEN);
    s.press("SpiritMerge");
    // 7 - 4 leaves three Common and adds one Great. The Legendary copy is untouched.
    EXPECT_EQ(copies(s, KITE), (std::array<int64_t, 5>{3, 1, 0, 0, 1}));
    EXPECT_EQ(s.window(), ui::COPY_NAME);
    EXPECT_EQ(s.text("SpiritCopyCount"), ui::_glue("Copies · 3 / 4"));
    auto *merge = s.run.find<Button>("SpiritMerge");
    ASSERT_TRUE(merge);
    // Three copies are one short of a set, so the window stays open but cannot merge again.
    EXPECT_TRUE(merge->disabled());
    // A Legendary copy has nothing to merge into.
    ui::copy_detail(s.host(), KITE, 5);
    s.run.frames(1);
    EXPECT_FALSE(s.run.find("SpiritMerge"));
    EXPECT_FALSE(s.run.find("SpiritMergeLine"));
    // The "+" of a spare equips it into its spirit's slot or the first open one.
    s.open();
    s.press(fill("SpiritCopyQuick_%s_1", {KITE}));
    // KITE holds no slot yet and slot 0 is taken, so the copy lands in slot 1. Only the part up to
    // the grade is compared, as the number after it is left to the game.
    EXPECT_NE(s.slot(1).find(std::string(KITE) + "~copy1_"), std::string::npos);
    // Another copy of that spirit takes the slot its spirit already holds.
    s.press(fill("SpiritCopyQuick_%s_5", {KITE}));
    EXPECT_NE(s.slot(1).find(std::string(KITE) + "~copy5_"), std::string::npos);
    // Slot 2 is still empty: the Legendary copy replaced the Common one and did not take a second
    // slot for the same spirit.
    EXPECT_EQ(s.slot(2), "");
}

TEST(SpiritCopies, MergeAllMergesEachGradeOnceAndSaysHowManySets) {
    Spirits s(20);
    // KITE has a full set in each of its two lowest grades. LAMP's single copy makes no set and
    // must not add to the count.
    s.own({{KITE, KITE}, {LAMP, LAMP}}, List{"", "", ""},
          Dict{{KITE, List{4, 4, 0, 0, 0}}, {LAMP, List{1, 0, 0, 0, 0}}});
    s.open();
    s.press("SpiritMergeAllEntry");
    ASSERT_EQ(s.window(), ui::MERGE_ALL_NAME);
    EXPECT_TRUE(s.run.find("SpiritMergeRow_1"));
    EXPECT_TRUE(s.run.find("SpiritMergeRow_2"));
    // There is a row for each grade with a set to merge, so the third grade, with no copies yet,
    // has none.
    EXPECT_FALSE(s.run.find("SpiritMergeRow_3"));
    EXPECT_EQ(s.text("SpiritMergeAllNote"), "Merge 2 sets of four? New copies merge on the next tap.");
    s.press("SpiritMergeAllOk");
    EXPECT_EQ(s.toast(), "2 sets merged");
    // Common goes 4 - 4 = 0, Great 4 - 4 + 1 = 1, and the third grade gains one from the Great
    // set.
    EXPECT_EQ(copies(s, KITE), (std::array<int64_t, 5>{0, 1, 1, 0, 0}));
    EXPECT_EQ(s.window(), ui::WINDOW_NAME);
    auto *again = s.run.find<Button>("SpiritMergeAllEntry");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->disabled()) << "no set of four is left";
}

TEST(SpiritInventory, EachPurchaseRaisesThePriceAndTheLargestRefuses) {
    Spirits s(20);
    s.own({{KITE, KITE}});
    Dict &wallets = s.run.game().state().rec_mut("wallets");
    wallets["diamond"] = 100000;
    wallets["hollow_jade"] = 100000;
    s.open();
    s.press("SpiritInventoryExpand");
    ASSERT_EQ(s.window(), ui::INVENTORY_NAME);
    // The one owned spirit takes one place of the 60 there are at the start.
    EXPECT_EQ(s.text("SpiritInventoryPlaces"), "1 / 60");
    for (int i = 0; i < 3; ++i)
        s.press("SpiritInventoryExpand_diamond");
    // Each purchase adds five places: 60 + 3 * 5 = 75.
    EXPECT_EQ(s.text("SpiritInventoryPlaces"), "1 / 75");
    // The price starts at 500 and grows by 250 each time, so three purchases cost 2250 and the
    // next one asks 1250.
    EXPECT_EQ(json::whole(json::rec(s.run.game().state(), "wallets"), "diamond"), 100000 - 500 - 750 - 1000);
    EXPECT_EQ(spirit_growth_rules::expand_price(s.saved(), "diamond"), 1250);
    EXPECT_EQ(spirit_growth_rules::expand_price(s.saved(), "hollow_jade"), 2500);
    EXPECT_EQ(s.text_in("SpiritInventoryExpand_diamond", "RewardAmount"),
              fill("+5 · %s", {window_kit::fmt_num(1250)}));
    EXPECT_EQ(s.text_in("SpiritInventoryExpand_hollow_jade", "RewardAmount"),
              fill("+5 · %s", {window_kit::fmt_num(2500)}));

    // At the largest both look pending and answer why.
    Dict &stored = s.run.game().state()["bound_lanterns"].as_object();
    // Writing the count straight into the save skips the purchases in between. 60 + 20 * 5 gives
    // the 160 places, and the window is opened again because it must be built from the changed
    // save.
    stored["inventory"] = Dict{{"expansions", 20}};
    ui::expand_window(s.host());
    s.run.frames(1);
    EXPECT_EQ(s.text("SpiritInventoryPlaces"), "1 / 160");
    for (const char *currency : {"diamond", "hollow_jade"}) {
        s.press(fill("SpiritInventoryExpand_%s", {currency}));
        EXPECT_EQ(s.toast(), "The inventory is at its largest.") << currency;
    }
    s.open();
    auto *more = s.run.find<Button>("SpiritInventoryExpand");
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->disabled());
}

TEST(SpiritSync, HeaderPurchasePickerRefundAndTheReset) {
    Spirits s(200);
    std::vector<Owned> mains;
    // Seven spirits, one more than the six Higher Spirits, so that one is left outside them.
    const char *ids[] = {MOTH, WISP, KITE, LAMP, HALO, SHADE, "spirit_tide_orb"};
    // The levels fall from 30 by one each, which puts the sixth spirit at 25, the level the header
    // has to show.
    for (size_t i = 0; i < std::size(ids); ++i)
        mains.push_back({ids[i], ids[i], Dict{{"normal_level", int64_t(30 - i)}}});
    // The weakest of the seven is of a higher grade than the six above it: a reset waits.
    mains.back().fields = rarity(3, Dict{{"normal_level", 10}});
    s.own(mains);
    s.open();
    s.press("SpiritLevelSyncEntry");
    ASSERT_EQ(s.window(), ui::SYNC_NAME);
    EXPECT_EQ(s.text("SpiritSyncHeader"), "Sync Lv. 25") << "the sixth Higher Spirit's level";
    EXPECT_TRUE(s.run.find("SpiritHigherReset"));
    // The second sync slot's price is not covered: off until it is, then one press buys it.
    const Dict sync = s.lanterns().sync_snapshot(s.run.game().state(), s.saved());
    const Dict &second = json::list(sync, "slots")[1].get_object();
    ASSERT_FALSE(json::flag(second, "unlocked"));
    s.run.game().state().rec_mut("wallets")["hollow_jade"] = json::num(second, "price") - 1;
    ui::_level_sync(s.host());
    s.run.frames(1);
    EXPECT_TRUE(s.run.find<Button>("SpiritSyncSlot1")->disabled());
    s.run.game().state().rec_mut("wallets")["hollow_jade"] = json::num(second, "price");
    // The window is opened again after each change of the wallet, so that its buttons are built
    // from the new balance.
    ui::_level_sync(s.host());
    s.run.frames(1);
    s.press("SpiritSyncSlot1");
    // A new snapshot is needed here, since the earlier one was taken before the purchase.
    EXPECT_TRUE(json::flag(
        json::list(s.lanterns().sync_snapshot(s.run.game().state(), s.saved()), "slots")[1].get_object(),
        "unlocked"));
    EXPECT_EQ(s.text_in("SpiritSyncSlot1", "PickCaption"), "+");

    // The picker lists every main, the Higher Spirits too; placing one refunds its levels.
    s.press("SpiritSyncSlot0");
    ASSERT_EQ(s.window(), ui::SYNC_PICKER_NAME);
    for (const char *id : ids)
        EXPECT_TRUE(s.run.find(fill("SyncSpirit_%s", {id}))) << id;
    auto *clear = s.run.find<Button>("ClearSyncSlot");
    ASSERT_TRUE(clear);
    // The slot is still empty, so there is nothing to clear.
    EXPECT_TRUE(clear->disabled());
    s.press(fill("SyncSpirit_%s", {MOTH}));
    EXPECT_EQ(s.toast(), "Level Sync updated.");
    EXPECT_EQ(s.window(), ui::SYNC_NAME);
    const List placed = json::list(json::rec(s.saved(), "sync"), "slots");
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed[0], Value(MOTH));
    EXPECT_TRUE(s.in("SpiritSyncSlot0", "PickArt"));
    // Its own card is off in the picker now, and the slot can be emptied.
    s.press("SpiritSyncSlot0");
    // A spirit already placed cannot be picked again, while the others stay on offer.
    EXPECT_TRUE(s.run.find<Button>(fill("SyncSpirit_%s", {MOTH}))->disabled());
    EXPECT_FALSE(s.run.find<Button>(fill("SyncSpirit_%s", {WISP}))->disabled());
    s.press("ClearSyncSlot");
    EXPECT_EQ(s.window(), ui::SYNC_NAME);
    // An emptied slot keeps its place in the list as an empty id, so the slots after it do not
    // move up.
    EXPECT_EQ(json::list(json::rec(s.saved(), "sync"), "slots")[0], Value(""));
}

TEST(SpiritSync, NoResetWithoutAStrongerSpiritWaiting) {
    Spirits s(20);
    s.own({{MOTH, MOTH}, {WISP, WISP}});
    ui::_level_sync(s.host());
    s.run.frames(1);
    // With only two spirits there is no sixth Higher Spirit to take a level from, so the sync
    // level is 0.
    EXPECT_EQ(s.text("SpiritSyncHeader"), "Sync Lv. 0");
    EXPECT_FALSE(s.run.find("SpiritHigherReset"));
}

TEST(SpiritWindow, ATileOpensItsDetailAndTheActiveSlotChoiceLeadsBackToIt) {
    Spirits s(20);
    // The only open slot is taken by MOTH, so equipping WISP has no free place to go to.
    s.own({{MOTH, MOTH}, {WISP, WISP}}, List{MOTH, "", ""}, {}, List{true, false, false});
    s.open();
    s.press("SpiritDetail_" + std::string(WISP));
    ASSERT_EQ(s.window(), ui::DETAIL_NAME);
    // Every open slot taken: EQUIP asks for the slot; its way back is this detail.
    s.press("SpiritEquip");
    ASSERT_EQ(s.window(), ui::CHOICE_NAME);
    auto *held = s.run.find<Button>("ChooseActiveSlot0");
    ASSERT_TRUE(held);
    // The taken slot can still be chosen, as its spirit may be replaced. A closed one cannot.
    EXPECT_FALSE(held->disabled());
    EXPECT_TRUE(s.run.find<Button>("ChooseActiveSlot1")->disabled()) << "closed";
    s.run.back();
    EXPECT_EQ(s.window(), ui::DETAIL_NAME);
}

namespace {

// Maps a point on the canvas to a pixel of the shot. The scale comes from the widths alone, so the
// shot must have the same proportions as the control, and that control must fill the whole
// picture.
Color pixel_at(const Image &shot, const Control &on, Vec2 canvas) {
    const float scale = float(shot.width()) / on.size().x;
    return shot.get_pixel(int(std::floor(canvas.x * scale)), int(std::floor(canvas.y * scale)));
}

// The sum runs from 0 for black to 3 for white, so the limits below are read against 3 and not
// against 1.
float brightness(Color c) {
    return c.r + c.g + c.b;
}

} // namespace

TEST(SpiritShots, TheDetailCopiesSyncAndCatalogueShowTheirParts) {
    Spirits s(20);
    spirits_scene::seed(s.run.game());
    const Control &screen = s.run.screen();

    // The partner's clip rests on its first cell: the orb's pale core left of the middle.
    ui::_pet_detail(s.host(), std::string(spirits_scene::PARTNER));
    s.run.frames(3);
    // The shot is taken before the rectangles are read. No frames may run in between, or the
    // points would no longer match the picture.
    const Image detail = s.run.shot("spirits_detail");
    ASSERT_FALSE(detail.empty());
    auto *clip = s.run.find("SpiritAttackClip");
    ASSERT_TRUE(clip);
    const Rect2 c = clip->global_rect();
    const Color core = pixel_at(detail, screen, c.position + Vec2{c.size.x * 0.375f, c.size.y * 0.5f});
    EXPECT_GT(core.r, 0.85f);
    EXPECT_GT(core.g, 0.8f);
    // The same column as the core but higher up, at 0.3 of the height, where red must clearly
    // outweigh blue.
    const Color edge = pixel_at(detail, screen, c.position + Vec2{c.size.x * 0.375f, c.size.y * 0.3f});
    EXPECT_GT(edge.r, edge.b + 0.4f) << "the Legendary orb around it";

    // A Common copy's tile wears the Common grey.
    ui::copy_detail(s.host(), "spirit_storm_kite", 1);
    s.run.frames(3);
    const Image copy = s.run.shot("spirits_copies");
    auto *tile = s.run.find("SpiritCopyTile");
    ASSERT_TRUE(tile);
    const Rect2 t = tile->global_rect();
    // One and a half units in from the left edge at half height, which lands on the rim and not on
    // the art. Grey means that red and blue are nearly equal, and the last check rules out a dark
    // grey.
    const Color rim = pixel_at(copy, screen, t.position + Vec2{1.5f, t.size.y / 2});
    EXPECT_NEAR(rim.r, rim.b, 0.06f);
    EXPECT_GT(rim.r, 0.6f);

    // The open sync slot's "+" is drawn in bone on its card.
    ui::_level_sync(s.host());
    s.run.frames(3);
    const Image sync = s.run.shot("spirits_sync");
    auto *plus = s.in("SpiritSyncSlot0", "PickCaption");
    ASSERT_TRUE(plus);
    const Rect2 p = plus->global_rect();
    EXPECT_GT(brightness(pixel_at(sync, screen, p.position + p.size * 0.5f)), 2.4f);
    auto *slot = s.run.find("SpiritSyncSlot0");
    // A point on the card away from the "+" has to be dark, which shows that the bright pixel is
    // the sign and not the card.
    EXPECT_LT(brightness(pixel_at(sync, screen, slot->global_rect().position + Vec2{12, 60})), 0.8f);

    // An owned spirit's art shows; one not owned is darkened almost to black.
    ui::_catalogue(s.host());
    s.run.frames(3);
    const Image catalogue = s.run.shot("spirits_catalogue");
    auto *owned = s.in("SpiritDetail_" + std::string(spirits_scene::PARTNER), "CatalogueArt");
    // SHADE stands for the spirits that are not owned in the seeded game. Both points are the
    // centres of the same kind of art, so only the darkening should separate them.
    auto *missing = s.in("SpiritDetail_" + std::string(SHADE), "CatalogueArt");
    ASSERT_TRUE(owned && missing);
    const Color lit = pixel_at(catalogue, screen, owned->global_rect().center());
    const Color dark = pixel_at(catalogue, screen, missing->global_rect().center());
    EXPECT_GT(brightness(lit), 1.0f);
    EXPECT_LT(brightness(dark), 0.3f);
}
