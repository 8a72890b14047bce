// The mounted beast and the arena rival of the two-hand layer, over the build's packaged root with
// artgen's paper-doll and beast art: the beast's fade and slide, one beast at a time, its front kept
// clear of the hero, and the rival's mirrored figure, sword, held death clip and safe look.

#include "atlas_fixture.h"

#include "engine/platform.h"
#include "game/content_db.h"
#include "presentation/reed_archer_battle_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The using declaration makes the forced actions public, so a test can put an enemy in the middle
// of a swing without playing an attack.
class Leaf : public view_probe::ProbeOf<ReedArcherBattleView> {
public:
    using AtlasBattleView::_forced_enemy_actions;
};

// The shipped content, whose ride art the view reads.
const ContentDB &ride_content() {
    // Function statics are built once, in this order, and shared by the stages; the database is
    // constructed from the pack, so the pack must come first.
    static PackFileSystem pack{DRAVIK_PACK_DIR};
    static const ContentDB db{pack};
    return db;
}

// A leaf view over the packaged root and its content, its first snapshot the hero with a beast index.
struct RideStage {
    // Declaration order matters: the cache is built on the pack and the clock, and the tree comes
    // after all three, so it is destroyed before them. The tree makes the view; the pointer only
    // refers to it.
    PackFileSystem pack{DRAVIK_PACK_DIR};
    ManualClock clock;
    ResourceCache cache{pack, clock};
    FixedPlatform platform;
    Tree tree;
    Leaf *view = nullptr;

    explicit RideStage(int64_t mount,
                       std::vector<SnapshotEnemy> enemies = {atlas_test::enemy("e1", "skeleton")}) {
        platform.is_headless = true;
        tree.set_platform(&platform);
        tree.set_service<ResourceCache>(&cache);
        view = tree.root().make_child<Leaf>();
        // World, paper-doll documents and size are given before the first snapshot, so that
        // snapshot already finds the art. The frame of zero length then lets the view take it in
        // without advancing any fade: a hero mounted from the start has blend 1 at once.
        view->set_world(nullptr, &ride_content());
        atlas_test::hand_paperdoll_documents(*view, pack);
        view->set_size({320, 200});
        view->set_snapshot(fight(mount, std::move(enemies)));
        view->_frame(0.0);
    }
    // Withdraws the cache from the tree while both still exist.
    ~RideStage() { tree.set_service<ResourceCache>(nullptr); }
    static BattleSnapshot fight(int64_t mount, std::vector<SnapshotEnemy> enemies) {
        BattleSnapshot s = atlas_test::fight(std::move(enemies));
        s.hero.gender = "male";
        s.hero.weapon_type = "sword";
        s.hero.mount = mount;
        return s;
    }
    // Starts from the plain fight with the enemies the view already has, so only the mount and
    // what edit changes differ. edit runs last and can override the mount, as the row with beast 7
    // does.
    void snapshot(int64_t mount, const std::function<void(BattleSnapshot &)> &edit = {}) {
        BattleSnapshot s = fight(mount, view->snapshot().enemies);
        if (edit)
            edit(s);
        view->set_snapshot(s);
    }
    Leaf &v() { return *view; }
    // The witness is filled in by painting, so it has to be read after a draw. Tests that compare
    // two moments copy it, since the next draw renews the record.
    const TwoHandView::RideWitness &draw_ground() {
        v().paint([&] { v()._draw_ground_remnants(); });
        return v().ride_witness();
    }
    // The height of the drawn body in world units, by which the expected distances are scaled.
    // Without two-hand art it falls back to a body of 56.
    double unit() {
        const double body = v().two_hand() ? v().two_hand()->body_height_world : 56.0;
        return body * v()._arena_body_scale();
    }
};

} // namespace

