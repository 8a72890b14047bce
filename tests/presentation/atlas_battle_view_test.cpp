// The atlas view's shared manifest, its snapshot intake and cues: corpses and their lives, the rime
// bindings and their frames, the attempt reset, regions, the boss reveal, the skill routes, the
// dash, the minion's exit, and the procedural fallback without a manifest.

#include "atlas_fixture.h"
#include "pack_fixture.h"

#include "combat/combat_events.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace atlas_test;
using presentation_test::PackFolder;

namespace {

// Only the uid and the position are set; the other fields keep their defaults. The uid is what the
// bindings are checked by.
Enemy target(const std::string &uid, double x) {
    Enemy e;
    e.uid = uid;
    e.position = Point{x, 160.0};
    return e;
}

// Builds a cast that the rime route accepts when the uid and the target list are not empty. Tests
// spoil one of these parts at a time to see the cast refused.
SkillEvent rime_cast(const std::string &uid, std::vector<Enemy> targets) {
    SkillEvent e;
    e.id = "skill_02";
    e.skill_action_uid = uid;
    e.element = "ice";
    e.targets = std::move(targets);
    return e;
}

// Answers a rime cast: the action uid must be that of the cast and the target uid that of a bound
// target for the hit to reach its binding.
HitEvent rime_hit(const std::string &uid, const std::string &target_uid) {
    HitEvent h;
    h.skill_id = "skill_02";
    h.skill_action_uid = uid;
    h.target_uid = target_uid;
    h.amount = 5.0;
    h.position = Point{210.0, 160.0};
    return h;
}

// The position defaults to the origin, for tests in which the place of the fall doesn't matter.
DeathEvent death(const std::string &uid, Point at = {}) {
    return DeathEvent{.is_hero = false, .uid = uid, .position = at, .beat = std::nullopt};
}

// Names a single target by uid and leaves the target list empty; a test that needs the list fills
// it in afterwards.
SkillEvent cast_at(const std::string &id, const std::string &target, const std::string &uid) {
    SkillEvent e;
    e.id = id;
    e.target_uid = target;
    e.skill_action_uid = uid;
    return e;
}

// A rime sheet of eight 8-pixel frames in one row and its frame map.
void write_rime_art(PackFolder &folder) {
    // The sheet is 64 by 8 pixels, so frame i of the map starts at x = 8 * i and the last one, 7,
    // ends exactly at the right edge.
    folder.put_image(AtlasBattleView::RIME_SHEET, Image(64, 8, WHITE));
    List frames;
    for (int i = 0; i < 8; ++i)
        frames.push_back(Dict{{"frame", Dict{{"x", 8 * i}, {"y", 0}, {"w", 8}, {"h", 8}}}});
    folder.put(AtlasBattleView::RIME_MAP, json::print(Value(Dict{{"frames", frames}})).text);
}

// Renders a node into a recording backend and returns each call as text, so that two views can be
// compared call by call. Callers update the view's draw list first, since this function does not.
std::vector<std::string> recorded(Node &view, Vec2 size) {
    RecordingBackend rec(Vec2i{int(size.x), int(size.y)});
    rec.begin_frame(BLACK);
    render_canvas(view, rec);
    std::vector<std::string> out;
    for (const RecordingBackend::Call &call : rec.calls())
        out.push_back(call.describe());
    return out;
}

} // namespace

