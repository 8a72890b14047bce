// The main screen's frame loop over a game state that only records what it is asked: when it ticks
// and with how much time, when a battle snapshot goes to the view, at the steady frame rates and
// across a long frame, the boot hold, a forced snapshot and a story scene; then the HUD floor told
// to the encounter presentation, the toast's visibility and the page rebuild that waits out a drag.

#include "engine/containers.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/battle_view.h"
#include "shell/main_screen.h"
#include "story/story_passages.h"
#include "support/screen_probe.h"
#include "ui/encounter_presentation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_run;

namespace {

// Ticks change nothing; they are only counted.
class RecordingGame : public GameState {
public:
    using GameState::GameState;
    std::vector<double> ticks;
    int presences = 0;
    std::function<void()> during_tick;
    void tick(double delta) override {
        ticks.push_back(delta);
        if (during_tick)
            during_tick();
    }
    bool record_foreground_presence(int64_t /*now*/) override {
        ++presences;
        return true;
    }
};

// A created character whose screen runs the recording game instead of its own.
class Driven {
public:
    Driven() : run_(data_.str(), DRAVIK_PACK_DIR, nullptr, &clock_) {
        create(run_);
        GameState &real = run_.game();
        real_ = &real;
        fake_ = std::make_unique<RecordingGame>(real.services(), run_.screen().content());
        fake_->set_save_path("");
        fake_->set_auto_save_enabled(false);
        fake_->state() = real.state();
        fake_->combat() = real.combat();
        ScreenProbe(run_.screen()).use_game(fake_.get());
        run_.screen().battle_view()->set_world(fake_.get(), run_.screen().db());
    }
    ~Driven() {
        ScreenProbe(run_.screen()).use_game(real_);
        run_.screen().battle_view()->set_world(real_, run_.screen().db());
    }

    // One frame: whether it ticked and whether it sent a snapshot.
    std::pair<bool, bool> frame(double dt) {
        const size_t ticks = fake_->ticks.size();
        const int snapshots = run_.screen().battle_view()->snapshots_taken();
        run_.app().frame(dt);
        return {fake_->ticks.size() > ticks, run_.screen().battle_view()->snapshots_taken() > snapshots};
    }
    GameRun &run() { return run_; }
    MainScreen &screen() { return run_.screen(); }
    RecordingGame &game() { return *fake_; }
    ManualClock &clock() { return clock_; }

private:
    Scratch data_;
    ManualClock clock_;
    GameRun run_;
    GameState *real_ = nullptr;
    std::unique_ptr<RecordingGame> fake_;
};

} // namespace

TEST(FrameLoopCadence, TicksAndSnapshotsAtSteadyRates) {
    struct Row {
        double fps;
        int ticks;     // in one second of frames
        int snapshots; // likewise
        bool apart;    // tick and snapshot never share a frame
    };
    const Row rows[] = {
        {120, 30, 30, true}, {90, 30, 30, true}, {60, 30, 30, true}, {45, 22, 22, false}, {30, 30, 30, false},
    };
    Driven d;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fps);
        bool last_ticked = false;
        for (int i = 0; i < int(row.fps); ++i)
            last_ticked = d.frame(1.0 / row.fps).first;
        int ticks = 0, snapshots = 0, together = 0, late = 0;
        for (int i = 0; i < int(row.fps); ++i) {
            const auto [ticked, sent] = d.frame(1.0 / row.fps);
            ticks += ticked;
            snapshots += sent;
            together += ticked && sent;
            // A snapshot waits at most one frame after a tick.
            late += sent && !ticked && !last_ticked && row.apart;
            last_ticked = ticked;
        }
        EXPECT_NEAR(ticks, row.ticks, 1);
        EXPECT_NEAR(snapshots, row.snapshots, 1);
        if (row.apart) {
            EXPECT_EQ(together, 0);
            EXPECT_EQ(late, 0);
        }
        if (row.fps == 30) {
            EXPECT_EQ(together, 30);
        }
        if (row.fps == 45) {
            EXPECT_EQ(together, 0); // they alternate
        }
    }
}