TEST(RideBeast, MountingFadesInSlidingFromBehindAndDismountingFadesOut) {
    RideStage stage(0);
    EXPECT_DOUBLE_EQ(stage.v().ride_blend(), 0.0);
    EXPECT_FALSE(stage.draw_ground().drawn);
    stage.snapshot(1);
    // The whole fade lasts 0.24 s, so 0.06 s is a quarter of it. The alpha is already 0.5 by then:
    // the beast becomes visible faster than it slides in.
    stage.v()._frame(0.06);
    const TwoHandView::RideWitness quarter = stage.draw_ground();
    ASSERT_TRUE(quarter.drawn);
    EXPECT_NEAR(stage.v().ride_blend(), 0.25, 1e-9);
    EXPECT_FLOAT_EQ(quarter.alpha, 0.5f);
    // Measured from the follow point, so movement of that point does not count as slide.
    const double slide = quarter.dest.position.x - quarter.follow.x;
    stage.v()._frame(0.18);
    const TwoHandView::RideWitness full = stage.draw_ground();
    EXPECT_DOUBLE_EQ(stage.v().ride_blend(), 1.0);
    EXPECT_FLOAT_EQ(full.alpha, 1.0f);
    // At a quarter the beast stood three quarters of the 26-unit slide further back.
    EXPECT_NEAR((full.dest.position.x - full.follow.x) - slide, 0.75 * 26.0 * stage.unit() / 44.5, 1e-3);
    stage.snapshot(0);
    // Fading out takes the same 0.24 s: half is left after 0.12 s, and after the next 0.12 s
    // nothing is drawn.
    stage.v()._frame(0.12);
    EXPECT_NEAR(stage.v().ride_blend(), 0.5, 1e-9);
    stage.v()._frame(0.12);
    EXPECT_FALSE(stage.draw_ground().drawn);
}

