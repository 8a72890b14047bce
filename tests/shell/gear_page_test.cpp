// The gear page and the equipment detail windows in the running game, headless: the collection
// and the bag, each action through its window, the refusals of a stale window and of a failed
// save, and the shots of both probed by their pixels.

#include "base/big_number.h"
#include "base/files.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game_run.h"
#include "page_cache_fixture.h"
#include "screens/equipment/equipment_collection_slot.h"
#include "screens/equipment/equipment_detail_ui.h"
#include "shell/atlas_main.h"
#include "support/game_probe.h"
#include "ui/gear_category_chrome.h"
#include "ui/page_parking.h"
#include "ui/rarity_tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace game_run;

// The two ids are neighbours: combining copies of the first yields the second, which the combine
// test relies on.
constexpr const char *FIRST = "weapon_common_g4";
constexpr const char *SECOND = "weapon_common_g3";

EquipmentCollection &collection(GameRun &run) {
    return run.game().part<EquipmentCollection>();
}
// A reference into the live state, so the tests use it both to read the collection and to set it
// up by hand.
Dict &collection_state(GameRun &run) {
    return json::rec_mut(run.game().state(), EquipmentCollection::KEY);
}
int64_t copies(GameRun &run, const char *id) {
    return EquipmentCollection::owned_copies(run.game().state(), id);
}
// The row comes back by value and keeps the figures of the moment it was made. Ask again after an
// action to see the new level or price.
Dict row(GameRun &run, const char *id) {
    return run.game().equipment_collection_row(id);
}

// Two weapon types owned, splinters to spend, on the collection of the gear page.
struct Gear {
    Scratch data;
    GameRun run{data.str()};
    // Everything is granted before the move to the gear page, so the first build of that page
    // already shows it. The revision is raised by hand after the direct grants. A test that grants
    // more later has to rebuild the page itself.
    Gear() {
        create(run);
        SavedState &state = run.game().state();
        collection(run).ensure(state);
        collection(run).grant_copies(state, FIRST, 7);
        collection(run).grant_copies(state, SECOND, 2);
        EquipmentCollection::raise_revision(state);
        collection_state(run)["cubes"] = 100000;
        run.screen()._navigate(1);
        run.frames(2);
    }
    AtlasMain &screen() { return page_cache_fixture::host(run); }
    // Opens the window by tapping the slot, as a player would, so the slot must be on the page on
    // show. A failed ASSERT here ends the helper but not the calling test.
    void open(const char *id) {
        run.tap(std::string(EquipmentCollectionSlot::PREFIX) + id);
        run.frames(1);
        ASSERT_TRUE(run.find(equipment_detail_ui::NAME)) << id;
    }
};

TEST(GearPage, OpensOnTheCollectionWithASlotPerTypeAndTheWornPiece) {
    Gear g;
    // The expected slots come from the game's own rows, so a new weapon type needs no change here.
    // The check for an empty list keeps the loop from passing without looking at anything.
    const List rows = g.run.game().equipment_collection_rows("weapon");
    ASSERT_FALSE(rows.empty());
    for (const Value &r : rows)
        EXPECT_TRUE(g.run.find<EquipmentCollectionSlot>(std::string(EquipmentCollectionSlot::PREFIX) +
                                                        json::text(r.get_object(), "id")));
    EXPECT_EQ(g.run.find<Button>("GearBagToggle")->text(), "OPEN BAG");
    auto *owned = g.run.find<EquipmentCollectionSlot>(std::string(EquipmentCollectionSlot::PREFIX) + FIRST);
    EXPECT_EQ(owned->find_child("SlotCopies")->name(), "SlotCopies");
    // Seven copies are held and five make one combination, which is why the combine test is left
    // with two.
    EXPECT_EQ(static_cast<Label *>(owned->find_child("SlotCopies"))->text(), "7/5");

    g.open(FIRST);
    g.run.tap("EquipmentEquip");
    g.run.frames(6);
    EXPECT_EQ(json::text(json::rec(collection_state(g.run), "equipped"), "weapon"), FIRST);
    EXPECT_EQ(collection(g.run).held_art(g.run.game().state()), FIRST) << "the battle figure holds it";
    g.screen()._close_modal();
    g.run.frames(6);
    // Looked up again after the window is closed, because the page is rebuilt around the new piece
    // and a pointer from before would belong to the old build.
    auto *worn = g.run.find<EquipmentCollectionSlot>("EquippedSlot");
    ASSERT_TRUE(worn) << "the page was built again around the new worn piece";
    EXPECT_EQ(json::text(worn->row(), "id"), FIRST);
}

