// The gear page's last two tabs in the running game, headless: each opens its window without
// changing the category; the relic hall shows the relic ledger; the soul forge forges on the quote
// it showed, equips a forged weapon and refuses a recipe it cannot forge, and both are shot and
// probed by their pixels.

#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/equipment/soul_forge_ui.h"
#include "screens/shop/economy_summon_panel.h"
#include "shell/atlas_main.h"
#include "shop/proposed_economy.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace game_run;

// The ready forge is given the blueprint of the first recipe alone, so the second one serves as
// the recipe that must be refused.
constexpr const char *ASHFANG = "soul_ashfang";
constexpr const char *GLOOM = "soul_gloomreaver";

// A new game already standing on the gear page. The scratch folder is declared before the run
// because the run is built from its path, and members are destroyed in reverse, so the folder
// outlasts the game that uses it.
struct GearDoors {
    Scratch data;
    GameRun run{data.str()};
    GearDoors() {
        create(run);
        run.screen()._navigate(1);
        run.frames(2);
    }
    // Gives a reference into the running game's state, so a write here changes what the next
    // window is built from. Callers fetch it afresh for each use instead of holding it across a
    // tap.
    Dict &souls() { return json::rec_mut(run.game().state(), SoulWeapons::KEY); }
    // Without a modal title this gives an empty string, so a window that failed to open shows up
    // as a failed comparison and not as a null dereference.
    std::string title() {
        return run.screen().modal_title_text() ? run.screen().modal_title_text()->text() : "";
    }
    std::string toast() {
        auto *row = run.find<Label>("NotificationRow");
        return row ? row->text() : "";
    }
    // A failed ASSERT leaves only this helper, not the test that called it, which is why the tests
    // still check each widget they look up afterwards.
    void open_forge() {
        soul_forge_ui::show(run.screen());
        run.frames(1);
        ASSERT_TRUE(run.find(soul_forge_ui::NAME));
    }
};

// Compares the three colour channels and ignores alpha. Each may differ by less than 0.06, which
// is about 15 steps of 255.
bool door_near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

TEST(GearDoors, EachDoorTabOpensItsWindowAndLeavesTheCategory) {
    struct Case {
        const char *tab, *window, *title;
    };
    for (const Case &c : {Case{"RelicHallEntry", economy_summon_panel::RELIC_HALL, "RELIC HALL"},
                          Case{"GearTabSoulForge", soul_forge_ui::NAME, "SOUL FORGE"}}) {
        // Each tab gets its own new game, so the window opened by the first case cannot be the one
        // that satisfies the second.
        GearDoors d;
        auto &atlas = dynamic_cast<AtlasMain &>(d.run.screen());
        ASSERT_TRUE(d.run.find("EquipmentCategoryTabs")->find(c.tab)) << c.tab;
        d.run.tap(c.tab);
        d.run.frames(1);
        EXPECT_TRUE(d.run.find(c.window)) << c.tab;
        EXPECT_EQ(d.title(), c.title);
        EXPECT_EQ(atlas._collection_category, "weapon") << "a door is no category";
        EXPECT_FALSE(d.run.find<Button>(c.tab)->is_pressed()) << "a door does not stay lit";
    }
}

TEST(RelicHall, ShowsEachRelicAtTheLevelItsLedgerHolds) {
    GearDoors d;
    GameState &game = d.run.game();
    game.part<ProposedEconomy>().ensure(game.state());
    Dict &relics = json::rec_mut(json::rec_mut(game.state(), ProposedEconomy::KEY), "relics");
    // Level 3 and 4 copies are different on purpose in the checks below: a row that mixed up the
    // two fields would fail. The other two relics get no entry here and must read as zero.
    relics["relic_cinder"] = Dict{{"level", 3}, {"xp", 0}, {"copies", 4}};
    economy_summon_panel::show_relic_hall(d.run.screen());
    d.run.frames(1);
    struct Case {
        const char *id, *badge, *copies;
    };
    for (const Case &c :
         {Case{"relic_cinder", "Lv. 3", "Copies 4"}, Case{"relic_bastion", "Lv. 0", "Copies 0"},
          Case{"relic_eye", "Lv. 0", "Copies 0"}}) {
        Node *row = d.run.find(std::string("RelicHall_") + c.id);
        ASSERT_TRUE(row) << c.id;
        auto *badge = dynamic_cast<Label *>(row->find("RowIconBadge"));
        ASSERT_TRUE(badge) << c.id;
        EXPECT_EQ(badge->text(), c.badge);
        auto *line = dynamic_cast<Label *>(row->find("RowSubtitle"));
        ASSERT_TRUE(line) << c.id;
        EXPECT_NE(line->text().find(c.copies), std::string::npos) << line->text();
        // The expected title is asked of the economy and not written out, so this checks that row
        // and rules agree and survives a renamed relic.
        EXPECT_EQ(dynamic_cast<Label *>(row->find("RowTitle"))->text(), game.part<ProposedEconomy>().relic_name(c.id));
    }
}

