// MORVANE GUIDE in the running game, headless on the shipped content: the HUD's guide button opens it
// on the first step not done, its note counting the steps done (not the current one's place); its GO
// and its links lead where each action says; bad saved facts or a broken document open nothing, and
// the host says the guide is unavailable.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "events/morvane_guide.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/events/morvane_guide_ui.h"
#include "screens/quests/guide_button.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_run;
namespace ui = morvane_guide_ui;

namespace {

// Runs each case against a full headless game and reads results back by window name, node name and
// shown text. The fixture owns the save directory, the clock and the run. A test edits the saved
// state, opens the guide by its button, the host or ui::show, lets frames pass, then looks at the
// nodes. Since the guide takes its progress from saved facts, a test that changes them reopens the
// window before reading it again.
struct GuideRun {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    // Built from data and holding the clock's address, so both must stay declared above it:
    // members are constructed in this order and destroyed in reverse.
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};

    GuideRun() {
        create(run);
        run.frames(2);
    }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // A node that is absent, or neither a Label nor a Button, gives "<missing NAME>", so a failed
    // comparison names the node instead of dereferencing null.
    std::string text(std::string_view name) {
        Node *n = run.find(name);
        if (auto *l = dynamic_cast<Label *>(n))
            return l->text();
        if (auto *b = dynamic_cast<Button *>(n))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    std::string toast() {
        Label *t = host().toast();
        // A hidden toast counts as no toast, so text left from an earlier message cannot satisfy a
        // check.
        return t && t->is_visible() ? t->text() : std::string();
    }
    // Steps 1 and 4 done, the first weapon not yet claimed: step 2 is current.
    void two_of_five() {
        SavedState &s = game().state();
        Dict &quests = s.rec_mut("quest_rewards");
        quests["chests"] = 1;
        // Keeps step 5 open; putting "main_boss_001" in this list later raises the count from 2 to
        // 3.
        quests["claimed"] = List{};
        s["first_clears"] = List{1};
        Dict &collection = s.rec_mut("equipment_collection");
        collection["first_weapon_claimed"] = false;
        json::rec_mut(collection, "equipped")["weapon"] = "";
    }
    const Value &document() { return *morvane_guide::doc(host().db()).parsed; }
};

} // namespace

TEST(MorvaneGuideWindow, TheGuideButtonOpensItOnTheFirstStepNotDone) {
    GuideRun g;
    g.two_of_five();
    auto *button = g.run.find<GuideButton>(GuideButton::NODE_NAME);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->is_visible_in_tree());
    g.run.tap(GuideButton::NODE_NAME);
    g.run.frames(2);
    ASSERT_EQ(g.window(), ui::WINDOW_NAME);
    EXPECT_EQ(g.host().modal_title_text()->text(), "MORVANE GUIDE");
    EXPECT_EQ(g.text("SectionTitle"), "NEXT STEP");
    // Two steps are done and the current one is also number 2, so this line alone cannot tell a
    // count from a place; the 3/5 check below does.
    EXPECT_EQ(g.text("MorvaneGuideProgress"), "First steps · 2/5");
    // Index 1 is step 2. Expected texts come from the document, so rewording the content does not
    // break the test.
    const Dict &second = g.document().as_object().at("steps").as_array()[1].as_object();
    EXPECT_EQ(g.text("MorvaneGuideTitle"), json::text(second, "title"));
    EXPECT_EQ(g.text("MorvaneGuideDescription"), json::text(second, "description"));
    EXPECT_EQ(g.text("MorvaneGuideGo"), json::text(second, "action_label"));
    ASSERT_TRUE(g.run.find("MorvaneGuideArt"));
    EXPECT_TRUE(g.run.find("MorvaneGuideChronicle"));
    // Pins the premise of the next check: the separate tasks link is left out because GO already
    // leads there.
    EXPECT_EQ(json::text(second, "action"), "tasks");
    EXPECT_FALSE(g.run.find("MorvaneGuideTasks")) << "no second way to the task rewards";
    // Its GO runs the row's action: the task rewards.
    g.run.tap("MorvaneGuideGo");
    g.run.frames(2);
    EXPECT_EQ(g.window(), "TaskRewards");

    // Steps 1, 4 and 5 done: three of five while step 2 stays current.
    g.game().state().rec_mut("quest_rewards")["claimed"] = List{"main_boss_001"};
    g.host()._show_morvane_guide();
    g.run.frames(2);
    EXPECT_EQ(g.text("MorvaneGuideProgress"), "First steps · 3/5");
    EXPECT_EQ(g.text("MorvaneGuideTitle"), json::text(second, "title"));
}