TEST(ActorManifest, OneDocumentPerTreeLookedForUntilItParses) {
    PackFolder folder;
    Tree tree;
    EXPECT_TRUE(actor_manifest::doc(tree, folder.pack()).empty());
    EXPECT_TRUE(actor_manifest::cached(&tree).empty()); // nothing kept: the next call looks again
    // Broken JSON is not kept either, so the corrected file written next is still picked up.
    folder.put(std::string(actor_manifest::PATH), "{\"actors\": [1, 2");
    EXPECT_TRUE(actor_manifest::doc(tree, folder.pack()).empty());
    // This text parses, so the document is now kept even though its actors entry has the wrong
    // type.
    folder.put(std::string(actor_manifest::PATH), R"({"actors": [1, 2]})");
    EXPECT_FALSE(actor_manifest::doc(tree, folder.pack()).empty());
    EXPECT_TRUE(actor_manifest::actors(tree, folder.pack()).empty()); // a list is no actor table
    // Without this the kept document would go on being served and the new file below would not be
    // read.
    actor_manifest::forget(tree);

    folder.put(std::string(actor_manifest::PATH), R"({"actors": {"ira": {"file": "a.png"}}})");
    // The address is taken because the point is identity: both readers must return the very same
    // object and not equal copies.
    const Dict *first = &actor_manifest::doc(tree, folder.pack());
    EXPECT_EQ(first, &actor_manifest::cached(&tree));
    EXPECT_TRUE(actor_manifest::actors(tree, folder.pack()).contains("ira"));
    // Kept once: the file is not read again.
    folder.remove(std::string(actor_manifest::PATH));
    EXPECT_TRUE(actor_manifest::actors(tree, folder.pack()).contains("ira"));
    // An actor added through one reader is seen by every other in the tree, and by no other tree.
    actor_manifest::add_actor(tree, folder.pack(), "mire_mudjaw", Dict{{"file", "m.png"}});
    // The file has been removed by now, so the new actor can only come from the document kept in
    // the tree.
    EXPECT_NE(actor_manifest::cached_actor(&tree, "mire_mudjaw"), nullptr);
    EXPECT_TRUE(actor_manifest::actors(tree, folder.pack()).contains("mire_mudjaw"));
    Tree other;
    EXPECT_EQ(actor_manifest::cached_actor(&other, "mire_mudjaw"), nullptr);
    // A null tree is allowed and reads as an empty document.
    EXPECT_TRUE(actor_manifest::cached(nullptr).empty());
}

TEST(ActorManifest, TheViewReadsTheSameDocument) {
    PackFolder folder;
    folder.put(std::string(actor_manifest::PATH), R"({"actors": {"skeleton": {"pivot": [24, 150]}}})");
    ManualClock clock;
    ResourceCache cache(folder.pack(), clock);
    Stage stage(Vec2(320, 200), fight({}), &cache);
    Atlas &v = *stage.view;
    // Compares addresses: the view has to use the tree's shared document, or an actor added later
    // through another reader would not reach it.
    EXPECT_EQ(&v._art(), &actor_manifest::doc(stage.tree, folder.pack()));
    ASSERT_NE(v._art_actor("skeleton"), nullptr);
    actor_manifest::add_actor(stage.tree, folder.pack(), "reed_archer_stage27",
                              Dict{{"pivot", numbers({30, 60})}});
    EXPECT_NE(v._art_actor("reed_archer_stage27"), nullptr);
    // The actor was added after the view was built and still measures 60, the second number of its
    // pivot.
    EXPECT_DOUBLE_EQ(v._actor_top("reed_archer_stage27"), 60.0);
}

TEST(AtlasDeaths, ThePoolKeepsTwelveAndEachUidDiesOnce) {
    std::vector<SnapshotEnemy> foes;
    for (int i = 1; i <= 13; ++i)
        foes.push_back(view_probe::foe("e" + std::to_string(i), 180.0 + 5 * i));
    Stage stage(Vec2(320, 200), fight(foes));
    Atlas &v = *stage.view;
    // Cast before the deaths, so that an effect is under way towards e5 when it falls.
    v.play_skill(cast_at("skill_01", "e5", "u1"));
    ASSERT_EQ(v.spell_effects().size(), 1u);
    for (int i = 1; i <= 13; ++i)
        v.play_death(death("e" + std::to_string(i), Point{200.0, 160.0}));
    // Thirteen deaths against a limit of twelve: the oldest corpse, e1, is dropped from the front
    // and the newest stays at the back.
    ASSERT_EQ(v.corpse_pool().size(), 12u);
    EXPECT_EQ(v.corpse_pool().front().data.enemy.uid, "e2");
    EXPECT_EQ(v.corpse_pool().back().data.enemy.uid, "e13");
    // The effect in flight at e5 ends where e5 fell.
    const auto &corpse_e5 = v.corpse_pool()[3];
    // With e1 gone the pool starts at e2, which puts e5 at index 3. The ASSERT guards that
    // arithmetic before the positions are compared.
    ASSERT_EQ(corpse_e5.data.enemy.uid, "e5");
    EXPECT_EQ(v.spell_effects()[0].target_final->position, corpse_e5.position);

    // A second death of e13 and the death of a uid that was not in the snapshot must both leave
    // the pool as it is.
    v.play_death(death("e13"));
    v.play_death(death("zz"));
    EXPECT_EQ(v.corpse_pool().size(), 12u);
    EXPECT_EQ(v.corpse_pool().back().data.enemy.uid, "e13");
    // The set of dead uids is not trimmed with the pool: e1 has lost its corpse but still counts
    // as dead, which makes 13.
    EXPECT_EQ(v.dead_uids().size(), 13u);
    EXPECT_FALSE(v.dead_uids().contains("zz"));

    // A new stage starts with an empty field.
    BattleSnapshot next = fight(foes);
    // The stage number is the only thing that differs from the first snapshot; the same foes come
    // back and must be able to die again.
    next.stage = 4;
    v.set_snapshot(next);
    EXPECT_TRUE(v.corpse_pool().empty());
    EXPECT_TRUE(v.dead_uids().empty());
}

