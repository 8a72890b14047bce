// The atlas view's sprite painters over the fixture sheets, read back from the recording backend:
// which clip and frame each figure shows, weapons and their grips, enemy actor choice, mirroring,
// spells, field rewards and their payout, the boss banner, and the procedural figures without art.

#include "atlas_sheets.h"
#include "combat/combat_events.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace atlas_sheets;
using atlas_test::fight;
using atlas_test::numbers;

namespace {

// Paints one figure at a time through the atlas view and reads the recorded backend calls back, so
// the clip and frame on show appear as the source rectangle of a texture call. Small helpers turn
// a row and frame into that rectangle for the fixture sheets. Several tests copy an entry out of
// the view's snapshot, change the copy or the view's timers, and then paint inside a lambda.
// Timers and forced actions stay in the view between paints, so where one view serves a whole test
// the order of the steps matters.
Rect2 hero_cell(int row, int frame) {
    return Rect2(48.0f * float(frame), 64.0f * float(row), 48.0f, 64.0f);
}

// Row 1, frame 2 gives (80, 48, 40, 48): frames run across and clips run down.
Rect2 skeleton_cell(int row, int frame) {
    return Rect2(40.0f * float(frame), 48.0f * float(row), 40.0f, 48.0f);
}

// The bell boss's sheet in the view's manifest: 96-texel cells, four to a row.
Rect2 bell_cell(const AtlasBattleView &view, int row, int frame) {
    // Dereferences the lookup directly, so the actor has to be listed in the view's manifest. The
    // layout comes from that entry instead of from numbers repeated here.
    return AtlasBattleView::sheet_region(*view._art_actor("bell_devourer"), row, frame);
}

const Vec2 FOOT(100.0f, 156.0f);

// Empty when the painting recorded no textured source, which lets a test tell "nothing drawn" from
// a wrong cell.
std::optional<Rect2> first_source(const view_probe::Painted &p) {
    const std::vector<Rect2> all = sources(p);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

} // namespace

TEST(AtlasHero, ClipsAndAges) {
    // setup works on a fresh view and a copied hero. dead says whether the body must be the sole
    // picture and the health bar absent.
    struct Row {
        const char *name;
        std::function<void(SheetView &, SnapshotHero &)> setup;
        Rect2 cell;
        bool dead;
    };
    const std::vector<Row> rows = {
        {"walked 24.706 native units",
         [](SheetView &v, SnapshotHero &h) {
             h.action = "move";
             // The walking frame comes from distance walked: 24.706 units land in frame 2, the
             // cell at (96, 64).
             v._gait_native_distance = 24.706;
         },
         hero_cell(1, 2), false},
        {"walking over a local attack",
         [](SheetView &v, SnapshotHero &h) {
             h.action = "move";
             v._gait_native_distance = 24.706;
             // This attack alone would show row 2, as the next case does, yet row 1 is expected:
             // movement wins over a local pose.
             v.pose("attack", 0.4, 0.2);
         },
         hero_cell(1, 2), false},
        {"a local attack half way", [](SheetView &v, SnapshotHero &) { v.pose("attack", 0.4, 0.2); },
         hero_cell(2, 2), false},
        {"the record's cast from its first frame", [](SheetView &, SnapshotHero &h) { h.action = "cast"; },
         hero_cell(3, 0), false},
        {"dead",
         [](SheetView &v, SnapshotHero &h) {
             h.hp = 0.0;
             v._hero_dead_age = 0.35;
         },
         hero_cell(5, 3), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new stage for each row keeps the gait distance, pose or death age of one row from
        // leaking into the next.
        SheetStage stage;
        SheetView &v = *stage.view;
        SnapshotHero hero = v.snapshot().hero;
        hero.class_id = "class_warden"; // its profile's actor has no sheet: drawn as ira
        // Set for the dead row as well, so the single-picture check there also shows that a shield
        // adds nothing to a corpse.
        hero.shield = 5.0;
        row.setup(v, hero);
        const view_probe::Painted p = v.paint([&] { v._draw_hero(FOOT, hero); });
        ASSERT_TRUE(first_source(p));
        EXPECT_EQ(*first_source(p), row.cell);
        // Dead: the body alone, no weapon, sheen or bars.
        EXPECT_EQ(sources(p).size() == 1u, row.dead);
        EXPECT_EQ(p.count(BattleView::HERO_HEALTH) > 0, !row.dead);
    }
    SheetStage stage;
    SnapshotHero hero = stage.view->snapshot().hero;
    hero.class_id = "class_warden";
    EXPECT_EQ(stage.view->_appearance_actor(hero), "ira");
    // A running timer under the key "hero" is enough to tint the body; the hero's record carries
    // no sign of the hit.
    stage.view->_hurt_timers["hero"] = 0.1;
    const view_probe::Painted hurt = stage.view->paint([&] { stage.view->_draw_hero(FOOT, hero); });
    EXPECT_TRUE(view_probe::Painted::near(hurt.first(DrawKind::Texture)->color, AtlasBattleView::HURT_TINT));
}

TEST(AtlasHero, WeaponFamiliesSidesAndGrips) {
    SheetStage stage;
    SheetView &v = *stage.view;
    // side is the drawn edge length and grip a point within it, so grips grow with the side: staff
    // 12 / 48 and sword 10 / 40 are both 0.25 across, and 37.5 / 48 and 31.25 / 40 are both
    // 0.78125 down.
    struct Row {
        const char *kind;
        const char *family;
        double side;
        Vec2 grip;
    };
    const std::vector<Row> rows = {
        {"staff", "staff", 48, {12.0f, 37.5f}}, // no staff grip in the document: the default
        {"dagger", "dagger", 28, {5.25f, 22.75f}}, {"sword", "sword", 40, {10.0f, 31.25f}},
        {"axe", "axe", 40, {12.5f, 30.0f}},        {"axe_and_dagger", "axe", 40, {12.5f, 30.0f}},
        {"club", "sword", 40, {10.0f, 31.25f}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        const AtlasBattleView::WeaponArt art = v._weapon_art_info(row.kind);
        ASSERT_TRUE(art);
        EXPECT_EQ(art.family, row.family);
        EXPECT_DOUBLE_EQ(art.side, row.side);
        EXPECT_NEAR(art.grip.x, row.grip.x, 1e-4);
        EXPECT_NEAR(art.grip.y, row.grip.y, 1e-4);
    }
    // Collection art overrides the kind asked for: "axe" now resolves to a sword of side 44 with
    // its grip 33 down. The lookup reads the live snapshot, so the change is made there.
    v.snap().hero.collection_weapon_art = "blade_01";
    const AtlasBattleView::WeaponArt blade = v._weapon_art_info("axe");
    EXPECT_EQ(blade.family, "sword");
    EXPECT_EQ(blade.collection_id, "blade_01");
    EXPECT_DOUBLE_EQ(blade.side, 44.0);
    EXPECT_NEAR(blade.grip.y, 33.0, 1e-4);
    EXPECT_TRUE(v.art_textures().contains("collection:blade_01"));

    // The idle pose of frame 0 holds the weapon at its grip, turned by the pose's angle.
    v.snap().hero.collection_weapon_art = "";
    SnapshotHero hero = v.snapshot().hero;
    // Time 0 pins the idle clip to frame 0, on which the checks of the witness below rely.
    v.set_time(0.0);
    const view_probe::Painted p = v.paint([&] { v._draw_hero(FOOT, hero); });
    // Painting the hero fills the witness in, so it can be read only after the paint above.
    ASSERT_FALSE(v.attachment_witness().empty());
    EXPECT_EQ(json::text(v.attachment_witness(), "body"), "ira");
    EXPECT_EQ(json::whole(v.attachment_witness(), "frame"), 0);
    EXPECT_EQ(json::list(v.attachment_witness(), "grip")[0].to_number<double>(), 6.0); // 30 - 24
    // The weapon is painted after the body, so its 32-texel icon is the last source recorded.
    EXPECT_EQ(sources(p).back(), Rect2(0, 0, 32, 32));
    // The hand follows the pose just drawn: 6 texels right of the cell's middle, times the drawn
    // scale, counted from the foot.
    const Vec2 hand = v._skill_weapon_position(FOOT);
    const double scale = json::num(v.attachment_witness(), "scale");
    EXPECT_NEAR(hand.x, FOOT.x + 6.0 * scale, 1e-4);
}

TEST(AtlasEnemies, ActorChoice) {
    SheetStage stage;
    SheetView &v = *stage.view;
    const Dict sheet_actor{
        {"file", "assets/presentation/actors/skeleton.png"},
        {"cell", numbers({40, 48})},
        {"pivot", numbers({20, 44})},
        {"animations", Dict{{"idle", Dict{{"row", 0}, {"count", 1}, {"fps", 1}, {"loop", true}}}}}};
    actor_manifest::add_actor(stage.tree, stage.folder.pack(), "vigil_shard", sheet_actor);
    Enemy shard;
    shard.visual_id = "vigil_shard";
    // Three of four layers are gone, so the shard asks for the _c3 sheet; while the manifest lacks
    // it, the plain name is used.
    shard.layers = 1;
    shard.layers_max = 4;
    EXPECT_EQ(v._enemy_art(shard), "vigil_shard");
    // Added after the view was made and after a first lookup, yet the next call finds it: the
    // earlier miss is not remembered.
    actor_manifest::add_actor(stage.tree, stage.folder.pack(), "vigil_shard_c3", sheet_actor);
    EXPECT_EQ(v._enemy_art(shard), "vigil_shard_c3");
    shard.layers = 4;
    EXPECT_EQ(v._enemy_art(shard), "vigil_shard");

    Enemy unlisted;
    unlisted.visual_id = "mossback";
    unlisted.fallback_enemy_id = "enemy_03";
    EXPECT_EQ(v._enemy_art(unlisted), "guardian");
    Enemy fast;
    fast.role = EnemyKind::Fast;
    EXPECT_EQ(v._enemy_art(fast), "hound");
    Enemy bell;
    bell.id = "boss_01";
    EXPECT_EQ(v._enemy_art(bell), "bell_devourer");
}

TEST(AtlasEnemies, ActionsTelegraphsAndMirroring) {
    SheetStage stage(true, true, fight({atlas_test::enemy("e1", "skeleton")}));
    SheetView &v = *stage.view;
    // Copied so that the cases below can alter variants of their own while keeping uid e1, which
    // is part of the forced attack's key.
    SnapshotEnemy e = v.snapshot().enemies[0];
    auto drawn = [&](const SnapshotEnemy &entry) {
        return first_source(v.paint([&] { v._draw_enemy(FOOT, entry); }));
    };
    EXPECT_EQ(drawn(e), skeleton_cell(0, 0));

    // Staggered over a forced attack: hurt, and the attack is gone.
    v.play_enemy_attack("e1");
    SnapshotEnemy staggered = e;
    staggered.enemy.stagger = 0.5;
    EXPECT_EQ(drawn(staggered), skeleton_cell(4, 0));
    // The paint above drops the attack, so it does not resume once the stagger is over.
    EXPECT_FALSE(v._forced_enemy_actions.contains("enemy:e1"));

    // Any boss casts under a telegraph unless a forced attack runs.
    SnapshotEnemy boss = e;
    boss.enemy.boss = true;
    v.snap().boss_telegraph.active = true;
    v.snap().boss_telegraph.boss_id = "someone_else";
    EXPECT_EQ(drawn(boss), skeleton_cell(3, 0));
    // The stagger erased the earlier attack, so a new one is started; at age 0.1 it shows the
    // second frame.
    v.play_enemy_attack("e1");
    v._forced_enemy_actions.at("enemy:e1").age = 0.1;
    EXPECT_EQ(drawn(boss), skeleton_cell(2, 1));

    // The bell boss casts only for its own telegraph, and then even over a forced attack.
    SnapshotEnemy bell = e;
    bell.enemy.id = "boss_01";
    bell.enemy.boss = true;
    // Back to the attack's start, hence frame 0. The telegraph still names someone_else, so the
    // bell boss attacks; that clip is row 3 of its own sheet but row 2 of the skeleton's.
    v._forced_enemy_actions.at("enemy:e1").age = 0.0;
    EXPECT_EQ(drawn(bell), bell_cell(v, 3, 0));
    v.snap().boss_telegraph.boss_id = "boss_01";
    EXPECT_EQ(drawn(bell), bell_cell(v, 4, 0));

    // Mirrored about the foot: the picture's left edge shows the cell's right edge.
    v.snap().boss_telegraph.active = false;
    SnapshotEnemy mirrored = e;
    mirrored.enemy.mirror_x = true;
    const view_probe::Painted p = v.paint([&] { v._draw_enemy(FOOT, mirrored); });
    const auto *body = p.first(DrawKind::Texture);
    ASSERT_NE(body, nullptr);
    const auto left = std::min_element(body->vertices.begin(), body->vertices.end(),
                                       [](const Vertex &a, const Vertex &b) { return a.pos.x < b.pos.x; });
    const auto right = std::max_element(body->vertices.begin(), body->vertices.end(),
                                        [](const Vertex &a, const Vertex &b) { return a.pos.x < b.pos.x; });
    EXPECT_GT(left->uv.x, right->uv.x);
    // The cell's pivot is its middle (vertices keep the replay's shift).
    EXPECT_NEAR((left->pos.x + right->pos.x) / 2.0f - SheetView::SHIFT, FOOT.x, 1.0f);
}

TEST(AtlasSpells, RowsPassesAndFade) {
    SheetStage stage;
    SheetView &v = *stage.view;
    // With a duration of 1 the age picks the column directly: 0.1 shows x 0, 0.5 shows x 128 and
    // 0.8 shows x 192.
    auto spell = [](const char *id, double age) {
        BattleView::SpellEffect s;
        s.id = id;
        s.position = Vec2(100, 150);
        s.target = Vec2(200, 150);
        s.age = age;
        s.duration = 1.0;
        return s;
    };
    // ground chooses the pass. The cases expect the ice spell in the other pass alone, skill_05 in
    // the ground pass alone and skill_03 in neither.
    auto painted = [&](const BattleView::SpellEffect &s, bool ground) {
        return v.paint([&] { v._draw_spell(s, ground); });
    };
    EXPECT_TRUE(painted(spell("skill_03", 0.5), false).calls.empty());
    EXPECT_TRUE(painted(spell("skill_03", 0.5), true).calls.empty());
    BattleView::SpellEffect ice = spell("skill_01", 0.5);
    ice.element = "ice";
    EXPECT_EQ(first_source(painted(ice, false)), Rect2(128, 64, 64, 64));
    EXPECT_TRUE(painted(ice, true).calls.empty());
    const view_probe::Painted late = painted(spell("skill_04", 0.8), false);
    ASSERT_NE(late.first(DrawKind::Texture), nullptr);
    EXPECT_EQ(late.first(DrawKind::Texture)->source, Rect2(192, 256, 64, 64));
    EXPECT_NEAR(late.first(DrawKind::Texture)->color.a, 0.704, 0.005);
    // Low effects thins the picture at the same age from 0.704 to 0.544, about 0.77 times.
    v.snap().low_effects = true;
    EXPECT_NEAR(painted(spell("skill_04", 0.8), false).first(DrawKind::Texture)->color.a, 0.544, 0.005);
    EXPECT_EQ(first_source(painted(spell("skill_05", 0.1), true)), Rect2(0, 320, 64, 64));
    EXPECT_TRUE(painted(spell("skill_05", 0.1), false).calls.empty());
}

TEST(AtlasRewards, MimicsEmbersAndPayout) {
    SheetStage stage;
    SheetView &v = *stage.view;
    auto cycle = [](int64_t n) {
        return FieldCycleCompleteEvent{.stage = 3,
                                       .cycle = n,
                                       .reward = Dict{{"gold", 12.0}},
                                       .visual = FieldRewardVisual{Point{200.0, 160.0}, "chest"}};
    };
    v.play_field_reward(cycle(1));
    v.play_field_reward(cycle(1));
    EXPECT_EQ(v.mimic_rewards().size(), 1u);
    v.play_field_reward(
        FieldCycleCompleteEvent{.stage = 3, .cycle = 2, .reward = {}, .visual = std::nullopt});
    EXPECT_EQ(v.mimic_rewards().size(), 1u); // no visual: nothing
    for (int64_t n = 2; n <= 4; ++n)
        v.play_field_reward(cycle(n));
    // Cycles 1 to 4 make four rewards, but the pool holds three.
    ASSERT_EQ(v.mimic_rewards().size(), 3u);
    EXPECT_DOUBLE_EQ(json::num(json::rec(v.mimic_rewards()[0].get_object(), "payout"), "gold"), 12.0);

    auto ember = [](int64_t amount) {
        SealEmberGainEvent gain;
        gain.amount = amount;
        gain.position = Point{200.0, 160.0};
        return gain;
    };
    v.play_seal_ember_gain(ember(0));
    EXPECT_TRUE(v.ember_rewards().empty());
    for (int i = 0; i < 9; ++i)
        v.play_seal_ember_gain(ember(1 + i));
    // Nine gains of 1 to 9 overflow the limit of eight. The oldest goes, so the first one left
    // carries amount 2.
    ASSERT_EQ(v.ember_rewards().size(), 8u);
    EXPECT_EQ(json::whole(v.ember_rewards()[0].get_object(), "amount"), 2);
    // Embers are over by 0.95 s while mimics last on; a further 0.25 s brings the total to 1.2 s
    // and ends those too.
    v._frame(0.95);
    EXPECT_TRUE(v.ember_rewards().empty());
    EXPECT_EQ(v.mimic_rewards().size(), 3u);
    v._frame(0.25);
    EXPECT_TRUE(v.mimic_rewards().empty());

    // Gold 0, ash iron 5, seal ember 2: two columns, the first 76 left of the foot.
    const Dict payout{{"gold", 0.0}, {"ash_iron", 5}, {"seal_ember", 2}};
    const view_probe::Painted p = v.paint([&] { v._draw_mimic_payout(Vec2(100, 150), 0.0, 1.0, payout); });
    std::vector<Rect2> icons;
    for (const auto &call : p.calls)
        if (call.kind == DrawKind::Texture && call.rect.size == Vec2(18, 18))
            icons.push_back(call.rect);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].position, Vec2(24, 45));
    EXPECT_EQ(icons[1].position, Vec2(100, 45));
    EXPECT_TRUE(v.paint([&] { v._draw_mimic_payout(Vec2(100, 150), 0.0, 1.0, Dict{}); }).calls.empty());

    // The closed chest is the mimic's first frame, 88 wide, its foot 88.5 % down.
    const view_probe::Painted chest = v.paint([&] { v._draw_mimic(Vec2(100, 150), 0.04, 1.0); });
    ASSERT_NE(chest.first(DrawKind::Texture), nullptr);
    EXPECT_EQ(chest.first(DrawKind::Texture)->source, Rect2(0, 0, 64, 80));
    // The 64 by 80 cell drawn 88 wide is 80 * 88 / 64 = 110 tall, so its top is at 150 - 97.35 =
    // 52.65.
    EXPECT_NEAR(chest.first(DrawKind::Texture)->rect.size.x, 88.0, 0.01);
    EXPECT_NEAR(chest.first(DrawKind::Texture)->rect.position.y, 150.0 - 0.885 * 110.0, 0.01);
}

TEST(AtlasRewards, AFieldChestWithoutItsSheetStillStandsInItsFootBox) {
    SheetStage stage(true, true, fight({}), false);
    SnapshotEnemy chest = view_probe::foe("c1", 200.0);
    chest.enemy.field_chest = true;
    const view_probe::Painted p = stage.view->paint([&] { stage.view->_draw_enemy(FOOT, chest); });
    ASSERT_GT(p.count(DrawKind::Rect), 3);
    // From (80, 126) to (120, 162): 20 to either side of the foot, 30 above it and 6 below.
    const Rect2 box(FOOT + Vec2(-20.0f, -30.0f), Vec2(40.0f, 36.0f));
    for (const auto &call : p.calls) {
        if (call.kind == DrawKind::Rect) {
            EXPECT_TRUE(box.contains(call.rect.position) && box.contains(call.rect.position + call.rect.size))
                << call.describe();
        }
    }
}

TEST(AtlasBanner, FontFollowsTheFlashBand) {
    // 40 is 0.16 of 250, but that share would give 16 for 100 and 80 for 500: the size does not
    // follow it at the ends.
    EXPECT_EQ(AtlasBattleView::banner_font_size(100), 28);
    EXPECT_EQ(AtlasBattleView::banner_font_size(250), 40);
    EXPECT_EQ(AtlasBattleView::banner_font_size(500), 64);
}

TEST(AtlasFallback, EveryPainterWithoutArtPaintsTheProceduralFigure) {
    SheetStage atlas(false, true, fight({atlas_test::enemy("e1", "skeleton")}));
    // The plain base view supplies the reference log; it gets the same fight as the atlas view
    // without art.
    view_probe::Stage<view_probe::Probe> base(Vec2(320, 200), fight({atlas_test::enemy("e1", "skeleton")}));
    SnapshotEnemy enemy = atlas.view->snapshot().enemies[0];
    SnapshotEnemy bell = enemy;
    bell.enemy.id = "boss_01";
    bell.enemy.boss = true;
    BattleView::SpellEffect spell;
    spell.id = "skill_01";
    spell.position = Vec2(100, 150);
    spell.target = Vec2(200, 150);
    spell.age = 0.4;
    spell.duration = 1.0;
    const Dict minion{{"hp", 5.0}, {"max_hp", 10.0}, {"time", 3.0}};
    const SnapshotHero hero = atlas.view->snapshot().hero;
    struct Row {
        const char *name;
        std::function<void(BattleView &)> paint;
    };
    const std::vector<Row> rows = {
        {"hero", [&](BattleView &v) { v._draw_hero(FOOT, hero); }},
        {"weapon", [&](BattleView &v) { v._draw_weapon(FOOT, "axe", true); }},
        {"enemy", [&](BattleView &v) { v._draw_enemy(FOOT, enemy); }},
        {"bell boss", [&](BattleView &v) { v._draw_boss(FOOT, bell); }},
        {"minion", [&](BattleView &v) { v._draw_minion(FOOT, minion); }},
        {"spell", [&](BattleView &v) { v._draw_spell(spell, false); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The reference has to hold something, or two empty logs would compare equal.
        const std::string want = base.view->paint([&] { row.paint(*base.view); }).log();
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(atlas.view->paint([&] { row.paint(*atlas.view); }).log(), want);
    }
    EXPECT_EQ(atlas.view->raster_draws(), 0);
}

TEST(AtlasRemnants, CorpsesFadeOnTheirDeathClipAndTheMinionStrikes) {
    SheetStage stage(true, true, fight({atlas_test::enemy("e1", "skeleton")}));
    SheetView &v = *stage.view;
    v.play_death(DeathEvent{.is_hero = false, .uid = "e1", .position = {200.0, 160.0}, .beat = std::nullopt});
    ASSERT_EQ(v.corpse_pool().size(), 1u);
    // The living painter leaves a dead uid to its corpse.
    EXPECT_TRUE(v.paint([&] { v._draw_enemy(FOOT, v.snapshot().enemies[0]); }).calls.empty());
    v._frame(0.2);
    const view_probe::Painted young = v.paint([&] { v._draw_ground_remnants(); });
    ASSERT_TRUE(first_source(young));
    EXPECT_EQ(*first_source(young), skeleton_cell(5, 2));
    EXPECT_GT(young.count(AtlasBattleView::BLOOD), 0); // the bar drains for 0.25 s
    const double life = v.corpse_pool().front().life;
    // Brings the corpse to 0.15 s before the end of its life, counting the 0.2 s already run. An
    // alpha of 0.5 there means half of the fade is still to come.
    v._frame(life - 0.2 - 0.15);
    const view_probe::Painted fading = v.paint([&] { v._draw_ground_remnants(); });
    ASSERT_NE(fading.first(DrawKind::Texture), nullptr);
    EXPECT_EQ(fading.first(DrawKind::Texture)->source, skeleton_cell(5, 5)); // the last frame held
    EXPECT_NEAR(fading.first(DrawKind::Texture)->color.a, 0.5, 0.02);
    EXPECT_EQ(fading.count(AtlasBattleView::BLOOD), 0);

    // A minion sheet shows its attack for 0.4 s after the cue, then idles.
    const Dict minion{{"hp", 5.0}, {"max_hp", 10.0}, {"time", 3.0}};
    // The minion painter looks for an actor named wraith. Reusing the skeleton's entry under that
    // name lets skeleton_cell check its frames.
    actor_manifest::add_actor(stage.tree, stage.folder.pack(), "wraith", *v._art_actor("skeleton"));
    v.play_minion_attack();
    EXPECT_EQ(first_source(v.paint([&] { v._draw_minion(FOOT, minion); })), skeleton_cell(2, 0));
    v._frame(0.45);
    // Only the row is compared: y 0 is the idle clip, whichever frame the minion's time picks.
    EXPECT_EQ(first_source(v.paint([&] { v._draw_minion(FOOT, minion); }))->position.y, 0.0f);
}
