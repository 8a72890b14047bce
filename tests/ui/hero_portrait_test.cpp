// The hero's bust on the real game screen, headless: the appearance view of the upper body in the
// garb worn, square, its weapon left out.

#include "engine/containers.h"
#include "engine/image.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/hero_portrait.h"
#include "shell/main_screen.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

using namespace game_run;

TEST(HeroBust, IsTheUpperBodyOfTheLookInTheGarbWorn) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    MainScreen &host = run.screen();
    GameState &game = run.game();
    json::rec_mut(game.state(), "promotion")["rank"] = 3;
    ASSERT_TRUE(json::flag(game.set_worn_garb(2), "ok"));
    ASSERT_EQ(hero_portrait::worn_garb(game), 2);

    VBoxContainer *box = window_kit::window(host, "BUST", "HeroBustWindow");
    ASSERT_TRUE(box);
    const std::string gender = hero_portrait::gender_of(game.state());
    Control *bust = box->add(hero_portrait::bust_rect(host, gender, 96));
    bust->set_h_size_flags(SizeFlags{Place::Center, false});
    run.frames(2);
    EXPECT_EQ(bust->name(), "HeroBust");
    EXPECT_EQ(bust->size(), Vec2(96, 96));
    EXPECT_TRUE(bust->clips_contents());
    EXPECT_EQ(bust->mouse_filter(), MouseFilter::Ignore);
    auto *figure = dynamic_cast<CharacterAppearanceView *>(bust);
    ASSERT_TRUE(figure);

    // The same look the armed body takes for this gender and garb, without its weapon and cut to
    // the upper part of the body.
    hero_portrait::ArmedBody expected;
    expected.gender = gender;
    expected.garb = 2;
    ASSERT_TRUE(expected.pose(host));
    const Dict &drawn = figure->draw_witness();
    EXPECT_FALSE(expected.appearance().actor.empty());
    EXPECT_EQ(json::text(drawn, "actor"), expected.appearance().actor);
    EXPECT_EQ(json::text(drawn, "weapon_family"), "baked") << "no weapon in the bust";
    EXPECT_LT(figure->appearance().region.size.y, expected.appearance().region.size.y * 0.6f);
    EXPECT_GE(figure->appearance().region.position.x, expected.appearance().region.position.x);
    // Painted inside the square.
    const List &painted = json::list(drawn, "painted_bounds");
    ASSERT_EQ(painted.size(), 4u);
    EXPECT_GE(json::number_of(painted[0]).value_or(-1), 0.0);
    EXPECT_GE(json::number_of(painted[1]).value_or(-1), 0.0);
    EXPECT_LE(json::number_of(painted[0]).value_or(0) + json::number_of(painted[2]).value_or(0), 96.0);
    EXPECT_LE(json::number_of(painted[1]).value_or(0) + json::number_of(painted[3]).value_or(0), 96.0);
    // On screen the square shows the figure's colours.
    host.hide_toast();
    const Image shot = run.shot("hero_bust");
    const float scale = float(shot.width()) / host.size().x;
    const Rect2 at = bust->global_rect();
    EXPECT_GT(shot_colours(shot, Rect2(at.position * scale, at.size * scale)), 8u);
}
