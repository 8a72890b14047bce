// The shipped tutorials on the running game screen point at what they name: each one, its trigger
// reached, waits while its first target is missing or not yet in the state its text names, and once
// the target is there it begins with the pointer on that target's rectangle. The chains that lead
// through pages (the first weapon, task rewards) are followed to the piece they name.

#include "base/clock.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "screens/equipment/equipment_collection_slot.h"
#include "screens/shop/mailbox_ui.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "shell/main_screen.h"
#include "shop/mailbox.h"
#include "tutorial/tutorial_catalog.h"
#include "tutorial/tutorial_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace game_run;

// A new hero on the shipped content with tutorials on, every tutorial but `only` closed, so the one
// under test is the only one that may begin.
struct TargetRun {
    // The marks are written through the live record, one for each catalogue entry but `only`. Each
    // uses the entry's own version, since a mark at a lower version would leave that tutorial open
    // and free to begin.
    explicit TargetRun(const std::string &only) {
        run.screen().set_meta(TutorialDirector::ALLOW_HEADLESS, true);
        create(run);
        mailbox::settings(game()).gifts_enabled = false;
        run.frames(1);
        Dict &r = record();
        r["asked"] = true;
        for (const tutorial_catalog::Tutorial &t : director()->catalog().all())
            if (t.id != only)
                tutorial_state::mark_done(r, t.id, t.version);
    }
    void pass(double seconds) {
        // Each step moves the manual clock 100 ms and runs 6 frames, a tenth of a second at 60
        // frames a second, so wall time and frame time stay together. The small margin absorbs
        // rounding: ten additions of 0.1 fall just short of 1.0, and without it pass(1.0) would
        // take an eleventh step.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            clock.advance_ms(100);
            run.frames(6);
        }
    }
    GameState &game() { return run.game(); }
    SavedState &state() { return game().state(); }
    Dict &record() { return game().tutorial_record(); }
    TutorialDirector *director() { return TutorialDirector::of(&run.screen()); }
    TutorialOverlay *overlay() { return director()->overlay(); }
    // The pointer's frame sits on the named control.
    void expect_pointer_on(const std::string &name) {
        // The ASSERTs leave only this helper, so after a failure here the calling test carries on
        // with its next line.
        Control *target = run.find(name);
        ASSERT_TRUE(target) << name;
        ASSERT_TRUE(overlay()->has_target()) << "no pointer; " << name << " expected";
        Rect2 on = overlay()->target_rect();
        // The target rectangle is relative to the overlay, so the overlay's own position is added
        // before it is compared with the control's global one.
        on.position += overlay()->global_rect().position;
        EXPECT_EQ(on, target->global_rect().grown(8)) << name;
    }
    void tap_pointer() {
        // Needs a pointer to be up. The tap goes through the input at the frame's centre, not to a
        // named control, so it shows that the place pointed at really leads on. Half a second then
        // passes for the next step to appear.
        const Vec2 at = overlay()->global_rect().position + overlay()->target_rect().center();
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        pass(0.5);
    }
    int64_t send_mail(const char *title) {
        return mailbox::send_reward(game().state(), title, Dict{{"type", "diamond"}, {"amount", 10}}, 0, {},
                                    double(mailbox::now(game())));
    }
    // The order of these three members matters. run is built from the data path and the clock's
    // address, so both must be declared before it, and they are then also destroyed after it.
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
};

// The strongest collection weapon the hero does not wear.
std::string stronger_weapon(GameState &game) {
    // Only weapons that are not worn and have a texture are candidates, and the worn weapon's
    // percent is not compared. Starting from -1 lets a weapon of 0 percent win, and the strict
    // comparison keeps the first of equals: 5, 8, 8 gives the first 8. With no candidate the id is
    // empty.
    std::string best;
    double value = -1;
    for (const Value &v : game.equipment_collection_rows("weapon")) {
        const Dict &row = v.get_object();
        const double p = json::num(json::rec(row, "effects"), "equipped_percent");
        if (!json::flag(row, "equipped") && !json::text(row, "texture").empty() && p > value) {
            value = p;
            best = json::text(row, "id");
        }
    }
    return best;
}

} // namespace

