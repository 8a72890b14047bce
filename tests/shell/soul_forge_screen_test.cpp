// The soul forge window in the running game, headless: which recipe it shows, what each ownership
// state offers, that the recipe column keeps its place across a rebuild, the ways on to the essences
// and the engraving board, and that a failed save shows the rules' answer over unchanged balances.

#include "base/files.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/essence_ui.h"
#include "screens/equipment/soul_forge_ui.h"
#include "sized_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game_run;

// Plays the forge window against the real rules: a test writes owned weapons, blueprints or souls
// straight into the live game state, opens the window, taps buttons by node name and compares
// captions, toasts and balances with what the rules left behind. State has to be written before
// the open() that should show it. The choice of recipe is tested alone on small records, without a
// game. Save failures come from a file system wrapped around the real one, and the scrolling test
// uses a sized phone run instead of ForgeRun.
constexpr const char *FORGE_ASHFANG = "soul_ashfang";
constexpr const char *FORGE_GLOOM = "soul_gloomreaver";
constexpr const char *FORGE_CINDER = "soul_cinderbrand";

// The members depend on one another in this order: the folder, the disk over it, the faulty layer
// over the disk, then the game, which keeps its files through the faulty layer. Moving one above
// what it uses would hand it an object not yet built.
struct ForgeRun {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty};
    ForgeRun() {
        create(run);
        // Both records are prepared here, before a test reaches into them through souls() and
        // wallet().
        run.game().soul_weapons_snapshot();
        run.game().part<RegionalEssence>().ensure(run.game().state());
    }
    // Returns a reference into the live state, so a write through it changes what the rules and
    // the next window see, without passing any rule.
    Dict &souls() { return json::rec_mut(run.game().state(), SoulWeapons::KEY); }
    Dict &wallet() { return json::rec_mut(json::rec_mut(run.game().state(), "regional_essence"), "wallet"); }
    // ASSERT_TRUE returns from the function it stands in, so open() has to be void. A failed
    // assertion here ends open() and not the calling test.
    void open() {
        soul_forge_ui::show(run.screen());
        run.frames(2);
        ASSERT_TRUE(run.find(soul_forge_ui::NAME));
    }
    // No notification on screen reads as an empty string.
    std::string toast() {
        auto *row = run.find<Label>("NotificationRow");
        return row ? row->text() : "";
    }
    Button *button(std::string_view name) { return run.find<Button>(name); }
    // Replaces the whole owned record instead of adding to it, with one copy of each id. The
    // weapon in hand is not compared with the ids, and "" means an empty hand.
    void own(std::initializer_list<const char *> ids, const char *equipped) {
        Dict owned;
        for (const char *id : ids)
            owned[id] = 1;
        souls()["owned"] = owned;
        souls()["equipped"] = equipped;
    }
};

