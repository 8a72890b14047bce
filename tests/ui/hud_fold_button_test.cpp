// The side icons' drawer button on the real game screen, headless: a tap opens the drawer and saves
// it at once (kept on screen when the save fails), the button and every folded icon hide together,
// its dot lights from a folded icon hidden in the closed drawer, and the plate follows from the
// button's second shown frame. Shots of the battle page at four and three rows probe the plate and
// the dot.

#include "base/files.h"
#include "combat/combat_state.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "sized_run.h"
#include "support/screen_probe.h"
#include "ui/hud_fold_button.h"
#include "ui/hud_gate.h"
#include "ui/ui_kit.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace game_run;

namespace {

struct FoldRun {
    Scratch data;
    RealFileSystem disk{data.str()};
    FaultyFileSystem faulty{disk};
    ManualClock clock;
    GameRun run{data.str(), DRAVIK_PACK_DIR, &faulty, &clock};
    FoldRun() {
        create(run);
        run.frames(3);
    }
    MainScreen &host() { return run.screen(); }
    HudFoldButton *fold() { return run.find<HudFoldButton>(HudFoldButton::NODE_NAME); }
    bool open() { return hud_gate::more_open(run.game().state()); }
    std::string saved() { return read_file(data.path / GameState::SAVE_FILE_NAME); }
    // The drawer's state in the saved file's payload; "-" when the file holds none.
    std::string saved_drawer() {
        boost::system::error_code ec;
        const Value file = boost::json::parse(saved(), ec);
        if (ec || !file.is_object())
            return "-";
        const Value payload = boost::json::parse(json::text(file.as_object(), "payload"), ec);
        if (ec || !payload.is_object())
            return "-";
        const Value *v = json::rec(payload.as_object(), "settings").if_contains("hud_more_open");
        return v && v->is_bool() ? (v->as_bool() ? "open" : "closed") : "-";
    }
    // A second of frames: the side icons have asked their features whether they show.
    void polled() { run.frames(65); }
    void press() {
        fold()->press();
        fold()->release();
        run.frames(1);
    }
};

Color pixel_at(const Image &shot, Vec2 at) {
    return shot.get_pixel(int(at.x), int(at.y));
}

TEST(HudFoldButton, ATapFlipsTheDrawerAndSavesItAtOnce) {
    FoldRun r;
    r.polled();
    ASSERT_TRUE(r.fold());
    ASSERT_TRUE(r.fold()->is_visible_in_tree());
    EXPECT_FALSE(r.open());
    r.press();
    EXPECT_TRUE(r.open());
    EXPECT_EQ(r.saved_drawer(), "open") << "in the saved file";
    r.run.frames(1);
    ASSERT_TRUE(r.fold()->plate());
    EXPECT_TRUE(r.fold()->plate()->is_visible());
    r.press();
    EXPECT_FALSE(r.open());
    EXPECT_EQ(r.saved_drawer(), "closed");
    r.run.frames(1);
    EXPECT_FALSE(r.fold()->plate()->is_visible());
}

TEST(HudFoldButton, AFailedSaveKeepsTheDrawerAsTapped) {
    FoldRun r;
    const std::string before = r.saved();
    r.faulty.fail_on(FaultyFileSystem::Op::Write, std::string(GameState::SAVE_FILE_NAME) + ".tmp");
    r.press();
    EXPECT_TRUE(r.open()) << "the toggle stays on screen";
    EXPECT_EQ(r.saved(), before) << "the saved file is untouched";
    r.faulty.clear();
    r.run.game().save_game();
    EXPECT_EQ(r.saved_drawer(), "open") << "the next save carries it";
}

TEST(HudFoldButton, TheFoldedIconsHideWithTheButton) {
    FoldRun r;
    MainScreen &host = r.host();
    CombatState &combat = r.run.game().combat();
    struct Row {
        const char *what;
        std::function<void()> make, undo;
    };
    const FightMode mode = combat.mode;
    const Row rows[] = {
        {"a window is open", [&] { host._modal("Fold"); }, [&] { host._close_modal(); }},
        {"a special fight runs", [&] { combat.mode = FightMode::Boss; }, [&] { combat.mode = mode; }},
        {"the page's panel is expanded",
         [&] { ScreenProbe(host).expanded_panel_route() = host.page_index(); },
         [&] { ScreenProbe(host).expanded_panel_route() = -1; }},
    };
    r.press();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        r.run.frames(2);
        ASSERT_TRUE(r.fold()->is_visible()) << "shown before";
        ASSERT_TRUE(r.run.visible("QuestButton")) << "a folded icon shows before";
        row.make();
        r.run.frames(1);
        EXPECT_FALSE(r.fold()->is_visible());
        EXPECT_FALSE(r.fold()->plate()->is_visible());
        for (std::string_view name : HudFoldButton::FOLDED)
            if (auto *icon = r.run.find<Control>(name))
                EXPECT_FALSE(icon->is_visible()) << name;
        row.undo();
    }
}