TEST(MorvaneGuideWindow, EachActionLeadsToItsPlace) {
    GuideRun g;
    struct Case {
        const char *action;
        std::function<void(GuideRun &)> check;
    } cases[] = {
        {"battle",
         [](GuideRun &r) {
             EXPECT_EQ(r.window(), "<none>");
             EXPECT_EQ(r.host().page_index(), HostRoutes::ROUTE_BATTLE);
         }},
        {"weapons",
         [](GuideRun &r) {
             EXPECT_EQ(r.window(), "<none>");
             EXPECT_EQ(r.host().page_index(), 1);
             auto *atlas = dynamic_cast<AtlasMain *>(&r.host());
             // ASSERT inside a lambda returns from the lambda only; the loop still goes on to the
             // next case.
             ASSERT_TRUE(atlas);
             EXPECT_EQ(atlas->_collection_category, "weapon");
         }},
        {"stages",
         [](GuideRun &r) {
             EXPECT_NE(r.window(), "<none>");
             EXPECT_NE(r.window(), ui::WINDOW_NAME) << "the stage map took the window";
         }},
        {"tasks", [](GuideRun &r) { EXPECT_EQ(r.window(), "TaskRewards"); }},
        {"promotion",
         [](GuideRun &r) {
             EXPECT_EQ(r.window(), "<none>");
             EXPECT_EQ(r.host().page_index(), 5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Starts from another category, so finding "weapon" afterwards proves the action set it.
        if (auto *atlas = dynamic_cast<AtlasMain *>(&g.host()))
            atlas->_collection_category = "accessory";
        // Starting on the battle page makes page 1 or 5 the action's doing; for "battle" itself
        // the check is that the guide closes and the page stays.
        g.host()._navigate(HostRoutes::ROUTE_BATTLE);
        g.run.frames(2);
        g.host()._show_morvane_guide();
        g.run.frames(1);
        ASSERT_EQ(g.window(), ui::WINDOW_NAME);
        // Called directly because GO carries just the current step's action.
        ui::run_action(g.host(), c.action);
        g.run.frames(2);
        c.check(g);
        // "stages" and "tasks" leave their own window open, which must be gone before the next
        // round.
        g.host()._close_modal();
        g.run.frames(1);
    }
    g.host()._show_morvane_guide();
    g.run.frames(1);
    g.run.tap("MorvaneGuideChronicle");
    g.run.frames(2);
    EXPECT_EQ(g.host().modal_title_text()->text(), "MORVANE CHRONICLE");
}

TEST(MorvaneGuideWindow, BadFactsOrABrokenDocumentOpenNothing) {
    GuideRun g;
    Dict broken = g.document().as_object();
    // Only the revision changes, so the refusal cannot come from the steps.
    broken["revision"] = "morvane_guide_19990101_01";
    const Dict refused = ui::show(g.host(), Value(broken));
    EXPECT_EQ(json::text(refused, "error"), "unsupported_guide_content");
    EXPECT_EQ(g.window(), "<none>");

    // Text where a list of stages belongs.
    g.game().state()["first_clears"] = "every one";
    g.host()._show_morvane_guide();
    g.run.frames(1);
    EXPECT_EQ(g.window(), "<none>");
    EXPECT_EQ(g.toast(), "The guide is unavailable.");
    // Failing to open must not repair or reset the player's saved value.
    EXPECT_EQ(json::text(g.game().state().view(), "first_clears"), "every one")
        << "bad facts stay as they were";
}
