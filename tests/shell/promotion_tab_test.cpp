// The promotion tab's page and the windows it opens, headless on the shipped content with a manual
// clock: the header, the gated entries, the ladder built in batches with the next rank in view, the
// rank colours on screen, the memory tree window from its locked card to a growth sped up by a
// scripted advert, the seal mantles window and the oath page.

#include "base/format.h"
#include "cloud/plugin.h"
#include "combat/game_fight.h"
#include "engine/containers.h"
#include "engine/image.h"
#include "engine/text_layout.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "growth/promotion.h"
#include "i18n/pattern_translation.h"
#include "mantles/memory_tree.h"
#include "relics/runes.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "screens/growth/promotion_page.h"
#include "screens/growth/promotion_ui.h"
#include "screens/mantles/memory_tree_ui.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/rank_badge.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include "ui/locked_entry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

using namespace game_run;

namespace {

// Holds one game on scratch data with a scripted plugin, shared by the tests of the tab, its
// windows and the ceremony. Member order matters: the run is built on the data path and the
// clock's address, so both are declared before it and outlive it. Most tests set the save through
// game(), build a window, run frames, then read labels by name.
struct Tab {
    Scratch data;
    ManualClock clock{1'700'000'000'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    PluginRegistry plugins;
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();

    // The character is created first and the plugin is added to the registry before the registry
    // is attached to the run, so windows built later find an advert provider.
    Tab() {
        create(run);
        plugins.add(plugin);
        attach_plugins(run, plugins);
    }
    // Members are destroyed in reverse order, so `plugins` goes before `run`. Clearing the service
    // here keeps the run's tree from holding a pointer to a registry that is already gone while it
    // shuts down.
    ~Tab() { run.app().tree().set_service<PluginRegistry>(nullptr); }
    MainScreen &host() { return run.screen(); }
    GameState &game() { return run.game(); }
    std::string window() { return host().modal_box() ? host().modal_box()->name() : "<none>"; }
    // Reads the toast's tooltip, not the text it displays; the translation test below has its own
    // helper for the displayed text.
    std::string toast() { return host().toast() ? host().toast()->tooltip : std::string(); }
    // Looks for a label first and then for a button of that name. When neither exists the answer
    // contains the name itself, so a failed comparison says which control was absent.
    std::string text(std::string_view name) {
        if (auto *l = run.find<Label>(name))
            return l->text();
        if (auto *b = run.find<Button>(name))
            return b->text();
        return "<missing " + std::string(name) + ">";
    }
    // Calls the button directly, so it works even where the button is scrolled out of view;
    // run.tap() is used where the pointer's way matters. The ASSERT returns from this helper only,
    // and the calling test goes on. One frame runs afterwards so that work left for the next frame
    // is done.
    void press(std::string_view name) {
        auto *b = run.find<Button>(name);
        ASSERT_TRUE(b) << name;
        b->press();
        b->release();
        run.frames(1);
    }
    // The page in a window of its own, as the hero page's tab holds it.
    VBoxContainer &page() {
        // A window that is still open is closed first, so calling page() twice gives a fresh build
        // and not two pages on top of each other.
        host()._close_modal();
        VBoxContainer *box = window_kit::window(host(), "PROMOTION", "PromotionPageWindow");
        promotion_page::build(host(), *box);
        return *box;
    }
    // Zero stands for "no ladder on screen". The rows are added over several frames, so the number
    // depends on how many frames have run since page().
    size_t ladder_rows() {
        auto *ladder = run.find<VBoxContainer>(promotion_page::LADDER);
        return ladder ? size_t(ladder->child_count()) : 0;
    }
    void awaken() {
        // Writes the save directly: the awakening at 12 and stages 1 to 40 as first clears. That
        // alone opens the memory tree, while the entries test also raises the level and the rank.
        game().state().rec_mut("seal_mantles")["awakening"] = 12;
        List clears;
        for (int64_t n = 1; n <= 40; ++n)
            clears.emplace_back(n);
        game().state()["first_clears"] = clears;
    }
};

bool near_colour(Color a, Color b) {
    // Each channel may differ by less than 0.04, which is 10 steps of 255 but not 11 (11 / 255 =
    // 0.043). Alpha is not compared, so a transparent black matches an opaque one.
    return std::fabs(a.r - b.r) < 0.04f && std::fabs(a.g - b.g) < 0.04f && std::fabs(a.b - b.b) < 0.04f;
}

// Whether a pixel of the shot inside `r` is near `want`.
bool shows_colour(const Image &shot, const Rect2 &r, Color want) {
    // The bounds are cut to whole pixels and the right and bottom edges are left out, so a strip
    // of size {4, 1} at y 100.5 reads row 100 only. An empty rectangle reads nothing and gives
    // false.
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y); ++y)
        for (int x = int(r.position.x); x < int(r.position.x + r.size.x); ++x)
            if (near_colour(shot.get_pixel(x, y), want))
                return true;
    return false;
}

// The colour at the middle of the packaged badge of rank `index`.
Color emblem_middle(GameState &game, int64_t index) {
    // The expected colour comes from the packaged art at run time, so new art for a badge needs no
    // new number here.
    const std::string bytes =
        read_file(fs::path(DRAVIK_PACK_DIR) / promotion::emblem_path(game.data().get(), index));
    const std::optional<Image> image = Image::decode(bytes);
    // A file that does not decode gives alpha 0. Callers have to check the alpha first, because
    // near_colour() ignores it and would take the answer for black.
    return image ? image->get_pixel(image->width() / 2, image->height() / 2) : Color(0, 0, 0, 0);
}