TEST(GearPage, TheTalismanTabAndBackBringTheKeptWeaponPage) {
    Gear g;
    // A NodeRef can be asked whether its node still lives, which a plain pointer cannot. That is
    // how the test tells a page that was kept from one built again with the same names.
    NodeRef first(g.run.find(std::string(EquipmentCollectionSlot::PREFIX) + FIRST));
    ASSERT_TRUE(first.alive());
    g.run.tap("GearTabTalisman");
    g.run.frames(2);
    EXPECT_EQ(g.screen()._collection_category, "accessory");
    EXPECT_TRUE(g.run.find(std::string(EquipmentCollectionSlot::PREFIX) + "accessory_mythic_g1"));
    EXPECT_FALSE(first.as<Control>()->is_visible_in_tree());
    // Read after the talisman page is up, so the one hit expected below belongs to the way back
    // alone.
    const int hits = g.screen().page_cache_hits;
    g.run.tap("GearTabWeapon");
    g.run.frames(2);
    EXPECT_EQ(g.screen().page_cache_hits, hits + 1);
    ASSERT_TRUE(first.alive()) << "the kept page came back, not a new one";
    EXPECT_TRUE(first.as<Control>()->is_visible_in_tree());
}

// The tab of the page on show: a kept page holds its own, hidden.
Node *shown_tab(Node &under, std::string_view name) {
    for (int i = 0; i < under.child_count(); ++i) {
        Node *child = under.child(i);
        auto *control = dynamic_cast<Control *>(child);
        if (child->name() == name && control && control->is_visible_in_tree())
            return child;
        if (Node *found = shown_tab(*child, name))
            return found;
    }
    return nullptr;
}

// A tab counts as lit only when it is pressed, its selected meta is true and it carries the mark.
// A null node or one that is no button gives false, because the cast yields null and the first
// test stops there.
bool lit(Node *tab) {
    auto *button = dynamic_cast<Button *>(tab);
    return button && button->is_pressed() && button->get_meta("selected", false).as_bool() &&
           button->find("ActiveTabMark");
}

TEST(GearPage, TheCategoryChromeLightsTheCurrentTab) {
    Gear g;
    struct Case {
        const char *tap;
        const char *on;
        const char *off;
    };
    // The first case has no tap and checks the page as it opened. The last returns to the weapon
    // page, which was kept, so its lit tab must still be right when the page is brought back and
    // not built.
    for (const Case &c : {Case{nullptr, "GearTabWeapon", "GearTabTalisman"},
                          Case{"GearTabTalisman", "GearTabTalisman", "GearTabWeapon"},
                          Case{"GearTabWeapon", "GearTabWeapon", "GearTabTalisman"}}) {
        if (c.tap) {
            g.run.tap(c.tap);
            g.run.frames(2);
        }
        Node *on = shown_tab(g.screen(), c.on), *off = shown_tab(g.screen(), c.off);
        ASSERT_TRUE(on && off) << c.on;
        EXPECT_TRUE(lit(on)) << c.on;
        EXPECT_FALSE(lit(off)) << c.off;
        EXPECT_FALSE(off->find("ActiveTabMark")) << "one mark on the strip";
    }
}