TEST(AtlasDeaths, CorpseLivesFollowTheDeathClip) {
    // Gives an ordinary actor a death clip that does not loop and lasts count / fps seconds: 8 /
    // 10 is 0.8 and 12 / 8 is 1.5.
    auto with_death = [](double count, double fps) {
        Dict a = actor({24, 58});
        a["animations"].as_object()["death"] =
            Dict{{"row", 5}, {"count", count}, {"fps", fps}, {"loop", false}};
        return a;
    };
    const Dict actors =
        Dict{{"nodeath", actor({24, 58})}, {"eight", with_death(8, 10)}, {"twelve", with_death(12, 8)}};
    Stage stage(Vec2(320, 200), fight({enemy("t", "twelve")}), nullptr, actors);
    Atlas &v = *stage.view;
    struct Row {
        const char *actor;
        double clip;
        double life;
    };
    // The lives fit the clip plus 0.5 s with a floor of 1.3 s: no clip gives 1.3, a clip of 0.8
    // just reaches 1.3, and one of 1.5 gives 2.0.
    for (const Row &row : {Row{"nodeath", 0.0, 1.3}, Row{"eight", 0.8, 1.3}, Row{"twelve", 1.5, 2.0}}) {
        SCOPED_TRACE(row.actor);
        EXPECT_NEAR(v._death_seconds(row.actor), row.clip, 1e-12);
        EXPECT_NEAR(AtlasBattleView::corpse_life(v._death_seconds(row.actor)), row.life, 1e-12);
    }
    v.play_death(death("t"));
    ASSERT_EQ(v.corpse_pool().size(), 1u);
    EXPECT_DOUBLE_EQ(v.corpse_pool()[0].life, 2.0);
    // Steps to just before and just after the life of 2.0 s: at 1.9 the corpse is still there, at
    // 2.1 it is gone.
    v._frame(1.9);
    EXPECT_EQ(v.corpse_pool().size(), 1u);
    v._frame(0.2);
    EXPECT_TRUE(v.corpse_pool().empty());
}

