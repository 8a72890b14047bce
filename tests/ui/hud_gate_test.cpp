// The HUD gate on the real game screen, headless: which fights take over the HUD, which children
// count as a screen layer, when a widget's layout holds, and the bands over the arena.

#include "combat/combat_state.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/hud_gate.h"
#include "ui/world_hold.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_run;

namespace {

// Checks the functions that decide when the HUD's side widgets may show and where they stand,
// partly against a running game screen and partly as plain geometry. The screen tests share one
// game, built once for the suite, so a change to the fight, the settings or the window layer
// carries over unless it is put back. They typically alter that state, run a frame and then ask
// the gate, moving the clock by hand to reach its time limits. The grid tests need no screen: they
// pass in view and arena rectangles and compare the resulting cells and edges.
class HudGate : public ::testing::Test {
protected:
    // The run takes the data path and the clock's pointer, so both are made before it.
    static void SetUpTestSuite() {
        data_ = new Scratch();
        clock_ = new ManualClock();
        run_ = new GameRun(data_->str(), DRAVIK_PACK_DIR, nullptr, clock_);
        create(*run_);
        // The Friends button, whose offers are open in a new game, would come out of an opened
        // drawer a frame later; the signature probes want the drawer to show nothing new.
        if (Node *friends = run_->screen().find_child("CommunityButton"))
            run_->screen().remove_child(friends).reset();
    }
    // Reverse of the set-up: the run goes first, since it was handed the clock and the data folder
    // and both must outlive it.
    static void TearDownTestSuite() {
        delete run_;
        delete clock_;
        delete data_;
    }
    // Runs after every test so the next one starts without a window or probe left behind. Direct
    // children whose name starts with GateProbe are swept up, so a new probe placed on the host
    // should keep that prefix.
    void TearDown() override {
        MainScreen &host = run_->screen();
        host._close_modal();
        for (Node *child : host.children())
            if (child->name().rfind("GateProbe", 0) == 0)
                child->queue_free();
        // Gives the queued frees a frame to take place before the screen is checked for stillness.
        run_->frames(1);
        still();
    }
    // Runs frames until the screen stands still (a closed window has faded out).
    static void still() {
        // Two frames in a row with the same signature count as still. The 240-frame cap stops a
        // screen that keeps changing from hanging the suite; reaching it returns quietly and fails
        // nothing.
        std::string last;
        for (int i = 0; i < 240; ++i) {
            run_->frames(1);
            const std::string now = hud_gate::layout_signature(host());
            if (now == last)
                return;
            last = now;
        }
    }
    static MainScreen &host() { return run_->screen(); }

    // Static because GoogleTest builds a fresh fixture object for each test, while the game has to
    // last for the whole suite.
    static Scratch *data_;
    static ManualClock *clock_;
    static GameRun *run_;
};
Scratch *HudGate::data_ = nullptr;
ManualClock *HudGate::clock_ = nullptr;
GameRun *HudGate::run_ = nullptr;

TEST_F(HudGate, SpecialFightByModeAndEncounterPhase) {
    struct Row {
        FightMode mode;
        EncounterPhase phase;
        bool special;
    };
    // A field fight becomes special only in the terminal phase. The other modes are special in
    // whichever phase is tried, so Boss with Wave is true where Field with Wave is false.
    const Row rows[] = {
        {FightMode::Field, EncounterPhase::Wave, false},
        {FightMode::Field, EncounterPhase::Travel, false},
        {FightMode::Field, EncounterPhase::BossIntro, false},
        {FightMode::Field, EncounterPhase::Terminal, true},
        {FightMode::Boss, EncounterPhase::Wave, true},
        {FightMode::Dungeon, EncounterPhase::Wave, true},
        {FightMode::Arena, EncounterPhase::Travel, true},
        {FightMode::Trial, EncounterPhase::Terminal, true},
    };
    CombatState &combat = run_->game().combat();
    // A full copy of the live combat state, since the rows overwrite both mode and phase in place.
    // Assigning it back after the loop keeps later tests from starting inside a special fight.
    const CombatState kept = combat;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(text_of(row.mode)) + " / " + std::string(text_of(row.phase)));
        combat.mode = row.mode;
        combat.enter(row.phase);
        EXPECT_EQ(hud_gate::special_fight(&host()), row.special);
    }
    combat = kept;
    EXPECT_FALSE(hud_gate::special_fight(nullptr));
    EXPECT_FALSE(world_hold::held(&host()));
    EXPECT_FALSE(world_hold::held(nullptr));
    // Without a game only the world hold speaks.
    GameState *game = host().game();
    // The game pointer is detached from the screen just for this check. It must be put back before
    // the test ends, because the suite goes on using the same screen.
    ScreenProbe(host()).use_game(nullptr);
    EXPECT_FALSE(hud_gate::special_fight(&host()));
    ScreenProbe(host()).use_game(game);
}

