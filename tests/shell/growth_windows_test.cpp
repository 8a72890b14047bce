// The windows the hero page opens, in the running game: the drill ledger as a system screen with its
// grade, bar, drills and Over Points; the lore board and a grade's challenge; the Wyrmblood and Vigil
// Font windows of the growth points card; and every window's "?" with a back that reopens it.

#include "base/format.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/drill_ledger.h"
#include "growth/morvane_lore.h"
#include "screens/growth/drill_ledger_ui.h"
#include "screens/growth/growth_panel.h"
#include "screens/growth/growth_points_panel.h"
#include "screens/growth/morvane_lore_ui.h"
#include "screens/growth/wyrmblood_awakening_ui.h"
#include "screens/growth/wyrmblood_ui.h"
#include "screens/trials/vigil_font_ui.h"
#include "ui/help_sheet.h"
#include "ui/locked_entry.h"
#include "ui/page_parking.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace game_run;

// Compares colours as 0 to 255 bytes, channel by channel, so the tolerance is the largest step one
// channel may be off: 24 accepts a red of 40 against 64 but not against 65. Alpha is not compared.
bool windows_near(Color a, Color b, int tolerance = 10) {
    auto d = [&](float x, float y) {
        return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= tolerance;
    };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

// A hero of `level` on one of the hero page's sections.
struct Windows {
    // Members are built in this order and destroyed in reverse: the run takes the folder's path
    // and the clock's address, so both have to stand before it and outlast it.
    Scratch data;
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    // Level and gold are written before the hero page is opened, so the page is built from them.
    // Tab 1 goes on to the Growth section; with 0 the page stays on the section it opens with,
    // Enhance.
    explicit Windows(int64_t level = 25, int tab = 1) {
        create(run);
        game().state()["level"] = level;
        game().state()["gold"] = 1e6;
        run.tap("Nav_HERO");
        settle();
        if (tab == 1) {
            tap("CharacterSection_Growth");
            settle();
        }
    }
    GameState &game() { return run.game(); }
    MainScreen &screen() { return run.screen(); }
    // Moves the manual clock and the game together, one sixtieth of a second per frame; the
    // default 12 frames make 200 ms of clock time.
    void settle(int frames = 12) {
        for (int i = 0; i < frames; ++i) {
            clock.advance_ms(1000.0 / 60);
            run.frames(1);
        }
    }
    // Returns the first live node that has both the name and the type, or null. Nodes queued for
    // freeing are passed over, since a rebuilt window can leave an old node of the same name
    // behind for a moment.
    template <class T = Control> T *find(std::string_view name) {
        for (Node *n : page_parking::live(&screen()))
            if (n->name() == name && !n->queued_for_freeing())
                if (auto *t = dynamic_cast<T *>(n))
                    return t;
        return nullptr;
    }
    // Taps by pointer at the control's place on the screen, not by calling its handler. A failed
    // assert leaves only this helper: the calling test runs on, so tests check for the window they
    // expect after the tap.
    void tap(std::string_view name) {
        Control *c = find(name);
        ASSERT_TRUE(c) << name;
        // A control scrolled out of the page cannot be hit, so it is brought into view first. The
        // two frames let the scroll take effect before the position is read below.
        if (auto *scroll = find<ScrollContainer>("PageScroll"); scroll && scroll->is_ancestor_of(c)) {
            scroll->ensure_control_visible(c);
            run.frames(2);
        }
        // The same for a control inside the scroll area of an open window.
        if (auto *scroll = screen().modal_scroll(); scroll && scroll->is_ancestor_of(c)) {
            scroll->ensure_control_visible(c);
            run.frames(2);
        }
        // The centre is worked out only now, because either scroll above may have moved the
        // control.
        const Vec2 at = c->global_rect().position + c->global_rect().size * 0.5f;
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        settle(2);
    }
    // A hidden toast reads as an empty string just like a missing one, so comparing with "" asks
    // whether a message is on show.
    std::string toast() {
        Label *t = screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // Picks a pixel by fractions of the control's rectangle: 0.9 and 0.15 mean 90 % across and 15
    // % down. The control has to exist, as the lookup is used unchecked, and its coordinates are
    // taken as picture pixels one to one.
    Color pixel_in(const Image &shot, std::string_view name, float fx, float fy) {
        const Rect2 r = find(name)->global_rect();
        return shot.get_pixel(int(r.position.x + r.size.x * fx), int(r.position.y + r.size.y * fy));
    }
};

TEST(DrillLedgerWindow, TheLedgerOpensAsASystemScreenAndWritesAWaitingGrade) {
    Windows w;
    // A full bar below the level would wait: the level is reached, so opening writes it.
    w.game().state()[drill_ledger::KEY] =
        Dict{{"version", 3}, {"revision", 0}, {"claimed", 0}, {"sp", 1000}, {"over", Dict{}}};
    // One grade waits before the window is opened, so the toast and the grade checked below can
    // only come from the opening itself.
    ASSERT_EQ(drill_ledger::pending(w.game()), 1);
    w.tap(growth_points_panel::LEDGER);
    ASSERT_TRUE(w.find(drill_ledger_ui::NAME));
    EXPECT_TRUE(w.screen().system_screen());
    EXPECT_TRUE(w.screen().modal_panel()->find_child("SystemBackdrop")) << "over the drill yard backdrop";
    EXPECT_EQ(w.toast(), "Grade 1 written · +3 Over Points");
    EXPECT_EQ(drill_ledger::grade(w.game().data().get(), w.game().state()), 1);
    auto *grade = w.find("DrillGrade");
    ASSERT_TRUE(grade);
    bool g1 = false;
    // The grade text sits somewhere below the DrillGrade node, so the whole branch is searched for
    // a label reading G1.
    for (Node *n : page_parking::live(grade))
        if (auto *l = dynamic_cast<Label *>(n); l && l->text() == "G1")
            g1 = true;
    EXPECT_TRUE(g1);
    for (const char *name : {"DrillSpBar", "DrillNodes", "DrillInfo", "DrillMultiplier", "DrillBegin",
                             "DrillExp", "OverPointsCard", "OverReset", "Over_str", "DrillX1", "DrillX3"})
        EXPECT_TRUE(w.find(name)) << name;
    EXPECT_FALSE(w.find("DrillX4")) << "up to the ledger's highest multiplier";
    // The three points the toast announced are all still there, which is also why the reset below
    // has nothing to give back.
    EXPECT_EQ(w.find<Label>("OverPointsTitle")->text(), "OVER POINTS  3");
    EXPECT_TRUE(w.find<Button>("OverReset")->disabled()) << "nothing spent yet";

    // Shot: the G chip and the bar's track are drawn where the nodes say.
    const Image shot = w.run.shot("drill_ledger_window");
    ASSERT_GT(shot.width(), 0);
    // Only the order of the channels is compared, more red than blue, so the chip may change its
    // shade of gold without breaking the test.
    const Color chip = w.pixel_in(shot, "DrillGrade", 0.08f, 0.5f);
    EXPECT_GT(Color::to_byte(chip.r), Color::to_byte(chip.b)) << "a gold chip";
    EXPECT_TRUE(windows_near(w.pixel_in(shot, "DrillSpBar", 0.9f, 0.15f), window_kit::BAR_BACK, 24))
        << "an empty bar";
}

TEST(DrillLedgerWindow, OverPointsSpendAndResetRebuildTheWindow) {
    Windows w;
    // Grade 1 is already claimed and no points are spent, so opening the ledger starts from the
    // Over Points of that grade.
    w.game().state()[drill_ledger::KEY] =
        Dict{{"version", 3}, {"revision", 0}, {"claimed", 1}, {"over", Dict{}}};
    w.tap(growth_points_panel::LEDGER);
    ASSERT_TRUE(w.find(drill_ledger_ui::NAME));
    const int64_t before = drill_ledger::over_available(w.game().data().get(), w.game().state());
    ASSERT_GE(before, 3);
    // The button asks for ten steps, but only three are bought: the points fall by 3 and the count
    // below reads 3, which makes one point a step.
    w.tap("OverAdd_str_10");
    EXPECT_EQ(drill_ledger::over_available(w.game().data().get(), w.game().state()), before - 3)
        << "+10 buys what the Over Points pay for";
    // Spending rebuilds the window, so each control is looked up by name again; a pointer taken
    // before the tap could belong to the old window.
    ASSERT_TRUE(w.find(drill_ledger_ui::NAME)) << "the window came back";
    EXPECT_EQ(w.find<Label>("OverCount")->text(),
              fill("%d/%d", {3, drill_ledger::stat_cap(w.game().data().get(), w.game().state())}));
    EXPECT_FALSE(w.find<Button>("OverReset")->disabled())
        << "the reset shows its price once a step is bought";
}

TEST(DrillLedgerWindow, TheDrillsEnterTheYardAndALockedLedgerShowsWhatOpensIt) {
    Windows w;
    w.tap(growth_points_panel::LEDGER);
    ASSERT_TRUE(w.find(drill_ledger_ui::NAME));
    w.tap("DrillBegin");
    EXPECT_FALSE(w.find(drill_ledger_ui::NAME)) << "entering closes the window";
    EXPECT_NE(w.toast(), "") << "the yard's answer is shown";
    EXPECT_EQ(w.screen().page_index(), HostRoutes::ROUTE_BATTLE) << "the yard opens on the battle page";

    // A second run with a level 1 hero, for whom the ledger is still closed.
    Windows locked(1);
    ASSERT_FALSE(drill_ledger::unlocked(locked.game()));
    auto *entry = locked.find(growth_points_panel::LEDGER);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->find_child(locked_entry::BADGE)) << "a lock glyph on the entry";
    // The caption is not inside the entry but beside it, under the same parent.
    auto *caption = dynamic_cast<Label *>(entry->parent()->find("ToolCaption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->theme_color("font_color"), ui_kit::MUTED) << "a muted caption while locked";
    locked.tap(growth_points_panel::LEDGER);
    EXPECT_FALSE(locked.find(drill_ledger_ui::NAME)) << "a closed gate only toasts";
    EXPECT_NE(locked.toast(), "");
    // Calling show directly goes round the entry, which only toasts while locked. The window then
    // opens with its locked state and help button in place of the drill head.
    drill_ledger_ui::show(locked.screen());
    locked.settle(2);
    EXPECT_TRUE(locked.find("LockedState"));
    EXPECT_TRUE(locked.find("DrillLedgerHelp"));
    EXPECT_FALSE(locked.find("DrillHead"));
}

TEST(LoreBoard, TheBoardShowsTheNextTwoGradesAndAReadyTileStartsItsTrial) {
    Windows w(25, 0);
    const morvane_lore::Status might = morvane_lore::status(w.game(), "might");
    // Exactly the needed amount is written, so reaching the need, without passing it, has to make
    // the grade ready.
    w.game().state().rec_mut("training")["attack"] = might.need;
    ASSERT_TRUE(morvane_lore_ui::any_ready(w.game()));
    // The state was changed behind the page, which was already drawn. Clearing its signature has
    // the page drawn again while settling, so the red dot can appear.
    w.screen().clear_page_signature();
    w.settle();
    EXPECT_TRUE(w.find(growth_panel::LORE)->find_child("RedDot"));
    w.tap(growth_panel::LORE);
    ASSERT_TRUE(w.find(morvane_lore_ui::NAME));
    EXPECT_TRUE(w.find("LoreGrade_1"));
    EXPECT_TRUE(w.find("LoreGrade_2"));
    EXPECT_FALSE(w.find("LoreGrade_3"));
    auto *tile = w.find<Button>("Lore_might_1");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->get_meta("lore_state"), Value("open"));
    EXPECT_TRUE(tile->find_child("RedDot"));
    // Ironflesh has no grade done, so its second grade is still ahead and dim, while the first
    // grade of might is open.
    EXPECT_EQ(w.find<Button>("Lore_ironflesh_2")->get_meta("lore_state"), Value("dim"));
    const Image shot = w.run.shot("lore_board");
    ASSERT_GT(shot.width(), 0);
    // The tile's own dark fill inside its border.
    EXPECT_TRUE(
        windows_near(w.pixel_in(shot, "Lore_ironflesh_2", 0.04f, 0.5f), Color::bytes(0x0b, 0x09, 0x08), 8));

    w.tap("Lore_might_1");
    ASSERT_TRUE(w.find(morvane_lore_ui::DETAIL));
    auto *challenge = w.find<Button>("LoreChallenge");
    ASSERT_TRUE(challenge);
    // The expected seconds are read from the lore data, so the button text is checked against the
    // same row and not against a number fixed here.
    const morvane_lore::Grade *row = morvane_lore::row(morvane_lore::doc(w.game()), "might", 1);
    EXPECT_EQ(challenge->text(), fill("CHALLENGE  ·  %ds", {int64_t(row->seconds)}));
    EXPECT_FALSE(challenge->disabled());
    w.tap("LoreChallenge");
    EXPECT_EQ(w.screen().page_index(), 0) << "the trial is fought on the battle page";
    EXPECT_FALSE(w.screen().overlay());
}

TEST(LoreBoard, AGradeAheadHasNoProgressAndCannotBeChallenged) {
    Windows w(25, 0);
    // The detail of grade 2 is opened directly while grade 1 is not done yet, to see how a grade
    // ahead is shown.
    morvane_lore_ui::_detail(w.screen(), "might", 2);
    w.settle(2);
    ASSERT_TRUE(w.find(morvane_lore_ui::DETAIL));
    EXPECT_FALSE(w.find("LoreProgress"));
    EXPECT_TRUE(w.find<Button>("LoreChallenge")->disabled());
    w.tap("LoreBack");
    EXPECT_TRUE(w.find(morvane_lore_ui::NAME)) << "BACK reopens the board";
}

TEST(GrowthTools, WyrmbloodAndTheFontOpenTheirWindows) {
    Windows w;
    // The stage is raised after the page was drawn, so the page is refreshed before its entries
    // are tapped.
    w.game().state()["highest_stage"] = 80;
    w.screen().clear_page_signature();
    w.settle();
    for (const auto &[entry, window] : {std::pair{growth_points_panel::WYRMBLOOD, wyrmblood_ui::NAME},
                                        {growth_points_panel::FONT, vigil_font_ui::NAME}}) {
        SCOPED_TRACE(entry);
        // The entries lie on the page below the window, so the window of the previous pass has to
        // go before the next entry can be tapped. On the first pass there is none to close.
        w.screen()._close_modal();
        w.settle(2);
        w.tap(entry);
        ASSERT_TRUE(w.find(window));
        EXPECT_TRUE(w.screen().system_screen());
    }
}

TEST(GrowthHelp, EveryWindowsQuestionMarkOpensItsFilledPageAndBackReopensIt) {
    // One row for each "?" button: how its window is opened, the button's name, what must be there
    // again after going back, and the title of the help page. The two tabs open nothing, as the
    // fixture already lands on them.
    struct Case {
        const char *what;
        int64_t level;
        int tab;
        std::function<void(Windows &)> open;
        const char *help, *window, *title;
        // A window's own "?" sits in its header; the ledger's is in its banner's corner, a page's in
        // its amount row.
        bool in_header;
    } cases[] = {
        {"the ledger", 25, 1, [](Windows &w) { drill_ledger_ui::show(w.screen()); }, "DrillLedgerHelp",
         drill_ledger_ui::NAME, "Drill Ledger", false},
        {"the locked ledger", 1, 1, [](Windows &w) { drill_ledger_ui::show(w.screen()); }, "DrillLedgerHelp",
         drill_ledger_ui::NAME, "Drill Ledger", true},
        {"the lore board", 25, 0, [](Windows &w) { morvane_lore_ui::show(w.screen()); }, help_sheet::BUTTON,
         morvane_lore_ui::NAME, "Morvane Lore", true},
        {"the Growth tab", 25, 1, [](Windows &) {}, growth_panel::HELP, growth_points_panel::CARD,
         "Growth Points", false},
        {"the Enhance tab", 25, 0, [](Windows &) {}, growth_panel::HELP, "GrowthStat_attack", "Enhance",
         false},
        {"Wyrmblood", 25, 1, [](Windows &w) { wyrmblood_ui::show(w.screen()); }, help_sheet::BUTTON,
         wyrmblood_ui::NAME, "Wyrmblood", true},
        {"the awakening", 25, 1, [](Windows &w) { wyrmblood_awakening_ui::show(w.screen()); },
         help_sheet::BUTTON, wyrmblood_awakening_ui::NAME, "Awakening", true},
        {"the Vigil Font", 25, 1, [](Windows &w) { vigil_font_ui::show(w.screen()); }, help_sheet::BUTTON,
         vigil_font_ui::NAME, "Vigil Font", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new run, so no window or help page is carried over from the row before.
        Windows w(c.level, c.tab);
        c.open(w);
        w.settle(2);
        auto *help = w.find<Button>(c.help);
        ASSERT_TRUE(help);
        EXPECT_EQ(help->parent() == w.screen().modal_header(), c.in_header);
        w.tap(c.help);
        ASSERT_TRUE(w.find(help_sheet::NAME));
        EXPECT_EQ(w.screen().modal_title_text()->text(), c.title);
        // Every place of the page is filled from the window's numbers.
        ASSERT_TRUE(w.run.help_text(1));
        // Help texts are numbered from 1 and the loop stops at the first missing one; the assert
        // above makes sure that at least one was checked. A brace still in the text is a place
        // that was not filled.
        for (int k = 1; auto *text = w.run.help_text(k); ++k)
            EXPECT_EQ(text->text().find('{'), std::string::npos) << text->text();
        // A single back has to close the help and bring the window back. For the two tabs the
        // page's own card or row is looked for instead.
        w.run.back();
        w.settle(2);
        EXPECT_FALSE(w.find(help_sheet::NAME));
        EXPECT_TRUE(w.find(c.window)) << "back shows it again";
    }
}

} // namespace