TEST(SoulForgePick, ShowsTheChosenThenTheHeldThenTheNextToForgeThenTheFirst) {
    // The order list decides which recipe comes first, while the record decides which ids count as
    // recipes: "gone" and "old" appear in neither and are passed over.
    const std::vector<std::string> order = {"a", "b", "c"};
    const Dict recipes{{"a", Dict{}}, {"b", Dict{}}, {"c", Dict{}}};
    struct Case {
        const char *why;
        Dict souls;
        const char *selected, *shown;
    };
    // In the third case a and c are known and a is already owned, so the walk skips a and shows c.
    // When every known recipe is forged, as with a and b, it goes back to the first in order and
    // does not offer the unknown c.
    const Case cases[] = {
        {"the chosen recipe", Dict{{"equipped", "b"}}, "c", "c"},
        {"an unknown choice falls to the one in hand", Dict{{"equipped", "b"}}, "gone", "b"},
        {"the first known, not forged",
         Dict{{"blueprints", List{"a", "c"}}, {"owned", Dict{{"a", 1}}}, {"equipped", ""}}, "", "c"},
        {"a weapon in hand that is no recipe is passed over",
         Dict{{"blueprints", List{"b"}}, {"equipped", "old"}}, "", "b"},
        {"nothing known: the first", Dict{}, "", "a"},
        {"everything known is forged: the first",
         Dict{{"blueprints", List{"a", "b"}}, {"owned", Dict{{"a", 1}, {"b", 1}}}}, "", "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(soul_forge_ui::_pick(order, recipes, c.souls, c.selected), c.shown);
    }
    // With no recipes there is no first one to fall back on, and the answer is an empty id.
    EXPECT_EQ(soul_forge_ui::_pick({}, Dict{}, Dict{}, ""), "");
}

TEST(SoulForgeScreen, ANewPlayerSeesTheFirstRecipeDarkWithItsStage) {
    ForgeRun f;
    f.open();
    EXPECT_EQ(f.run.find<Label>("SoulWeaponName")->text(), "Ashfang");
    // The same weapon is drawn in two places under different node names, and both must stay dark
    // while its blueprint is not earned.
    for (const char *at : {"SoulWeaponDetail", "SoulRecipe_soul_ashfang"}) {
        SCOPED_TRACE(at);
        Node *holder = f.run.find(at);
        ASSERT_TRUE(holder);
        auto *art = dynamic_cast<CanvasItem *>(
            holder->find(std::string(at) == "SoulWeaponDetail" ? "SoulWeaponArt" : "SoulRecipeArt"));
        ASSERT_TRUE(art);
        EXPECT_LT(art->modulate().r, 0.15f) << "almost black";
    }
    // The stage is told twice, in the recipe's text and in the disabled button's tooltip, so the
    // player learns why forging is closed.
    EXPECT_EQ(f.run.find<Label>("SoulForgeBlueprintText")->text(), "Clear Stage 10");
    Button *forge = f.button("SoulForgeCraft");
    ASSERT_TRUE(forge);
    EXPECT_TRUE(forge->disabled());
    EXPECT_EQ(forge->tooltip, "Clear Stage 10 to earn this blueprint.");
    EXPECT_TRUE(f.button("SoulDisassemble")->disabled());
}

TEST(SoulForgeScreen, TheWalletStripShowsEachSoulInItsColourAndOrder) {
    ForgeRun f;
    // Large enough to be shortened: 12500 shows as 12.5K. The other three souls are left alone and
    // must still show a cell with 0.
    f.wallet()["essence_ember"] = 12'500;
    f.open();
    Node *strip = f.run.find("SoulWallet");
    ASSERT_TRUE(strip);
    struct Case {
        const char *id, *amount, *tip;
        Color colour;
    };
    const Case cases[] = {{"essence_grave", "0", "Grave Souls", Color::bytes(0x8f, 0xd0, 0x7a)},
                          {"essence_shadow", "0", "Shadow Souls", Color::bytes(0x8f, 0xa8, 0xff)},
                          {"essence_ember", "12.5K", "Ember Souls", Color::bytes(0xff, 0x8a, 0x52)},
                          {"essence_pale", "0", "Pale Souls", Color::bytes(0xd8, 0xe4, 0xe2)}};
    // Asserted before the loop, which reads the children by index.
    ASSERT_EQ(strip->child_count(), 4);
    for (int i = 0; i < 4; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.id);
        // Taken by position and then compared by name, which is what pins the order of the strip.
        Node *cell = strip->child(i);
        EXPECT_EQ(cell->name(), std::string("SoulWallet_") + c.id);
        auto *amount = dynamic_cast<Label *>(cell->find("SoulWalletAmount"));
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->text(), c.amount);
        EXPECT_EQ(amount->theme_color("font_color"), c.colour);
        auto *icon = dynamic_cast<Control *>(cell->child(0));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->tooltip, c.tip);
        EXPECT_EQ(icon->modulate(), c.colour) << "the shared essence icon, tinted";
    }
}