// A small square about the middle of `r`.
Rect2 middle_of(const Rect2 &r, float half = 3) {
    // With the default half of 3 the square is 6 by 6. A 40 by 40 badge at (100, 200) has its
    // middle at (120, 220), so the square starts at (117, 217).
    return {r.position + r.size * 0.5f - Vec2(half, half), {half * 2, half * 2}};
}

// A helper that returns a value cannot use ASSERT, so an absent control is recorded as a failure
// and an empty rectangle is returned, in which shows_colour() finds nothing.
Rect2 rect_of(GameRun &run, std::string_view name) {
    auto *c = run.find<Control>(name);
    EXPECT_TRUE(c) << name;
    return c ? c->global_rect() : Rect2();
}

// The ceremony layers on the host that are not on their way out.
int ceremonies(MainScreen &host) {
    // Looks at the host's direct children only. A layer that was replaced can stay a child until
    // it is freed, so those queued for freeing are not counted.
    int n = 0;
    for (Node *child : host.children())
        if (dynamic_cast<promotion_ui::PromotionCeremony *>(child) && !child->queued_for_freeing())
            ++n;
    return n;
}

float alpha_of(promotion_ui::PromotionCeremony &layer, std::string_view name) {
    // An absent part gives -1, which no expected alpha between 0 and 1 can match, so a renamed
    // part fails the check and does not pass as invisible.
    auto *c = dynamic_cast<Control *>(layer.find(name));
    return c ? c->modulate().a : -1.0f;
}

// A tap on the middle of the screen, straight to the input router (no frame runs).
void tap_middle(Tab &t) {
    // Press and release come without a frame between them, so the ceremony's time stays exactly
    // where advance() put it. This lets a test tap 10 ms before a limit.
    const Vec2 at = t.host().global_rect().position + t.host().global_rect().size * 0.5f;
    t.run.input().pointer_down(at);
    t.run.input().pointer_up(at);
}

} // namespace

// The table runs from 0 to 26. An index outside it takes the nearest end: 40 has the colour of 26,
// and -2 has the colour of 0.
TEST(PromotionPage, RankColoursFollowTheTableAndItsEnds) {
    const struct {
        int64_t index;
        Color colour;
    } cases[] = {{0, Color::bytes(0xb9, 0xb4, 0xab)},
                 {9, Color::bytes(0xc9, 0xe3, 0xe8)},
                 {26, Color::bytes(0xff, 0x4d, 0x5e)},
                 {40, Color::bytes(0xff, 0x4d, 0x5e)},
                 {-2, Color::bytes(0xb9, 0xb4, 0xab)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_TRUE(near_colour(rank_badge::tint(c.index), c.colour));
    }
}

// On a new save the page is built with the current rank and four more, five rows, and each frame
// adds up to six: 5, 11, 17, 23, 27. The table has 27 ranks, so the last batch holds four. The
// rest of the test walks from the next rank's row into its trial.
TEST(PromotionPage, HeaderEntriesAndALadderBuiltFourAheadThenSixAFrame) {
    Tab t;
    t.page();
    EXPECT_EQ(t.text("PromotionRankName"), "Recruit I");
    EXPECT_EQ(t.text("PromotionMultiplier"), "ATK / HP  ×1");
    for (const char *entry : {"PromotionMantles", "PromotionOaths", "PromotionMemoryTree"})
        EXPECT_TRUE(t.run.find(entry)) << entry;
    EXPECT_EQ(t.ladder_rows(), 5u);
    t.run.frames(1);
    EXPECT_EQ(t.ladder_rows(), 11u);
    t.run.frames(1);
    EXPECT_EQ(t.ladder_rows(), 17u);
    // Three frames are one more than needed: the first gives 23 rows, the second 27, and the third
    // shows that nothing is added past the end of the table.
    t.run.frames(3);
    EXPECT_EQ(t.ladder_rows(), 27u);

    // At the starting rank: no stage line on the first row, its check undimmed; rank 1 holds TRIAL.
    auto *first = t.run.find("PromotionRank_0");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->find("RankStage"));
    auto *earned = dynamic_cast<Control *>(first->find("RankEarned"));
    ASSERT_TRUE(earned);
    EXPECT_EQ(earned->tooltip, "Earned");
    EXPECT_FLOAT_EQ(earned->modulate().a, 1.0f);
    auto *second = t.run.find("PromotionRank_1");
    ASSERT_TRUE(second && second->find("RankTrial"));
    // The row carries its state as metadata, so the check does not depend on how a row that can be
    // challenged is painted.
    EXPECT_EQ(second->get_meta("row_state"), Value("challenge"));
    auto *stage = dynamic_cast<Control *>(second->find("RankStage"));
    ASSERT_TRUE(stage);
    // The gate of the first trial is Stage 0, which a new character already meets. That is why the
    // challenge at the end of this test starts without any stage cleared.
    EXPECT_EQ(stage->tooltip, "Opens after Stage 0");
    auto *third = t.run.find("PromotionRank_2");
    ASSERT_TRUE(third && third->find("RankLocked"));

    // TRIAL opens the trial's introduction; its help goes back to it; CHALLENGE starts the trial on
    // the battle page.
    t.press("RankTrial");
    EXPECT_EQ(t.window(), "PromotionTrialIntro");
    EXPECT_TRUE(t.run.find("PromotionTrialBadge"));
    EXPECT_TRUE(t.run.find("PromotionTrialGain"));
    t.run.shot("promotion_trial_intro");
    t.press("PromotionTrialHelp");
    EXPECT_EQ(t.window(), "PromotionTrialHelpWindow");
    EXPECT_TRUE(t.run.find("HelpCard1"));
    EXPECT_TRUE(t.run.find("HelpCard4")) << "one card per pattern after trial, time and gate";
    t.run.shot("promotion_trial_help");
    // modal_back() hands over the open window's back action and the second pair of brackets runs
    // it. The frame after it lets the introduction take the place of the help.
    ScreenProbe(t.host()).modal_back()();
    t.run.frames(1);
    EXPECT_EQ(t.window(), "PromotionTrialIntro");
    t.press("PromotionCodexOpen");
    EXPECT_EQ(t.window(), "PromotionCodex");
    EXPECT_TRUE(t.run.find("PromotionCodexRow_26"));
    EXPECT_EQ(t.text("PromotionCodexMult_1"), "ATK ×1.1  HP ×1.1");
    t.run.shot("promotion_codex");
    ScreenProbe(t.host()).modal_back()();
    t.run.frames(1);
    EXPECT_EQ(t.window(), "PromotionTrialIntro");
    t.press("BeginPromotionTrial");
    EXPECT_EQ(t.window(), "<none>");
    // The toast is added to the failure text because a refused trial gives its reason there.
    EXPECT_EQ(t.game().combat().mode, FightMode::Trial) << t.toast();
    EXPECT_EQ(t.host().page_index(), MainScreen::ROUTE_BATTLE);
}