// Right after a character is made the tick accumulator is empty: at 60 frames a second the first
// frame gathers time without ticking and sends the snapshot already due (the battle layout's fit asks
// for one), then ticks fall on even frames and snapshots on odd ones.
TEST(FrameLoopCadence, AtSixtyFramesTheFirstFrameSendsWithoutTickingThenTicksAndSnapshotsAlternate) {
    Driven d;
    std::string pattern;
    for (int i = 0; i < 9; ++i) {
        const auto [ticked, sent] = d.frame(1.0 / 60.0);
        pattern += ticked && sent ? 'B' : ticked ? 'T' : sent ? 'S' : '.';
    }
    EXPECT_EQ(pattern, "STSTSTSTS");
}

TEST(FrameLoopCadence, LongFramesHoldsForcedSnapshotsAndStoryScenes) {
    Driven d;
    // Ten frames, then on to the first frame that ticks (whatever the ticks' phase).
    for (int i = 0; i < 10; ++i)
        d.frame(1.0 / 60.0);
    bool ticked_now = false;
    for (int i = 0; i < 60 && !ticked_now; ++i)
        ticked_now = d.frame(1.0 / 60.0).first;
    ASSERT_TRUE(ticked_now);
    // One long frame: one tick with all of it (the game clamps it), and a snapshot with it.
    auto [ticked, sent] = d.frame(0.5);
    EXPECT_TRUE(ticked && sent);
    EXPECT_DOUBLE_EQ(d.game().ticks.back(), 0.5);

    // Under the boot hold nothing ticks, yet the view still gets its snapshots; afterwards the first
    // tick has only the time gathered since.
    d.screen()._set_boot_hold(true);
    int held_snapshots = 0;
    for (int i = 0; i < 20; ++i) {
        const auto [t, s] = d.frame(1.0 / 60.0);
        EXPECT_FALSE(t);
        held_snapshots += s;
    }
    EXPECT_GE(held_snapshots, 9);
    d.screen()._set_boot_hold(false);
    EXPECT_FALSE(d.frame(1.0 / 60.0).first);
    EXPECT_TRUE(d.frame(1.0 / 60.0).first);
    EXPECT_NEAR(d.game().ticks.back(), 2.0 / 60.0, 1e-9);

    // At 120 Hz a ticking frame sends no snapshot, unless a normal attack's event came in its tick.
    for (int i = 0; i < 12; ++i)
        d.frame(1.0 / 120.0);
    int checked = 0;
    for (int i = 0; i < 8; ++i) {
        const auto [t, s] = d.frame(1.0 / 120.0);
        if (t) {
            EXPECT_FALSE(s);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);
    d.game().during_tick = [&] { d.screen()._combat_event(NormalAttackContactEvent{}); };
    for (int i = 0; i < 8; ++i) {
        const auto [t, s] = d.frame(1.0 / 120.0);
        if (t) {
            EXPECT_TRUE(s);
        }
    }
    d.game().during_tick = nullptr;

    // A story scene stops the world: no tick, no snapshot, but presence is still recorded.
    ScreenProbe(d.screen()).foreground_presence_timer() = 0.0;
    const int presences = d.game().presences;
    const story_passages::Passage *passage =
        story_passages::passages(*d.screen().db()).find("scene_crypt_pre");
    ASSERT_TRUE(passage);
    const int seconds = int(passage->duration_seconds);
    ASSERT_TRUE(d.screen()._present_story_scene("scene_crypt_pre"));
    for (int i = 0; i < seconds * 60 - 2; ++i) {
        const auto [t, s] = d.frame(1.0 / 60.0);
        ASSERT_FALSE(t || s) << i;
    }
    EXPECT_EQ(d.game().presences, presences + seconds / 5);
    for (int i = 0; i < 4; ++i)
        d.frame(1.0 / 60.0);
    EXPECT_TRUE(ScreenProbe(d.screen()).story_active().empty());
    int ticks = 0;
    for (int i = 0; i < 4; ++i)
        ticks += d.frame(1.0 / 60.0).first;
    EXPECT_EQ(ticks, 2);
}

TEST(FrameLoopEncounter, WhatCountsTowardTheHudFloor) {
    Driven d;
    MainScreen &screen = d.screen();
    Control *arena = d.run().find("CombatArena");
    ASSERT_TRUE(arena);
    // The battle page's own controls step aside for the rows' stand-ins of the same names.
    for (const char *name : {"QuitEncounter", "EncounterGauges", "BattleGoldReadout", "BuffTray"})
        if (Node *own = d.run().find(name))
            own->set_name(std::string("Page") + name);
    struct Row {
        const char *name;
        std::function<void(RecordingGame &)> fight;
        std::function<void()> build;
        float floor;
    };
    auto place = [](Node *parent, const char *name, Rect2 at) {
        auto *c = parent->make_child<Control>(name);
        c->set_position(at.position);
        c->set_size(at.size);
        c->set_mouse_filter(MouseFilter::Ignore);
        c->add_to_group("floor_test");
        return c;
    };
    auto field = [](RecordingGame &g) {
        g.combat().mode = FightMode::Field;
        g.combat().enter(EncounterPhase::Wave);
    };
    const Row rows[] = {
        {"the quit control in the field", field,
         [&] {
             place(&screen, "QuitEncounter", {{12, 150}, {88, 78}});
         },
         0.0f},
        {"the quit control at the terminal",
         [](RecordingGame &g) {
             g.combat().mode = FightMode::Field;
             g.combat().enter(EncounterPhase::Terminal);
         },
         [&] {
             place(&screen, "QuitEncounter", {{12, 150}, {88, 78}});
         },
         228.0f},
        {"the gauges in a boss challenge", [](RecordingGame &g) { g.combat().mode = FightMode::Boss; },
         [&] {
             place(&screen, "EncounterGauges", {{0, 100}, {300, 60}});
         },
         160.0f},
        {"a hidden quit control", [](RecordingGame &g) { g.combat().mode = FightMode::Boss; },
         [&] {
             place(&screen, "QuitEncounter", {{12, 150}, {88, 78}})->set_visible(false);
         },
         0.0f},
        {"a gold readout faded out", field,
         [&] {
             place(arena, "BattleGoldReadout", {{0, 0}, {100, 300}})->set_modulate(Color(1, 1, 1, 0.05f));
         },
         0.0f},
        {"a gold readout just showing", field,
         [&] {
             place(arena, "BattleGoldReadout", {{0, 0}, {100, 300}})->set_modulate(Color(1, 1, 1, 0.06f));
         },
         arena->global_position().y + 300.0f},
        {"the buff tray, with its margin", field,
         [&] {
             place(&screen, "BuffTray", {{0, 150}, {200, 50}});
         },
         204.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.fight(d.game());
        row.build();
        d.clock().advance_ms(300); // past any remembered miss
        d.frame(1.0 / 60.0);
        EXPECT_FLOAT_EQ(screen.encounter_presentation()->hud_floor, row.floor);
        for (Node *n : d.run().app().tree().group("floor_test"))
            n->queue_free();
        d.frame(1.0 / 60.0);
    }
    // On the battle page with no panel expanded the presentation covers the whole screen.
    EXPECT_TRUE(screen.encounter_presentation()->full_screen);
}

TEST(FrameLoopToast, WhenTheToastShows) {
    Driven d;
    MainScreen &screen = d.screen();
    Label *toast = d.run().find<Label>("NotificationRow");
    ASSERT_TRUE(toast);
    struct Row {
        const char *name;
        int page;
        bool gate_notice;
        std::string message;
        bool reading_layer;
        bool hide_first;
        bool shown;
    };
    const Row rows[] = {
        {"a gain under a reading layer", 0, false, "+12 gold", true, false, false},
        {"a notice under a reading layer", 0, false, "Your blade is sharper.", true, false, true},
        {"hidden on the battle page", 0, false, "Your blade is sharper.", false, true, false},
        {"hidden on another page", 1, false, "Your blade is sharper.", false, true, true},
        {"a route gate notice hidden on the battle page", 0, true, "Reach stage 5 first", false, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        screen._navigate(row.page);
        ScreenProbe(screen).route_gate_notice() = row.gate_notice;
        Control *layer = nullptr;
        if (row.reading_layer) {
            layer = screen.make_child<Control>("ReadingLayer");
            layer->set_z_index(120);
        }
        screen._toast_message(row.message);
        if (row.hide_first)
            toast->set_visible(false);
        d.frame(1.0 / 60.0);
        d.frame(1.0 / 60.0);
        EXPECT_EQ(toast->is_visible(), row.shown);
        if (layer)
            layer->queue_free();
        for (int i = 0; i < 3; ++i) // the toast runs out
            d.frame(1.0);
        EXPECT_FALSE(toast->is_visible());
    }
    ScreenProbe(screen).route_gate_notice() = false;
    screen._navigate(0);
}

// An operation's own message is toasted only where its window chose the toast; news it brings
// besides (here an unlock told before the answer) and a refusal are toasted whatever the choice.
TEST(ResultToasts, ASuccessIsToastedOnlyWhereTheWindowChoseTheToast) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    screen._navigate(1);
    run.frames(2);
    Label *toast = run.find<Label>("NotificationRow");
    ASSERT_TRUE(toast);
    struct Row {
        const char *name;
        ResultShown shown;
        bool ok;
        bool news;
        const char *toasted;
    };
    const Row rows[] = {
        {"a success its window toasts", ResultShown::Toast, true, true, "Gale Aim Lv.2"},
        {"a success shown on the window", ResultShown::OnWindow, true, true, "The Relic Hall is open."},
        {"a success shown nowhere", ResultShown::Nothing, true, true, "The Relic Hall is open."},
        {"a success shown nowhere, nothing else told", ResultShown::Nothing, true, false, ""},
        {"a refusal", ResultShown::Nothing, false, true, "Requires 2 Hollow Jade."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        toast->tooltip.clear();
        GameState &game = run.game();
        const Dict result = screen._run_shown(
            [&] {
                if (row.news)
                    game.event().emit("The Relic Hall is open.");
                return game.result(row.ok, row.ok ? "Gale Aim Lv.2" : "Requires 2 Hollow Jade.");
            },
            row.shown);
        EXPECT_EQ(json::flag(result, "ok"), row.ok);
        EXPECT_EQ(toast->tooltip, row.toasted);
    }
    // Outside a window's operation the game's messages are toasted as they come.
    run.game().event().emit("Your blade is sharper.");
    EXPECT_EQ(toast->tooltip, "Your blade is sharper.");
}

TEST(FrameLoopPage, ARebuildWaitsOutADrag) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &screen = run.screen();
    screen._navigate(1);
    run.frames(2);
    int rebuilds = 0;
    ScopedConnection link(screen.page_rebuilt.connect([&] { ++rebuilds; }));
    auto *scroll = run.find<ScrollContainer>("PageScroll");
    ASSERT_TRUE(scroll);
    scroll->begin_drag(nullptr, {});
    run.game().state()["level"] = json::whole(run.game().state(), "level") + 1;
    run.frames(30);
    EXPECT_EQ(rebuilds, 0);
    scroll->end_drag();
    run.frames(10);
    EXPECT_EQ(rebuilds, 1);
    run.frames(30);
    EXPECT_EQ(rebuilds, 1);
}