TEST(SoulForgeScreen, TheActionsFollowOwnership) {
    struct Case {
        const char *recipe;
        const char *main, *caption;
        bool main_enabled, disassemble_enabled;
    };
    // The weapon in hand can be neither equipped again nor taken apart, an owned spare allows
    // both, and an unowned recipe swaps the main button for FORGE. That one stays disabled here,
    // as no blueprint was given.
    for (const Case &c : {Case{FORGE_ASHFANG, "SoulEquip", "IN HAND", false, false},
                          Case{FORGE_GLOOM, "SoulEquip", "EQUIP", true, true},
                          Case{FORGE_CINDER, "SoulForgeCraft", "FORGE", false, false}}) {
        SCOPED_TRACE(c.recipe);
        ForgeRun f;
        // Ownership is the same in all three cases; what differs is the recipe tapped.
        f.own({FORGE_ASHFANG, FORGE_GLOOM}, FORGE_ASHFANG);
        f.open();
        f.run.tap(std::string("SoulRecipe_") + c.recipe);
        f.run.frames(1);
        Button *main = f.button(c.main);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->text(), c.caption);
        EXPECT_EQ(!main->disabled(), c.main_enabled);
        EXPECT_EQ(!f.button("SoulDisassemble")->disabled(), c.disassemble_enabled);
        EXPECT_EQ(f.run.find<Label>("SoulOwned")->text(),
                  std::string("Owned : ") + (c.recipe == std::string(FORGE_CINDER) ? "0" : "1"));
    }
}

TEST(SoulForgeScreen, DisassemblingAWeaponNotInHandPaysItsPaleSouls) {
    ForgeRun f;
    f.own({FORGE_ASHFANG, FORGE_GLOOM}, FORGE_ASHFANG);
    // Starting from zero makes the balance after the tap equal to the refund itself.
    f.wallet()["essence_pale"] = 0;
    f.open();
    f.run.tap(std::string("SoulRecipe_") + FORGE_GLOOM);
    // Asked of the rules before the tap, while the weapon is still owned, so the test does not fix
    // the price.
    const int64_t refund = f.run.game().part<SoulWeapons>().refund(f.run.game(), FORGE_GLOOM);
    ASSERT_GT(refund, 0);
    f.run.tap("SoulDisassemble");
    f.run.frames(1);
    EXPECT_FALSE(f.run.game().part<SoulWeapons>().owned(f.run.game().state(), FORGE_GLOOM));
    EXPECT_EQ(json::whole(f.wallet(), "essence_pale"), refund);
    EXPECT_EQ(f.toast(), "Gloomreaver returned " + std::to_string(refund) + " Pale souls.");
    // Looked up after the tap, so that the label read belongs to the window as it stands now and
    // shows the new balance.
    auto *pale = dynamic_cast<Label *>(f.run.find("SoulWallet_essence_pale")->find("SoulWalletAmount"));
    EXPECT_EQ(pale->text(), std::to_string(refund));
}

TEST(SoulForgeScreen, EngravingWaitsForItsGateWeaponThenOpens) {
    ForgeRun f;
    f.open();
    EXPECT_TRUE(f.button("OpenEngraving")->disabled());
    ASSERT_TRUE(f.run.find<Label>("EngravingUnlock"));
    EXPECT_EQ(f.run.find<Label>("EngravingUnlock")->text(), "Forge Gloomreaver to open its board.");
    // The state changes under an open window, so the window is opened again to show it. The unlock
    // label exists just while the board is closed, hence the check that it is gone.
    f.own({FORGE_GLOOM}, FORGE_GLOOM);
    f.open();
    EXPECT_FALSE(f.run.find("EngravingUnlock"));
    ASSERT_FALSE(f.button("OpenEngraving")->disabled());
    f.run.tap("OpenEngraving");
    f.run.frames(1);
    EXPECT_TRUE(f.run.find(engraving_ui::NAME));
}

TEST(SoulForgeScreen, TheEssenceButtonShowsTheBestStagesEssenceAndOpensTheExchange) {
    ForgeRun f;
    // For a new player the best stage's essence is the grave one. This button groups the digits,
    // 1,234, where the wallet strip shortens 12500 to 12.5K.
    f.wallet()["essence_grave"] = 1234;
    f.open();
    Button *essence = f.button("ForgeEssenceButton");
    ASSERT_TRUE(essence);
    EXPECT_EQ(essence->tooltip, "Regional Essences");
    auto *amount = dynamic_cast<Label *>(essence->find("RewardAmount"));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), "1,234");
    f.run.tap("ForgeEssenceButton");
    f.run.frames(1);
    EXPECT_TRUE(f.run.find(essence_ui::NAME));
}

