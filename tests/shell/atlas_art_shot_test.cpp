// The running game over artgen's placeholder art (sheets with frame tabs, so a pixel tells that a
// frame of a sheet is showing): the creation window's two portraits, then a fight whose hero and
// enemy are drawn from their sheets, one enemy mirrored about its foot, and the hero's weapon on
// its turned pose.

#include "artgen_actors.h"
#include "artgen_gear.h"
#include "game/game_state.h"
#include "game_run.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/character_appearance_view.h"

#include <gtest/gtest.h>

using namespace game_run;

namespace {

struct ArtRoot {
    Scratch root;
    ArtRoot() {
        // The game's fonts and data linked in, the art drawn here.
        for (const char *dir : {"assets/fonts", "data"}) {
            fs::create_directories(root.path / dir);
            for (const auto &entry : fs::directory_iterator(fs::path(DRAVIK_PACK_DIR) / dir))
                fs::create_symlink(entry.path(), root.path / dir / entry.path().filename());
        }
        using artgen_actors::Actor;
        using artgen_actors::Figure;
        const std::vector<Actor> actors = {{"arel", Figure::Hero, "male"},
                                           {"ira", Figure::Hero, "female"},
                                           {"wraith", Figure::Minion},
                                           {"bell_devourer", Figure::Boss},
                                           {"skeleton", Figure::Enemy, "", EnemyKind::Normal},
                                           {"hound", Figure::Enemy, "", EnemyKind::Fast},
                                           {"guardian", Figure::Enemy, "", EnemyKind::Tank},
                                           {"acolyte", Figure::Enemy, "", EnemyKind::Ranged}};
        artgen_actors::Options tabs;
        tabs.frame_tabs = true;
        EXPECT_EQ(artgen_actors::write(actors, root.str(), tabs), "");
        EXPECT_EQ(artgen_gear::write(root.str()), "");
    }
};

// A frame tab: every tab is full blue; red and green count the clip and the frame.
bool tab_like(Color c) {
    return c.b > 0.9f && c.r < 0.75f && c.g < 0.75f;
}

// The screen pixel of a cell point (cell pixels) of an actor standing at `foot`, mirrored or not.
Vec2 cell_pixel(const AtlasBattleView &view, const std::string &actor, const Enemy &enemy, Vec2 foot,
                Vec2 cell, bool mirrored) {
    const Dict *entry = view._art_actor(actor);
    const List &pivot = json::list(*entry, "pivot");
    Vec2 local = cell - Vec2(float(pivot[0].to_number<double>()), float(pivot[1].to_number<double>()));
    if (mirrored)
        local.x = -local.x;
    const Vec2 world = foot + local * float(view._actor_size(actor, enemy));
    return view.global_transform().apply(view.origin() + world * float(view.scale()));
}

} // namespace

TEST(AtlasArtShots, PortraitsAndAFightDrawnFromTheSheets) {
    ArtRoot art;
    Scratch data;
    GameRun run(data.str(), art.root.str());
    run.frames(2);
    ASSERT_EQ(run.screen().overlay_title(), "CHOOSE BEARER");
    run.shot("art_creation");
    for (const char *name : {"BearerPreview_female", "BearerPreview_male"}) {
        SCOPED_TRACE(name);
        auto *portrait = run.find<CharacterAppearanceView>(name);
        ASSERT_TRUE(portrait);
        ASSERT_FALSE(portrait->appearance().empty());
        EXPECT_FALSE(portrait->draw_witness().empty());
        const double s = json::num(portrait->draw_witness(), "scale");
        EXPECT_GT(s, 1.0);
    }

    create(run);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    GameState &game = run.game();
    run.frames(90);
    ASSERT_FALSE(game.combat().enemies.empty());
    // The last of the lane is painted over the others, so its corner shows.
    game.combat().enemies.back().mirror_x = true;
    run.frames(10);
    Image shot = run.shot("art_fight");

    const SnapshotHero &hero = view->snapshot().hero;
    const std::string body = view->_appearance_actor(hero);
    const Vec2 hero_foot = view->_render_position("hero", view->_hero_position(hero));
    const Vec2 hero_tab = cell_pixel(*view, body, Enemy{}, hero_foot, Vec2(1, 1), false);
    EXPECT_TRUE(tab_like(shot.get_pixel(int(hero_tab.x), int(hero_tab.y))))
        << "hero tab at " << hero_tab.x << "," << hero_tab.y;

    const SnapshotEnemy *front = nullptr;
    int index = 0;
    for (const SnapshotEnemy &e : view->snapshot().enemies) {
        if (e.record && e.enemy.uid == game.combat().enemies.back().uid) {
            front = &e;
            break;
        }
        ++index;
    }
    ASSERT_TRUE(front);
    ASSERT_TRUE(front->enemy.mirror_x.value_or(false));
    const std::string actor = view->_enemy_art(front->enemy);
    const Vec2 foot =
        view->_render_position(BattleView::_enemy_key(*front, index),
                               view->_enemy_position(*front, BattleView::enemy_default_position(index)));
    const Vec2 mirrored = cell_pixel(*view, actor, front->enemy, foot, Vec2(1, 1), true);
    EXPECT_TRUE(tab_like(shot.get_pixel(int(mirrored.x), int(mirrored.y))))
        << actor << " tab at " << mirrored.x << "," << mirrored.y;

    // The weapon rides the pose's turn.
    const Dict &witness = view->attachment_witness();
    ASSERT_FALSE(witness.empty());
    EXPECT_NE(json::num(witness, "angle"), 0.0);
    EXPECT_TRUE(view->art_textures().contains("weapon_sword"));
}