// A build is dressed once: a second pass leaves it as the first made it, a surface without the
// strip stays undressed until it has one, and a strip built again is dressed again.
TEST(GearCategoryChrome, DressesEachBuildOfTheStripOnce) {
    // Works on a bare container with no game running. The first install finds no strip to dress,
    // and it must not count as the one dressing, or the install after the strip is added would do
    // nothing.
    VBoxContainer surface("Surface");
    gear_category_chrome::install(surface);
    auto *tabs = surface.make_child<HBoxContainer>(gear_category_chrome::TABS);
    auto *weapon = tabs->make_child<Button>("GearTabWeapon");
    auto *talisman = tabs->make_child<Button>("GearTabTalisman");
    // The strip names its current tab in this meta, and install reads it from there. Setting it
    // lights nothing by itself, as the next check shows.
    tabs->set_meta("current", "GearTabTalisman");
    EXPECT_FALSE(lit(talisman)) << "the page leaves its tabs unmarked";
    gear_category_chrome::install(surface);
    EXPECT_TRUE(lit(talisman));
    EXPECT_FALSE(lit(weapon));
    // Only the meta changes here and the strip is the same one, so the install that follows must
    // leave the talisman tab lit. A page that wants another tab lit needs a newly built strip.
    tabs->set_meta("current", "GearTabWeapon");
    gear_category_chrome::install(surface);
    EXPECT_TRUE(lit(talisman)) << "not dressed again";
    EXPECT_FALSE(weapon->find("ActiveTabMark"));

    // The removed strip is destroyed at once along with its buttons, so the pointers to them must
    // not be used from here on.
    surface.remove_child(tabs).reset();
    // Same surface and same name but a new node. It must be dressed, so the record of what is done
    // has to go with the strip and not with the surface.
    auto *again = surface.make_child<HBoxContainer>(gear_category_chrome::TABS);
    auto *rebuilt = again->make_child<Button>("GearTabWeapon");
    again->set_meta("current", "GearTabWeapon");
    gear_category_chrome::install(surface);
    EXPECT_TRUE(lit(rebuilt));
}

TEST(GearPage, EnhanceSpendsSplintersAndRewritesTheCountInPlace) {
    Gear g;
    const int64_t before = json::whole(collection_state(g.run), "cubes");
    // The price is read before the tap, since the row would afterwards quote the next level and
    // the subtraction below would use the wrong figure.
    const int64_t price = json::whole(json::rec(row(g.run, FIRST), "enhance_quote"), "cubes");
    ASSERT_GT(price, 0);
    const int builds = g.screen().page_builds;
    // Watches the label itself: if the page were built again, this node would be gone even though
    // a new label of the same name stood in its place.
    NodeRef count(g.run.find("SealEmberCount"));
    ASSERT_TRUE(count.alive());
    const std::string before_text = count.as<Label>()->text();
    g.open(FIRST);
    ASSERT_TRUE(g.run.find("EffectLines"));
    EXPECT_TRUE(g.run.find("EffectArrow")) << "the next level's values follow an arrow";
    g.run.tap("EquipmentEnhance");
    g.run.frames(2);
    EXPECT_EQ(json::whole(collection_state(g.run), "cubes"), before - price);
    EXPECT_EQ(json::whole(row(g.run, FIRST), "enhancement_level"), 1);
    ASSERT_TRUE(count.alive()) << "the wallet was rewritten, not rebuilt";
    const double left = double(before - price);
    // The wallet's text follows the number setting, so the expected text is made by the same
    // choice and the test holds whichever way the setting stands.
    EXPECT_EQ(count.as<Label>()->text(),
              BigNumber::abbreviate ? BigNumber::short_text(left, true) : BigNumber::grouped(left));
    // Guards the check above: if the price were too small to change the shortened text, a label
    // that was never rewritten would pass as correct.
    EXPECT_NE(count.as<Label>()->text(), before_text);
    EXPECT_EQ(g.screen().page_builds, builds);
    auto *slot = g.run.find<EquipmentCollectionSlot>(std::string(EquipmentCollectionSlot::PREFIX) + FIRST);
    EXPECT_EQ(static_cast<Label *>(slot->find_child("SlotLevel"))->text(), "+1");
    EXPECT_TRUE(g.run.find(equipment_detail_ui::NAME)) << "the window stays open on the new level";
}

TEST(GearPage, CombineTurnsCopiesIntoTheNextType) {
    Gear g;
    g.open(FIRST);
    g.run.tap("Tab1");
    g.run.frames(1);
    ASSERT_TRUE(g.run.find("CombineNote"));
    // Taken before the tap so that the gain is measured against it. The second type starts with
    // two copies and must end with three.
    const int64_t next = copies(g.run, SECOND);
    g.run.tap("EquipmentCombine");
    g.run.frames(2);
    // Seven less the five used up. Two are left, too few for another combination, so one tap makes
    // exactly one.
    EXPECT_EQ(copies(g.run, FIRST), 2);
    EXPECT_EQ(copies(g.run, SECOND), next + 1);
}