// A new game has earned no blueprint, so the button must still be there but disabled, with the
// missing condition told both in the blueprint line and in the tooltip.
TEST(SoulForge, ARecipeWithoutItsBlueprintCannotBeForged) {
    GearDoors d;
    d.open_forge();
    auto *line = d.run.find<Label>("SoulForgeBlueprintText");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Clear Stage 10");
    auto *forge = d.run.find<Button>("SoulForgeCraft");
    ASSERT_TRUE(forge);
    EXPECT_TRUE(forge->disabled());
    EXPECT_EQ(forge->tooltip, "Clear Stage 10 to earn this blueprint.");
}

// The blueprint, the souls and a spare weapon: FORGE spends them, and the forged weapon goes in hand.
struct ReadyForge : GearDoors {
    // Runs after the base constructor, so the gear page is already up. The state is edited
    // directly, and the revision is raised last, once the granted copies are in. The forge window
    // has to be opened after this to show any of it.
    ReadyForge() {
        GameState &game = run.game();
        game.soul_weapons_snapshot();
        json::list_mut(souls(), "blueprints").emplace_back(ASHFANG);
        game.part<RegionalEssence>().ensure(game.state());
        // The forge takes 200 of these, so 500 leaves 300 after one forging. The refusal test
        // below sets 150, which is under that price.
        wallet()["essence_grave"] = 500;
        game.part<EquipmentCollection>().grant_copies(game.state(), "weapon_common_g1", 2);
        EquipmentCollection::raise_revision(game.state());
    }
    Dict &wallet() { return json::rec_mut(json::rec_mut(run.game().state(), "regional_essence"), "wallet"); }
    int64_t grave() {
        return json::whole(json::rec(json::rec(run.game().state(), "regional_essence"), "wallet"),
                           "essence_grave");
    }
};

TEST(SoulForge, ForgeSpendsTheSoulsAndPutsTheWeaponInHand) {
    ReadyForge f;
    f.open_forge();
    auto *forge = f.run.find<Button>("SoulForgeCraft");
    ASSERT_TRUE(forge);
    ASSERT_FALSE(forge->disabled());
    f.run.tap("SoulForgeCraft");
    f.run.frames(1);
    EXPECT_TRUE(f.run.game().part<SoulWeapons>().owned(f.run.game().state(), ASHFANG));
    EXPECT_EQ(json::text(f.souls(), "equipped"), ASHFANG);
    // 500 before less the 200 spent.
    EXPECT_EQ(f.grave(), 300);
    EXPECT_EQ(f.toast(), "Ashfang forged.");
    ASSERT_TRUE(f.run.find(soul_forge_ui::NAME)) << "the forge comes back";
    // Looked up only after the tap, since the window is shown again from the new state. The weapon
    // went in hand by itself, so its equip button has nothing left to do.
    auto *held = f.run.find<Button>("SoulEquip");
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->disabled());
    EXPECT_EQ(held->text(), "IN HAND");
}

