// The battle view without a window: its layouts, the redraw gate, which enemies it admits, how its
// actors glide and cut, the boss state and panel, the world mapping and depth order, and the layers
// of a draw pass in their order (recorded), with a picture of the letterboxed scene.

#include "equipment/stage_reference_farm.h"
#include "presentation/battle_view.h"

#include "engine/render_backend.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/combat_content.h"
#include "support/content_fixture.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

// A view of a size in a tree of its own, fed by hand.
struct Stage {
    Tree tree;
    BattleView *view = nullptr;
    // The view belongs to the tree and `view` only points at it, so it is used while the Stage
    // stands. The size goes in before the first snapshot, so that snapshot is already laid out at
    // the size under test.
    explicit Stage(Vec2 size, BattleSnapshot first = fill()) {
        view = tree.root().make_child<BattleView>();
        view->set_size(size);
        view->set_snapshot(std::move(first));
    }
    static BattleSnapshot fill() {
        BattleSnapshot s;
        s.fill_viewport = true;
        return s;
    }
    // A default snapshot has fill_viewport off, and that alone is what makes the scene
    // letterboxed.
    static BattleSnapshot letterbox() { return BattleSnapshot{}; }
};

// The position maps of the view key an enemy as "enemy:" plus this uid. max_hp stays at 10
// whatever hp is passed, so a test that depends on the health ratio sets max_hp itself, as the
// boss tests do with 500 of 1000.
SnapshotEnemy foe(const std::string &uid, double x, double y = 160.0, double hp = 10.0) {
    SnapshotEnemy e;
    e.enemy.uid = uid;
    e.enemy.id = "enemy_01";
    e.enemy.hp = hp;
    e.enemy.max_hp = 10.0;
    e.enemy.position = {x, y};
    return e;
}

// Stage 3 matters to the boss tests: it is no twentieth stage, so a boss becomes a region boss
// here only through its own flag. No camera offset is set, which leaves the view in its fixed
// mapping until a test adds one.
BattleSnapshot view_fight(std::vector<SnapshotEnemy> enemies, bool fill = true) {
    BattleSnapshot s;
    s.fill_viewport = fill;
    s.hero.hp = 100.0;
    s.hero.max_hp = 100.0;
    s.hero.position = Point{90.0, 160.0};
    s.enemies = std::move(enemies);
    s.stage = 3;
    return s;
}

std::optional<SnapshotRect> rect(double x, double y, double w, double h) {
    return SnapshotRect{x, y, w, h};
}

} // namespace