TEST(GearPage, TheDeathlessAndTheMythicRowsOfferAwakeningAndRefinement) {
    Gear g;
    SavedState &state = g.run.game().state();
    collection(g.run).grant_copies(state, "weapon_immortal", 1);
    collection(g.run).grant_copies(state, "weapon_mythic_g1", 1);
    EquipmentCollection::raise_revision(state);
    // The page was built before these copies were granted, so it is rebuilt by hand to take them
    // in.
    g.screen()._rebuild_page();
    g.run.frames(2);
    equipment_detail_ui::show(g.screen(), "weapon_immortal", 0);
    g.run.frames(1);
    EXPECT_TRUE(g.run.find("EquipmentAwaken"));
    EXPECT_TRUE(g.run.find("AwakenNote"));
    equipment_detail_ui::show(g.screen(), "weapon_mythic_g1", 0);
    g.run.frames(1);
    ASSERT_TRUE(g.run.find("EquipmentRefine"));
    const int64_t shards = json::whole(json::rec(state, "wallets"), "light_shards");
    g.run.tap("EquipmentRefine");
    g.run.frames(1);
    // Only a gain is asked for, not an amount, so the yield can be retuned without touching this
    // test. What is exact is the line below: the single copy is used up.
    EXPECT_GT(json::whole(json::rec(g.run.game().state(), "wallets"), "light_shards"), shards);
    EXPECT_EQ(copies(g.run, "weapon_mythic_g1"), 0);
}

TEST(GearPage, AStaleWindowIsRefusedAndShownAgainFromTheState) {
    Gear g;
    g.open(FIRST);
    // The window keeps the revision it was built on in its meta. An action compares against the
    // state's revision, and this is the number that goes stale.
    const int64_t shown = g.run.find(equipment_detail_ui::NAME)->get_meta("revision").as_int64();
    // No frame runs between this and the tap, so the window has no chance to refresh itself and
    // the button acts with the old revision.
    EquipmentCollection::raise_revision(g.run.game().state());
    const int64_t cubes = json::whole(collection_state(g.run), "cubes");
    g.run.tap("EquipmentEnhance");
    g.run.frames(1);
    EXPECT_EQ(json::whole(collection_state(g.run), "cubes"), cubes) << "nothing was spent";
    EXPECT_EQ(g.run.find<Label>("NotificationRow")->text(), "Equipment changed. Review it again.");
    Control *again = g.run.find(equipment_detail_ui::NAME);
    ASSERT_TRUE(again);
    // Exactly one more than before: the new window stands on the present state, and the refused
    // enhancement raised no revision of its own.
    EXPECT_EQ(again->get_meta("revision").as_int64(), shown + 1);
}

TEST(GearPage, AFailedSaveIsToldAndKeepsTheSplinters) {
    Scratch data;
    RealFileSystem disk(data.str());
    // The wrapper passes on to the real disk until told to fail. Both are declared before the run,
    // which holds a pointer to the wrapper, so the run is destroyed first and never outlives its
    // file system.
    FaultyFileSystem faulty(disk);
    GameRun run(data.str(), DRAVIK_PACK_DIR, &faulty);
    create(run);
    SavedState &state = run.game().state();
    collection(run).grant_copies(state, FIRST, 1);
    EquipmentCollection::raise_revision(state);
    json::rec_mut(state, EquipmentCollection::KEY)["cubes"] = 100000;
    run.screen()._navigate(1);
    run.frames(2);
    run.tap(std::string(EquipmentCollectionSlot::PREFIX) + FIRST);
    run.frames(1);
    // Armed only now, so that creating the hero and opening the window save as usual. It hits the
    // write of the temporary file, before the real save could be replaced.
    faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    run.tap("EquipmentEnhance");
    run.frames(1);
    // Lifted before the checks, so that the fault covers the one enhancement and no later save.
    faulty.clear();
    // The enhancement is undone in memory as well: both the splinters and the level read as they
    // did before the tap, so the running game agrees with the save on disk.
    EXPECT_EQ(json::whole(json::rec(run.game().state(), EquipmentCollection::KEY), "cubes"), 100000);
    EXPECT_EQ(json::whole(row(run, FIRST), "enhancement_level"), 0);
    EXPECT_NE(run.find<Label>("NotificationRow")->text().find("could not be saved"), std::string::npos);
    EXPECT_TRUE(run.find(equipment_detail_ui::NAME));
}