TEST(HudFoldButton, ItsDotLightsFromAFoldedIconHiddenInTheClosedDrawer) {
    FoldRun r;
    // A stand-in in place of the game's diary button, so its dot is the only one: the other folded
    // icons with a dot of their own are taken out.
    for (const char *name : {"NoviceDiaryButton", "RewardsHubButton", "AdItemsButton"})
        if (Node *real = r.host().find_child(name))
            r.host().remove_child(real).reset();
    Control *diary = r.host().make_child<Control>("NoviceDiaryButton");
    Control *dot = ui_kit::red_dot(*diary);
    struct Row {
        const char *what;
        bool icon_shown, icon_dot, drawer_open, lit;
    };
    const Row rows[] = {
        {"hidden with its dot on", false, true, false, true},
        {"hidden without its dot", false, false, false, false},
        {"shown with its dot on", true, true, false, false},
        {"hidden with its dot on, drawer open", false, true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (r.open() != row.drawer_open)
            r.press();
        diary->set_visible(row.icon_shown);
        dot->set_visible(row.icon_dot);
        // The drawer button runs after the icons in a frame; an icon it has not hidden keeps its look.
        r.run.frames(1);
        diary->set_visible(row.icon_shown);
        EXPECT_EQ(r.fold()->drawer_alert(), row.lit);
        r.run.frames(1);
        EXPECT_EQ(r.fold()->dot()->is_visible(), row.lit);
    }
}

TEST(HudFoldButton, ThePlateShowsFromTheButtonsSecondShownFrame) {
    FoldRun r;
    r.polled();
    r.press();
    MainScreen &host = r.host();
    // A button made afresh, as at start-up.
    if (Control *plate = r.fold()->plate())
        host.remove_child(plate).reset();
    host.remove_child(r.fold()).reset();
    HudFoldButton *fresh = hud_fold_button::setup(host);
    r.run.frames(1);
    ASSERT_TRUE(fresh->is_visible());
    ASSERT_TRUE(fresh->plate());
    EXPECT_FALSE(fresh->plate()->is_visible()) << "not on its first shown frame";
    r.run.frames(1);
    EXPECT_TRUE(fresh->plate()->is_visible());
    const Rect2 view = hud_gate::view_of(*fresh);
    const Rect2 arena = hud_gate::arena_of(host)->global_rect();
    const Rect2 whole = hud_gate::more_rect(view, arena), plate = fresh->plate()->global_rect();
    EXPECT_EQ(plate.top(), whole.top());
    EXPECT_EQ(plate.right(), whole.right());
    EXPECT_GE(plate.left(), whole.left());
    EXPECT_EQ(fresh->plate()->z_index(), 19);
}

// The open plate reaches only as far left as the leftmost drawer icon that shows, so empty slots
// leave the fight uncovered. Another page finds the drawer closed.
TEST(HudFoldButton, ThePlateHoldsTheShownIconsAndAnotherPageClosesTheDrawer) {
    FoldRun r;
    r.polled();
    r.press();
    r.run.frames(3);
    MainScreen &host = r.host();
    Control *plate = r.fold()->plate();
    ASSERT_TRUE(plate);
    const Rect2 view = hud_gate::view_of(*r.fold());
    const Rect2 arena = hud_gate::arena_of(host)->global_rect();
    const std::vector<std::string_view> slots = hud_gate::overflow(hud_gate::column_rows(view, arena));
    float leftmost = view.right();
    for (std::string_view name : slots)
        if (auto *icon = dynamic_cast<Control *>(host.find_child(name)); icon && icon->is_visible())
            leftmost = std::min(leftmost, icon->global_rect().left());
    ASSERT_LT(leftmost, view.right()) << "the diary shows in a new game's drawer";
    {
        ASSERT_TRUE(plate->is_visible());
        EXPECT_LE(plate->global_rect().left(), leftmost) << "under every shown icon";
        EXPECT_GT(plate->global_rect().left(), leftmost - hud_gate::PANEL_STEP) << "no empty slot";
    }
    host._navigate(MainScreen::ROUTE_HERO);
    r.run.frames(2);
    EXPECT_FALSE(r.open()) << "another page closes the drawer";
    EXPECT_EQ(r.saved_drawer(), "closed");
    host._navigate(HostRoutes::ROUTE_BATTLE);
    r.run.frames(2);
    EXPECT_FALSE(r.open()) << "and it stays closed back on the fight";
}

// The battle page with the drawer open at four and at three rows: the plate is drawn dark under the
// drawer, its bronze edge on the left; with the drawer closed the button's dot is red.
TEST(HudFoldButton, ShotsOfTheBattlePageAtFourAndThreeRows) {
    bool seen[2] = {false, false};
    for (const Vec2i pixels : {Vec2i{1080, 2400}, Vec2i{1536, 2048}}) {
        sized_run::Phone phone(pixels);
        MainScreen &host = phone.screen();
        phone.frames(3);
        auto *fold = phone.find<HudFoldButton>(HudFoldButton::NODE_NAME);
        ASSERT_TRUE(fold);
        ASSERT_TRUE(fold->is_visible_in_tree());
        const Rect2 view = hud_gate::view_of(*fold);
        const Rect2 arena = hud_gate::arena_of(host)->global_rect();
        const int rows = hud_gate::column_rows(view, arena);
        seen[rows == 4 ? 0 : 1] = true;
        const std::string tag = std::to_string(pixels.x) + "x" + std::to_string(pixels.y);
        SCOPED_TRACE(tag + ", " + std::to_string(rows) + " rows");

        // Closed, with a folded icon's dot waiting: the button's own dot is red in the frame.
        if (Node *real = host.find_child("NoviceDiaryButton"))
            host.remove_child(real).reset();
        Control *diary = host.make_child<Control>("NoviceDiaryButton");
        diary->set_visible(false);
        ui_kit::red_dot(*diary)->set_visible(true);
        phone.frames(2);
        ASSERT_TRUE(fold->dot()->is_visible());
        const Image closed = phone.shot("hud_drawer_closed_" + tag);
        ASSERT_GT(closed.width(), 0);
        const Vec2 scale{float(closed.width()) / view.size.x, float(closed.height()) / view.size.y};
        auto px = [&](const Image &shot, Vec2 at) {
            return pixel_at(shot, {at.x * scale.x, at.y * scale.y});
        };
        const Color dot = px(closed, fold->dot()->global_rect().center());
        EXPECT_GT(dot.r - dot.g, 0.4f) << "the drawer button's dot is red";

        fold->press();
        fold->release();
        // The diary shows in its slot: the plate holds it.
        diary->set_visible(true);
        phone.frames(3);
        const Image open = phone.shot("hud_drawer_open_" + tag);
        const Rect2 plate = fold->plate()->global_rect();
        ASSERT_TRUE(fold->plate()->is_visible());
        EXPECT_EQ(plate.top(), hud_gate::more_rect(view, arena).top());
        // Inside the plate, left of every drawer slot and above the fighters: darker than the battle it
        // covers.
        const Vec2 inside{plate.left() + 8, plate.top() + 12};
        const Color under = px(closed, inside), over = px(open, inside);
        EXPECT_LT(over.r + over.g + over.b, under.r + under.g + under.b) << "the plate darkens the battle";
        EXPECT_LT(over.r, 0.25f);
        const Color edge = px(open, {plate.left() + 1, plate.top() + plate.size.y / 2});
        EXPECT_GT(edge.r, edge.b) << "the plate's bronze edge";
        host.remove_child(diary).reset();
    }
    EXPECT_TRUE(seen[0]) << "a tall phone shows four rows";
    EXPECT_TRUE(seen[1]) << "a short phone shows three rows";
}

} // namespace

