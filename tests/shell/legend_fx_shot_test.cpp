// The running game over the shipped content file and artgen's sheets, whose blizzard fragments are
// each the tab colour of their number: a hero with the blizzard slotted casts it through the game's
// combat events, and the storm shows over the arena while the hero's clear rectangle keeps its
// pixels.

#include "artgen_ambient.h"
#include "draw_test_util.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/atlas_battle_view.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_run;

namespace {

// Pixels inside `rect` that show one of the first `frames` fragment tabs.
int tab_pixels(const Image &shot, const Rect2 &rect, int frames) {
    int n = 0;
    for (int y = std::max(0, int(rect.top())); y < std::min(shot.height(), int(std::ceil(rect.bottom())));
         ++y)
        for (int x = std::max(0, int(rect.left())); x < std::min(shot.width(), int(std::ceil(rect.right())));
             ++x)
            for (int k = 0; k < frames; ++k)
                if (draw_test::close_bytes(shot.get_pixel(x, y), artgen_ambient::frame_tab(k), 25)) {
                    ++n;
                    break;
                }
    return n;
}

} // namespace

TEST(LegendShots, ASlottedBlizzardStormsOverTheArenaAndNeverOverTheHero) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.frames(60);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    LegendSkillView &fx = view->legend_fx;
    ASSERT_TRUE(fx.ready) << "the shipped content file leaves the visuals ready";
    GameState &game = run.game();
    game.state()["skill_slots"] = List{"skill_23", "", "", ""};
    ASSERT_FALSE(game.combat().enemies.empty());
    const Enemy &target = game.combat().enemies.front();
    game.combat().paused = true; // the storm holds still for the picture
    run.frames(2);
    const Image before = run.shot("legend_fx_before");

    const std::string uid = "skill_900";
    game.combat().classic_effects.push_back(ClassicEffect{"skill_23", uid, game.combat().stage,
                                                          game.combat().wave, game.combat().hero_position,
                                                          target.position});
    SkillEvent cast;
    cast.id = "skill_23";
    cast.skill_action_uid = uid;
    cast.position = target.position;
    cast.target_position = target.position;
    cast.target_uid = target.uid;
    game.emit_combat(cast);
    ASSERT_EQ(fx.bindings().size(), 1u);
    ASSERT_TRUE(fx.bindings()[0].blizzard_field());
    // Well into its storm: fragments of every height are falling.
    fx.bindings_mut()[0].born -= 1.2;
    run.frames(2);
    const Image shot = run.shot("legend_fx_blizzard");
    ASSERT_GT(shot.width(), 0);
    const int shapes = int(fx.row_of("skill_23")->natural_fragment_rects.size());
    const Control *overlay = fx.overlay();
    ASSERT_TRUE(overlay);
    const Rect2 arena = overlay->global_rect();
    EXPECT_GT(tab_pixels(shot, arena, shapes), tab_pixels(before, arena, shapes) + 50) << "the storm shows";
    const Rect2 hero(fx.hero_safe().position + arena.position, fx.hero_safe().size);
    ASSERT_FALSE(hero.empty());
    EXPECT_LE(tab_pixels(shot, hero, shapes), tab_pixels(before, hero, shapes)) << "never over the hero";
}