// The ladder is closed with 22 of its 27 rows still to come. The rest would need four frames, so
// six give a build step that was not stopped every chance to run against a ladder that is gone.
TEST(PromotionPage, LeavingWhileRowsAreStillBuiltStopsTheBuild) {
    Tab t;
    t.page();
    ASSERT_EQ(t.ladder_rows(), 5u);
    t.host()._close_modal();
    t.run.frames(6);
    EXPECT_FALSE(t.run.find(promotion_page::LADDER));
}

TEST(PromotionPage, TheNextRankIsScrolledIntoViewAndTheLastRankHasNoFocus) {
    Tab t;
    // With rank 20 held the next one is 21, far enough down the list that it is out of view unless
    // the page scrolls to it.
    t.game().state().rec_mut("promotion")["rank"] = 20;
    t.page();
    t.run.frames(4);
    auto *row = t.run.find("PromotionRank_21");
    ScrollContainer *scroll = t.host().modal_scroll();
    ASSERT_TRUE(row && scroll);
    const Rect2 view = scroll->global_rect();
    const Rect2 r = row->global_rect();
    EXPECT_GE(r.position.y, view.position.y);
    // The half pixel allows for rounding when the row's bottom edge meets the bottom of the view.
    // The positive scroll checked next shows that the row was brought there and did not simply
    // fit.
    EXPECT_LE(r.position.y + r.size.y, view.position.y + view.size.y + 0.5f);
    EXPECT_GT(scroll->scroll_vertical(), 0.0f);

    // Built again with the page scrolled: the scroll is left where the player put it.
    scroll->set_scroll_vertical(40);
    t.page();
    t.run.frames(4);
    // modal_scroll() is asked again because page() closed the window that `scroll` belonged to.
    // Without the kept position the rebuilt page would scroll to rank 21 once more.
    EXPECT_EQ(t.host().modal_scroll()->scroll_vertical(), 40.0f);

    // A second game gives a host with no kept scroll position, so the 0 expected below cannot be
    // the 40 left by the first one.
    Tab last;
    // Rank 26 is the end of the table. There is no next rank to bring into view and none to
    // challenge, so the page stays at the top and no row is on trial or locked.
    last.game().state().rec_mut("promotion")["rank"] = 26;
    last.page();
    last.run.frames(8);
    EXPECT_EQ(last.host().modal_scroll()->scroll_vertical(), 0.0f);
    EXPECT_FALSE(last.run.find("RankTrial"));
    EXPECT_FALSE(last.run.find("RankLocked"));
}

TEST(PromotionPage, ARankNameIsDrawnInItsColour) {
    Tab t;
    t.game().state().rec_mut("promotion")["rank"] = 4;
    t.page();
    t.run.frames(6);
    auto *name = t.run.find<Label>("PromotionRankName");
    ASSERT_TRUE(name);
    // Small multipliers keep their decimals.
    EXPECT_EQ(t.text("PromotionMultiplier"), "ATK / HP  ×1.5");
    // The colour is looked for in the rendered picture, not in the label's theme, so a name drawn
    // under something else or in a wrong tint would fail. One matching pixel is enough, since the
    // edges of letters blend with the background.
    const Image shot = t.run.shot("promotion_page");
    const Rect2 r = name->global_rect();
    const Color want = rank_badge::tint(4);
    bool found = false;
    // Both loops test `found` before the next pixel is read, so a match ends the search and is not
    // overwritten by the pixel after it.
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y) && !found; ++y)
        for (int x = int(r.position.x); x < int(r.position.x + r.size.x) && !found; ++x)
            found = near_colour(shot.get_pixel(x, y), want);
    EXPECT_TRUE(found);
}

