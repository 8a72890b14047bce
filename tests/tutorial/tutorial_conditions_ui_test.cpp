/*
 * Looks up tutorial widgets by name pattern, asks whether something covers them, and evaluates
 * tutorial conditions against a running game screen. Two of the tests build a small widget tree on
 * a fixed platform; the third starts a whole game and opens a modal in it. In both setups a frame
 * runs between a change and the question about it, so that the answer comes from a tree already
 * laid out.
 */
#include "screens/tutorial/tutorial_conditions_ui.h"

#include "engine/containers.h"
#include "engine/platform.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace tcu = tutorial_conditions_ui;

// A 720 by 1280 screen of absolutely placed widgets, laid out by one frame.
struct TutorialScreen {
    // Members are destroyed in reverse order of declaration, so the tree goes before the platform
    // it was given a pointer to. `ui` is built from the tree and has to stay below it.
    FixedPlatform platform;
    Tree tree;
    UiContext ui{tree};
    Control *root = nullptr;

    TutorialScreen() {
        platform.view = {720, 1280};
        platform.pixels = {720, 1280};
        tree.set_platform(&platform);
        root = tree.root().make_child<Control>("Screen");
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    // Returns the concrete type, so a caller can go straight on to `hide` or `set_meta`.
    template <class T = Button> T *place(Node *parent, std::string name, Rect2 r) {
        auto *made = parent->make_child<T>(std::move(name));
        made->set_rect(r);
        return made;
    }
    void frame() { tree.step(1.0 / 60); }
};

// Turns a null result into a word, so a miss is compared, and printed on failure, like a hit.
std::string found_name(Control *c) {
    return c ? c->name() : std::string("none");
}

} // namespace

TEST(TutorialWidgets, FindVisibleMatchesPatternsAndPrefersTheOpenWindow) {
    TutorialScreen s;
    Control *page = s.place<Control>(s.root, "Page", Rect2(0, 0, 720, 1000));
    // Hidden and first in the tree: if hidden widgets counted, `MailClaim_*` would give this one
    // and not `MailClaim_2`.
    s.place(page, "MailClaim_1", Rect2(10, 10, 100, 40))->hide();
    s.place(page, "MailClaim_2", Rect2(10, 60, 100, 40));
    s.place(page, "AdWatch_gold", Rect2(10, 110, 100, 40));
    s.place(page, "AdWatch_fold_x", Rect2(10, 160, 100, 40));
    s.place<Control>(page, "Flat", Rect2(10, 210, 100, 0));
    // `Deep` is not hidden itself, so its row depends on the lookup minding a hidden parent.
    Control *hidden = s.place<Control>(page, "Hidden", Rect2(0, 300, 720, 100));
    s.place(hidden, "Deep", Rect2(10, 10, 100, 40));
    hidden->hide();
    // Both buttons carry the mark, so the marker row has to read its value and not merely find it
    // present.
    s.place(page, "SkillCatalogue_a", Rect2(10, 420, 80, 80))->set_meta("tutorial_ok", false);
    s.place(page, "SkillCatalogue_b", Rect2(100, 420, 80, 80))->set_meta("tutorial_ok", true);
    Control *window = s.place<Control>(s.root, "Window", Rect2(100, 600, 500, 500));
    s.place(window, "MailClaim_9", Rect2(10, 10, 100, 40));
    s.frame();

    // `?` stands for exactly one character and a pattern has to cover the whole name:
    // `AdWatch_?old` fits `AdWatch_gold`, while `AdWatch_?` fits neither AdWatch button. An empty
    // marker leaves the meta out of the choice.
    const struct {
        std::vector<std::string> names;
        bool with_window;
        const char *marker;
        const char *expected;
    } rows[] = {
        {{"MailClaim_*"}, false, "", "MailClaim_2"},
        {{"MailClaim_*"}, true, "", "MailClaim_9"},
        {{"AdWatch_?old"}, false, "", "AdWatch_gold"},
        {{"AdWatch_?"}, false, "", "none"},
        {{"Missing", "", "MailClaim_2"}, false, "", "MailClaim_2"},
        // Name by name: the first name wins even when a later one comes first in the tree.
        {{"AdWatch_gold", "MailClaim_*"}, false, "", "AdWatch_gold"},
        {{"Flat"}, false, "", "none"},
        {{"Deep"}, false, "", "none"},
        {{"SkillCatalogue_*"}, false, "", "SkillCatalogue_a"},
        {{"SkillCatalogue_*"}, false, "tutorial_ok", "SkillCatalogue_b"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.names.front() + (row.with_window ? " with the window" : ""));
        EXPECT_EQ(
            found_name(tcu::find_visible(*s.root, row.with_window ? window : nullptr, row.names, row.marker)),
            row.expected);
    }
}

