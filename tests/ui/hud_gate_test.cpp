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

using namespace game_run;

namespace {

class HudGate : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new Scratch();
        clock_ = new ManualClock();
        run_ = new GameRun(data_->str(), DRAVIK_PACK_DIR, nullptr, clock_);
        create(*run_);
    }
    static void TearDownTestSuite() {
        delete run_;
        delete clock_;
        delete data_;
    }
    void TearDown() override {
        MainScreen &host = run_->screen();
        host._close_modal();
        for (Node *child : host.children())
            if (child->name().rfind("GateProbe", 0) == 0)
                child->queue_free();
        run_->frames(1);
    }
    static MainScreen &host() { return run_->screen(); }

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
        if (step.change_layout)
            ScreenProbe(host()).expanded_panel_route() =
                ScreenProbe(host()).expanded_panel_route() == -1 ? 3 : -1;
        if (step.clear_stamp)
            widget->remove_meta(hud_gate::WIDGET_SIGNATURE);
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