TEST(PromotionPage, LockedEntriesExplainAndOpenEntriesOpenTheirWindows) {
    Tab t;
    t.page();
    auto *tree = t.run.find<Control>("PromotionMemoryTree");
    ASSERT_TRUE(tree);
    // The locked entry is still a button that can be pressed. The mark only changes what a press
    // does: it shows what is needed and leaves the page open.
    EXPECT_TRUE(tree->has_meta(locked_entry::META));
    t.press("PromotionMemoryTree");
    EXPECT_EQ(t.toast(), promotion_page::MEMORY_TREE_NEED);
    EXPECT_EQ(t.window(), "PromotionPageWindow");
    t.press("PromotionMantles");
    EXPECT_EQ(t.window(), "PromotionPageWindow");

    // Level, rank and awakening are raised together so that all three entries are open for the
    // table below.
    t.game().state()["level"] = 40;
    t.game().state().rec_mut("promotion")["rank"] = 3;
    t.awaken();
    const struct {
        const char *entry;
        const char *window;
        std::string title;
    } cases[] = {{"PromotionMantles", seal_mantles_ui::NAME, seal_mantles_ui::TITLE},
                 {"PromotionOaths", oath_inscriptions_ui::NAME, oath_inscriptions_ui::TITLE},
                 {"PromotionMemoryTree", memory_tree_ui::NAME, memory_tree_ui::TITLE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // The entry pressed in the round before has replaced the page with its own window, so the
        // page is built again for each case, now from the raised save.
        t.page();
        t.run.frames(1);
        t.press(c.entry);
        EXPECT_EQ(t.window(), c.window);
        EXPECT_EQ(t.host().overlay_title(), c.title);
        t.run.shot(std::string("promotion_entry_") + c.window);
    }
    // The mantles window leads on to the memory tree.
    seal_mantles_ui::show(t.host());
    t.run.frames(1);
    t.press("SealMantlesMemoryTree");
    EXPECT_EQ(t.window(), memory_tree_ui::NAME);
    oath_inscriptions_ui::show_page(t.host());
    t.run.frames(1);
    // The save holds nothing for oaths, and the page shows that as 0, not as an empty label.
    EXPECT_EQ(t.text("OathWalletAmount"), "0");
}

TEST(MemoryTreeWindow, ANewSaveShowsTheLockedCard) {
    Tab t;
    memory_tree_ui::show(t.host());
    t.run.frames(2);
    EXPECT_EQ(t.host().overlay_title(), "MEMORY TREE");
    auto *card = t.run.find("LockedState");
    ASSERT_TRUE(card);
    // The card's labels are searched by their text, because the line with the requirement is not
    // looked up by a name of its own.
    bool need = false;
    for (Node *n : card->find_all("*"))
        if (auto *l = dynamic_cast<Label *>(n))
            need = need || l->text() == memory_tree_ui::NEED;
    EXPECT_TRUE(need);
    // The tree's head must be absent as well, which shows that the locked card stands in place of
    // the tree and not over it.
    EXPECT_FALSE(t.run.find("MemoryTreeHead"));
    const Image shot = t.run.shot("memory_tree_locked");
    EXPECT_GT(shot.width(), 0);
}

TEST(MemoryTreeWindow, HeadGrowthTickAdvertBreakthroughAndDungeonRows) {
    Tab t;
    t.awaken();
    memory_tree_ui::show(t.host());
    t.run.frames(2);
    EXPECT_EQ(t.text("MemoryTreeLevel"), "Lv 1  ·  Breakthrough 0/5");
    EXPECT_EQ(t.text("MemoryTreeBonuses"), "ATK +1%  HP +1%  Rec +1%  ·  Promotion +0%");
    // The amount of essence is asked from the rules and then formatted as the window does it, so a
    // change in what stage clears pay does not break this check.
    const int64_t earned = memory_tree::earned(t.game());
    EXPECT_EQ(t.text("MemoryTreeEssence"), window_kit::fmt_num(double(earned)));
    EXPECT_FALSE(t.run.find("MemoryTreeGrowing"));

    // Node 1 is granted at once; node 2 grows for ten minutes.
    t.press("MemoryNodeButton_1");
    EXPECT_EQ(t.toast(), "Memory restored.");
    t.press("MemoryNodeButton_2");
    EXPECT_EQ(t.toast(), "Memory grows.");
    EXPECT_EQ(t.text("MemoryTreeGrowth"), "Health +2%  ·  0:10:00");
    // A granted node cannot be pressed again while node 2 grows, so a second growth cannot be
    // started from its button.
    EXPECT_TRUE(t.run.find<Button>("MemoryNodeButton_1")->disabled());
    EXPECT_TRUE(t.run.find("MemoryTreeAdvert")->find("RedDot"));
    EXPECT_EQ(t.text("MemoryTreeAdvert"), "AD -30m");
    // The clock takes one second off the growth, 0:10:00 to 0:09:59, and the 61 frames, just over
    // a second at 60 a second, give the line time to be rewritten. The two are moved separately
    // because the growth goes by the clock.
    t.clock.advance_seconds(1);
    t.run.frames(61);
    EXPECT_EQ(t.text("MemoryTreeGrowth"), "Health +2%  ·  0:09:59");
    t.run.shot("memory_tree_growing");

    // The advert takes 30 minutes off a growth with less than ten left, so the growth ends at once
    // and the rest is not carried over.
    t.press("MemoryTreeAdvert");
    t.run.frames(4);
    EXPECT_EQ(t.toast(), "-30 min");
    // The growth ended: reopening wrote it, and no growth line is left.
    EXPECT_FALSE(t.run.find("MemoryTreeGrowing"));
    // The level is read from the save itself, which shows that the finished growth was stored and
    // not only dropped from the window.
    EXPECT_EQ(json::whole(json::rec(json::rec(t.game().state(), memory_tree::KEY), "nodes"), "2"), 1);

    // Six node levels open tree level 3 and its breakthrough; node 3 opens the dungeon-only node 5.
    Dict &tree = t.game().state().rec_mut(memory_tree::KEY);
    // The levels are written without paying or waiting. Node 1 at 5 is at its last level, which
    // the DONE on its button shows below. The window has to be shown again to pick the change up.
    tree["nodes"] = Dict{{"1", 5}, {"2", 1}, {"3", 1}};
    memory_tree_ui::show(t.host());
    t.run.frames(2);
    EXPECT_EQ(t.text("MemoryTreeLevel"), "Lv 3  ·  Breakthrough 0/5");
    EXPECT_EQ(t.text("MemoryTreeBreakthrough"), "BREAKTHROUGH  ·  Promotion +5%  ·  1h");
    auto *dungeon = t.run.find("MemoryNode_5");
    ASSERT_TRUE(dungeon);
    EXPECT_EQ(dynamic_cast<Label *>(dungeon->find("RowTitle"))->text(), "Attack +4% · DUNGEON");
    EXPECT_EQ(t.text("MemoryNodeButton_1"), "DONE");
    t.run.shot("memory_tree_open");
}

TEST(MemoryTreeWindow, ItsHelpPageNamesTheAdvertsAndLeavingItReopensTheTree) {
    Tab t;
    t.awaken();
    memory_tree_ui::show(t.host());
    t.run.frames(2);
    t.press("WindowHelp");
    EXPECT_EQ(t.window(), help_sheet::NAME);
    // Only a part of the text is looked for, so the sentence about adverts may stand inside a
    // longer card.
    bool named = false;
    for (Node *n : t.host().modal_box()->find_all("*"))
        if (auto *l = dynamic_cast<Label *>(n))
            named = named ||
                    l->text().find("30 minutes off the growth, up to 5 times a day") != std::string::npos;
    EXPECT_TRUE(named);
    // This is a real pointer tap on the close button. Closing the help must lead back to the tree
    // it was opened from and not to the bare page.
    t.run.tap("WindowClose");
    t.run.frames(1);
    EXPECT_EQ(t.window(), memory_tree_ui::NAME);
}

TEST(PromotionCeremony, NoneForRankZeroOrPastTheTableAndASecondCallLeavesOne) {
    Tab t;
    // The last rank is 26, so 27 is the first one past the table, and 400 shows that it is not
    // only the neighbour that is refused. Rank 0 is the starting rank, which nobody is promoted
    // to.
    for (int64_t rank : {int64_t(0), int64_t(-1), int64_t(27), int64_t(400)}) {
        SCOPED_TRACE(rank);
        promotion_ui::show_ceremony(t.host(), rank);
        EXPECT_EQ(ceremonies(t.host()), 0);
    }
    // It closes the open window and stands above everything.
    promotion_ui::show_codex(t.host());
    ASSERT_EQ(t.window(), "PromotionCodex");
    promotion_ui::show_ceremony(t.host(), 1);
    EXPECT_EQ(t.window(), "<none>");
    // The second call comes while the first ceremony is still up. The newer rank wins: one layer
    // is left, and it shows 3.
    promotion_ui::show_ceremony(t.host(), 3);
    EXPECT_EQ(ceremonies(t.host()), 1);
    promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(t.host());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->rank(), 3);
    EXPECT_EQ(layer->name(), "PromotionCeremony");
    EXPECT_GT(layer->z_index(), dungeon_kit::MODAL_ORDER);
    t.run.frames(1);
    // After a frame the replaced layer is freed, so a search by name and the ceremony() lookup
    // must find the same object.
    EXPECT_EQ(t.run.find<promotion_ui::PromotionCeremony>("PromotionCeremony"),
              promotion_ui::ceremony(t.host()));
    EXPECT_EQ(t.text("CeremonyRankName"), "FOOTMAN I");
    EXPECT_EQ(t.text("CeremonyTitle"), "PROMOTED");
}