TEST(TutorialWidgets, ALaterSiblingOverTheCentreCoversAWidget) {
    TutorialScreen s;
    Control *column = s.place<Control>(s.root, "Column", Rect2(0, 0, 720, 600));
    s.place<Panel>(column, "Earlier", Rect2(0, 0, 720, 600));
    Button *target = s.place(column, "Target", Rect2(100, 100, 100, 100)); // centre 150, 150
    // Spans 120 to 220 both ways, so it holds the centre. `Earlier` lies over that point too, but
    // comes before the target and does not count.
    Panel *cover = s.place<Panel>(column, "Cover", Rect2(120, 120, 100, 100));
    s.frame();
    EXPECT_TRUE(tcu::occluded(*target));
    EXPECT_EQ(found_name(tcu::find_visible(*s.root, nullptr, {"Target"}, "", true)), "none");
    EXPECT_EQ(found_name(tcu::find_visible(*s.root, nullptr, {"Target"}, "", false)), "Target");

    // Reads the answer before undoing the change and then lays out again, so each case starts from
    // the covered state.
    const auto covered_when = [&](const char *what, auto &&change, auto &&undo) {
        SCOPED_TRACE(what);
        change();
        s.frame();
        const bool covered = tcu::occluded(*target);
        undo();
        s.frame();
        return covered;
    };
    EXPECT_FALSE(covered_when(
        "beside it",
        [&] {
            // From 300 to 400 across, clear of the centre at 150.
            cover->set_position({300, 100});
        },
        [&] {
            cover->set_position({120, 120});
        }));
    EXPECT_FALSE(covered_when(
        "hidden", [&] { cover->hide(); }, [&] { cover->show(); }));
    EXPECT_FALSE(covered_when(
        "passing input on", [&] { cover->set_mouse_filter(MouseFilter::Ignore); },
        [&] { cover->set_mouse_filter(MouseFilter::Stop); }));
    EXPECT_FALSE(covered_when(
        "on a layer of its own", [&] { cover->set_top_layer(1); }, [&] { cover->set_top_layer(0); }));
    // Hidden from here on, so that the remaining answers depend on `holder` and its fill.
    cover->hide();

    // A plain holder covers through a filled child over the point, and from higher up the tree.
    Control *holder = s.place<Control>(s.root, "Holder", Rect2(0, 0, 720, 1280));
    s.frame();
    EXPECT_FALSE(tcu::occluded(*target));
    // Spans 140 to 160 both ways, over the centre; moved to 400, 400 it no longer reaches it.
    ColorRect *fill = s.place<ColorRect>(holder, "Fill", Rect2(140, 140, 20, 20));
    s.frame();
    EXPECT_TRUE(tcu::occluded(*target));
    fill->set_position({400, 400});
    s.frame();
    EXPECT_FALSE(tcu::occluded(*target));
}

TEST(TutorialWidgets, TheGameScreenAnswersTheConditions) {
    game_run::Scratch data;
    game_run::GameRun run{data.str()};
    game_run::create(run);
    run.frames(2);
    MainScreen &host = run.screen();
    const tcu::HostTree view(host);
    const Dict &state = run.game().state().view();
    // The context holds the address of `view` and serves before and after the modal opens, so its
    // answers follow the screen.
    const tutorial_conditions::Context ctx{&view, state};
    const auto holds = [&](std::string_view text) {
        return tutorial_conditions::holds(json::parse(text).value, ctx);
    };

    EXPECT_EQ(view.page_index(), HostRoutes::ROUTE_BATTLE);
    EXPECT_EQ(view.combat_mode(), "field");
    EXPECT_FALSE(view.window_open());
    EXPECT_TRUE(holds(R"({"page": 0, "no_window": true, "node": "Nav_*", "mode": "field"})"));
    EXPECT_TRUE(tcu::find_visible(host, {"SkillSlot?"}, "", true));

    VBoxContainer *box = host._modal("TASK REWARDS");
    // A box container places its children itself, so the button asks for a minimum size instead of
    // a rect.
    box->make_child<Button>("MailClaim_1", "CLAIM")->set_custom_minimum_size({120, 48});
    run.frames(2);
    EXPECT_TRUE(view.window_open());
    EXPECT_EQ(view.window_title(), "TASK REWARDS");
    EXPECT_TRUE(holds(R"({"window": "TASK REWARDS", "node": "MailClaim_*"})"));
    // The page has not changed, but an open window fails a page condition unless it sets
    // `over_window`.
    EXPECT_FALSE(holds(R"({"page": 0})"));
    EXPECT_TRUE(holds(R"({"page": 0, "over_window": true})"));
    Control *claim = tcu::find_visible(host, {"MailClaim_*"});
    ASSERT_TRUE(claim);
    EXPECT_TRUE(host.overlay()->is_ancestor_of(claim));

    tutorial_catalog::Trigger window;
    window.type = "window";
    window.title = "TASK REWARDS";
    EXPECT_TRUE(tutorial_conditions::triggered(window, &view, state, Dict{}));
    host._close_modal();
    run.frames(2);
    EXPECT_FALSE(view.window_open());
    EXPECT_EQ(view.window_title(), "");
    EXPECT_FALSE(tutorial_conditions::triggered(window, &view, state, Dict{}));
}