// The weapon in the hero's hand, from either system, is the one the page names; each equip says what
// came off, and the bag marks only the one in hand.
TEST(GearPage, TheWornPieceIsTheWeaponInTheHerosHandFromEitherSystem) {
    Gear g;
    // This is the bag's own equipped record at the top of the state. The collection keeps another
    // under its key, and the test moves the hero's weapon from one to the other and back.
    const std::string sword = json::text(json::rec(g.run.game().state(), "equipped"), "weapon");
    ASSERT_FALSE(sword.empty()) << "a new hero holds the starter sword from the bag";
    // The worn piece is shown by one of two widgets: this slot for a collection blade, or
    // EquippedBagItem for a bag weapon. The test checks that only the right one is there.
    EXPECT_FALSE(g.run.find("EquippedSlot"));
    EXPECT_EQ(g.run.find<Label>("EquippedName")->text(), "Rusted Belfry Sword");
    g.run.tap("EquippedBagItem");
    g.run.frames(1);
    ASSERT_TRUE(g.run.find(equipment_detail_ui::ITEM_NAME));
    EXPECT_EQ(g.run.find(equipment_detail_ui::ITEM_NAME)->get_meta("uid", "").as_string(), sword);
    g.screen()._close_modal();
    g.run.frames(2);

    g.open(FIRST);
    g.run.tap("EquipmentEquip");
    g.run.frames(6);
    EXPECT_EQ(g.run.find<Label>("NotificationRow")->text(),
              "Common Blade IV equipped in place of Rusted Belfry Sword.");
    g.screen()._close_modal();
    g.run.frames(6);
    auto *worn = g.run.find<EquipmentCollectionSlot>("EquippedSlot");
    ASSERT_TRUE(worn);
    EXPECT_EQ(json::text(worn->row(), "id"), FIRST);
    EXPECT_EQ(g.run.find<Label>("EquippedName")->text(), "Common Blade IV");
    EXPECT_FALSE(g.run.find("EquippedBagItem"));

    g.run.tap("GearBagToggle");
    g.run.frames(2);
    auto *row = g.run.find<Button>("BagItem_" + sword);
    ASSERT_TRUE(row);
    // The row's text carries this sign while its item is in hand. The sword is still in the bag
    // but has been replaced, so the sign must be gone.
    EXPECT_EQ(row->text().find("· E"), std::string::npos) << "the blade is in hand, not the sword";
    g.run.tap("BagItem_" + sword);
    g.run.frames(1);
    g.run.tap("ItemEquip");
    g.run.frames(2);
    EXPECT_EQ(g.run.find<Label>("NotificationRow")->text(),
              "Rusted Belfry Sword equipped in place of Common Blade IV.");
    g.screen()._close_modal();
    g.run.frames(30); // the bag is built again at the next page check
    EXPECT_NE(g.run.find<Button>("BagItem_" + sword)->text().find("· E"), std::string::npos);
    g.run.tap("GearBagToggle");
    g.run.frames(2);
    EXPECT_EQ(g.run.find<Label>("EquippedName")->text(), "Rusted Belfry Sword");
    // Equipping the sword must also take the blade off in the collection. Otherwise two weapons
    // would be marked as worn, one in each system.
    EXPECT_EQ(static_cast<Label *>(
                  g.run.find<EquipmentCollectionSlot>(std::string(EquipmentCollectionSlot::PREFIX) + FIRST)
                      ->find_child("SlotMark"))
                  ->text(),
              "")
        << "the blade taken off shows no mark";
}