TEST(PromotionCeremony, TheRunesLineShowsOnlyAtTheirOpeningRank) {
    Tab t;
    for (int64_t rank : {int64_t(1), int64_t(2), int64_t(3), int64_t(26)}) {
        SCOPED_TRACE(rank);
        promotion_ui::show_ceremony(t.host(), rank);
        promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(t.host());
        ASSERT_TRUE(layer);
        // The opening rank is read from the content, so the test follows the data if it moves. The
        // layer's flag and its label must agree for each rank tried.
        const bool opening = rank == runes::opening_rank(t.game().data().get());
        EXPECT_EQ(layer->runes_line(), opening);
        auto *line = dynamic_cast<Label *>(layer->find("CeremonyRunes"));
        EXPECT_EQ(line != nullptr, opening);
        if (line) {
            EXPECT_EQ(line->text(), "RUNES AWAKEN");
        }
    }
}

TEST(PromotionCeremony, ItsPartsComeInOnOneTimeline) {
    Tab t;
    // No frames run in this test. Only advance() moves the layer, so each row below is checked at
    // its exact time.
    promotion_ui::show_ceremony(t.host(), 1);
    promotion_ui::PromotionCeremony &layer = *promotion_ui::ceremony(t.host());
    auto *badge = dynamic_cast<Control *>(layer.find("CeremonyBadge"));
    ASSERT_TRUE(badge);
    // Without the burst's sheet the badge grows at 0.3 s, settles at 0.75 s and is itself at 1.25 s;
    // the name follows, then the lines, then the hint.
    const struct {
        // `at` is in seconds from the start. The scale is the badge's, and the other values are
        // alphas from 0 to 1.
        double at;
        float veil, title, badge_scale, badge_alpha, name, lines, hint;
    } moments[] = {
        {0.0, 0.0f, 0.0f, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f},  {0.3, 0.84f, 1.0f, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.6, 0.84f, 1.0f, 1.2f, 1.0f, 0.0f, 0.0f, 0.0f},  {1.25, 0.84f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {1.5, 0.84f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},  {1.75, 0.84f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
        {1.95, 0.84f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.at);
        // Advances by the difference to the wanted time, so the table can hold times from the
        // start: from 0.6 to 1.25 the step is 0.65.
        layer.advance(m.at - layer.elapsed());
        EXPECT_NEAR(alpha_of(layer, "CeremonyVeil"), m.veil, 1e-4);
        EXPECT_NEAR(alpha_of(layer, "CeremonyTitle"), m.title, 1e-4);
        // At 0.6 s the badge is larger than its final size, 1.2 against 1.0, and it is back to 1.0
        // by 1.25 s.
        EXPECT_NEAR(badge->scale().x, m.badge_scale, 1e-4);
        EXPECT_NEAR(badge->modulate().a, m.badge_alpha, 1e-4);
        EXPECT_NEAR(alpha_of(layer, "CeremonyRankName"), m.name, 1e-4);
        EXPECT_NEAR(alpha_of(layer, "CeremonyLines"), m.lines, 1e-4);
        EXPECT_NEAR(alpha_of(layer, "CeremonyHint"), m.hint, 1e-4);
    }
    // Past its own colour while it grows, back to it once settled.
    EXPECT_EQ(badge->modulate(), WHITE);
    // Rank 1 is not where the runes open, so the layer has no such line, not even a hidden one.
    EXPECT_FALSE(layer.find("CeremonyRunes"));
}

TEST(PromotionCeremony, TapsCloseItOnlyAfterTheGuardAndItClosesItselfAt4Point5Seconds) {
    Tab t;
    promotion_ui::show_ceremony(t.host(), 1);
    promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(t.host());
    ASSERT_TRUE(layer);
    // While it is up the layer takes the pointer, so a tap cannot reach the page under it.
    EXPECT_EQ(layer->mouse_filter(), MouseFilter::Stop);
    t.run.frames(1); // laid out over the screen
    // The frame above has already moved the layer on, so its elapsed time is subtracted to land on
    // 0.69 s, just short of the guard of 0.7 s. The key after the tap has to be ignored too.
    layer->advance(0.69 - layer->elapsed());
    tap_middle(t);
    t.run.input().key(13);
    EXPECT_FALSE(layer->closing()) << "a tap under 700 ms is ignored";
    layer->advance(0.02);
    tap_middle(t);
    ASSERT_TRUE(layer->closing());
    // From the moment it starts to close it lets the pointer through, so the page can be used
    // during the fade.
    EXPECT_EQ(layer->mouse_filter(), MouseFilter::Ignore);
    // It fades out from the tap; a second close changes nothing.
    layer->advance(0.1);
    layer->close();
    layer->advance(0.05);
    // 0.15 s have passed since the tap. If the second close() had started the fade again, only
    // 0.05 s of it would show.
    EXPECT_NEAR(layer->modulate().a, 1.0 - 0.15 / promotion_ui::PromotionCeremony::FADE_OUT, 1e-4);
    layer->advance(0.1);
    EXPECT_TRUE(layer->queued_for_freeing());
    t.run.frames(1);
    EXPECT_FALSE(t.run.find("PromotionCeremony"));

    promotion_ui::show_ceremony(t.host(), 1);
    layer = promotion_ui::ceremony(t.host());
    ASSERT_TRUE(layer);
    // No frame has run since this layer was shown, so 4.49 s is counted from zero. The next 0.02 s
    // carry it past 4.5 s with no tap at all.
    layer->advance(4.49);
    EXPECT_FALSE(layer->closing());
    layer->advance(0.02);
    EXPECT_TRUE(layer->closing());
    layer->advance(promotion_ui::PromotionCeremony::FADE_OUT);
    t.run.frames(1);
    EXPECT_EQ(ceremonies(t.host()), 0);

    // The frames of the game drive it too.
    promotion_ui::show_ceremony(t.host(), 1);
    // The whole life in seconds becomes frames at 60 a second, rounded up; the 4.5 s before it
    // closes are 270 of them. Two more leave time for the layer to be freed.
    t.run.frames(
        int(std::ceil(
            (promotion_ui::PromotionCeremony::SELF_CLOSE + promotion_ui::PromotionCeremony::FADE_OUT) * 60)) +
        2);
    EXPECT_FALSE(t.run.find("PromotionCeremony"));
}

// The back button is the ceremony's, as a press is: it does nothing under the guard and closes the
// layer after it, and the battle page's quit prompt never opens beneath.
TEST(PromotionCeremony, TheBackButtonIsTakenByItAndClosesItOnlyAfterTheGuard) {
    Tab t;
    promotion_ui::show_ceremony(t.host(), 1);
    promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(t.host());
    ASSERT_TRUE(layer);
    layer->advance(0.5);
    t.run.back();
    EXPECT_FALSE(layer->closing());
    EXPECT_EQ(t.window(), "<none>");
    // The two steps make 0.8 s, past the guard of 0.7 s, so this press of back closes the layer
    // where the one at 0.5 s did nothing.
    layer->advance(0.3);
    t.run.back();
    EXPECT_TRUE(layer->closing());
    EXPECT_EQ(t.window(), "<none>");
    layer->advance(promotion_ui::PromotionCeremony::FADE_OUT);
    t.run.frames(1);
    EXPECT_EQ(ceremonies(t.host()), 0);
    t.run.back();
    EXPECT_EQ(t.window(), "QuitConfirmModal") << "with the ceremony gone the host answers again";
}

// The trial's messages are filled in English by the rules; the toast shows them in the player's
// language, the catalogue finding the template the filled text came from.
TEST(PromotionScreens, TheTrialsOwnMessagesShowInThePlayersLanguage) {
    Tab t;
    // The function given here supplies the rules' upper casing. The entries use %d and %s, so a
    // message that is already filled can be matched and its values carried into the other
    // language.
    auto rules = std::make_shared<PatternTranslation>(
        "xx", [](std::string_view text, std::string_view loc) { return upper_case(text, loc); });
    rules->add("Clear Stage %d to take this trial.", "Erst Stufe %d schaffen.");
    rules->add("Trial of %s begins.", "Die Prüfung „%s“ beginnt.");
    rules->add("Trial failed. Grow stronger and try again.", "Prüfung verloren.");
    // Passes the locale and each message on to the shared rules and keeps them alive for as long
    // as the service holds the catalogue.
    struct Lent : TranslationCatalogue {
        std::shared_ptr<PatternTranslation> inner;
        const std::string &locale() const override { return inner->locale(); }
        std::string message(std::string_view text) const override { return inner->message(text); }
    };
    auto lent = std::make_shared<Lent>();
    lent->inner = rules;
    TranslationService *tr = t.host().ui()->translations();
    ASSERT_TRUE(tr);
    // The locale is kept so that the end of the test can put it back.
    const std::string was = tr->locale();
    tr->add_catalogue(lent);
    tr->set_locale("xx");
    // Reads the text the toast displays, where Tab::toast() reads its tooltip.
    auto shown = [&t] { return t.host().toast() ? t.host().toast()->text() : std::string(); };

    // A refusal: the next trial (rank 2) opens after Stage 10, which this character has not cleared.
    t.game().state().rec_mut(std::string(promotion::KEY))["rank"] = 1;
    promotion_ui::show_intro(t.host());
    t.run.frames(1);
    t.run.tap("BeginPromotionTrial");
    // The refusal must leave the fight as it was. The stage number is taken out of the filled
    // English text, so 10 appears in the translated one.
    EXPECT_EQ(t.game().combat().mode, FightMode::Field);
    EXPECT_EQ(shown(), "Erst Stufe 10 schaffen.");

    t.game().state().rec_mut(std::string(promotion::KEY))["rank"] = 0;
    promotion_ui::show_intro(t.host());
    t.run.frames(1);
    t.run.tap("BeginPromotionTrial");
    ASSERT_EQ(t.game().combat().mode, FightMode::Trial);
    EXPECT_EQ(t.host().page_index(), MainScreen::ROUTE_BATTLE);
    // The rank's name stays "Recruit II" because the rules have no entry for it; only the sentence
    // around it is translated.
    EXPECT_EQ(shown(), "Die Prüfung „Recruit II“ beginnt.");

    promotion::finish_trial(t.game(), false, "time");
    // The message does not come in the same frame as the result. The loop waits up to 240 frames,
    // four seconds at 60 a second, and stops as soon as the text appears.
    for (int i = 0; i < 240 && shown() != "Prüfung verloren."; ++i)
        t.run.frames(1);
    EXPECT_EQ(shown(), "Prüfung verloren.");
    // The locale goes back before the catalogue is removed, so the service is not left on a
    // language whose messages are gone.
    tr->set_locale(was);
    tr->remove_catalogue(lent);
}

TEST(PromotionScreens, FromTheTabThroughTheTrialToTheCeremonyInShots) {
    Tab t;
    GameRun &run = t.run;
    // This test goes the player's way with pointer taps from the navigation bar on. The frames
    // after each tap let the page open and lay itself out before the next target is looked up.
    run.tap("Nav_HERO");
    run.frames(12);
    run.tap("CharacterSection_Promotion");
    run.frames(12);
    auto *trial = run.find<Button>("RankTrial");
    ASSERT_TRUE(trial);
    // A pointer tap only lands on what is on screen, so the button is scrolled into view first
    // when it lies inside the page's scroll.
    if (auto *scroll = run.find<ScrollContainer>("PageScroll"); scroll && scroll->is_ancestor_of(trial)) {
        scroll->ensure_control_visible(trial);
        run.frames(2);
    }
    run.tap("RankTrial");
    ASSERT_EQ(t.window(), "PromotionTrialIntro");

    // The intro: the next rank's badge in its colour, the boss's name in gold on its band.
    run.frames(2);
    Image shot = run.shot("promotion_trial_intro_probed");
    const Color emblem = emblem_middle(t.game(), 1);
    // Guards the colour comparisons below: a transparent middle would mean that the badge was not
    // read, or that there is nothing there to compare.
    ASSERT_GT(emblem.a, 0.5f);
    EXPECT_TRUE(shows_colour(shot, middle_of(rect_of(run, "PromotionTrialBadge")), emblem));
    EXPECT_TRUE(shows_colour(shot, rect_of(run, "PromotionTrialBand"), ui_kit::GOLD));

    // The help: the first card's heading in gold.
    run.tap("PromotionTrialHelp");
    ASSERT_EQ(t.window(), "PromotionTrialHelpWindow");
    run.frames(2);
    shot = run.shot("promotion_trial_help_probed");
    EXPECT_TRUE(shows_colour(shot, rect_of(run, "HelpCard1"), ui_kit::GOLD));
    ScreenProbe(t.host()).modal_back()();
    run.frames(1);

    // The codex: the current rank's row framed in the highlight, the next rank plain, and the ranks
    // beyond the next greyed.
    run.tap("PromotionCodexOpen");
    ASSERT_EQ(t.window(), "PromotionCodex");
    run.frames(2);
    shot = run.shot("promotion_codex_probed");
    const Rect2 current = rect_of(run, "PromotionCodexRow_0");
    const Rect2 next = rect_of(run, "PromotionCodexRow_1");
    // A strip four pixels wide and one high, at half the height of the row's left side. For a row
    // at (20, 300) with height 60 it covers x 20 to 23 at y 330, so it meets the border and keeps
    // clear of the corners.
    const Rect2 edge_of_current{current.position + Vec2(0, current.size.y * 0.5f), {4, 1}};
    const Rect2 edge_of_next{next.position + Vec2(0, next.size.y * 0.5f), {4, 1}};
    EXPECT_TRUE(shows_colour(shot, edge_of_current, window_kit::ROW_READY_EDGE));
    EXPECT_FALSE(shows_colour(shot, edge_of_next, window_kit::ROW_READY_EDGE));
    EXPECT_TRUE(shows_colour(shot, edge_of_next, window_kit::ROW_EDGE));
    auto badge_of = [&](int64_t i) {
        Node *row = run.find(fill("PromotionCodexRow_%d", {i}));
        return row ? dynamic_cast<Control *>(row->find("PromotionBadge")) : nullptr;
    };
    ASSERT_TRUE(badge_of(1) && badge_of(2) && badge_of(26));
    EXPECT_EQ(badge_of(1)->modulate(), WHITE);
    // A rank beyond the next is dimmed through its badge's modulate, so a red part under 0.6 tells
    // it from the plain white of rank 1. The last rank is checked too, so the dimming reaches the
    // end of the list.
    EXPECT_LT(badge_of(2)->modulate().r, 0.6f);
    EXPECT_LT(badge_of(26)->modulate().r, 0.6f);
    EXPECT_EQ(run.find<Label>("PromotionCodexMult_1")->theme_color("font_color"), ui_kit::BONE);
    EXPECT_EQ(run.find<Label>("PromotionCodexMult_2")->theme_color("font_color"), ui_kit::MUTED);
    ScreenProbe(t.host()).modal_back()();
    run.frames(1);

    // CHALLENGE: the trial plays on the battle page under its caption.
    run.tap("BeginPromotionTrial");
    ASSERT_EQ(t.host().page_index(), MainScreen::ROUTE_BATTLE);
    ASSERT_EQ(t.game().combat().mode, FightMode::Trial);
    run.frames(6);
    Label *shown = nullptr;
    // The caption is found by how it starts and has to be visible, so hidden labels with the same
    // start are passed over.
    for (Node *n : t.host().find_all("*"))
        if (auto *l = dynamic_cast<Label *>(n);
            l && l->is_visible_in_tree() && l->text().starts_with("TRIAL · "))
            shown = l;
    ASSERT_TRUE(shown);
    std::string upper = t.game().combat().trial.name;
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(shown->text(), "TRIAL · " + upper);
    shot = run.shot("promotion_trial_fight");
    const Rect2 line = shown->global_rect();
    // The label's text alone does not prove that it was drawn, so one bright pixel is looked for
    // within its bounds.
    bool inked = false;
    for (int y = int(line.position.y); y < int(line.position.y + line.size.y) && !inked; ++y)
        for (int x = int(line.position.x); x < int(line.position.x + line.size.x) && !inked; ++x)
            inked = shot.get_pixel(x, y).r > 0.6f;
    EXPECT_TRUE(inked) << "the caption is drawn";

    // A won trial shows the ceremony after the result beat: its plate and the new badge.
    promotion::finish_trial(t.game(), true, "boss");
    // The ceremony waits for the result to be shown first, so the loop runs frames until the layer
    // exists, at most 240.
    for (int i = 0; i < 240 && !promotion_ui::ceremony(t.host()); ++i)
        run.frames(1);
    promotion_ui::PromotionCeremony *layer = promotion_ui::ceremony(t.host());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->rank(), 1);
    EXPECT_EQ(promotion::rank_of(t.game()), 1);
    // By 2.2 s each part has come in, the hint last at 1.95 s, and the layer is still far from
    // closing itself at 4.5 s. The frame after it draws this state for the shot.
    layer->advance(2.2 - layer->elapsed());
    run.frames(1);
    shot = run.shot("promotion_ceremony");
    const Rect2 plate = rect_of(run, "CeremonyPlate");
    // The plate is probed twice at half its height: the first four pixels must hold its gold edge,
    // and the strip starting eight pixels in must hold the dark fill.
    EXPECT_TRUE(shows_colour(shot, {plate.position + Vec2(0, plate.size.y * 0.5f), {4, 1}}, ui_kit::GOLD));
    EXPECT_TRUE(shows_colour(shot, {plate.position + Vec2(8, plate.size.y * 0.5f), {4, 1}},
                             Color::bytes(0x1e, 0x16, 0x10)));
    EXPECT_TRUE(shows_colour(shot, rect_of(run, "CeremonyBadge"), rank_badge::tint(1)));
    EXPECT_TRUE(shows_colour(shot, middle_of(rect_of(run, "CeremonyBadge")), emblem));
}