// The entry buttons take the gate's cells by name: the quest and guide buttons in the right column
// (or the drawer when the column has no row left), the errand button, while errands run, in the left
// column's cell.
TEST(HudFoldButton, TheEntryButtonsStandInTheirGateCells) {
    for (const bool drawer : {false, true}) {
        SCOPED_TRACE(drawer ? "drawer open" : "drawer closed");
        FoldRun r;
        if (drawer)
            r.press();
        r.run.frames(2);
        const Control *arena = hud_gate::arena_of(r.host());
        ASSERT_TRUE(arena);
        for (const char *name : {"QuestButton", "GuideButton", "ErrandButton"}) {
            SCOPED_TRACE(name);
            auto *button = r.run.find<Control>(name);
            ASSERT_TRUE(button);
            const Rect2 view = hud_gate::view_of(*button);
            const Rect2 field = arena->global_rect();
            const hud_gate::Cell cell = hud_gate::cell(name, hud_gate::column_rows(view, field));
            if (!hud_gate::cell_fits(view, field, cell, drawer)) {
                EXPECT_FALSE(button->is_visible());
                continue;
            }
            if (std::string_view(name) == "QuestButton")
                ASSERT_TRUE(button->is_visible());
            if (!button->is_visible())
                continue;
            const Vec2 at = hud_gate::cell_position(view, field, cell);
            EXPECT_NEAR(button->global_position().x, at.x, 0.5f);
            EXPECT_NEAR(button->global_position().y, at.y, 0.5f);
        }
    }
}