// A bag weapon's window over a collection blade in hand: every stat by its name, and the hero's stats
// with the weapon worn differing from the stats now.
TEST(GearBag, TheItemWindowNamesEachStatAndShowsWhatTheWeaponChanges) {
    Gear g;
    // Equipped through the game and not through a window, so the present revision has to be handed
    // over; a stale one would be refused. The ASSERT stops the test there, as the comparison below
    // needs a blade in hand.
    ASSERT_TRUE(json::flag(
        g.run.game().equip_collection_weapon(FIRST, json::whole(collection_state(g.run), "revision")), "ok"));
    const std::string uid =
        json::text(g.run.game().economy().create_item("item_010", 12, "generated", false), "uid");
    equipment_detail_ui::show_item(g.screen(), uid);
    g.run.frames(1);
    Node *own = g.run.find("ItemStats");
    ASSERT_TRUE(own);
    std::vector<std::string> titles;
    for (int i = 0; i < own->child_count(); ++i)
        titles.push_back(static_cast<Label *>(own->child(i)->find("EffectTitle"))->text());
    // Compares the whole list, so a missing stat, an extra one or a changed order fails.
    EXPECT_EQ(titles, (std::vector<std::string>{"Attack", "Health", "Element Power"}));
    Node *attack = g.run.find("Compare_attack");
    ASSERT_TRUE(attack);
    EXPECT_EQ(static_cast<Label *>(attack->find("EffectTitle"))->text(), "Attack");
    // Only a difference is asked for, in either direction, so the test does not depend on which
    // weapon is stronger.
    EXPECT_NE(static_cast<Label *>(attack->find("EffectNow"))->text(),
              static_cast<Label *>(attack->find("EffectNext"))->text());
    Node *crit = g.run.find("Compare_crit_chance");
    ASSERT_TRUE(crit);
    EXPECT_EQ(static_cast<Label *>(crit->find("EffectTitle"))->text(), "Critical Chance");
    EXPECT_EQ(static_cast<Label *>(crit->find("EffectNow"))->text().back(), '%');
}

// ---- The bag ----

struct Bag : Gear {
    // The base constructor has already built the gear page, so after the bag is filled the page is
    // rebuilt at the end. Items are written straight into the state with every field spelled out.
    Bag() {
        SavedState &state = run.game().state();
        // A copy: the two new items are added to it, and it reaches the game only when it is
        // assigned back to the state further down.
        List inventory = json::list(state, "inventory");
        // An item id the bag does not hold yet, so its row shows the first of the two.
        std::string item_id;
        for (const auto &kv : run.game().data()->items) {
            const bool held = std::any_of(inventory.begin(), inventory.end(), [&](const Value &v) {
                return json::text(v.get_object(), "item_id") == kv.key();
            });
            // The loop runs on to the end, but the empty check lets only the first unheld id be
            // taken.
            if (!held && item_id.empty())
                item_id = std::string(kv.key());
        }
        // Both items share one item id, so the bag must show a single row for them, under i901.
        for (const char *uid : {"i901", "i902"})
            inventory.emplace_back(Dict{{"uid", uid},
                                        {"item_id", item_id},
                                        {"level", 1},
                                        {"upgrade", 0},
                                        {"affixes", List{}},
                                        {"locked", false},
                                        {"spent_iron", 0},
                                        {"spent_gold", 0}});
        state["inventory"] = inventory;
        state["gold"] = 1e9;
        state["ash_iron"] = 1000000;
        // Lifts the counter for new uids to at least 903, so it does not lag behind the uids
        // written by hand here. A counter already past that is kept: 12 becomes 903, while 2000
        // stays 2000.
        GameProbe(run.game()).uid() = std::max<int64_t>(GameProbe(run.game()).uid(), 903);
        state["overflow_items"] = List{Dict{{"uid", "i903"},
                                            {"item_id", item_id},
                                            {"level", 1},
                                            {"upgrade", 0},
                                            {"affixes", List{}},
                                            {"locked", false},
                                            {"spent_iron", 0},
                                            {"spent_gold", 0}}};
        screen()._rebuild_page();
        run.frames(2);
    }
    // Finds an item by uid in the bag alone, not in the overflow, and gives null when it is not
    // there. Call it again after each action instead of keeping the pointer, since a change to the
    // list may move its entries.
    const Dict *item(const char *uid) {
        for (const Value &v : json::list(run.game().state(), "inventory"))
            if (json::text(v.get_object(), "uid") == uid)
                return &v.get_object();
        return nullptr;
    }
};