TEST(AtlasRime, BindsThreeDistinctTargetsAndShowsTheirFrames) {
    PackFolder folder;
    write_rime_art(folder);
    ManualClock clock;
    ResourceCache cache(folder.pack(), clock);
    Stage stage(Vec2(320, 200), fight({}), &cache);
    Atlas &v = *stage.view;
    // Checks that the map was read before frames are counted; the steps below rely on all eight
    // being there.
    ASSERT_EQ(v.rime_map().size(), 8u);
    // A is listed twice and takes a single binding, so B and C fill the other two and D, the
    // fourth distinct target, is left out.
    v.play_skill(rime_cast(
        "r1", {target("A", 200), target("A", 200), target("B", 210), target("C", 220), target("D", 230)}));
    ASSERT_EQ(v.rime_bindings().size(), 3u);
    EXPECT_EQ(v.rime_bindings()[0].target_uid, "A");
    EXPECT_EQ(v.rime_bindings()[1].target_uid, "B");
    EXPECT_EQ(v.rime_bindings()[2].target_uid, "C");
    EXPECT_EQ(v.action(), "cast");
    // The same cast again binds nothing more.
    v.play_skill(rime_cast("r1", {target("D", 230)}));
    EXPECT_EQ(v.rime_bindings().size(), 3u);

    // Unanswered: frame 0 for 0.05 s, frame 1 until 0.35 s, then 7 until dropped at 0.4 s.
    struct Step {
        double advance;
        int frame;
    };
    // The advances add up to ages of 0, 0.04, 0.06, 0.34 and 0.36 s, which fall on either side of
    // the changes at 0.05 and 0.35. The next advance, to 0.41, passes the end.
    for (const Step &step : {Step{0.0, 0}, Step{0.04, 0}, Step{0.02, 1}, Step{0.28, 1}, Step{0.02, 7}}) {
        v._frame(step.advance);
        EXPECT_EQ(v.rime_frame(v.rime_bindings()[0]), step.frame) << v.time();
    }
    v._frame(0.05);
    EXPECT_TRUE(v.rime_bindings().empty());

    // Answered: the hit shows frame 2 first, whatever the clock, then counts on from the contact.
    v.play_skill(rime_cast("r2", {target("A", 200)}));
    // No world is set in this test, so the binding is born at the view's own time.
    const double born = v.time();
    v._frame(0.2);
    v.show_hit(rime_hit("r2", "A"));
    // A reference into the bindings: it follows the changes made by the frames and the draw below,
    // and must not be used once the last frame has emptied the list.
    const auto &binding = v.rime_bindings()[0];
    ASSERT_TRUE(binding.contact);
    EXPECT_EQ(v.rime_frame(binding), 2);
    // Unanswered, the binding would end at born + 0.4. The contact came at 0.2 s and needs 0.3 s
    // more, so the expiry moves to born + 0.5.
    EXPECT_NEAR(binding.expiry, born + 0.5, 1e-9); // at least 0.3 s after the contact
    EXPECT_EQ(v._rime_hurt_tint("enemy:A"), AtlasBattleView::RIME_HURT_TINT);
    v._frame(0.09);
    EXPECT_EQ(v._rime_hurt_tint("enemy:A"), WHITE); // icy for the first 0.08 s only
    EXPECT_EQ(v.rime_frame(binding), 2);            // still pending: not drawn yet
    // The draw is what ends the pending state. Until then frame 2 is held, so the first contact
    // frame is seen even when the next draw comes late.
    const int draws = v.raster_fx_draws();
    view_probe::Painted painted = v.paint([&] { v._draw_rime_bindings(); });
    EXPECT_EQ(v.raster_fx_draws(), draws + 1);
    EXPECT_EQ(painted.count(DrawKind::Texture), 1);
    EXPECT_FALSE(binding.contact_pending);
    EXPECT_EQ(v.rime_frame(binding), 3); // 0.09 s after the contact
    // Goes well past the extended expiry, so an answered binding must be dropped as well.
    v._frame(1.0);
    EXPECT_TRUE(v.rime_bindings().empty());
}

TEST(AtlasRime, CastsThatBindNothing) {
    Stage stage(Vec2(320, 200), fight({}));
    Atlas &v = *stage.view;
    SkillEvent fire = rime_cast("r1", {target("A", 200)});
    fire.element = "fire";
    // Refused in turn for an empty action uid, for having no targets and for an element other than
    // ice. One view serves all three, since a refused cast must leave both the bindings and the
    // pose untouched.
    for (const SkillEvent &cast : {rime_cast("", {target("A", 200)}), rime_cast("r1", {}), fire}) {
        v.play_skill(cast);
        EXPECT_TRUE(v.rime_bindings().empty()) << json::print(Value(to_json(cast))).text;
        EXPECT_EQ(v.action(), "idle");
    }
}

TEST(AtlasRime, ARestartOrAnotherStageClearsContactEffects) {
    test_support::CombatGame cg;
    GameState &g = cg.g();
    Stage stage(Vec2(320, 200), fight({}));
    Atlas &v = *stage.view;
    // With a world set, bindings are timed by the fight's elapsed seconds instead of the view's
    // own time.
    v.set_world(&g, nullptr);
    g.combat().stage = 3;
    g.combat().elapsed = 5.0;
    v.play_skill(rime_cast("r1", {target("A", 200)}));
    ASSERT_EQ(v.rime_bindings().size(), 1u);
    EXPECT_DOUBLE_EQ(v.rime_bindings()[0].born, 5.0); // the fight's clock
    // Time that moves forward on the same stage is the same attempt, so the binding stays.
    g.combat().elapsed = 5.1;
    v._prepare_rime_attempt();
    EXPECT_EQ(v.rime_bindings().size(), 1u);
    // A step back from 5.1 to 5.09 is enough: elapsed time that falls while the stage stays the
    // same means a new attempt.
    g.combat().elapsed = 5.09; // the same stage started over
    v._prepare_rime_attempt();
    EXPECT_TRUE(v.rime_bindings().empty());

    v.play_skill(rime_cast("r2", {target("A", 200)}));
    ASSERT_EQ(v.rime_bindings().size(), 1u);
    g.combat().stage = 4;
    // Here the elapsed time stays at 5.09 and only the stage changes. The ordinary frame has to
    // notice it, without a direct call to the attempt check.
    v._frame(1.0 / 60.0);
    EXPECT_TRUE(v.rime_bindings().empty());
}

