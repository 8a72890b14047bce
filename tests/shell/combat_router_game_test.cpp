// The router in a headless run of the game: a dungeon result emitted through the game's own combat
// events shows the reward sheet after its beat, a tap closes it and the next sheet follows; a failed
// trial's message is toasted after the short beat.

#include "engine/containers.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/reward_reveal.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {

bool near(Color got, Color want, int tolerance = 6) {
    auto channel = [&](float a, float b) {
        return std::abs(int(a * 255 + 0.5f) - int(b * 255 + 0.5f)) <= tolerance;
    };
    return channel(got.r, want.r) && channel(got.g, want.g) && channel(got.b, want.b);
}

std::string shown_title(GameRun &run) {
    auto *title = run.find<Label>("RevealTitle");
    return title ? title->text() : std::string();
}

TEST(RouterInTheGame, ADungeonResultShowsItsSheetAfterTheBeatAndATapMovesOn) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &host = run.screen();
    // Without a display results show at once; the beat is switched on to watch it.
    EXPECT_FALSE(ScreenProbe(host).result_beat_enabled());
    ScreenProbe(host).result_beat_enabled() = true;
    run.game().emit_combat(DungeonResultEvent{
        .id = "drill_yard", .success = false, .reward = Dict{{"gold", 25}}, .fraction = {}});
    run.game().emit_combat(
        DungeonResultEvent{.id = "vigil_grove", .success = false, .reward = {}, .fraction = {}});
    run.frames(30);
    EXPECT_FALSE(run.visible("RewardReveal"));
    run.frames(10);
    ASSERT_TRUE(run.visible("RewardReveal"));
    EXPECT_EQ(shown_title(run), "CLEAR");
    EXPECT_EQ(reward_reveal::sheet(host)->_queue().size(), 1u);
    EXPECT_TRUE(run.visible("TileAmount"));

    // The sheet's bronze rim is drawn over the game.
    auto *panel = run.find("RevealPanel");
    ASSERT_TRUE(panel);
    const Rect2 r = panel->global_rect();
    const Image shot = run.shot("reward_reveal_dungeon");
    EXPECT_TRUE(near(shot.get_pixel(int(r.position.x + 1), int(r.position.y + r.size.y / 2)),
                     RewardRevealSheet::PANEL_RIM))
        << "rim";

    // The first tap shows everything at once, CONFIRM moves on.
    run.tap("RewardReveal");
    ASSERT_TRUE(run.visible("RewardReveal"));
    EXPECT_EQ(shown_title(run), "CLEAR");
    run.tap("RevealOk");
    ASSERT_TRUE(run.visible("RewardReveal"));
    EXPECT_EQ(shown_title(run), "RETREAT");
    reward_reveal::sheet(host)->skip();
    run.tap("RevealOk");
    EXPECT_FALSE(run.visible("RewardReveal"));
}

TEST(RouterInTheGame, AFailedTrialIsToastedAfterTheShortBeat) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    ScreenProbe(run.screen()).result_beat_enabled() = true;
    run.game().emit_combat(TrialResultEvent{.success = false, .message = "The trial is lost.", .rank = 0});
    run.frames(30);
    EXPECT_NE(run.screen().toast()->text(), "The trial is lost.");
    run.frames(10);
    EXPECT_EQ(run.screen().toast()->text(), "The trial is lost.");
}

} // namespace