TEST(GearBag, ClaimLootMovesTheOverflowIntoTheBag) {
    Bag b;
    ASSERT_EQ(b.run.find<Button>("ClaimOverflowLoot")->text(), "CLAIM LOOT · 1");
    b.run.tap("ClaimOverflowLoot");
    b.run.frames(6);
    EXPECT_TRUE(json::list(b.run.game().state(), "overflow_items").empty());
    // The item keeps its uid when it moves, so finding it in the bag shows that it is the same one
    // and not a new copy.
    EXPECT_TRUE(b.item("i903"));
    EXPECT_FALSE(b.run.find("ClaimOverflowLoot")) << "nothing is left to claim";
}

TEST(GearBag, EquipUpgradeAndProtectActOnTheSelectedItem) {
    Bag b;
    b.run.tap("GearBagToggle");
    b.run.frames(2);
    EXPECT_EQ(b.run.find<Button>("GearBagToggle")->text(), "EQUIPMENT");
    ASSERT_TRUE(b.run.find("BagItem_i901")) << "one row per item id, shown by its first item";
    EXPECT_FALSE(b.run.find("BagItem_i902"));
    EXPECT_FALSE(b.run.find("ItemComparison")) << "no preview is made for the list";
    b.run.tap("BagItem_i901");
    b.run.frames(1);
    ASSERT_TRUE(b.run.find(equipment_detail_ui::ITEM_NAME));
    EXPECT_TRUE(b.run.find("ItemComparison"));

    // From here on no frames are run between a tap and its checks: both the state and the button's
    // text must have changed by the time the tap returns.
    b.run.tap("ItemLock");
    EXPECT_TRUE(json::flag(*b.item("i901"), "locked"));
    EXPECT_EQ(b.run.find<Button>("ItemLock")->text(), "UNLOCK");
    // The second tap undoes the first, so the item is unprotected again when it is upgraded and
    // equipped below.
    b.run.tap("ItemLock");
    EXPECT_FALSE(json::flag(*b.item("i901"), "locked"));
    EXPECT_EQ(b.run.find<Button>("ItemLock")->text(), "LOCK / PROTECT");

    b.run.tap("ItemUpgrade");
    EXPECT_EQ(json::whole(*b.item("i901"), "upgrade"), 1);
    b.run.tap("ItemEquip");
    EXPECT_TRUE(b.run.game().is_item_equipped("i901"));
    EXPECT_EQ(b.run.find<Button>("ItemEquip")->text(), "EQUIPPED");
    EXPECT_FALSE(b.run.find("ItemComparison")) << "a worn item has nothing to compare with";
}

// ---- Shots ----

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

TEST(GearShots, TheSlotsWearTheirRarityAndTheArrowIsDrawnGreen) {
    Gear g;
    auto *slot = g.run.find<EquipmentCollectionSlot>(std::string(EquipmentCollectionSlot::PREFIX) + FIRST);
    ASSERT_TRUE(slot);
    const Rect2 r = slot->global_rect();
    g.run.frames(20);
    const Image page = g.run.shot("gear_page");
    ASSERT_GT(page.width(), 0);
    // The frame in the tone of the rarity, on the slot's left edge.
    bool toned = false;
    // Tries eight columns around the slot's left edge at mid-height and accepts one match, so
    // neither the cut to whole pixels nor the width of the frame has to be known exactly.
    for (int x = int(r.position.x) - 1; x <= int(r.position.x) + 6; ++x)
        toned = toned ||
                near(page.get_pixel(x, int(r.position.y + r.size.y * 0.5f)), rarity_tones::tone("Common"));
    EXPECT_TRUE(toned);

    g.open(FIRST);
    g.run.frames(2);
    auto *arrow = g.run.find("EffectArrow");
    ASSERT_TRUE(arrow);
    const Rect2 a = arrow->global_rect();
    // The sample point below is worked out as a share of this size, so it is first checked that
    // the layout has not stretched or squeezed the arrow.
    EXPECT_EQ(a.size, equipment_detail_ui::Arrow::SIZE);
    const Image window = g.run.shot("equipment_detail");
    // Three tenths across and halfway down. The colour read here is printed on failure, which
    // tells a shifted arrow from a changed tone.
    const Color middle =
        window.get_pixel(int(a.position.x + a.size.x * 0.3f), int(a.position.y + a.size.y * 0.5f));
    EXPECT_TRUE(near(middle, Color::bytes(0x8f, 0xd1, 0x6f)))
        << middle.r << " " << middle.g << " " << middle.b;
}

} // namespace
