// The check-in prompt: its tests in their order over one moment, and in the running game the check-in
// window opening by itself at a calm second, again 300 s of running time after it was closed unclaimed,
// and no more once today's check-in is taken.

#include "engine/containers.h"
#include "game/game_state.h"
#include "game_run.h"
#include "quests/attendance.h"
#include "screens/combat/defeat_panel.h"
#include "shell/attendance_prompt.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

using namespace game_run;
namespace ap = attendance_prompt;

namespace {

// Every test passed: the check-in opens.
ap::Moment calm() {
    ap::Moment m;
    m.started = true;
    m.retry_reached = true;
    m.can_claim = true;
    m.highest_stage = ap::FIRST_BOSS_STAGE;
    return m;
}

} // namespace

TEST(AttendancePrompt, EachTestHoldsTheCheckInBack) {
    const struct {
        const char *why;
        void (*change)(ap::Moment &);
        ap::Opens opens;
    } rows[] = {
        {"calm", [](ap::Moment &) {}, ap::Opens::CheckIn},
        {"not started", [](ap::Moment &m) { m.started = false; }, ap::Opens::Nothing},
        {"retry not reached", [](ap::Moment &m) { m.retry_reached = false; }, ap::Opens::Nothing},
        {"already checked in", [](ap::Moment &m) { m.can_claim = false; }, ap::Opens::Nothing},
        {"pages warming", [](ap::Moment &m) { m.warming = true; }, ap::Opens::Nothing},
        {"best stage below 2", [](ap::Moment &m) { m.highest_stage = 1; }, ap::Opens::Nothing},
        {"a tutorial runs", [](ap::Moment &m) { m.tutorial = true; }, ap::Opens::Nothing},
        {"a window is open", [](ap::Moment &m) { m.window_open = true; }, ap::Opens::Nothing},
        {"a screen layer is open", [](ap::Moment &m) { m.screen_layer = true; }, ap::Opens::Nothing},
        {"a special fight", [](ap::Moment &m) { m.special_fight = true; }, ap::Opens::Nothing},
        {"offline earnings wait", [](ap::Moment &m) { m.offline_pending = true; }, ap::Opens::Nothing},
        // The notes go first, through their own opener, never with the check-in in one moment.
        {"notes due", [](ap::Moment &m) { m.notes_due = true; }, ap::Opens::Notes},
        {"notes due, checked in",
         [](ap::Moment &m) {
             m.notes_due = true;
             m.can_claim = false;
         },
         ap::Opens::Notes},
        {"notes due in a window",
         [](ap::Moment &m) {
             m.notes_due = true;
             m.window_open = true;
         },
         ap::Opens::Nothing},
    };
    for (const auto &r : rows) {
        ap::Moment m = calm();
        r.change(m);
        EXPECT_EQ(ap::decide(m), r.opens) << r.why;
    }
}

TEST(AttendancePrompt, TheCheckInOpensAgainAfterFiveMinutesUntilItIsTaken) {
    Scratch data;
    ManualClock clock{19'700.5 * 86'400'000.0};
    GameRun run{data.str(), DRAVIK_PACK_DIR, nullptr, &clock};
    create(run);
    MainScreen &host = run.screen();
    GameState &game = run.game();
    auto window = [&] { return host.modal_box() ? host.modal_box()->name() : std::string("<none>"); };
    // Seconds of play; a lost boss's panel is dismissed at once, as a player does.
    auto seconds = [&](double s) {
        for (int i = 0; i < int(s * 4); ++i) {
            run.app().frame(0.25);
            if (i % 4 == 0)
                defeat_panel::close(host);
        }
    };
    game.state()["offline_pending"] = Dict{};
    host._close_modal();
    ASSERT_TRUE(attendance::can_claim(game));
    game.state()["highest_stage"] = 1;
    seconds(3);
    EXPECT_NE(window(), "Attendance") << "a new character below stage 2 gets no prompt";
    game.state()["highest_stage"] = 2;
    seconds(2);
    const std::string opened = window();
    ASSERT_EQ(opened, "Attendance");
    host._close_modal();
    seconds(290);
    EXPECT_EQ(window(), "<none>") << "no second prompt within 300 s";
    seconds(12);
    EXPECT_EQ(window(), opened);
    host._close_modal();
    ASSERT_TRUE(json::flag(attendance::claim(game), "ok"));
    seconds(310);
    EXPECT_EQ(window(), "<none>") << "nothing more once checked in";
}
