// The GUIDE library over the shipped catalogue on the headless game screen, reached from the
// settings window: sections per system, what each row says, the lock cards, REPLAY against a real
// start, and the badges of waiting catch-up tutorials.

#include "base/clock.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/tutorial/tutorial_director_ui.h"
#include "screens/tutorial/tutorial_library_ui.h"
#include "shell/main_screen.h"
#include "tutorial/tutorial_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace game_run;

// A hero on the shipped content and the shipped tutorials. `run` stands last among the members
// because it uses `data` and `clock`; the null argument stands where the director tests pass their
// failing file system.
struct LibraryRun {
    LibraryRun() : run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock) {
        // Set before the hero is created, so that the screen makes a director: REPLAY needs one to
        // start a tutorial.
        run.screen().set_meta(TutorialDirector::ALLOW_HEADLESS, true);
        create(run);
    }
    Dict &record() { return run.game().tutorial_record(); }
    // A tap on a control of the open window, scrolled into view first.
    void tap_in_window(const std::string &name) {
        if (ScrollContainer *scroll = run.screen().modal_scroll())
            scroll->ensure_control_visible(run.find(name));
        run.frames(1);
        run.tap(name);
    }
    // Takes the player's way through the settings window. Change the record before calling this,
    // as the tests do, so that the rows are built from it.
    void open_from_settings() {
        run.screen()._show_settings();
        run.frames(1);
        tap_in_window("GuideLibrary");
        run.frames(1);
    }
    // "(none)" sets a missing row or label apart from a subtitle that is there but empty.
    std::string subtitle(const std::string &id) {
        Node *row = run.find("Guide_" + id);
        auto *label = row ? dynamic_cast<Label *>(row->find("RowSubtitle")) : nullptr;
        return label ? label->text() : "(none)";
    }
    // Whether a label under `root` shows `text` within it.
    static bool shows(const Node *root, const std::string &text) {
        // Searches depth first and matches part of a text. A null `root` is allowed: the cast then
        // gives null, the loop does not run, and the result is false, so a window that did not
        // open fails the check without a crash.
        if (const auto *label = dynamic_cast<const Label *>(root);
            label && label->text().find(text) != std::string::npos)
            return true;
        for (int i = 0; root && i < root->child_count(); ++i)
            if (shows(root->child(i), text))
                return true;
        return false;
    }
    Scratch data;
    ManualClock clock;
    GameRun run;
};

} // namespace

TEST(TutorialLibrary, ListsEachSystemWithWhatEveryTutorialNeedsOrGives) {
    LibraryRun l;
    // Makes one row read "Done" while the others keep what a new hero sees.
    tutorial_state::mark_done(l.record(), "first_battle", 1);
    l.open_from_settings();
    ASSERT_TRUE(l.run.find("GuideLibrary"));
    EXPECT_EQ(l.run.screen().modal_title_text()->text(), tutorial_library_ui::TITLE);
    for (const char *system : {"GuideSystem_battle", "GuideSystem_gear", "GuideSystem_skills",
                               "GuideSystem_rewards", "GuideSystem_menus"})
        EXPECT_TRUE(l.run.find(system)) << system;

    struct Row {
        const char *id;
        const char *subtitle;
        bool replay;
    };
    // An empty subtitle means that the text is not checked in this row. A new hero has reached
    // neither stage 5 nor level 2, so those two rows are locked and name their condition.
    for (const Row &row : {Row{"first_battle", "Done", true}, Row{"hud_drawer", "Stage 5", false},
                           Row{"guide_tracker", "Lv. 2", false}, Row{"skill_page", "", true}}) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(l.run.find(std::string("Guide_") + row.id));
        if (*row.subtitle)
            EXPECT_EQ(l.subtitle(row.id), row.subtitle);
        // The two checks together demand exactly one of the controls on each row: REPLAY on an
        // open one, the lock on a closed one.
        EXPECT_EQ(l.run.find(std::string("GuideReplay_") + row.id) != nullptr, row.replay);
        EXPECT_EQ(l.run.find(std::string("GuideLocked_") + row.id) != nullptr, !row.replay);
    }

    // A closed one's "?" says what opens it.
    l.tap_in_window("GuideHelp_hud_drawer");
    EXPECT_TRUE(LibraryRun::shows(l.run.find("HelpCards"), "Opens at Stage 5"));
}