TEST_F(HudGate, ScreenLayerIsAVisibleHighChildOtherThanTheWindowAndToast) {
    struct Row {
        const char *what;
        int z;
        bool visible;
        bool direct;
        bool open;
    };
    // The rows vary depth, visibility and parent. A visible direct child counts at 90 but not at
    // 22, and even a depth of 120 does not count when the node hangs under the battle view.
    const Row rows[] = {
        {"a layer at 90", 90, true, true, true},           {"a layer at 200", 200, true, true, true},
        {"a hidden layer", 95, false, true, false},        {"a HUD widget at 22", 22, true, true, false},
        {"a layer below a page", 120, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto probe = std::make_unique<Control>("GateProbe");
        probe->set_z_index(row.z);
        probe->set_visible(row.visible);
        // Ownership moves into the parent here, so the raw pointer that comes back is what the
        // later removal uses. It must go through the same parent that received the probe.
        Control *made =
            row.direct ? host().add(std::move(probe)) : host().battle_view()->add(std::move(probe));
        ASSERT_TRUE(made);
        EXPECT_EQ(hud_gate::screen_layer_open(&host()), row.open);
        if (row.direct)
            host().remove_child(made).reset();
        else
            host().battle_view()->remove_child(made).reset();
    }
    // The modal window (z 100) and the toast (z 110) are not screen layers.
    host()._modal("Gate");
    host()._toast_message("A toast over the fight");
    run_->frames(1);
    // Both have to be up at this point, or the false answer below would say nothing about the
    // window and toast being left out.
    ASSERT_TRUE(host().overlay());
    ASSERT_TRUE(host().toast()->is_visible());
    EXPECT_FALSE(hud_gate::screen_layer_open(&host()));
    EXPECT_FALSE(hud_gate::screen_layer_open(nullptr));
}

TEST_F(HudGate, SettledWhileTheLayoutHoldsForHalfASecond) {
    Control *widget = host().make_child<Control>("GateProbeWidget");
    struct Step {
        const char *what;
        double advance_ms;
        bool change_layout;
        bool clear_stamp;
        bool settled;
    };
    // The steps run in order on one widget, each building on the last stamp. The stamp from step
    // one still holds at 300 ms but has run out at 300 + 200 = 500 ms. That refusal stamps anew,
    // so 100 ms later the widget is settled again. A changed page or a removed stamp refuses at
    // once, whatever the time.
    const Step steps[] = {
        {"the first check stamps", 0, false, false, false},
        {"the same frame holds", 0, false, false, true},
        {"a later frame, 0.3 s on", 300, false, false, true},
        {"0.5 s after the stamp", 200, false, false, false},
        {"stamped again, 0.1 s on", 100, false, false, true},
        {"the page changed", 0, true, false, false},
        {"then it holds", 10, false, false, true},
        {"a cleared stamp", 10, false, true, false},
        {"and holds again", 10, false, false, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        clock_->advance_ms(step.advance_ms);
        // Flips between no expanded panel (-1) and route 3, so the layout differs from the stamped
        // one whichever state it was in.
        if (step.change_layout)
            ScreenProbe(host()).expanded_panel_route() =
                ScreenProbe(host()).expanded_panel_route() == -1 ? 3 : -1;
        if (step.clear_stamp)
            widget->remove_meta(hud_gate::WIDGET_SIGNATURE);
        // The signature is kept for the length of a frame, so a layout change needs a new frame
        // before the gate can notice it.
        run_->frames(1);
        EXPECT_EQ(hud_gate::settled(widget, &host()), step.settled);
    }
    ScreenProbe(host()).expanded_panel_route() = -1;
    EXPECT_FALSE(hud_gate::settled(nullptr, &host()));
    EXPECT_FALSE(hud_gate::settled(widget, nullptr));
}

TEST_F(HudGate, SignatureFollowsTheWindowLayer) {
    run_->frames(1);
    const std::string bare = hud_gate::layout_signature(host());
    // Asking twice without a change must give the same text, otherwise the inequality below could
    // pass by chance.
    EXPECT_EQ(hud_gate::layout_signature(host()), bare);
    host()._modal("Gate");
    run_->frames(1);
    EXPECT_NE(hud_gate::layout_signature(host()), bare);
    host()._close_modal();
    run_->frames(1);
    EXPECT_EQ(hud_gate::layout_signature(host()), bare);
}

TEST(HudGateBands, ColumnsAndBandBottom) {
    struct Row {
        Rect2 view, arena;
        float spirits, analysis, bottom;
    };
    // The spirits column starts 4% of the view's width in from its left edge: 40 + 0.04 * 1000 =
    // 80 in the last row. The analysis column is 154 further right, at 234. The band ends 60 above
    // whichever bottom edge is higher: the arena's at 600 gives 540, while the view's at 1280
    // gives 1220 when the arena runs on to 1500.
    const Row rows[] = {
        {{0, 0, 720, 1280}, {0, 100, 720, 500}, 28.8f, 182.8f, 540.0f},
        {{0, 0, 720, 1280}, {0, 100, 720, 1400}, 28.8f, 182.8f, 1220.0f},
        {{40, 20, 1000, 900}, {40, 20, 1000, 900}, 80.0f, 234.0f, 860.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.view.size.x);
        EXPECT_FLOAT_EQ(hud_gate::spirits_left(row.view), row.spirits);
        EXPECT_FLOAT_EQ(hud_gate::analysis_left(row.view), row.analysis);
        EXPECT_FLOAT_EQ(hud_gate::band_bottom(row.view, row.arena), row.bottom);
    }
}

} // namespace

// The grid's geometry, no window: a phone-wide view over an arena from y 100, four rows from a usable
// height of 820 and three below it.
namespace grid {

const Rect2 VIEW{0, 0, 720, 1280};
// With the arena's top at 100 inside VIEW, the height passed in is the usable height itself as
// long as the arena ends by 1280, that is, up to 1180.
Rect2 arena(float usable) {
    return {0, 100, 720, usable};
}

TEST(HudGateGrid, RowsFollowTheUsableHeight) {
    struct Row {
        Rect2 view, arena;
        int rows;
    };
    // The switch is exactly at 820, and a much lower arena still gets three rows. In the last two
    // rows the arena spans 100 to 2100, so the view's own height of 820 or 819 decides.
    const Row rows[] = {
        {VIEW, arena(820), 4},
        {VIEW, arena(819), 3},
        {VIEW, arena(400), 3},
        // The view's own edges bound the usable height too.
        {{0, 150, 720, 820}, {0, 100, 720, 2000}, 4},
        {{0, 150, 720, 819}, {0, 100, 720, 2000}, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.view.size.y);
        EXPECT_EQ(hud_gate::column_rows(row.view, row.arena), row.rows);
    }
}

TEST(HudGateGrid, EveryNamedCellSitsAtTheRightEdge) {
    struct Row {
        const char *name;
        float usable;
        hud_gate::Cell cell;
        Vec2 at;
    };
    // A cell reads as drawer or grid, then column, then row or drawer slot. Grid columns stand at
    // x 656 and 570, with rows 100 apart from y 178. Drawer slots run leftwards from x 643 in
    // steps of 96, so slot 4 is at 643 - 384 = 259. Slot 5 wraps to a second line, back at x 643
    // and 100 lower. The drawer's first line follows the last grid row: 178 + 4 * 100 = 578, or
    // 478 with three rows.
    const Row rows[] = {
        {"EventButton", 820, {false, 0, 0}, {656, 178}},
        {"QuestButton", 820, {false, 0, 1}, {656, 278}},
        {"AdItemsButton", 820, {false, 0, 2}, {656, 378}},
        {"GuideButton", 820, {false, 0, 3}, {656, 478}},
        {"HudFoldButton", 820, {false, 1, 0}, {570, 178}},
        {"ErrandButton", 820, {false, 1, 1}, {570, 278}},
        {"PlayChestButton", 820, {false, 1, 3}, {570, 478}},
        {"NoviceDiaryButton", 820, {true, 0, 0}, {643, 578}},
        {"RewardsHubButton", 820, {true, 0, 1}, {547, 578}},
        {"CommunityButton", 820, {true, 0, 4}, {259, 578}},
        // Three rows: the guide moves into the drawer's first slot, the rest follow it.
        {"GuideButton", 819, {true, 0, 0}, {643, 478}},
        {"NoviceDiaryButton", 819, {true, 0, 1}, {547, 478}},
        {"PlayChestButton", 819, {false, 1, 2}, {570, 378}},
        {"CommunityButton", 819, {true, 0, 5}, {643, 578}},
        // A name the gate does not list lands on the event button's cell.
        {"StrayButton", 820, {false, 0, 0}, {656, 178}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(int(row.usable)));
        const Rect2 field = arena(row.usable);
        const hud_gate::Cell at = hud_gate::cell(row.name, hud_gate::column_rows(VIEW, field));
        EXPECT_EQ(at, row.cell);
        EXPECT_EQ(hud_gate::cell_position(VIEW, field, at), row.at);
    }
    // Starts as true so that the false below proves the call wrote to it. The cell alone cannot
    // tell an unlisted name from the event button.
    bool known = true;
    hud_gate::cell("StrayButton", 4, &known);
    EXPECT_FALSE(known);
}

TEST(HudGateGrid, TheDrawerHoldsTheOverflowThenTheMoreEntries) {
    using List = std::vector<std::string_view>;
    // The position in this list is the drawer slot, so its order matters: the diary is first here
    // and moves to slot 1 once the guide joins in front of it.
    EXPECT_EQ(hud_gate::overflow(4), (List{"NoviceDiaryButton", "RewardsHubButton", "OfferHudButton",
                                           "OfflineRewardButton", "CommunityButton"}));
    EXPECT_EQ(hud_gate::overflow(3), (List{"GuideButton", "NoviceDiaryButton", "RewardsHubButton",
                                           "OfferHudButton", "OfflineRewardButton", "CommunityButton"}));
}

TEST(HudGateGrid, ThePlateCoversOneOrTwoDrawerLines) {
    // The plate starts 10 above the first drawer line and reaches the view's right edge: 235 + 485
    // = 720. Five entries fill one line, 106 high; the sixth, present with three rows, adds a line
    // of 100.
    EXPECT_EQ(hud_gate::more_rect(VIEW, arena(820)), Rect2(235, 568, 485, 106));
    EXPECT_EQ(hud_gate::more_rect(VIEW, arena(819)), Rect2(235, 468, 485, 206));
}

TEST(HudGateGrid, DrawerCellsFitOnlyWhileOpenAndAboveTheCorner) {
    struct Row {
        const char *what;
        float usable;
        hud_gate::Cell cell;
        bool open, fits;
    };
    // An open drawer cell needs 86 below its top before the corner, which begins 90 above the
    // arena's bottom. At a usable height of 554 the corner is at 654 - 90 = 564 and the first line
    // ends at 478 + 86 = 564, which just fits; 553 is one short. The second line needs 100 more,
    // hence 654. Grid cells ignore the open flag.
    const Row rows[] = {
        {"a grid cell, drawer closed", 500, {false, 0, 2}, false, true},
        {"a drawer cell, drawer closed", 900, {true, 0, 0}, false, false},
        {"four rows, open", 820, {true, 0, 4}, true, true},
        {"three rows, first line at 554", 554, {true, 0, 0}, true, true},
        {"three rows, first line at 553", 553, {true, 0, 0}, true, false},
        {"three rows, second line at 654", 654, {true, 0, 5}, true, true},
        {"three rows, second line at 653", 653, {true, 0, 5}, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(hud_gate::cell_fits(VIEW, arena(row.usable), row.cell, row.open), row.fits);
    }
}

TEST(HudGateGrid, TopsOfTheTrackerGearCornerAndBand) {
    struct Row {
        float usable;
        float quest, gear, corner, band;
    };
    // One unit of height costs a whole row, so the tracker and the gear jump up by 100, while the
    // corner and the band, measured from the arena's bottom, move by 1. The tracker's top is 20
    // above the first drawer line, 578 - 20 = 558, and the gear is 94 below that.
    const Row rows[] = {{820, 558, 652, 830, 860}, {819, 458, 552, 829, 859}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.usable);
        const Rect2 field = arena(row.usable);
        EXPECT_FLOAT_EQ(hud_gate::quest_top(VIEW, field), row.quest);
        EXPECT_FLOAT_EQ(hud_gate::gear_top(VIEW, field), row.gear);
        EXPECT_FLOAT_EQ(hud_gate::corner_top(VIEW, field), row.corner);
        EXPECT_FLOAT_EQ(hud_gate::band_bottom(VIEW, field), row.band);
    }
    EXPECT_FLOAT_EQ(hud_gate::rows_top(VIEW, 100), 178);
    EXPECT_FLOAT_EQ(hud_gate::columns_left(VIEW, arena(820)), 570);
}

TEST(HudGateGrid, CaptionsStayInTheirColumnsSpan) {
    struct Row {
        const char *what;
        hud_gate::Cell cell;
        float text_width;
        Rect2 box;
    };
    // Boxes are relative to the icon's corner, and 796 gives three rows. The wide right caption
    // cannot stay centred: from 656 - 38 = 618 it runs to 718, just inside the 720 edge. The short
    // left caption is its text plus 4, centred on the 56-wide icon: 11 + 34 / 2 = 28. The drawer
    // caption's 94 stays within the slot step of 96.
    const Row rows[] = {
        {"a short right caption keeps the icon's width", {false, 0, 1}, 30, {0, 54, 56, 18}},
        {"a wide right caption is held to its span", {false, 0, 1}, 200, {-38, 54, 100, 18}},
        {"a short left caption may be narrower than the icon", {false, 1, 1}, 30, {11, 52, 34, 18}},
        {"a wide drawer caption keeps to its slot", {true, 0, 4}, 200, {-19, 52, 94, 18}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Rect2 field = arena(796);
        const Vec2 corner = hud_gate::cell_position(VIEW, field, row.cell);
        const hud_gate::CaptionKind kind = hud_gate::caption_kind(row.cell);
        const hud_gate::Span span = hud_gate::caption_span(VIEW, kind, corner);
        EXPECT_EQ(hud_gate::caption_box(span, kind, corner, row.text_width), row.box);
    }
}

TEST(HudGateGrid, TheDrawerStateReadsAnyValueAsABoolean) {
    struct Row {
        const char *what;
        Dict state;
        bool open;
    };
    // Missing levels and a settings value of the wrong type read as closed instead of failing, so
    // the state can be asked before any settings exist. Numbers count by being zero or not.
    const Row rows[] = {
        {"a new game", Dict{}, false},
        {"settings without the key", Dict{{"settings", Dict{}}}, false},
        {"open", Dict{{"settings", Dict{{"hud_more_open", true}}}}, true},
        {"closed", Dict{{"settings", Dict{{"hud_more_open", false}}}}, false},
        {"a number", Dict{{"settings", Dict{{"hud_more_open", 1}}}}, true},
        {"a zero", Dict{{"settings", Dict{{"hud_more_open", 0}}}}, false},
        {"settings not an object", Dict{{"settings", "yes"}}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(hud_gate::more_open(row.state), row.open);
    }
}

} // namespace grid

namespace {

TEST_F(HudGate, TheSignatureIsBuiltOncePerFrameHoweverManyAsk) {
    run_->frames(1);
    auto &state = run_->game().state();
    const Value kept = state["settings"];
    const std::string before = hud_gate::layout_signature(host());
    // Replaces the whole settings value with a fresh object holding just this key, which works
    // whatever type was there. The copy in kept brings the other settings back at the end.
    state["settings"].emplace_object()["hud_more_open"] = true;
    for (int ask = 0; ask < 5; ++ask)
        EXPECT_EQ(hud_gate::layout_signature(host()), before) << "the frame's signature is kept";
    // A new frame is what drops the kept signature; the five calls above could not see the open
    // drawer although the state already held it.
    run_->frames(1);
    EXPECT_NE(hud_gate::layout_signature(host()), before) << "the next frame sees the open drawer";
    state["settings"] = kept;
}

TEST_F(HudGate, ASettledWidgetPlacesAgainWhenAnElementOfTheSignatureChanges) {
    // The reward buttons show and hide by themselves as the drawer or a window opens, a frame after the
    // change; taken out, only the change itself moves the signature.
    for (const char *name : {"RewardsHubButton", "AdItemsButton", "PlayChestButton", "OfflineRewardButton"})
        if (Node *button = host().find_child(name))
            host().remove_child(button).reset();
    Control *widget = host().make_child<Control>("GateProbeWidget");
    auto &state = run_->game().state();
    // Copied before any change, so the final assignment restores the settings as they were, even
    // if the test had to put an object in their place.
    const Value kept = state["settings"];
    struct Change {
        const char *what;
        std::function<void()> make, undo;
    };
    Control *listed = nullptr;
    const Change changes[] = {
        {"the drawer opens", [&] { state["settings"].as_object()["hud_more_open"] = true; },
         [&] { state["settings"] = kept; }},
        {"a listed button shows",
         [&] {
             // A stand-in in place of the game's own diary button, which a closed drawer keeps hidden.
             if (Node *real = host().find_child("NoviceDiaryButton"))
                 host().remove_child(real).reset();
             listed = host().make_child<Control>("NoviceDiaryButton");
         },
         [&] { host().remove_child(listed).reset(); }},
        {"a window opens", [&] { host()._modal("Gate"); }, [&] { host()._close_modal(); }},
        {"the page's panel expands", [&] { ScreenProbe(host()).expanded_panel_route() = 3; },
         [&] { ScreenProbe(host()).expanded_panel_route() = -1; }},
    };
    // The first change reaches into settings with as_object(), which throws on anything but an
    // object.
    if (!state["settings"].is_object())
        state["settings"] = Dict();
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        run_->frames(1);
        // Takes a stamp for the current layout. The answer is ignored, because the previous row's
        // undo may have changed the signature and made this call a refusal.
        hud_gate::settled(widget, &host());
        clock_->advance_ms(10);
        run_->frames(1);
        ASSERT_TRUE(hud_gate::settled(widget, &host())) << "nothing changed yet";
        change.make();
        // Only 20 ms of hand-set time has passed since the row's stamp, far from the half-second
        // limit, so a refusal here has to come from the changed signature.
        clock_->advance_ms(10);
        run_->frames(1);
        EXPECT_FALSE(hud_gate::settled(widget, &host())) << "placed again at once";
        clock_->advance_ms(10);
        run_->frames(1);
        EXPECT_TRUE(hud_gate::settled(widget, &host())) << "then it holds";
        change.undo();
        // Undoing is a layout change too, and a closed window takes some frames to fade, so the
        // screen must come to rest before the next row stamps it.
        still();
    }
    state["settings"] = kept;
}

TEST_F(HudGate, AMissingQuitButtonIsSearchedForAtMostEvery200Ms) {
    run_->frames(1);
    const std::string name = "GateProbeQuit";
    // This first miss starts the 200 ms wait. No frames are run from here on, so the clock alone
    // decides when the next search happens.
    EXPECT_EQ(hud_gate::quit_node(host(), name), nullptr);
    Control *quit = host().make_child<Control>(name);
    EXPECT_EQ(hud_gate::quit_node(host(), name), nullptr) << "the miss holds";
    clock_->advance_ms(199);
    EXPECT_EQ(hud_gate::quit_node(host(), name), nullptr);
    // 199 + 1 reaches exactly 200 ms, which is already enough for a new search.
    clock_->advance_ms(1);
    EXPECT_EQ(hud_gate::quit_node(host(), name), quit) << "searched again after 200 ms";
    // Once found it is held: renamed, it is no longer the quit button and the search starts over.
    EXPECT_EQ(hud_gate::quit_node(host(), name), quit);
    // The new name still starts with GateProbe, so the sweep after the test would find the node
    // even if the test stopped here.
    quit->set_name("GateProbeQuitRenamed");
    EXPECT_EQ(hud_gate::quit_node(host(), name), nullptr);
    // The right name is back, but the lookup just before recorded a miss, and that miss has to run
    // out before the button is found again.
    quit->set_name(name);
    EXPECT_EQ(hud_gate::quit_node(host(), name), nullptr) << "a fresh miss waits its 200 ms";
    clock_->advance_ms(200);
    EXPECT_EQ(hud_gate::quit_node(host(), name), quit);
}

} // namespace