TEST(SoulForgeScreen, AFailedSaveShowsTheRulesAnswerAndTheSameBalances) {
    struct Case {
        const char *action, *message;
    };
    for (const Case &c : {Case{"SoulForgeCraft", "Forge could not be saved. Souls were kept."},
                          Case{"SoulEquip", "Equipment could not be saved. Your loadout was kept."}}) {
        SCOPED_TRACE(c.action);
        ForgeRun f;
        // The blueprint, the 500 souls and the two weapon copies let the forge attempt get past
        // the rules and reach the save, which is the step meant to fail.
        json::list_mut(f.souls(), "blueprints").emplace_back(FORGE_ASHFANG);
        f.wallet()["essence_grave"] = 500;
        f.run.game().part<EquipmentCollection>().grant_copies(f.run.game().state(), "weapon_common_g1", 2);
        EquipmentCollection::raise_revision(f.run.game().state());
        // Gloomreaver is owned with nothing in hand, so its main button is an enabled EQUIP.
        if (c.action == std::string("SoulEquip"))
            f.own({FORGE_GLOOM}, "");
        f.open();
        // Without this tap the window would show Ashfang, the known recipe not yet forged, and
        // there would be no SoulEquip button to press.
        if (c.action == std::string("SoulEquip"))
            f.run.tap(std::string("SoulRecipe_") + FORGE_GLOOM);
        // Armed after the window is open and right before the tap, so the earlier set-up is not
        // touched. The fault hits the write of the save's temporary file.
        f.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
        f.run.tap(c.action);
        f.run.frames(1);
        f.faulty.clear();
        EXPECT_EQ(f.toast(), c.message);
        // These checks hold in both cases: a failed forge must not leave Ashfang owned or souls
        // spent, and a failed equip must put the empty hand back.
        EXPECT_FALSE(f.run.game().part<SoulWeapons>().owned(f.run.game().state(), FORGE_ASHFANG));
        EXPECT_EQ(json::text(f.souls(), "equipped"), "");
        auto *grave = dynamic_cast<Label *>(f.run.find("SoulWallet_essence_grave")->find("SoulWalletAmount"));
        ASSERT_TRUE(grave);
        EXPECT_EQ(grave->text(), "500");
    }
}

// On a short screen the column scrolls. Scrolled to its end, a tap on the half-hidden first recipe
// rebuilds the window where it was: scrolling to show the tapped recipe would go back to the top.
TEST(SoulForgeScreen, TheColumnKeepsItsPlaceAcrossARebuild) {
    sized_run::Phone phone({720, 900});
    ASSERT_TRUE(phone.screen().started());
    soul_forge_ui::show(phone.screen());
    phone.frames(3);
    auto *column = phone.find<ScrollContainer>("SoulForgeColumn");
    ASSERT_TRUE(column);
    // Without a real overflow the offset would be 0 before and after, and the comparison would
    // prove nothing.
    ASSERT_GT(column->max_scroll_vertical(), 20) << "the column must overflow to show it";
    column->set_scroll_vertical(column->max_scroll_vertical());
    // Read back from the column instead of reusing the requested value, since this is the place
    // the rebuild has to restore.
    const float offset = column->scroll_vertical();
    phone.frames(1);
    auto *first = phone.find<Button>(std::string("SoulRecipe_") + FORGE_ASHFANG);
    ASSERT_TRUE(first);
    // The signal is sent directly, because the row is partly scrolled out of sight and a tap on
    // its middle might miss it.
    first->pressed.emit();
    phone.frames(14);
    // Found again by name, as the rebuild may have replaced the column that the earlier pointer
    // refers to.
    auto *again = phone.find<ScrollContainer>("SoulForgeColumn");
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(again->scroll_vertical(), offset);
    EXPECT_EQ(phone.find<Label>("SoulWeaponName")->text(), "Ashfang");
    // Without a remembered place the column shows the recipe picked.
    soul_forge_ui::show(phone.screen());
    phone.frames(3);
    // A fresh show picks Ashfang, the first recipe, so having it in view means the top of the
    // column.
    EXPECT_FLOAT_EQ(phone.find<ScrollContainer>("SoulForgeColumn")->scroll_vertical(), 0);
}

} // namespace