TEST(TutorialTargets, EachTutorialWaitsForItsTargetAndThenPointsAtIt) {
    struct Row {
        const char *tutorial;
        const char *target; // the control the first pointer frames; "" for a plain message
        // Run in this order. trigger meets the tutorial's condition, absent takes the target away,
        // and present brings it back. absent is empty where the trigger alone leaves the target
        // missing.
        std::function<void(TargetRun &)> trigger, absent, present;
    };
    const auto first_battle_closed = [](TargetRun &t) {
        tutorial_state::mark_done(t.record(), "first_battle", 1);
    };
    // The lambda for first_chest holds first_battle_closed by reference, so the rows must not
    // outlive this test's scope.
    const Row rows[] = {
        {"hero_levels", "Nav_HERO", first_battle_closed, [](TargetRun &t) { t.state()["xp"] = 0.0; },
         [](TargetRun &t) { t.state()["xp"] = growth_rules::cost("level", 0, t.game().data().get()); }},
        {"first_chest", "GuideButton",
         [&](TargetRun &t) {
             first_battle_closed(t);
             t.state()["highest_stage"] = 1;
         },
         [](TargetRun &) {}, [](TargetRun &t) { t.state().rec_mut("quest_rewards")["chests"] = 1; }},
        {"first_weapon", "Nav_GEAR",
         [](TargetRun &t) { t.game().part<EquipmentCollection>().grant_first_weapon(t.state()); },
         [](TargetRun &) {},
         [](TargetRun &t) {
             // The weapon is chosen when the step runs, after the trigger's grant, so one that is
             // already worn is passed over.
             t.game().part<EquipmentCollection>().grant_copies(t.state(), stronger_weapon(t.game()), 1);
         }},
        // The day's check-in taken first: from stage 2 on its prompt would take the calm moment.
        {"soul_forge", "Nav_GEAR",
         [](TargetRun &t) {
             attendance::claim(t.game());
             t.state()["highest_stage"] = 2;
         },
         [](TargetRun &) {},
         [](TargetRun &t) {
             json::list_mut(t.state().rec_mut("soul_weapons"), "blueprints").emplace_back("soul_ashfang");
         }},
        {"mailbox", "",
         [](TargetRun &t) {
             // The trigger opens the window for a second and absent closes it again. The tutorial
             // has then met its condition but has no letters to frame until present reopens the
             // mailbox.
             t.send_mail("One");
             t.send_mail("Two");
             mailbox_ui::show(t.run.screen());
             t.pass(1.0);
         },
         [](TargetRun &t) { t.run.screen()._close_modal(); },
         [](TargetRun &t) { mailbox_ui::show(t.run.screen()); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tutorial);
        // Each row gets a game of its own, so marks, stages and open windows do not carry over to
        // the next.
        TargetRun t(row.tutorial);
        row.trigger(t);
        row.absent(t);
        // The same 4 seconds, 40 steps or 240 frames, are given before and after the target
        // appears. The second wait shows that this is long enough to begin, so the silence in the
        // first one means something.
        t.pass(4.0);
        EXPECT_NE(t.director()->active_id(), row.tutorial) << "began with its target missing";
        row.present(t);
        t.pass(4.0);
        // A tutorial that fails to begin ends the whole test here, and the rows after it are not
        // run.
        ASSERT_EQ(t.director()->active_id(), row.tutorial);
        EXPECT_EQ(t.director()->active_step(), 0);
        // Tests the first character, so an empty name takes the other branch, where only the
        // presence of a pointer is checked.
        if (*row.target)
            t.expect_pointer_on(row.target);
        else
            EXPECT_TRUE(t.overlay()->has_target()) << "the mailbox's letters are framed";
        t.run.shot(std::string("tutorial_target_") + row.tutorial);
    }
}

TEST(TutorialTargets, TheFirstBattleFillsAnEmptySlotBeforeItPointsAtTheSkillToCast) {
    // A new bearer's slots are empty: the pointer goes to an empty slot, the picker, then the filled slot.
    {
        TargetRun t("first_battle");
        ASSERT_TRUE(json::list(t.game().state(), "skill_slots").empty());
        t.pass(2.0);
        ASSERT_EQ(t.director()->active_id(), "first_battle");
        // The opening step is a message, left by its own button. The later steps are left by
        // tapping what the pointer frames.
        t.run.tap("TutorialNext");
        t.pass(0.5);
        ASSERT_EQ(t.director()->active_step_id(), "choose");
        t.expect_pointer_on("SkillSlot1");
        t.tap_pointer();
        ASSERT_EQ(t.director()->active_step_id(), "pick");
        ASSERT_TRUE(t.run.screen().overlay()) << "the skill picker";
        // This tap lands inside the picker and puts a skill in the slot, which the checks below
        // see both in the state and as the next step.
        t.tap_pointer();
        ASSERT_EQ(t.director()->active_step_id(), "skill");
        ASSERT_FALSE(json::list(t.game().state(), "skill_slots").empty());
        // The same control as in the choose step, now framed because it holds a skill to cast.
        t.expect_pointer_on("SkillSlot1");
    }
    // A slot that holds a skill already: straight to casting it.
    {
        TargetRun t("first_battle");
        const std::vector<std::string> skills = t.game().available_skills();
        // front() below needs at least one skill, so an empty list has to stop the test here.
        ASSERT_FALSE(skills.empty());
        // The slot is filled before any time passes, so choose and pick have nothing left to ask
        // and the button leads straight to skill. Slot 0 in the state is the control named
        // SkillSlot1.
        ASSERT_TRUE(json::flag(t.game().set_skill_slot(0, skills.front()), "ok"));
        t.pass(2.0);
        ASSERT_EQ(t.director()->active_id(), "first_battle");
        t.run.tap("TutorialNext");
        t.pass(0.5);
        ASSERT_EQ(t.director()->active_step_id(), "skill");
        t.expect_pointer_on("SkillSlot1");
    }
}

TEST(TutorialTargets, TheFirstWeaponLeadsToTheNewBladeNotTheOneWorn) {
    TargetRun t("first_weapon");
    t.game().part<EquipmentCollection>().grant_first_weapon(t.state());
    // The id is taken before the copy is granted and kept, as the last check builds the slot's
    // name from it.
    const std::string better = stronger_weapon(t.game());
    t.game().part<EquipmentCollection>().grant_copies(t.state(), better, 1);
    t.pass(4.0);
    ASSERT_EQ(t.director()->active_id(), "first_weapon");
    // The first pointer is on the gear page's button, so this tap opens the page and the next one
    // its weapon tab.
    t.tap_pointer();
    ASSERT_EQ(t.director()->active_step_id(), "weapons");
    t.expect_pointer_on("GearTabWeapon");
    t.tap_pointer();
    ASSERT_EQ(t.director()->active_step_id(), "pick");
    t.expect_pointer_on(EquipmentCollectionSlot::PREFIX + better);
    t.run.shot("tutorial_target_first_weapon_pick");
}

TEST(TutorialTargets, TaskRewardsLeadThroughTheGuideToTheClaim) {
    TargetRun t("first_chest");
    // The same state as the first_chest row above, set before any time passes so that trigger and
    // target are both ready.
    tutorial_state::mark_done(t.record(), "first_battle", 1);
    t.state()["highest_stage"] = 1;
    t.state().rec_mut("quest_rewards")["chests"] = 1;
    t.pass(4.0);
    ASSERT_EQ(t.director()->active_id(), "first_chest");
    t.tap_pointer();
    ASSERT_EQ(t.director()->active_step_id(), "tasks");
    ASSERT_TRUE(t.run.screen().overlay()) << "the guide's window";
    t.tap_pointer();
    ASSERT_EQ(t.director()->active_step_id(), "claim");
    t.expect_pointer_on("QuestClaim_tutorial_first_chest");
    t.run.shot("tutorial_target_first_chest_claim");
    // Read just before the claim, so the comparison covers that tap alone. It asks for more
    // diamonds, not a set number, and so does not depend on the reward's size.
    const int64_t before = json::whole(json::rec(t.game().state(), "wallets"), "diamond");
    t.tap_pointer();
    EXPECT_GT(json::whole(json::rec(t.game().state(), "wallets"), "diamond"), before);
    // Tapping the claim both pays and finishes the tutorial; no further button is needed.
    EXPECT_TRUE(tutorial_state::is_done(t.record(), "first_chest", 1));
}
