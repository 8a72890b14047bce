// A running fight drawn headless on the software renderer and saved as a PNG: the fight's content
// and generator are the test catalogue's, the simulation is stepped without drawing, then one
// frame is drawn and shot. Probed for the hero's outline, an enemy's bar, the floor's mortar and the
// sky above the lane; on a boss stage also the boss and the telegraph under the hero.

#include "view_probe.h"

#include "combat/game_fight.h"
#include "game/game_state.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using BV = BattleView;

// The fight on screen: a view filling `size` fed one snapshot of `game`.
struct Shot {
    view_probe::Stage<> stage;
    Image image;
    Shot(GameState &game, const ContentDB *db, Vec2i size, const std::string &name)
        : stage(Vec2(float(size.x), float(size.y)), view_probe::fill_layout()) {
        stage.view->set_world(&game, db);
        stage.view->set_snapshot(battle_snapshot::build(game, {}));
        image = view_probe::shoot(stage.tree, size, name);
        EXPECT_FALSE(image.empty()) << "no software renderer";
    }
    BattleView &view() { return *stage.view; }
    // The pixel at the middle of a world unit.
    Color at(Vec2 world) const {
        const float s = float(stage.view->scale());
        const Vec2 p = stage.view->origin() + (world.floor() + Vec2(0.5f, 0.5f)) * s;
        return image.get_pixel(int(p.x), int(p.y));
    }
};

bool picture_near(Color got, Color want, int tolerance = 2) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::abs(b(got.r) - b(want.r)) <= tolerance && std::abs(b(got.g) - b(want.g)) <= tolerance &&
           std::abs(b(got.b) - b(want.b)) <= tolerance;
}

// The hero's body anchor: level with the foot while attacking (and moved forward), else raised by
// the idle bob at time 0.
Vec2 hero_body(BattleView &v) {
    const Vec2 foot = v._render_position("hero", {});
    return v.snapshot().hero.action == "attack" ? foot + Vec2(3, 0) : foot - Vec2(0, 1);
}

void expect_the_scenery(const Shot &shot, BattleView &v) {
    const float lane = v.lane_offset();
    // A whole course line of the floor, 12 units below its top, at the left edge.
    EXPECT_TRUE(picture_near(shot.at({2, 104 + lane + 12}), BV::MORTAR)) << "floor mortar";
    // The sky above the lane: its gradient with some cloud, at half the lane's depth.
    const int height = int(lane);
    ASSERT_GT(height, 1);
    const int row = height / 2;
    const Color base = BV::SKY_TOP.blended(BV::SKY_BOTTOM, 0.7f * float(row) / float(height - 1));
    const Color sky = shot.at({40, float(row)});
    const Color top = base.lightened(0.18f);
    auto in = [](float v, float lo, float hi) { return v >= lo - 0.012f && v <= hi + 0.012f; };
    EXPECT_TRUE(in(sky.r, base.r, top.r) && in(sky.g, base.g, top.g) && in(sky.b, base.b, top.b)) << "sky";
}

void fight_on(GameState &g) {
    g.begin_stage(1);
    for (int i = 0; i < 240 && g.combat().enemies.size() < 2; ++i)
        g.tick(1.0 / 30.0);
}

} // namespace

TEST(BattleViewPicture, ARunningFightInTallAndWideViews) {
    for (const Vec2i size : {Vec2i{1080, 1920}, Vec2i{1000, 700}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        test_support::CombatGame cg;
        GameState &g = cg.g();
        fight_on(g);
        ASSERT_FALSE(g.combat().enemies.empty());
        Shot shot(g, cg.data.get(), size, "running_fight_" + std::to_string(size.x));
        BattleView &v = shot.view();
        ASSERT_EQ(shot.image.width(), size.x);
        // The hero's head outline, left of its hood.
        const Vec2 body = hero_body(v);
        EXPECT_TRUE(picture_near(shot.at(body + Vec2(-6, -52)), BV::INK)) << "hero outline";
        EXPECT_EQ(v._render_position("hero", {}).y, BV::GROUND_Y + v.lane_offset());
        // Each enemy carries its bar above its head, filled from the left.
        int bars = 0;
        for (const SnapshotEnemy &e : v.snapshot().enemies) {
            const Vec2 foot = v._render_position(BV::_enemy_key(e), {});
            if (foot.x < 20 || foot.x > v.visible_world_size().x - 20)
                continue;
            bars += picture_near(shot.at(foot + Vec2(-15, -57)), BV::BLOOD);
        }
        EXPECT_GT(bars, 0) << "enemy bars";
        expect_the_scenery(shot, v);
    }
}

TEST(BattleViewPicture, ABossStageWithItsTelegraph) {
    test_support::CombatGame cg;
    GameState &g = cg.g();
    g.state()["highest_stage"] = 20;
    g.begin_stage(20);
    g.fight().spawn_queue().clear();
    g.combat().enemies.clear();
    g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
    for (int i = 0; i < 15; ++i)
        g.tick(1.0 / 30.0);
    ASSERT_FALSE(g.combat().enemies.empty());
    // The boss rules that wind telegraphs up are not in this build: one is set up by hand, halfway.
    BossTelegraph &t = g.combat().boss_telegraph;
    t.active = true;
    t.boss_id = g.combat().enemies[0].boss_id.value_or("");
    t.duration = 2.0;
    t.remaining = 1.0;
    Shot shot(g, cg.data.get(), {1080, 1920}, "boss_stage");
    BattleView &v = shot.view();
    ASSERT_TRUE(v.region_boss()) << "the stage's terminal is its region boss";
    const Vec2 foot = v._render_position(BV::_enemy_key(*v.region_boss()), {});
    const Color mantle = BV::LEATHER.darkened(0.28f);
    EXPECT_TRUE(picture_near(shot.at(foot + Vec2(-15, -50)), mantle) ||
                picture_near(shot.at(foot + Vec2(20, -45)), mantle))
        << "boss mantle";
    // The warning ellipse passes under the hero's foot, its light stroke over its dark one.
    const Vec2 hero = v._render_position("hero", {});
    EXPECT_TRUE(picture_near(shot.at(hero + Vec2(0, 7)), Color(0.76f, 0.43f, 0.31f).darkened(0.08f), 8))
        << "telegraph";
    expect_the_scenery(shot, v);
}