TEST(AtlasIntake, RegionChoice) {
    SnapshotEnemy lord = view_probe::foe("b", 250);
    // The rift row derives its region from this id: the leading boss_ gives way to dungeon_.
    lord.enemy.id = "boss_rift_lord_of_greed";
    struct Row {
        const char *name;
        std::string region_id;
        std::string fallback;
        int64_t stage;
        bool held;
        std::string region;
    };
    const std::vector<Row> rows = {
        {"the rift takes its boss's region", "dungeon_mourning_rift", "region_03", 3, true,
         "dungeon_rift_lord_of_greed"},
        {"an unheld rift region takes the fallback", "dungeon_mourning_rift", "region_03", 3, false,
         "region_03"},
        {"without an id the stage's region", "", "", 45, false, "region_03"},
        {"the first stage", "", "", 0, false, "region_01"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Stage stage(Vec2(320, 200), fight({}));
        Atlas &v = *stage.view;
        // Only the presence of the key counts as holding the region, so an empty Dict is enough.
        // In the second row it is absent and the fallback region is taken.
        if (row.held)
            v._side_regions["dungeon_rift_lord_of_greed"] = Dict{};
        BattleSnapshot s = fight({lord});
        s.region_id = row.region_id;
        s.fallback_region_id = row.fallback;
        s.stage = row.stage;
        v.set_snapshot(s);
        EXPECT_EQ(v._side_region, row.region);
    }
}

TEST(AtlasIntake, TheBossRevealWaitsForEnemies) {
    Stage stage(Vec2(320, 200), fight({}));
    Atlas &v = *stage.view;
    BattleSnapshot intro = fight({});
    intro.encounter_phase = EncounterPhase::BossIntro;
    v.set_snapshot(intro);
    // An age of -1 means that no reveal is running. The intro phase alone doesn't start one while
    // the field is empty.
    EXPECT_DOUBLE_EQ(v.boss_reveal_age(), -1.0);
    // The phase is unchanged and only the enemies are new, so the reveal starts with their arrival
    // and not with the change of phase.
    intro.enemies = {boss("b", "skeleton")};
    v.set_snapshot(intro);
    EXPECT_DOUBLE_EQ(v.boss_reveal_age(), 0.0);
    v._frame(0.5);
    v.set_snapshot(intro); // the intro goes on: no second reveal
    EXPECT_DOUBLE_EQ(v.boss_reveal_age(), 0.5);
    // The age would now be 1.5 s, by which time the reveal has ended and reads -1 again.
    v._frame(1.0);
    EXPECT_DOUBLE_EQ(v.boss_reveal_age(), -1.0);
}

TEST(AtlasIntake, EnvironmentOnlyAndMinionExit) {
    Stage stage(Vec2(320, 200), fight({view_probe::foe("e1", 200)}));
    Atlas &v = *stage.view;
    // Leaves a corpse and a rime binding behind, so that the scenery snapshot has something to
    // clear.
    v.play_death(death("e1"));
    v.play_skill(rime_cast("r1", {target("e1", 200)}));
    BattleSnapshot scenery = fight({});
    scenery.environment_only = true;
    scenery.stage = 3;
    v.set_snapshot(scenery);
    EXPECT_TRUE(v.corpse_pool().empty());
    EXPECT_TRUE(v.rime_bindings().empty());

    BattleSnapshot with_minion = fight({});
    with_minion.minion = Dict{{"hp", 5.0}, {"time", 3.0}};
    v.set_snapshot(with_minion);
    // The age stands at 10 while the minion is present and drops to 0 in the snapshot that no
    // longer has it, which starts its exit.
    EXPECT_DOUBLE_EQ(v.minion_dismiss_age(), 10.0);
    // Taken while the minion is still there, because its last position is measured from the hero:
    // 44 to the left and 5 up.
    const Vec2 hero = v._render_position("hero", v._hero_position(with_minion.hero));
    v.set_snapshot(fight({}));
    EXPECT_DOUBLE_EQ(v.minion_dismiss_age(), 0.0);
    EXPECT_EQ(v.minion_last_position(), hero + Vec2(-44, -5));
}

TEST(AtlasCues, SkillRoutes) {
    auto cast = [](std::string id, std::string element = "", bool targeted = true) {
        // The action uid is built from the skill id. The target is named by uid in each row, while
        // the target list can be left out to have a cast refused.
        SkillEvent p = cast_at(id, "e1", "u-" + id);
        p.element = std::move(element);
        if (targeted)
            p.targets = {target("e1", 200)};
        return p;
    };
    struct Row {
        const char *name;
        SkillEvent payload;
        size_t effects;
        const char *action;
    };
    const std::vector<Row> rows = {
        {"a refused catalogue cast falls through to the base cue", cast("skill_01"), 1, "cast"},
        {"a refused poison cast plays nothing", cast("skill_09", "poison"), 0, "idle"},
        {"an elemental cast binds its targets and plays the cast pose", cast("skill_07"), 0, "cast"},
        {"a refused elemental cast plays nothing", cast("skill_08", "", false), 0, "idle"},
        {"the sealstrike without its art takes the base cue", cast("skill_19"), 1, "attack"},
        {"any other skill takes the base cue", cast("skill_04"), 1, "attack"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh view, so that neither an effect nor a pose from the row before can
        // be counted.
        Stage stage(Vec2(320, 200), fight({view_probe::foe("e1", 200)}));
        Atlas &v = *stage.view;
        v.play_skill(row.payload);
        EXPECT_EQ(v.spell_effects().size(), row.effects);
        EXPECT_EQ(v.action(), row.action);
    }
}

TEST(AtlasCues, TheDashLungesAndReturns) {
    Stage stage(Vec2(320, 200), fight({}));
    Atlas &v = *stage.view;
    const SnapshotHero &hero = v.snapshot().hero;
    // The qualified call bypasses the atlas view's own version and gives the resting position
    // without a lunge.
    const float base = v.BattleView::_hero_position(hero).x;
    EXPECT_FLOAT_EQ(v._hero_position(hero).x, base);
    // The dash starts whatever route the skill then takes (here: none at all).
    SkillEvent dash = cast_at("skill_unknown", "", "");
    dash.movement = "dash";
    v.play_skill(dash);
    EXPECT_DOUBLE_EQ(v.dash_age(), 0.0);
    // The dash lasts 0.35 s and reaches its furthest point, 70 units ahead, halfway through at
    // 0.175 s. After the second half the hero is back at the base.
    v._frame(0.175);
    EXPECT_NEAR(v._hero_position(hero).x, base + 70.0f, 1e-3);
    v._frame(0.175);
    EXPECT_NEAR(v._hero_position(hero).x, base, 1e-3);
    // At 0.36 s the dash is over and its age returns to -1, the value for no dash.
    v._frame(0.01);
    EXPECT_DOUBLE_EQ(v.dash_age(), -1.0);
}

TEST(AtlasFallback, WithoutAManifestItPaintsTheBaseViewsPicture) {
    const Vec2 size(640, 400);
    BattleSnapshot s = fight({view_probe::foe("e1", 200), view_probe::foe("e2", 240, 170)});
    view_probe::Stage<BattleView> plain(size, s);
    Stage atlas(size, s);
    // Both lists are brought up to date by hand, because no tree step is run before the recording.
    plain.view->update_draw_list();
    atlas.view->update_draw_list();
    const std::vector<std::string> want = recorded(*plain.view, size);
    // Keeps the comparison from passing on two pictures that are empty or nearly so.
    ASSERT_GT(want.size(), 50u);
    EXPECT_EQ(recorded(*atlas.view, size), want);
    // The ambient layers are still in the view as child nodes, and the equal recordings show that
    // they add no draw calls here.
    EXPECT_NE(atlas.view->find("BelfryAmbient"), nullptr);
    EXPECT_NE(atlas.view->find("MireAmbientObjects"), nullptr);
}
