// The running game's battle view is the sprite-atlas view, reading the one shared actor manifest and
// taking its layers' documents from the screens' content set; a shot of the fight shows the hero and
// an enemy where the view says they stand.

#include "game_run.h"
#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"
#include "ui/screen_content.h"

#include <gtest/gtest.h>

namespace {

using namespace game_run;

bool host_near(Color got, Color want, int tolerance = 4) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::abs(b(got.r) - b(want.r)) <= tolerance && std::abs(b(got.g) - b(want.g)) <= tolerance &&
           std::abs(b(got.b) - b(want.b)) <= tolerance;
}

// Pixels of about `want` in a box of world units around a screen point.
int count_near(const Image &shot, float px, Vec2 at, Rect2 box_world, double scale, Color want) {
    const Rect2 box(at + box_world.position * float(scale), box_world.size * float(scale));
    int found = 0;
    for (int y = std::max(0, int(box.top() * px)); y < std::min(shot.height(), int(box.bottom() * px)); ++y)
        for (int x = std::max(0, int(box.left() * px)); x < std::min(shot.width(), int(box.right() * px));
             ++x)
            found += host_near(shot.get_pixel(x, y), want);
    return found;
}

} // namespace

TEST(AtlasBattleHost, TheFightIsDrawnByTheAtlasViewOverTheSharedManifest) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.frames(90);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    EXPECT_EQ(&view->_art(), &actor_manifest::cached(view->tree()));
    // The manifest artgen packs, with the hero bodies and the first enemies.
    for (const char *name : {"ira", "arel", "skeleton", "hound"})
        EXPECT_TRUE(view->_art_actor(name)) << name;
    const SnapshotEnemy *foe = nullptr;
    for (int i = 0; i < 240 && !foe; ++i) {
        for (const SnapshotEnemy &e : view->snapshot().enemies)
            if (e.record && e.enemy.hp > 0.0 && !e.enemy.uid.empty())
                foe = &e;
        if (!foe)
            run.frames(1);
    }
    ASSERT_TRUE(foe);
    const std::string uid = foe->enemy.uid;
    Image shot = run.shot("atlas_fight");
    const float px = float(shot.width()) / view->size().x;
    // The hero's health bar and the enemy's, in blood red, about their bodies (a sprite's bar sits
    // just below its feet).
    EXPECT_GT(count_near(shot, px, view->hero_global_foot(), Rect2(-24, -80, 48, 96), view->scale(),
                         BattleView::HERO_HEALTH),
              10);
    EXPECT_GT(count_near(shot, px, view->enemy_global_point(uid, Point{}), Rect2(-24, -60, 48, 120),
                         view->scale(), BattleView::BLOOD),
              10);
}

// The view starts up before the loading screen reads the screens' content set; the host hands it the
// battle layers' documents from that set, so every layer the shipped documents switch on is on.
TEST(AtlasBattleHost, TheViewTakesTheBattleLayersFromTheScreensContentSet) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    run.frames(2);
    auto *view = dynamic_cast<AtlasBattleView *>(run.screen().battle_view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(run.screen().screen_content());
    EXPECT_TRUE(run.screen().screen_content()->errors().empty());
    EXPECT_TRUE(view->sealstrike_fx.ready);
    EXPECT_TRUE(view->region_ambient.active("region_02"));
    EXPECT_TRUE(view->spirit_pets.ready());
}
