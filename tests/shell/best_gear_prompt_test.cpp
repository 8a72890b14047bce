// The best-gear prompt and the skill slots' taps in the running game, headless: a stronger weapon
// offered and worn with one tap, the drawer's auto-cast standing in for the others, and each kind of
// slot tap: a locked slot's opening, an empty slot's picker and a waiting skill placed.

#include "combat/catalogue_skill_runtime.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/equipment/best_gear_prompt.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game_run;

// A started game in its own data folder. Members are initialised in declaration order, so `data`
// has to stand before `run`, whose constructor takes its path, and `run` is destroyed first.
// `create` and two frames come before a test looks anything up.
struct Battle {
    Scratch data;
    GameRun run{data.str()};
    Battle() {
        create(run);
        run.frames(2);
    }
    // Searches the tree afresh on every call and yields null when the prompt is missing, hence the
    // assert before the first use.
    BestGearPrompt *prompt() { return run.find<BestGearPrompt>(BestGearPrompt::NAME); }
};

TEST(BestGearPrompt, OffersAStrongerOwnedWeaponAndWearsItOnATap) {
    Battle b;
    ASSERT_TRUE(b.prompt()) << "made at start-up";
    EXPECT_EQ(b.prompt()->parent(), &b.run.screen());
    SavedState &state = b.run.game().state();
    EquipmentCollection &collection = b.run.game().part<EquipmentCollection>();
    // The copy is written straight into the state, so the test raises the revision and refreshes
    // the prompt itself, then runs a frame before it looks for the card.
    collection.grant_copies(state, "weapon_rare_g1", 1);
    EquipmentCollection::raise_revision(state);
    b.prompt()->refresh();
    b.run.frames(1);
    auto *card = b.run.find<Button>("BestGear_weapon");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->is_visible_in_tree());
    EXPECT_EQ(card->size(), BestGearPrompt::CARD);
    EXPECT_TRUE(b.run.find("BestGearIcons")->is_ancestor_of(card));
    // `card` is not used after this tap: the equip is expected to remove it, so the last check
    // searches by name again.
    b.run.tap("BestGear_weapon");
    b.run.frames(2);
    // Reads the saved state and not the prompt, which shows that the tap reached the equipment
    // itself.
    EXPECT_EQ(json::text(json::rec(json::rec(state, EquipmentCollection::KEY), "equipped"), "weapon"),
              "weapon_rare_g1");
    EXPECT_EQ(b.run.find<Label>("NotificationRow")->text(),
              std::string(json::text(b.run.game().equipment_collection_row("weapon_rare_g1"), "name")) +
                  " equipped in place of Rusted Belfry Sword.")
        << "the card's equip names the starter sword it took off";
    EXPECT_FALSE(b.run.find("BestGear_weapon")) << "nothing stronger is left to offer";
}

TEST(BestGearPrompt, TheDrawerTogglesAutoCastWhileTheOtherAutoControlsStayHidden) {
    Battle b;
    b.run.frames(1);
    auto *drawer = b.run.find<Button>("DrawerAuto");
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->is_visible_in_tree());
    EXPECT_EQ(drawer->size(), Vec2(BestGearPrompt::DRAWER_SIDE, BestGearPrompt::DRAWER_SIDE));
    EXPECT_TRUE(drawer->is_in_group("auto_gear_controls"));
    ASSERT_TRUE(b.run.find("AutoSkills"));
    EXPECT_FALSE(b.run.find("AutoSkills")->is_visible());
    // The earlier value is kept and compared with the later one, so the check holds whichever way
    // a new game starts.
    const bool before = json::flag(b.run.game().state(), "auto_skills");
    b.run.tap("DrawerAuto");
    EXPECT_NE(json::flag(b.run.game().state(), "auto_skills"), before);
    // The rebuild makes new controls, so `AutoSkills` is searched for again and no pointer from
    // before is reused.
    b.run.screen()._rebuild_page();
    b.run.frames(1);
    EXPECT_FALSE(b.run.find("AutoSkills")->is_visible()) << "a new battle page's control is hidden too";
}

// ---- Slot taps ----