TEST(BattleViewLayout, FillLetterboxAndArenaCases) {
    // `size`, `arena` and `origin` are in canvas pixels, while `visible` and `lane` are in world
    // units. One world unit covers `scale` pixels.
    struct Row {
        const char *name;
        Vec2 size;
        bool fill;
        std::optional<SnapshotRect> arena;
        double scale;
        Vec2 visible;
        Vec2 origin;
        float lane;
        bool arena_active;
        bool foreground;
    };
    // The scale is the whole number of times the 320-unit width fits, and letterboxed the 200-unit
    // height must fit too. 1000 by 700 gives 3.125 and 3.5, so 3; the scene then takes 960 by 600
    // and half of what is left over makes the origin (20, 50). Filled, 1080 by 1920 is also drawn
    // at 3 and shows 1080 / 3 = 360 by 1920 / 3 = 640 units.
    const Row rows[] = {
        {"fill 640 by 960", {640, 960}, true, std::nullopt, 2, {320, 480}, {0, 0}, 189, false, true},
        // The view is never narrower than its 320-unit minimum, nor drawn at scale 0.
        {"fill 319 wide", {319, 500}, true, std::nullopt, 1, {320, 500}, {0, 0}, 204, false, true},
        {"letterbox 1000 by 700", {1000, 700}, false, std::nullopt, 3, {320, 200}, {20, 50}, 0, false, true},
        {"letterbox ignores the arena",
         {1000, 700},
         false,
         rect(0, 100, 1000, 300),
         3,
         {320, 200},
         {20, 50},
         0,
         false,
         true},
        // A gap of max(40, 198) = 198 below the ground line: floor(802 / 3) - 156.
        {"arena at scale 3",
         {1080, 1920},
         true,
         rect(0, 100, 1080, 900),
         3,
         {360, 640},
         {0, 0},
         111,
         true,
         true},
        // A short arena keeps the 40-unit gap: floor(960 / 3) - 156.
        {"short arena", {1080, 1920}, true, rect(0, 900, 1080, 100), 3, {360, 640}, {0, 0}, 164, true, true},
        {"zero-height arena",
         {640, 960},
         true,
         rect(0, 100, 640, 0),
         2,
         {320, 480},
         {0, 0},
         189,
         false,
         false},
        {"arena outside the view",
         {640, 960},
         true,
         rect(0, 2000, 640, 200),
         2,
         {320, 480},
         {0, 0},
         189,
         false,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BattleSnapshot s;
        s.fill_viewport = row.fill;
        s.arena_rect = row.arena;
        Stage stage(row.size, std::move(s));
        BattleView &v = *stage.view;
        EXPECT_EQ(v.scale(), row.scale);
        EXPECT_EQ(v.visible_world_size(), row.visible);
        EXPECT_EQ(v.origin(), row.origin);
        EXPECT_EQ(v.lane_offset(), row.lane);
        EXPECT_EQ(v.arena_active(), row.arena_active);
        // The foreground goes only in the two rows where an arena is given but leaves no area
        // inside the view. Those rows also fall back to the lane of 189 that the same view has
        // without an arena, so a bad arena does not move the ground line.
        EXPECT_EQ(v._combat_foreground_visible(), row.foreground);
    }
    // The ground line of the 640 by 960 fill stands at world y 345, 690 units down.
    Stage tall({640, 960});
    EXPECT_EQ((BattleView::GROUND_Y + tall.view->lane_offset()) * tall.view->scale(), 690.0);
    // A resize lays the view out again.
    tall.view->set_size({960, 960});
    // 960 / 320 is 3, where the 640 pixels before gave 2. The snapshot is not set again, so the
    // resize alone has to bring the new scale.
    EXPECT_EQ(tall.view->scale(), 3.0);
}

TEST(BattleViewLayout, TheArenaClipFollowsTheArena) {
    struct Row {
        const char *name;
        bool fill;
        std::optional<SnapshotRect> arena;
        bool active;
        Rect2 bounds;
    };
    // This is a different question from arena_active() in the layout test. A zero-height arena is
    // not active there, yet here the clip is on with empty bounds. Only a missing arena or a
    // letterboxed scene turns the clip off. The cut row runs from x -10 to 690 and is trimmed to 0
    // to 640.
    const Row rows[] = {
        {"no arena", true, std::nullopt, false, Rect2()},
        {"an arena cut to the view", true, rect(-10, 100, 700, 300), true, Rect2(0, 100, 640, 300)},
        // Zero bounds clip everything the view draws itself.
        {"a zero-height arena", true, rect(0, 100, 640, 0), true, Rect2()},
        {"letterboxed", false, rect(0, 100, 640, 300), false, Rect2()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BattleSnapshot s;
        s.fill_viewport = row.fill;
        s.arena_rect = row.arena;
        Stage stage({640, 960}, std::move(s));
        stage.view->update_draw_list();
        EXPECT_EQ(stage.view->clip_active(), row.active);
        EXPECT_EQ(stage.view->arena_bounds(), row.bounds);
    }
}

TEST(BattleViewRedrawGate, StepsCarriesAndCoveredRates) {
    struct Gate {
        double accumulated;
        bool redraw;
        double carried;
    };
    // The step is 1/60 s, about 0.0167. A total of 0.013 falls short of it but is near enough to
    // draw, and the carry stops at 0 instead of going negative. A total of 0.05 is three steps:
    // one is spent and the 0.033 left is held to a single step, so a long stall does not cause a
    // burst of redraws. A total of 0.012 is too early and is carried whole.
    for (const Gate &g : {Gate{0.013, true, 0.0}, Gate{0.05, true, 1.0 / 60.0}, Gate{0.012, false, 0.012}}) {
        SCOPED_TRACE(g.accumulated);
        const auto [redraw, carried] = BattleView::redraw_gate(g.accumulated, 1.0 / 60.0);
        EXPECT_EQ(redraw, g.redraw);
        EXPECT_NEAR(carried, g.carried, 1e-12);
    }
    // Redraws in a second of frames, at 60 and 120 frames a second.
    struct Row {
        const char *name;
        double fps;
        bool low_effects;
        double covered_hz;
        int redraws;
    };
    // At 120 Hz a frame adds 0.0083 s, which is too little alone, so every second frame draws and
    // 60 remain. A covered_hz of 0 means the view is not covered. In the last row both limits
    // apply and the lower one wins: 4 a second, not the 30 of low effects.
    const Row rows[] = {
        {"60 Hz", 60, false, 0, 60},
        {"120 Hz", 120, false, 0, 60},
        {"low effects", 60, true, 0, 30},
        {"under a window", 60, false, 20, 20},
        {"covered by a page with low effects", 60, true, 4, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BattleSnapshot s = Stage::fill();
        s.low_effects = row.low_effects;
        Stage stage({640, 960}, std::move(s));
        BattleView &v = *stage.view;
        v.covered_hz = row.covered_hz;
        // Takes up the redraw left over from setting the view up, so that the count below starts
        // clean.
        v.update_draw_list();
        int redraws = 0;
        for (int i = 0; i < int(row.fps); ++i) {
            v._frame(1.0 / row.fps);
            // The flag is read between the frame and the draw pass. The pass clears it; without
            // the update after it, one queued redraw would be counted again on each following
            // frame.
            redraws += v.redraw_queued();
            v.update_draw_list();
        }
        EXPECT_EQ(redraws, row.redraws);
    }
}

TEST(BattleViewActors, TwelveAreShownAndNineOnAFarmWave) {
    std::vector<SnapshotEnemy> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(foe("e" + std::to_string(i), 200.0 + i));
    Stage stage({640, 960}, view_fight(thirteen));
    EXPECT_EQ(stage.view->target_positions().size(), 13u); // the hero and twelve enemies
    EXPECT_EQ(stage.view->_actor_list().size(), 13u);
    // Enemies are admitted in snapshot order, so it is the thirteenth, e12, that is left out.
    EXPECT_FALSE(stage.view->target_positions().contains("enemy:e12"));

    // A reference-farm stage fought in the field shows nine of a ten-enemy wave.
    fixture::Root root;
    fixture::minimal_content(root, 700);
    Value farm = json::parse(*PackFileSystem(std::string(DRAVIK_FIXTURES) + "/stage_drop_references")
                                  .read_text("farm_stage_700.json"))
                     .value;
    // The stages array counts from zero, so index 699 holds stage 700. Its farm, waves and limit
    // of enemies at once are taken over from the stored reference stage.
    Dict &row = root.doc("data/stages.json")["stages"].as_array()[699].as_object();
    for (const char *key : {"reference_farm", "waves", "max_simultaneous_enemies"})
        row[key] = farm.as_object().at(key);
    // The farm's row names the stage by the catalogue's id.
    root.doc("data/economy/rea700_normal_stage_farm_v1.json") =
        Dict{{"rows", List{Dict{{"stage", 700},
                                {"stage_id", ContentDB::stage_id(700)},
                                {"monster_count", 9},
                                {"normal_passes", 10}}}}};
    List &enemies = root.doc("data/enemies.json")["enemies"].as_array();
    for (const char *id : {"ash_goblin", "cinder_wolf"})
        enemies.emplace_back(Dict{{"id", id}, {"prototype", true}, {"role", "normal"}});
    test_support::shipped_construction_tables(root);
    // The edits to the documents all stand above this line, and the database and the game fixture
    // take the pack below it. A new edit belongs above.
    root.write();
    auto db = std::make_shared<const ContentDB>(root.pack());
    test_support::GameFixture f(nullptr, &root.pack());
    std::unique_ptr<GameState> game = f.make(db);
    // The limit of nine needs the fight and the snapshot to name the same stage; the row with
    // stage 699 shows what happens when they differ.
    game->combat().stage = 700;
    // Stops the test if the farm built above is not valid. Otherwise the first row would fail
    // because of the setup and look like a fault in the view.
    ASSERT_EQ(stage_reference_farm::validation_errors(stage_reference_farm::table(*db), *db->stage(700), 700),
              std::vector<std::string>{});
    std::vector<SnapshotEnemy> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(foe("f" + std::to_string(i), 200.0 + i));
    // `change` bends one condition of the farm wave, in the snapshot or in the game. `shown`
    // counts enemies only. All ten fit under the ordinary limit of twelve, so 10 means that the
    // farm's limit did not apply.
    struct Row {
        const char *name;
        std::function<void(BattleSnapshot &, GameState &)> change;
        size_t shown;
    };
    const Row rows[] = {
        {"a farm wave", [](BattleSnapshot &, GameState &) {}, 9},
        {"its terminal", [](BattleSnapshot &s, GameState &) { s.encounter_phase = EncounterPhase::Terminal; },
         10},
        {"a boss among them", [](BattleSnapshot &s, GameState &) { s.enemies[3].enemy.boss = true; }, 10},
        {"a field chest among them",
         [](BattleSnapshot &s, GameState &) { s.enemies[0].enemy.field_chest = true; }, 10},
        {"another stage than the fight's", [](BattleSnapshot &s, GameState &) { s.stage = 699; }, 10},
        {"a boss challenge", [](BattleSnapshot &, GameState &g) { g.combat().mode = FightMode::Boss; }, 10},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The game is shared by all rows and the last one switches it to a boss challenge, so each
        // row starts by putting the field mode back. Without this a row added after it would run
        // in the wrong mode.
        game->combat().mode = FightMode::Field;
        BattleSnapshot s = view_fight(ten);
        s.stage = 700;
        r.change(s, *game);
        Stage farm_stage({640, 960});
        // The game and content are in place before the snapshot arrives, so the farm rule has them
        // at hand when the enemies are admitted.
        farm_stage.view->set_world(game.get(), db.get());
        farm_stage.view->set_snapshot(std::move(s));
        // One more than the enemies shown, for the hero.
        EXPECT_EQ(farm_stage.view->_actor_list().size(), r.shown + 1);
    }
    // Without the game and its content (a sandboxed screen) the twelve hold.
    Stage sandboxed({640, 960});
    BattleSnapshot s = view_fight(ten);
    s.stage = 700;
    sandboxed.view->set_snapshot(std::move(s));
    EXPECT_EQ(sandboxed.view->_actor_list().size(), 11u);
}

TEST(BattleViewActors, PositionsGlideAndSnap) {
    Stage stage({640, 960}, view_fight({foe("e1", 200.0)}));
    BattleView &v = *stage.view;
    const Vec2 start = v.visual_positions().at("enemy:e1");
    // A new actor stands at its target at once.
    EXPECT_EQ(start, v.target_positions().at("enemy:e1"));
    v.set_snapshot(view_fight({foe("e1", 240.0), foe("e2", 260.0)}));
    const Vec2 target = v.target_positions().at("enemy:e1");
    // A new snapshot moves only the target of an actor already on show; its drawn place changes in
    // _frame. e2 is new, so it starts at its target and does not slide in from elsewhere.
    EXPECT_EQ(v.visual_positions().at("enemy:e1"), start);
    EXPECT_EQ(v.visual_positions().at("enemy:e2"), v.target_positions().at("enemy:e2"));
    v._frame(1.0 / 60.0);
    // The share of the remaining way covered in one frame is 1 - exp(-20 dt), which at 1/60 s is 1
    // - exp(-1/3), about 0.28. The exponential form makes the glide come out the same however the
    // time is split into frames.
    const float blend = float(1.0 - std::exp(-20.0 / 60.0));
    EXPECT_NEAR(v.visual_positions().at("enemy:e1").x, start.x + (target.x - start.x) * blend, 1e-3);
    for (int i = 0; i < 60; ++i)
        v._frame(1.0 / 60.0);
    // The equality is exact on purpose. The blend alone only ever approaches the target, so the
    // actor has to be set onto it once it is close.
    EXPECT_EQ(v.visual_positions().at("enemy:e1"), target);
    // One that leaves the snapshot leaves the view.
    v.set_snapshot(view_fight({foe("e2", 260.0)}));
    EXPECT_FALSE(v.visual_positions().contains("enemy:e1"));
}

TEST(BattleViewActors, CameraCutsDropWhatTheOldSceneShowed) {
    // The enemy stands 150 units ahead of the camera wherever the camera is. The scenes therefore
    // differ only in camera, stage and knockback, which are the things that decide about a cut.
    auto at = [](double camera_x, int64_t stage, bool knocked_back) {
        BattleSnapshot s = view_fight({foe("e1", camera_x + 150.0)});
        s.camera_offset = Point{camera_x, 0.0};
        s.stage = stage;
        if (knocked_back)
            s.hero.knockback = SnapshotHero::Knockback{"slide", 0.2};
        return s;
    };
    struct Row {
        const char *name;
        BattleSnapshot next;
        bool cut;
    };
    // Each row follows a scene at camera 100 on stage 3. Going back is what cuts: 25 units does,
    // 20 is still let through, and a knocked-back hero may pull the camera back 25 without one. A
    // change of stage cuts even with the camera standing still.
    const Row rows[] = {
        {"the route going on", at(110, 3, false), false},
        {"rewound 25 units while knocked back", at(75, 3, true), false},
        {"rewound 25 units", at(75, 3, false), true},
        {"rewound 20 units", at(80, 3, false), false},
        {"a new stage", at(100, 4, false), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Stage stage({640, 960}, at(100, 3, false));
        BattleView &v = *stage.view;
        EXPECT_TRUE(v.camera_mode());
        // The first snapshot puts the camera straight at its offset; it does not glide there from
        // 0.
        EXPECT_EQ(v.visual_camera_offset(), Vec2(100, 0));
        v._add_sparks({100, 100}, BattleView::FIRE, 3);
        BattleView::SpellEffect spell;
        spell.id = "skill_01";
        // A full second, so the single frame below cannot end the effect by itself. If the list is
        // empty afterwards, the cut emptied it.
        spell.duration = 1.0;
        v._queue_spell_effect(spell);
        v._frame(1.0 / 60.0);
        v.set_snapshot(row.next);
        EXPECT_EQ(v.sparks().empty(), row.cut);
        EXPECT_EQ(v.spell_effects().empty(), row.cut);
        // Only a cut has to bring the camera onto its target at once, so the other rows make no
        // claim about where it stands.
        if (row.cut) {
            EXPECT_EQ(v.visual_camera_offset(), v.target_camera_offset());
        }
    }
    // Leaving camera mode snaps the camera and puts the actors at their targets.
    Stage stage({640, 960}, at(100, 3, false));
    stage.view->set_snapshot(view_fight({foe("e1", 200.0)}));
    EXPECT_FALSE(stage.view->camera_mode());
    EXPECT_EQ(stage.view->visual_positions().at("enemy:e1"), stage.view->target_positions().at("enemy:e1"));
    // A camera offset given as a bare number still means camera mode, from the start of the route.
    Stage bare({640, 960}, battle_snapshot_from(Dict{{"fill_viewport", true}, {"camera_offset", 7}}));
    EXPECT_TRUE(bare.view->camera_mode());
    EXPECT_EQ(bare.view->target_camera_offset(), Vec2(0, 0));
}

TEST(BattleViewBoss, OneEntrancePerRegionBossUntilItDies) {
    SnapshotEnemy boss = foe("b1", 250.0, 160.0, 500.0);
    boss.enemy.boss = true;
    boss.enemy.region_boss = true;
    boss.enemy.max_hp = 1000.0;
    Stage stage({640, 960}, view_fight({foe("e1", 200.0), boss}));
    BattleView &v = *stage.view;
    // The same living boss is handed in three more times. An entrance started per snapshot, and
    // not per boss, would be counted four times below.
    for (int i = 0; i < 3; ++i) {
        v._frame(1.0 / 60.0);
        v.set_snapshot(view_fight({foe("e1", 200.0), boss}));
    }
    // Counts in the view's live list on each call, so the same lambda serves before and after the
    // boss dies.
    auto entrances = [&] {
        return std::count_if(v.spell_effects().begin(), v.spell_effects().end(),
                             [](const BattleView::SpellEffect &e) { return e.id == "boss_entrance"; });
    };
    EXPECT_EQ(entrances(), 1);
    EXPECT_EQ(v.spell_effects().front().target_key, "enemy:b1");
    EXPECT_EQ(v.sparks().size(), 6u);
    ASSERT_TRUE(v.region_boss());
    EXPECT_DOUBLE_EQ(v._boss_health_ratio(), 0.5);
    // The dead boss is still in the snapshot. Zero health alone must end its entrance and take
    // away its standing as region boss, without waiting for the record to go.
    boss.enemy.hp = 0.0;
    v.set_snapshot(view_fight({foe("e1", 200.0), boss}));
    EXPECT_EQ(entrances(), 0);
    EXPECT_FALSE(v.region_boss());

    // A boss on a twentieth stage is the region boss when the record does not say.
    BattleSnapshot unsaid = battle_snapshot_from(Dict{
        {"stage", 20}, {"enemies", List{Dict{{"uid", "b2"}, {"boss", true}, {"hp", 5}, {"max_hp", 10}}}}});
    v.set_snapshot(unsaid);
    EXPECT_TRUE(v.region_boss());
    EXPECT_FALSE(v.terminal_boss());
    // Only the stage number changes, from 20 to 19, and the same unflagged boss goes from region
    // boss to terminal boss.
    unsaid.stage = 19;
    v.set_snapshot(unsaid);
    EXPECT_FALSE(v.region_boss());
    EXPECT_TRUE(v.terminal_boss());

    struct Text {
        double ratio;
        const char *text;
    };
    // The ratio is rounded to whole percents, so 99.4 gives 99% and 99.5 gives 100%. Health that
    // is not zero but would round to it reads "<1%", so a boss still alive never shows as 0%. A
    // ratio above 1 is held at 100%.
    for (const Text &t :
         {Text{0.004, "<1%"}, Text{0.0, "0%"}, Text{0.994, "99%"}, Text{0.995, "100%"}, Text{1.5, "100%"}}) {
        SCOPED_TRACE(t.ratio);
        EXPECT_EQ(BattleView::_boss_health_text(t.ratio), t.text);
    }
}

TEST(BattleViewBoss, PanelGeometry) {
    struct Row {
        const char *name;
        std::optional<SnapshotRect> arena;
        std::optional<SnapshotRect> hud;
        Rect2 panel;
    };
    // The view is 720 wide, so the scale is 2 and the panel 564 by 96 pixels. Centred in the view
    // it starts at (720 - 564) / 2 = 78; in the 640-wide arena at 38, 10 pixels below the arena's
    // top. A boss band gives its own corner and its width of 488, but the height stays 96 although
    // the band is 104 high.
    const Row rows[] = {
        // At scale 2 the panel is 282 by 48 world units.
        {"centred in the view", std::nullopt, std::nullopt, Rect2(38 + 20 * 2, 10, 564, 96)},
        {"over the arena", rect(0, 100, 640, 600), std::nullopt, Rect2(38, 110, 564, 96)},
        {"from the boss band", rect(0, 100, 640, 600), rect(40, 100, 488, 104), Rect2(40, 100, 488, 96)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BattleSnapshot s = view_fight({});
        s.arena_rect = row.arena;
        s.boss_hud_rect = row.hud;
        Stage stage({720, 960}, std::move(s));
        EXPECT_EQ(stage.view->boss_panel_canvas_rect(), row.panel);
    }
}

TEST(BattleViewMapping, FixedAndCameraMode) {
    Stage fixed({640, 400}, view_fight({}, false)); // letterboxed: no lane offset
    BattleView &v = *fixed.view;
    SnapshotHero hero;
    hero.position = Point{0.0, 160.0};
    EXPECT_EQ(v._map_position({0.0, 160.0}), Vec2(20, 156));
    // 42 is a limit at the left edge and not a shift of the hero: further down, a hero at the
    // default place is expected exactly where _map_position puts that point.
    EXPECT_EQ(v._hero_position(hero), Vec2(42, 156));
    SnapshotEnemy far = foe("e1", 400.0);
    EXPECT_EQ(v._map_position({400.0, 160.0}).x, 300.0f);
    // The same x of 400 that maps to 300 ends at 290 for a plain enemy and at 270 for a boss, so
    // the boss is kept further in from the right edge.
    EXPECT_EQ(v._enemy_position(far, {}).x, 290.0f);
    far.enemy.boss = true;
    EXPECT_EQ(v._enemy_position(far, {}).x, 270.0f);
    EXPECT_EQ(v._map_position({100.0, 0.0}).y, 112.0f);
    // A list maps like a point; a position that is neither takes the hero's default.
    const BattleSnapshot listed = battle_snapshot_from(Dict{{"hero", Dict{{"position", List{120, 160}}}}});
    SnapshotHero pointed;
    pointed.position = Point{120.0, 160.0};
    EXPECT_EQ(v._hero_position(listed.hero), v._hero_position(pointed));
    const BattleSnapshot texted = battle_snapshot_from(Dict{{"hero", Dict{{"position", "left"}}}});
    EXPECT_EQ(v._hero_position(texted.hero), v._map_position({90.0, 155.0}));
    // An enemy without a position stands on the grid of its index.
    EXPECT_EQ(BattleView::enemy_default_position(4), Vec2(261, 167));

    BattleSnapshot camera = view_fight({});
    // The mapped x agrees with the neutral place of the point less that of the camera. World 340
    // has its neutral place at 300, so with the camera there it lands on 300 - 300 = 0, and world
    // 0 lands on 0 - 300 = -300. Unlike in the fixed view, x is not held inside the picture, so
    // actors can leave it sideways. The neutral y leaves the lane offset out.
    camera.camera_offset = Point{340.0, 0.0};
    Stage follow({640, 960}, camera);
    BattleView &c = *follow.view;
    EXPECT_EQ(c._map_position({340.0, 160.0}).x, 0.0f);
    EXPECT_EQ(c._map_position({0.0, 160.0}).x, -300.0f);
    EXPECT_EQ(c._map_position({0.0, 0.0}).y, 51.0f + c.lane_offset());
    EXPECT_EQ(c._camera_neutral_position({340.0, 160.0}), Vec2(300, 156.6f));
}

TEST(BattleViewMapping, DepthOrder) {
    SnapshotEnemy boss = foe("b", 0), plain = foe("p", 0);
    boss.enemy.boss = true;
    using A = BattleView::ActorEntry;
    // An entry is the hero flag, the enemy record (null for the hero) and the place. The hero has
    // the smallest y here, so by depth alone it would come first; the first two checks show that
    // the flag outranks depth.
    const A hero{true, nullptr, {100, 150}};
    const A lower{false, &plain, {120, 170}};
    const A boss_at{false, &boss, {130, 160}};
    const A plain_at{false, &plain, {140, 160}};
    EXPECT_TRUE(BattleView::_actor_depth_order(lower, hero));
    EXPECT_FALSE(BattleView::_actor_depth_order(hero, lower));
    // Among enemies the smaller y is drawn first, so one standing lower covers those behind it:
    // 160 comes before 170.
    EXPECT_TRUE(BattleView::_actor_depth_order(boss_at, lower));
    // At equal depth the boss goes first and plain enemies are drawn over it. The reversed check
    // keeps the order strict, which sorting requires.
    EXPECT_TRUE(BattleView::_actor_depth_order(boss_at, plain_at));
    EXPECT_FALSE(BattleView::_actor_depth_order(plain_at, boss_at));
    // In a pass the hero comes last, whatever its depth.
    Stage stage({640, 960}, view_fight({foe("e1", 200.0, 170.0), foe("e2", 210.0, 150.0)}));
    const auto actors = stage.view->_actor_list();
    ASSERT_EQ(actors.size(), 3u);
    EXPECT_EQ(actors[0].enemy->enemy.uid, "e2");
    EXPECT_EQ(actors[1].enemy->enemy.uid, "e1");
    EXPECT_TRUE(actors[2].is_hero);
}

namespace {

// A view whose painters leave a mark of their own colour, so a recording shows their order.
class MarkingView : public BattleView {
public:
    // The green byte carries the number of the step, and layers() reads it back as an index into
    // STEP_NAMES. A further painter needs a number here, a name at that index and a higher upper
    // bound in layers().
    static Color mark(int n) { return Color::bytes(250, n, 3); }
    // One painter serves two layers, effects on the ground and effects in the air, so the flag
    // decides which mark it leaves.
    void _draw_spell(const SpellEffect &, bool ground) override { put(ground ? 1 : 8); }
    void _draw_ground_remnants() override { put(2); }
    void _draw_minion(Vec2, const Dict &) override { put(3); }
    void _draw_enemy(Vec2, const SnapshotEnemy &) override { put(4); }
    void _draw_hero_backdrop(Vec2, const SnapshotHero &) override { put(5); }
    void _draw_hero(Vec2, const SnapshotHero &) override { put(6); }
    void _draw_target_effects() override { put(7); }
    void _draw_telegraph(Vec2, double) override { put(9); }
    void _draw_region_boss_bar() override { put(10); }
    void _draw_terminal_boss_bar() override { put(11); }

private:
    void put(int n) { _canvas->draw_rect(Rect2(0, 0, 1, 1), mark(n)); }
};

// Indexed by the numbers the painters pass to put(). Those start at 1, so the first entry is only
// a filler.
const char *const STEP_NAMES[] = {"",          "ground spell",  "remnants",   "minion",
                                  "enemy",     "hero backdrop", "hero",       "targets",
                                  "air spell", "telegraph",     "region bar", "terminal bar"};

// The painters' marks, sparks (2 by 2) and gutters of one recorded pass, in order.
std::vector<std::string> layers(const RecordingBackend &rec, Vec2 view) {
    // Calls that fit none of the three patterns, such as the scenery, are left out, so the result
    // shows order only among the layers named. A gutter is told from other ink-coloured pieces by
    // running the full height of the view.
    std::vector<std::string> out;
    for (const RecordingBackend::Call &call : rec.calls()) {
        const int r = Color::to_byte(call.color.r), g = Color::to_byte(call.color.g);
        if (r == 250 && Color::to_byte(call.color.b) == 3 && g >= 1 && g <= 11)
            out.emplace_back(STEP_NAMES[g]);
        else if (call.rect.size == Vec2(4, 4)) // a 2 by 2 spark at scale 2
            out.emplace_back("spark");
        else if (call.color == BattleView::INK && call.rect.size.y == view.y)
            out.emplace_back("gutter");
    }
    return out;
}

// Holds one of everything that has a layer: a plain enemy, a flagged region boss, a boss without
// that flag, a minion and a telegraph halfway through. The enemies are not listed by depth, so the
// pass has to sort them.
BattleSnapshot busy_fight() {
    SnapshotEnemy region = foe("b1", 250.0, 150.0, 80.0);
    region.enemy.boss = true;
    region.enemy.region_boss = true;
    region.enemy.max_hp = 100.0;
    SnapshotEnemy guardian = foe("g1", 200.0, 160.0, 80.0);
    guardian.enemy.boss = true;
    BattleSnapshot s = view_fight({foe("e1", 220.0, 170.0), region, guardian}, false);
    s.minion = Dict{{"hp", 5.0}, {"max_hp", 5.0}, {"time", 2.0}};
    s.boss_telegraph.active = true;
    s.boss_telegraph.progress = 0.5;
    return s;
}

} // namespace

TEST(BattleViewDrawPass, LayersInTheirOrder) {
    const Vec2 size(700, 400); // letterboxed at scale 2: 30-unit gutters at both sides
    Stage stage({size}, Stage::letterbox());
    // A second view in the same tree. Only this one is handed to render_canvas, so the stage's own
    // view adds nothing to the recording.
    auto *view = stage.tree.root().make_child<MarkingView>();
    view->set_size(size);
    view->set_snapshot(busy_fight());
    RecordingBackend rec(Vec2i{700, 400});
    rec.begin_frame(BLACK);
    render_canvas(*view, rec);
    const std::vector<std::string> want = {
        "ground spell", "remnants", "minion",    "enemy",      "enemy",  "enemy", "hero backdrop",
        "hero",         "targets",  "air spell", "spark",      "spark",  "spark", "spark",
        "spark",        "spark",    "telegraph", "region bar", "gutter", "gutter"};
    // No effect is queued by hand: the region boss coming in brings the spell effect, seen once on
    // the ground and once in the air, and the six sparks. Although the guardian is a boss too, no
    // terminal bar appears, because the region boss's bar takes the place of both.
    EXPECT_EQ(layers(rec, size), want);

    // Only the scenery, its torches and the gutters while the fight is hidden.
    BattleSnapshot hidden = busy_fight();
    hidden.environment_only = true;
    view->set_snapshot(hidden);
    view->_frame(1.0 / 60.0);
    // Beginning a frame drops the calls recorded before; the marks of the first pass would
    // otherwise show up again in the check below.
    rec.begin_frame(BLACK);
    render_canvas(*view, rec);
    EXPECT_EQ(layers(rec, size), (std::vector<std::string>{"gutter", "gutter"}));
    // The scene itself: its ground, the top and bottom bands and four torches of six pieces.
    std::set<std::pair<float, float>> flames;
    int top_bands = 0;
    for (const RecordingBackend::Call &call : rec.calls()) {
        // The band is 320 by 5 world units, so 640 by 10 pixels at scale 2, and starts after the
        // 30-pixel gutter.
        top_bands += call.rect == Rect2(30, 0, 640, 10);
        // A set of positions, so flames drawn on the same spot count once. After 1/60 s the live
        // flames are still on their first step and lie exactly over those of the scene; a later
        // step would raise their top and add positions.
        if (call.color == Color::bytes(0x41, 0x6d, 0x72))
            flames.insert({call.rect.position.x, call.rect.position.y});
    }
    EXPECT_EQ(top_bands, 1);
    EXPECT_EQ(flames.size(), 2u); // the scene's two torches, with the live ones over them
}

TEST(BattleViewDrawPass, TheTorchFlameSteps) {
    struct Row {
        double time;
        int step;
    };
    // The flame takes six steps a second and runs through three, so at half a second it is back at
    // step 0. The added 1e-9 puts the time just past each boundary, where rounding could otherwise
    // leave it on the step before.
    for (const Row &row :
         {Row{0.0, 0}, Row{1.0 / 6.0 + 1e-9, 1}, Row{2.0 / 6.0 + 1e-9, 2}, Row{0.5 + 1e-9, 0}}) {
        SCOPED_TRACE(row.time);
        Stage stage({320, 400}, Stage::letterbox()); // scale 1, the world from y 100
        BattleView &v = *stage.view;
        if (row.time > 0)
            v._frame(row.time);
        // Asks for the pass directly, so the picture is rebuilt whatever the redraw gate made of
        // the time that went by.
        v.queue_redraw();
        v.update_draw_list();
        const Color flame = Color::bytes(0x41, 0x6d, 0x72);
        const DrawCommand *outer = nullptr;
        for (const DrawCommand &c : v.draw_list().commands)
            if (c.color == flame && c.rect.position.x == 63) {
                outer = &c;
                break;
            }
        ASSERT_TRUE(outer);
        // The flame grows upward from a fixed foot: at step 2 it starts at y 146 and is 10 high,
        // and still ends at 156.
        EXPECT_EQ(outer->rect, Rect2(63, 148 - row.step, 5, 8 + row.step));
    }
}

namespace {

Image picture(BattleView &view, Vec2i size, const std::string &name) {
    auto backend = SdlRenderBackend::software(size.x, size.y);
    // An EXPECT, because ASSERT can only be used in a function returning void. Without a backend
    // the empty image goes back and the caller's width check ends the test.
    EXPECT_TRUE(backend);
    if (!backend)
        return Image();
    backend->begin_frame(BLACK);
    // Renders from the view's parent, so the view has to be in a tree. The PNG is only for looking
    // at; the checks use the pixels read back.
    render_canvas(*view.parent(), *backend);
    backend->end_frame();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dravik_battle_view";
    std::filesystem::create_directories(dir);
    backend->save_png((dir / (name + ".png")).string());
    return backend->read_pixels().value_or(Image());
}

// Allows a difference of 2 out of 255 in each colour channel for rounding on the way through the
// renderer. Alpha is not compared.
bool near(Color got, Color want) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::abs(b(got.r) - b(want.r)) <= 2 && std::abs(b(got.g) - b(want.g)) <= 2 &&
           std::abs(b(got.b) - b(want.b)) <= 2;
}

} // namespace

TEST(BattleViewPicture, LetterboxedGuttersAndTheTopBand) {
    Stage stage({1000, 700}, Stage::letterbox());
    const Image shot = picture(*stage.view, {1000, 700}, "letterboxed");
    ASSERT_EQ(shot.width(), 1000);
    // The scene covers x 20 to 980 and y 50 to 650, so these four points lie in the left, right,
    // top and bottom margins.
    EXPECT_TRUE(near(shot.get_pixel(5, 350), BattleView::INK));
    EXPECT_TRUE(near(shot.get_pixel(995, 350), BattleView::INK));
    EXPECT_TRUE(near(shot.get_pixel(500, 20), BattleView::INK));
    EXPECT_TRUE(near(shot.get_pixel(500, 680), BattleView::INK));
    // The band across the scene's top: world rows 0 to 4 at scale 3, from y 50.
    EXPECT_TRUE(near(shot.get_pixel(500, 55), BattleView::TOP_BAND));
}