// FORGE quotes afresh at the tap, and the rules still check what it spends: souls that left after
// the window was built refuse the forge and nothing is spent.
TEST(SoulForge, SoulsSpentSinceTheWindowOpenedRefuseTheForgeAndNothingIsSpent) {
    ReadyForge f;
    f.open_forge();
    // Lowered after the window was built on 500, so its button is still enabled and the tap gets
    // through to the rules. Lowering it earlier would only show a disabled button.
    f.wallet()["essence_grave"] = 150;
    f.run.tap("SoulForgeCraft");
    f.run.frames(1);
    EXPECT_FALSE(f.run.game().part<SoulWeapons>().owned(f.run.game().state(), ASHFANG));
    EXPECT_EQ(f.grave(), 150);
    EXPECT_EQ(f.toast(), "Not enough souls.");
    auto *forge = f.run.find<Button>("SoulForgeCraft");
    ASSERT_TRUE(forge) << "shown again from the state";
    EXPECT_TRUE(forge->disabled());
}

TEST(SoulForge, AForgedWeaponNotInHandIsEquipped) {
    GearDoors d;
    d.run.game().soul_weapons_snapshot();
    // Both weapons are written in as owned, so nothing is forged here and the test covers the
    // change of hands alone. This must come before the window opens, which reads the state.
    d.souls()["owned"] = Dict{{ASHFANG, 1}, {GLOOM, 1}};
    d.souls()["equipped"] = ASHFANG;
    d.open_forge();
    EXPECT_TRUE(d.run.find(std::string("SoulRecipe_") + ASHFANG)->find("SoulInHandMark"));
    // Picking the recipe decides which weapon the equip button acts on. No frame runs between the
    // two taps, so the window has to follow the choice at once.
    d.run.tap(std::string("SoulRecipe_") + GLOOM);
    d.run.tap("SoulEquip");
    d.run.frames(1);
    EXPECT_EQ(json::text(d.souls(), "equipped"), GLOOM);
    EXPECT_TRUE(d.run.find(std::string("SoulRecipe_") + GLOOM)->find("SoulInHandMark"));
    EXPECT_FALSE(d.run.find(std::string("SoulRecipe_") + ASHFANG)->find("SoulInHandMark"));
}

// The ready FORGE wears the primary plate and the refused one the plain plate; the relic tiles
// are framed in the tile rim.
TEST(GearDoorShots, TheForgeButtonsAndTheRelicTilesAreDrawn) {
    ReadyForge f;
    f.open_forge();
    f.run.frames(20);
    // Reads one pixel a fifth of the way across and halfway down the control. A control at 100,
    // 300 that is 200 wide and 50 high is read at 140, 325.
    auto inside = [](const Image &shot, const Control &c) {
        const Rect2 r = c.global_rect();
        return shot.get_pixel(int(r.position.x + r.size.x * 0.2f), int(r.position.y + r.size.y * 0.5f));
    };
    auto *ready = f.run.find("SoulForgeCraft");
    ASSERT_TRUE(ready);
    const Image forge = f.run.shot("soul_forge");
    ASSERT_GT(forge.width(), 0);
    // The colour is copied out before the other recipe is tapped, because from then on the window
    // shows the refused button.
    const Color lit = inside(forge, *ready);
    f.run.tap(std::string("SoulRecipe_") + GLOOM);
    f.run.frames(20);
    auto *refused = f.run.find<Button>("SoulForgeCraft");
    ASSERT_TRUE(refused && refused->disabled());
    const Image dim = f.run.shot("soul_forge_refused");
    EXPECT_FALSE(door_near(lit, inside(dim, *refused))) << "the two plates look alike";

    economy_summon_panel::show_relic_hall(f.run.screen());
    f.run.frames(20);
    Node *row = f.run.find("RelicHall_relic_cinder");
    ASSERT_TRUE(row);
    auto *tile = dynamic_cast<Control *>(row->find("RowIcon"));
    ASSERT_TRUE(tile);
    const Rect2 t = tile->global_rect();
    const Image hall = f.run.shot("relic_hall");
    bool rimmed = false;
    // Tries six columns at mid-height, from one left of the tile's edge to four right of it, and
    // one match is enough. An edge at 40.6 is cut to 40 and gives columns 39 to 44, so rounding
    // does not decide the result.
    for (int x = int(t.position.x) - 1; x <= int(t.position.x) + 4; ++x)
        rimmed =
            rimmed || door_near(hall.get_pixel(x, int(t.position.y + t.size.y * 0.5f)), window_kit::TILE_RIM);
    EXPECT_TRUE(rimmed);
}

} // namespace