// Every catalogue skill learned and the open slots filled with the slotted ones.
void learn_catalogue(GameState &game) {
    Dict &ranks = json::rec_mut(game.state(), "skill_ranks");
    for (const catalogue_skill_runtime::Row &row : catalogue_skill_runtime::catalogue(game).rows)
        ranks[row.id] = 1;
    List slots;
    // Skills that need no slot are passed over, and once the list is as long as the capacity
    // nothing more is added. With capacity 2 and three fitting skills, the first two are slotted.
    for (const std::string &id : game.available_skills()) {
        const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
        if (row && row->needs_slot && int64_t(slots.size()) < game.active_skill_capacity())
            slots.emplace_back(id);
    }
    game.state()["skill_slots"] = slots;
    // Recalculated last, once both the ranks and the slots are in the state.
    game.recalculate();
}

// Gives an empty string when no window title exists, so a comparison fails with a message and does
// not crash.
std::string title(GameRun &run) {
    return run.screen().modal_title_text() ? run.screen().modal_title_text()->text() : "";
}

TEST(SkillSlotTaps, ALockedSlotOffersItsOpeningAndAnEmptyOneAPicker) {
    Battle b;
    GameState &game = b.run.game();
    const int64_t capacity = game.active_skill_capacity();
    // Slots count from 0, so the capacity is the index of the first locked one; titles count from
    // 1. With two open slots this taps index 2 and expects "SKILL SLOT 3".
    b.run.screen()._use_slot(int(capacity));
    b.run.frames(1);
    EXPECT_EQ(title(b.run), "SKILL SLOT " + std::to_string(capacity + 1));
    EXPECT_TRUE(b.run.find("SlotUnlockEarly"));
    EXPECT_NE(b.run.find<Label>("SlotUnlockLevel")->text().find(game.active_slot_requirement(capacity)),
              std::string::npos);
    b.run.screen()._close_modal();

    learn_catalogue(game);
    List slots = json::list(game.state(), "skill_slots");
    ASSERT_FALSE(slots.empty());
    // Emptying the slot also frees its skill: it stays learned but unslotted, so the picker has
    // something to offer.
    slots[0] = "";
    game.state()["skill_slots"] = slots;
    b.run.screen()._use_slot(0);
    b.run.frames(1);
    EXPECT_EQ(title(b.run), "CHOOSE A SKILL");
    Button *pick = nullptr;
    for (Node *child : b.run.find("SkillPickerBox")->children())
        if (!pick && child->name().starts_with("SkillPick_"))
            pick = dynamic_cast<Button *>(child);
    ASSERT_TRUE(pick) << "a learned skill outside the slots is offered";
    // The id is what follows the prefix, copied into its own string before the tap because the
    // picker's button may not outlive it.
    const std::string id = pick->name().substr(std::string("SkillPick_").size());
    b.run.tap(pick->name());
    b.run.frames(1);
    EXPECT_EQ(std::string(json::list(game.state(), "skill_slots")[0].get_string()), id);
}

TEST(SkillSlotTaps, ALiveAssignmentPlacesItsSkillInTheSlotTapped) {
    Battle b;
    GameState &game = b.run.game();
    learn_catalogue(game);
    const List slots = json::list(game.state(), "skill_slots");
    // Two filled slots are needed: the skill is taken from slot 0 and placed in slot 1.
    ASSERT_GE(slots.size(), 2u);
    const std::string first(slots[0].get_string());
    b.run.screen()._show_skill_slots(first);
    b.run.frames(3);
    EXPECT_EQ(b.run.screen().page_index(), 2);
    EXPECT_EQ(b.run.screen().pending_skill_assignment(), first);
    ASSERT_TRUE(b.run.find(MainScreen::LIVE_ASSIGNMENT));
    b.run.screen()._use_slot(1);
    b.run.frames(1);
    const List after = json::list(game.state(), "skill_slots");
    EXPECT_EQ(std::string(after[1].get_string()), first);
    EXPECT_TRUE(b.run.screen().pending_skill_assignment().empty());
    // The assignment is already cleared in the screen; its node gets one more frame to leave the
    // tree.
    b.run.frames(1);
    EXPECT_FALSE(b.run.find(MainScreen::LIVE_ASSIGNMENT));
}

} // namespace