TEST(TutorialLibrary, ReplayRepeatsADoneTutorialAndStartsAWaitingOneForReal) {
    for (bool done : {true, false}) {
        SCOPED_TRACE(done);
        LibraryRun l;
        // One hero has finished the tutorial, the other still has it waiting; the same button must
        // tell them apart.
        if (done)
            tutorial_state::mark_done(l.record(), "skill_page", 1);
        else
            l.record()["catchup"] = List{"skill_page"};
        l.open_from_settings();
        l.tap_in_window("GuideReplay_skill_page");
        EXPECT_FALSE(l.run.screen().overlay()) << "the library closed";
        TutorialDirector *director = TutorialDirector::of(&l.run.screen());
        ASSERT_TRUE(director);
        EXPECT_EQ(director->active_id(), "skill_page");
        EXPECT_EQ(director->is_replay(), done);
        // A replay leaves no trace in the record, so nothing is stored as active. The waiting
        // tutorial is a real start and is stored.
        EXPECT_EQ(json::text(json::rec(l.record(), "active"), "id"), done ? "" : "skill_page");
        // The real start takes the id off the waiting list; for the finished hero the test put
        // nothing on it.
        EXPECT_TRUE(json::list(l.record(), "catchup").empty());
    }
}

TEST(TutorialLibrary, WaitingCatchUpTutorialsBadgeTheButtonAndTheirOpenRows) {
    LibraryRun l;
    l.record()["catchup"] = List{"skill_page", "hud_drawer"};
    // Both ids wait, but a new hero can open only `skill_page`, so the count is 1 and not 2.
    EXPECT_EQ(tutorial_library_ui::pending_count(l.run.screen()), 1) << "the stage 5 one is not open";
    l.run.screen()._show_settings();
    l.run.frames(1);
    Node *entry = l.run.find("GuideLibrary");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->find("GuidePendingBadge"));
    l.tap_in_window("GuideLibrary");
    l.run.frames(1);
    EXPECT_TRUE(l.run.find("Guide_skill_page")->find("GuidePending"));
    // The locked row stays without a badge although its id is on the waiting list, in line with
    // the count above.
    EXPECT_FALSE(l.run.find("Guide_hud_drawer")->find("GuidePending"));

    // With the list emptied the settings are opened again, so that the button is built from the
    // changed record.
    l.record()["catchup"] = List{};
    l.run.screen()._show_settings();
    l.run.frames(1);
    EXPECT_FALSE(l.run.find("GuideLibrary")->find("GuidePendingBadge"));
}

TEST(TutorialLibrary, BackFromTheLibraryFindsTheSettingsWhereTheyWereScrolled) {
    LibraryRun l;
    l.run.screen()._show_settings();
    // The window needs its layout before anything can be scrolled into view.
    l.run.frames(2);
    ScrollContainer *scroll = l.run.screen().modal_scroll();
    ASSERT_TRUE(scroll);
    scroll->ensure_control_visible(l.run.find("GuideLibrary"));
    l.run.frames(1);
    const float kept = scroll->scroll_vertical();
    // At 0 the last comparison would also hold for a window that forgot its place, so the test
    // demands a real scroll first.
    ASSERT_GT(kept, 0) << "GUIDE sits below the first screenful";
    // A plain tap and not `tap_in_window`, which could scroll again after `kept` was read.
    l.run.tap("GuideLibrary");
    l.run.frames(2);
    ASSERT_TRUE(l.run.find("Guide_first_battle"));
    // One back request leads from the library to the settings; it does not close everything.
    l.run.back();
    l.run.frames(2);
    EXPECT_EQ(l.run.screen().modal_title_text()->text(), "SETTINGS");
    ASSERT_TRUE(l.run.screen().modal_scroll());
    // The scroll area is fetched again because the settings window was opened anew, and the
    // pointer from before belongs to the earlier one.
    EXPECT_FLOAT_EQ(l.run.screen().modal_scroll()->scroll_vertical(), kept);
}

TEST(TutorialLibrary, OnlyAWaitingTutorialIsCalledUnseen) {
    // Must match the summary of `skill_page` in the shipped catalogue word for word, so a change
    // to that text has to be made here too.
    const std::string summary = "Learned skills go into the slots of the battle page.";
    struct Case {
        const char *name;
        std::function<void(Dict &)> mark;
        std::string subtitle;
    };
    // A skipped tutorial reads the same as one that was never triggered. Only an id on the waiting
    // list gives "Not seen yet", and only a finished one gives "Done".
    const Case cases[] = {
        {"never triggered", [](Dict &) {}, summary},
        {"waiting to catch up", [](Dict &r) { r["catchup"] = List{"skill_page"}; }, "Not seen yet"},
        {"shown, then skipped", [](Dict &r) { tutorial_state::mark_skipped(r, "skill_page", 1); }, summary},
        {"finished", [](Dict &r) { tutorial_state::mark_done(r, "skill_page", 1); }, "Done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LibraryRun l;
        // Applied before the library opens, on a new hero for each case, so no mark carries over
        // to the next.
        c.mark(l.record());
        l.open_from_settings();
        EXPECT_EQ(l.subtitle("skill_page"), c.subtitle);
    }
}