TEST(RideBeast, OneBeastAtATimeAndGoneOnDeathOrScenery) {
    RideStage stage(1);
    EXPECT_DOUBLE_EQ(stage.v().ride_blend(), 1.0); // mounted from the first snapshot
    stage.snapshot(2);
    // Five frames make 0.25 s, just past the fade of 0.24 s, so the blend stops at 0. The old
    // beast is still the one reported at that moment; the change to beast 2 comes only with the
    // following frame, so the two are never blended.
    for (int i = 0; i < 5; ++i) {
        stage.v()._frame(0.05);
        EXPECT_EQ(stage.v().ride_beast(), 1);
    }
    EXPECT_DOUBLE_EQ(stage.v().ride_blend(), 0.0);
    stage.v()._frame(0.05);
    EXPECT_EQ(stage.v().ride_beast(), 2);
    stage.v()._frame(0.24);
    EXPECT_DOUBLE_EQ(stage.v().ride_blend(), 1.0);
    EXPECT_EQ(stage.draw_ground().beast, 2);

    struct Row {
        const char *name;
        std::function<void(BattleSnapshot &)> edit;
    };
    const Row rows[] = {
        {"the hero dies", [](BattleSnapshot &s) { s.hero.hp = 0.0; }},
        {"scenery only", [](BattleSnapshot &s) { s.environment_only = true; }},
        {"a beast without ride art", [](BattleSnapshot &s) { s.hero.mount = 7; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RideStage s(1);
        s.snapshot(1, row.edit);
        // One full fade. These cases take the beast away by the same fade as dismounting, so the
        // check comes after its end.
        s.v()._frame(0.24);
        EXPECT_DOUBLE_EQ(s.v().ride_blend(), 0.0);
        EXPECT_FALSE(s.draw_ground().drawn);
    }
}

TEST(RideBeast, AFarFrontIsKeptSixteenUnitsBehindTheHero) {
    RideStage stage(1);
    const TwoHandView::RideWitness w = stage.draw_ground();
    ASSERT_TRUE(w.drawn);
    // The row is looked up by mount index, and front_px is optional; both are required here
    // because the expected gap is worked out from them.
    const beasts::RideRow *found = TwoHandView::mount_row(&ride_content(), 1);
    ASSERT_TRUE(found && found->front_px);
    const beasts::RideRow &row = *found;
    // k turns a pixel of the beast's picture into world units, and u scales distances that are
    // given for a body 56 units high.
    const double k = stage.unit() * row.scale / row.cell;
    const double u = stage.unit() / 56.0;
    const Vec2 hero = stage.v()._render_position("hero", stage.v()._hero_position(stage.v().snapshot().hero));
    // The gap grows only when the front reaches too far. At u = 1, a front 10 units ahead of the
    // seat needs 10 + 16 = 26, so the plain 30 holds; one 40 units ahead needs 56 and pushes the
    // beast back. The two meet at 14 units.
    const double gap = std::max(30.0 * u, (*row.front_px - row.seat_x) * k + 16.0 * u);
    EXPECT_NEAR(hero.x - w.follow.x, gap, 1e-3);
    // The beast's front pixel stands 16 units behind the hero's foot.
    EXPECT_NEAR(hero.x - (w.dest.position.x + *row.front_px * k), 16.0 * u, 1e-3);
    // The second beast has no front: the plain gap.
    RideStage elk(2);
    const TwoHandView::RideWitness e = elk.draw_ground();
    EXPECT_NEAR(hero.x - e.follow.x, 30.0 * u, 1e-3);
}

TEST(ArenaRival, WeaponsAndLooksFromAnotherPlayerReadSafely) {
    PackFileSystem files(DRAVIK_PACK_DIR);
    std::vector<std::string> errors;
    const paperdoll_look::Look pack = paperdoll_look::read(files, errors);
    ASSERT_TRUE(errors.empty());
    // The sword every unknown name falls back to. It must not be empty, or the comparisons below
    // could pass with no sword at all.
    const std::string bare = paperdoll_look::sword_for_weapon(pack, paperdoll_look::BARE_HANDS_WEAPON);
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(TwoHandView::arena_sword(pack, "immortal_lastlight"),
              paperdoll_look::sword_for_weapon(pack, paperdoll_look::IMMORTAL_WEAPON));
    // An unknown name, a path, an empty string and a format pattern all end at the bare-hands
    // sword; none is an error.
    for (const char *weapon : {"no_such_weapon", "../x", "", "weapon_%s"}) {
        SCOPED_TRACE(weapon);
        EXPECT_EQ(TwoHandView::arena_sword(pack, weapon), bare);
    }
    // The look as received, then the look expected after cleaning.
    struct Row {
        Enemy::ArenaLook look, safe;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {{"female", 4.7, "weapon_rare_g2"}, {"female", 4.0, "weapon_rare_g2"}},
        {{"other", nan, "../x"}, {"male", 0.0, ""}},
        {{"male", 5000.0, "a b"}, {"male", 999.0, ""}},
        {{"", -3.0, std::string(49, 'a')}, {"male", 0.0, ""}},
        {{"male", std::numeric_limits<double>::infinity(), "w"}, {"male", 0.0, "w"}},
    };
    // An unknown gender becomes "male". The number loses its fraction and is held to 0 to 999: 4.7
    // gives 4, -3 gives 0, 5000 gives 999. Infinity gives 0 and not 999, so non-finite values have
    // to be dealt with before the upper limit. Names with a slash, a space or 49 letters are
    // emptied.
    for (const Row &r : rows)
        EXPECT_EQ(TwoHandView::safe_arena_look(r.look), r.safe);
}

TEST(ArenaRival, DrawnMirroredWithItsSwordAndHeldDeadWithoutABar) {
    SnapshotEnemy rival = atlas_test::enemy("r1", "skeleton", 220);
    rival.enemy.mirror_x = true;
    rival.enemy.swing_combo = 2;
    // Broken values on purpose: the drawing has to cope with them too, and the sword check below
    // expects the result for an empty weapon name.
    rival.enemy.arena_look = Enemy::ArenaLook{"male", std::numeric_limits<double>::quiet_NaN(), "../x"};
    RideStage stage(0, {rival});
    EXPECT_DOUBLE_EQ(stage.v()._front_clearance(rival.enemy), 0.0);
    view_probe::Painted alive = stage.v().paint([&] { stage.v()._draw_enemy(Vec2(220, 156), rival); });
    const TwoHandView::RivalWitness w = stage.v().rival_witness();
    ASSERT_TRUE(w.drawn);
    EXPECT_TRUE(w.paperdoll);
    EXPECT_TRUE(w.bar);
    std::vector<std::string> errors;
    EXPECT_EQ(w.sword, TwoHandView::arena_sword(paperdoll_look::read(stage.pack, errors), ""));
    // The sword that was drawn must also be listed among the view's rival swords.
    EXPECT_TRUE(stage.v().rival_swords.contains(w.sword));
    // The figure faces the hero: the fist, on the right of the body frame, lands left of the foot.
    const RecordingBackend::Call *body = nullptr;
    int fist_rows = 0, mirrored_rows = 0;
    for (const auto &call : alive.calls) {
        if (call.kind != DrawKind::Texture)
            continue;
        // The first texture call as wide as the body image is taken as the body. The pointer stays
        // valid because alive owns the calls through the rest of the test.
        if (!body && call.source.size.x == float(TwoHandView::BODY_IMAGE_SIDE)) {
            body = &call;
            continue;
        }
        // The fist is drawn again after the body, as strips one pixel high from the same texture,
        // taken from right of x = 140.
        if (body && call.texture_id == body->texture_id && call.source.position.x > 140.0f &&
            call.source.size.y == 1.0f) {
            ++fist_rows;
            // Adds 1 when the strip's right edge lies left of the body's middle, which is where
            // mirroring puts a fist from the right side.
            mirrored_rows +=
                call.rect.position.x + call.rect.size.x < body->rect.position.x + body->rect.size.x / 2;
        }
    }
    ASSERT_NE(body, nullptr);
    // Without this the equality below would also hold at 0 = 0, with no fist found.
    EXPECT_GT(fist_rows, 0);
    EXPECT_EQ(mirrored_rows, fist_rows);

    // A swing plays its combo clip.
    stage.v()._forced_enemy_actions["enemy:r1"] = AtlasBattleView::ForcedAction{0.1, 0.4};
    stage.v().paint([&] { stage.v()._draw_enemy(Vec2(220, 156), rival); });
    // The clip number comes from swing_combo, set to 2 at the top.
    EXPECT_EQ(stage.v().rival_witness().clip, "combo2");
    // Otherwise the forced swing would still be in place for the death drawings.
    stage.v()._forced_enemy_actions.clear();

    rival.enemy.hp = 0.0;
    // The view works from its own snapshot, so a change to the local rival reaches it only when
    // sent again.
    stage.snapshot(0, [&](BattleSnapshot &s) { s.enemies = {rival}; });
    // 40 frames of 0.05 s bring the death clock to 2 s, long enough for the clip to have reached
    // its last frame, where it must stay.
    for (int i = 0; i < 40; ++i)
        stage.v()._frame(0.05);
    EXPECT_NEAR(stage.v().rival_death_clock(), 2.0, 1e-9);
    stage.v().paint([&] { stage.v()._draw_enemy(Vec2(220, 156), rival); });
    const TwoHandView::RivalWitness dead = stage.v().rival_witness();
    ASSERT_TRUE(dead.drawn);
    EXPECT_EQ(dead.clip, "death");
    const TwoHandView::Clip *death = stage.v()._pd_model(dead.model)->model.clip("death");
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(dead.frame, int(death->frames.size()) - 1);
    EXPECT_FALSE(dead.bar);
    // A living rival again starts the clock over.
    rival.enemy.hp = 5.0;
    stage.snapshot(0, [&](BattleSnapshot &s) { s.enemies = {rival}; });
    stage.v()._frame(0.05);
    // Exactly 0 and not 0.05: the frame with a living rival resets the clock instead of adding to
    // it, so a later death plays from the start.
    EXPECT_DOUBLE_EQ(stage.v().rival_death_clock(), 0.0);
}

TEST(ArenaRival, PaintingTheRivalLeavesTheHerosPainterRecord) {
    SnapshotEnemy rival = atlas_test::enemy("r1", "skeleton", 220);
    rival.enemy.mirror_x = true;
    // Female, while the stage's hero is male, so a record overwritten by the rival's painting
    // would show another body.
    rival.enemy.arena_look = Enemy::ArenaLook{"female", 0.0, ""};
    RideStage stage(0, {rival});
    stage.v().paint([&] { stage.v()._draw_hero(Vec2(100, 156), stage.v().snapshot().hero); });
    // A copy, since a reference could follow the view's record and then compare it with itself.
    const TwoHandView::PainterWitness hero = stage.v().pd_witness();
    ASSERT_FALSE(hero.body.empty());
    stage.v().paint([&] { stage.v()._draw_enemy(Vec2(220, 156), rival); });
    ASSERT_TRUE(stage.v().rival_witness().drawn);
    EXPECT_EQ(stage.v().pd_witness().body, hero.body);
    EXPECT_EQ(stage.v().pd_witness().sword, hero.sword);
}
