// The battle view chain above the sprite-atlas view: the leaf the host makes, every layer calling
// down, the ordinary enemies' idle and hurt rule and the front-facing mimic.

#include "chain_stage.h"
#include "combat/combat_events.h"
#include "presentation/battle_view_leaf.h"
#include "presentation/reed_archer_battle_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

using namespace atlas_sheets;
using atlas_test::fight;
using chain_test::ChainStage;
using chain_test::LeafView;

namespace {

const Vec2 FOOT(100.0f, 156.0f);

// A sheet cell is 40 by 48, one row to a clip and one column to a frame. The tests below expect
// row 0 for idle, row 2 for the attack and row 4 for hurt, so skeleton_cell(2, 1) is the rectangle
// at (40, 96).
Rect2 skeleton_cell(int row, int frame) {
    return Rect2(40.0f * float(frame), 48.0f * float(row), 40.0f, 48.0f);
}

// Gives the source of the first sheet image painted. An empty result compares unequal to any cell,
// so a draw that painted nothing fails its expectation instead of reading past the end of the
// list.
std::optional<Rect2> first_source(const view_probe::Painted &p) {
    const std::vector<Rect2> all = sources(p);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

// The same script on a view: a snapshot, a hit, a skill, frames, and every draw the chain refines.
template <class V> std::string run_script(V &v) {
    // Two enemies, so that the hit on e1 and the skill on e2 leave their traces on different
    // records.
    BattleSnapshot s = fight({atlas_test::enemy("e1", "skeleton"), atlas_test::enemy("e2", "skeleton", 240)});
    s.hero.action = "attack";
    v.set_snapshot(s);
    HitEvent hit;
    hit.target_uid = "e1";
    hit.amount = 5;
    hit.position = Point{200, 160};
    v.show_hit(hit);
    SkillEvent cast;
    cast.id = "skill_01";
    cast.target_uid = "e2";
    cast.skill_action_uid = "u1";
    v.play_skill(cast);
    v._frame(0.05);
    std::string out = v.paint([&] { v.draw(*v._canvas); }).log();
    // The refined draws are called directly as well, because the whole-view draw need not reach
    // each of them with these arguments: the mimic, for one, has no chest in this snapshot.
    out += v.paint([&] { v._draw_enemy(FOOT, v.snapshot().enemies[1]); }).log();
    out += v.paint([&] { v._draw_hero(FOOT, v.snapshot().hero); }).log();
    out += v.paint([&] { v._draw_weapon(FOOT, "sword", true); }).log();
    out += v.paint([&] { v._draw_mimic(FOOT, 0.5, 1.0); }).log();
    const Vec2 weapon = v._skill_weapon_position(FOOT);
    out += std::to_string(weapon.x) + "," + std::to_string(weapon.y) + "\n";
    // The state is printed with sorted keys, so the text depends on the values recorded and not on
    // the order in which they were added.
    out += json::print_sorted(v.debug_scene_state()).text;
    // Texture numbers follow each stage's own load order.
    return std::regex_replace(out, std::regex("tex=[0-9]+"), "tex");
}

} // namespace

TEST(BattleViewChain, TheHostMakesTheLeaf) {
    // The host holds the view through its base pointer, so the casts ask the object itself. Each
    // gives null if that layer has dropped out of the inheritance chain.
    const std::unique_ptr<BattleView> view = make_leaf_battle_view();
    EXPECT_NE(dynamic_cast<ReedArcherBattleView *>(view.get()), nullptr);
    // Every layer of the chain is part of the one object.
    EXPECT_NE(dynamic_cast<MudjawView *>(view.get()), nullptr);
    EXPECT_NE(dynamic_cast<FrontMimicView *>(view.get()), nullptr);
    EXPECT_NE(dynamic_cast<ArcSkillView *>(view.get()), nullptr);
    EXPECT_NE(dynamic_cast<OrdinaryEnemyView *>(view.get()), nullptr);
    EXPECT_NE(dynamic_cast<ComboHeroView *>(view.get()), nullptr);
    EXPECT_NE(dynamic_cast<AtlasBattleView *>(view.get()), nullptr);
}

// With nothing the layers replace in play (idle ordinary enemies, no front frames, no arc), the
// chain draws and records exactly what the atlas view alone does: every override called down.
TEST(BattleViewChain, EveryLayerCallsDown) {
    // Each view has its own stage. The script changes what it runs on, with effects, forced
    // actions and clocks, so a shared one would spoil the comparison.
    ChainStage<SheetView> atlas(fight({}));
    ChainStage<LeafView> leaf(fight({}));
    const std::string expected = run_script(*atlas.view);
    // Two empty logs would match as well, so the reference must have drawn something before it is
    // compared.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run_script(*leaf.view), expected);
}

TEST(OrdinaryEnemies, IdleAndHurtOnlyWithTheForcedAttackKept) {
    ChainStage<LeafView> stage(fight({atlas_test::enemy("e1", "skeleton")}));
    LeafView &v = *stage.view;
    auto drawn = [&](const SnapshotEnemy &entry) {
        return first_source(v.paint([&] { v._draw_enemy(FOOT, entry); }));
    };
    // A copy of the snapshot's entry. Each case below changes its own copy in turn, while the
    // forced actions live in the view and carry over from one step to the next.
    const SnapshotEnemy e = v.snapshot().enemies[0];
    const Rect2 idle = skeleton_cell(0, 0);
    struct Case {
        const char *name;
        EnemyAction action;
    };
    for (const Case c : {Case{"attacking", EnemyAction::Attack}, Case{"casting", EnemyAction::Cast}}) {
        SCOPED_TRACE(c.name);
        SnapshotEnemy busy = e;
        busy.enemy.action = c.action;
        EXPECT_EQ(drawn(busy), idle);
        // The witness keeps both sides apart: the action the combat core reports, and the one
        // shown in its place.
        EXPECT_EQ(json::text(v.ordinary_visual_witness(), "core_action"), text_of(c.action));
        EXPECT_EQ(json::text(v.ordinary_visual_witness(), "visual_action"), "idle");
    }

    // A forced attack is not shown, and survives the draw with its clock untouched.
    v.play_enemy_attack("e1");
    // Forced actions are keyed by "enemy:" and the uid, not by the bare uid.
    ASSERT_TRUE(v._forced_enemy_actions.contains("enemy:e1"));
    // A clock other than zero shows that the entry is kept as it was: one dropped and made anew
    // during the draw would start again from 0.
    v._forced_enemy_actions.at("enemy:e1").age = 0.1;
    EXPECT_EQ(drawn(e), idle);
    ASSERT_TRUE(v._forced_enemy_actions.contains("enemy:e1"));
    EXPECT_DOUBLE_EQ(v._forced_enemy_actions.at("enemy:e1").age, 0.1);
    // Staggered: hurt, and the atlas's dropping of the attack is undone too.
    SnapshotEnemy staggered = e;
    staggered.enemy.stagger = 0.5;
    // Hurt is row 4 of the sheet. It shows even though the forced attack is still held.
    EXPECT_EQ(drawn(staggered), skeleton_cell(4, 0));
    EXPECT_TRUE(v._forced_enemy_actions.contains("enemy:e1"));
    EXPECT_EQ(json::text(v.ordinary_visual_witness(), "visual_action"), "hurt");
    v._frame(0.05);
    // The clock runs in _frame and not in the draws: 0.1 and one step of 0.05 make 0.15, however
    // many times the enemy was painted in between.
    EXPECT_NEAR(v._forced_enemy_actions.at("enemy:e1").age, 0.15, 1e-9);

    // A boss, a terminal encounter or a field chest plays its clips as the atlas decides.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        // Kind 0 is a boss and kind 1 a terminal encounter. The forced attack for e1 is still held
        // at 0.15 s, and now that nothing suppresses it, it shows as row 2, frame 1.
        SnapshotEnemy special = e;
        (kind == 0 ? special.enemy.boss : special.enemy.terminal) = true;
        EXPECT_FALSE(OrdinaryEnemyView::suppresses_attack_clip(special.enemy));
        EXPECT_EQ(drawn(special), skeleton_cell(2, 1));
    }
    // Only the rule is asked here, since a field chest is drawn as a mimic and has no skeleton
    // cell to compare.
    Enemy chest;
    chest.field_chest = true;
    EXPECT_FALSE(OrdinaryEnemyView::suppresses_attack_clip(chest));
    EXPECT_TRUE(OrdinaryEnemyView::suppresses_attack_clip(e.enemy));

    // Dead: recorded as removed.
    SnapshotEnemy dead = e;
    dead.enemy.hp = 0.0;
    v.paint([&] { v._draw_enemy(FOOT, dead); });
    EXPECT_EQ(json::text(v.ordinary_visual_witness(), "visual_action"), "death_or_removed");
}

// The records are bounded at 64 uids. A new uid beyond that clears them all before it is recorded,
// so the map holds 1 entry afterwards, not 65 or 64. Code that reads a witness must accept that
// older ones may be gone.
TEST(OrdinaryEnemies, TheSixtyFifthUidEmptiesTheRecords) {
    ChainStage<LeafView> stage(fight({}));
    LeafView &v = *stage.view;
    for (int i = 0; i < 64; ++i)
        v.paint([&] { v._draw_enemy(FOOT, atlas_test::enemy("u" + std::to_string(i), "skeleton")); });
    EXPECT_EQ(v.ordinary_visual_witnesses().size(), 64u);
    // A uid already recorded replaces its own record.
    v.paint([&] { v._draw_enemy(FOOT, atlas_test::enemy("u3", "skeleton")); });
    // With the map full, a known uid clears nothing: it is the new uid that empties the records,
    // not the size alone.
    EXPECT_EQ(v.ordinary_visual_witnesses().size(), 64u);
    v.paint([&] { v._draw_enemy(FOOT, atlas_test::enemy("new", "skeleton")); });
    ASSERT_EQ(v.ordinary_visual_witnesses().size(), 1u);
    EXPECT_TRUE(v.ordinary_visual_witnesses().contains("new"));
}

TEST(FrontMimic, JawFramesFootAndFallback) {
    struct Case {
        double jaw;
        int frame;
    };
    // The frames fit three times the jaw, rounded and held to 0..3: 0.16 gives 0.48 and frame 0,
    // 0.17 gives 0.51 and frame 1, 0.84 gives 2.52 and frame 3. NAN needs a rule of its own, as a
    // clamp lets it through and it has no integer value.
    const Case cases[] = {{0.5, 2}, {0.16, 0}, {1.3, 3}, {-1.0, 0}, {0.17, 1}, {0.84, 3}, {NAN, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.jaw);
        EXPECT_EQ(FrontMimicView::front_frame(c.jaw), c.frame);
    }

    // The second argument supplies the front frames and the third, used further down, the arc's
    // frames. Both are off by default, which is what the fallback case at the end relies on.
    ChainStage<LeafView> stage(fight({}), true);
    LeafView &v = *stage.view;
    const Vec2 at(100.0f, 150.0f);
    const view_probe::Painted p = v.paint([&] { v._draw_mimic(at, 0.5, 0.7); });
    const auto *body = p.first(DrawKind::Texture);
    ASSERT_NE(body, nullptr);
    // Frame 2 is the file numbered 03, 102 pixels square in this fixture.
    EXPECT_EQ(body->source, Rect2(0, 0, 102, 102));
    // The size on screen does not come from the picture's pixels: 102 at the scale of 0.6875 would
    // be 70.1, while 88 is 128 at that scale. The foot lies at (62.5, 113) in the same units,
    // which puts the corner at about (57.03, 72.31).
    EXPECT_NEAR(body->rect.size.x, 88.0, 0.01);
    EXPECT_NEAR(body->rect.position.x, 100.0 - 62.5 * 0.6875, 0.01);
    EXPECT_NEAR(body->rect.position.y, 150.0 - 113.0 * 0.6875, 0.01);
    EXPECT_NEAR(body->color.a, 0.7, 0.01);
    EXPECT_EQ(json::whole(v.front_mimic_witness(), "frame"), 2);
    EXPECT_EQ(json::text(v.front_mimic_witness(), "owner"), "inherited_Core_reward_only");

    // A field chest drawn through the chain is the front mimic's first frame.
    SnapshotEnemy chest = view_probe::foe("c1", 200.0);
    chest.enemy.field_chest = true;
    const view_probe::Painted field = v.paint([&] { v._draw_enemy(FOOT, chest); });
    ASSERT_NE(field.first(DrawKind::Texture), nullptr);
    // The fixture's pictures differ in size by frame, 100 square for frame 0 and 102 for frame 2,
    // so the source rectangle tells which one was drawn.
    EXPECT_EQ(field.first(DrawKind::Texture)->source, Rect2(0, 0, 100, 100));

    // Without its frames the atlas's side sheet draws the chest.
    ChainStage<LeafView> bare(fight({}));
    const view_probe::Painted side = bare.view->paint([&] { bare.view->_draw_mimic(at, 0.04, 1.0); });
    ASSERT_NE(side.first(DrawKind::Texture), nullptr);
    EXPECT_EQ(side.first(DrawKind::Texture)->source, Rect2(0, 0, 64, 80));
    // The witness belongs to the front-facing drawing alone and stays empty when the side sheet
    // takes over.
    EXPECT_TRUE(bare.view->front_mimic_witness().empty());
}

namespace {

// The uid is what repeats are recognised by, so each test picks it explicitly, while the target
// and the skill default to a valid arc.
SkillEvent arc_event(const std::string &uid, const std::string &target = "e1",
                     const std::string &id = ArcSkillView::ARC_SKILL) {
    SkillEvent e;
    e.id = id;
    e.target_uid = target;
    e.skill_action_uid = uid;
    return e;
}

} // namespace

TEST(ArcSkill, EventsAreDeduplicatedWithoutSparks) {
    ChainStage<LeafView> stage(fight({atlas_test::enemy("e1", "skeleton")}), false, true);
    LeafView &v = *stage.view;
    v.play_skill(arc_event("a1"));
    EXPECT_EQ(v.spell_effects().size(), 1u);
    EXPECT_TRUE(v.sparks().empty());
    EXPECT_EQ(v._action, "cast");
    v.play_skill(arc_event("a1"));
    EXPECT_EQ(v.spell_effects().size(), 1u);
    // The repeat adds no effect and is only counted. A layer that queued it again would show the
    // same arc twice.
    EXPECT_EQ(v.arc_duplicates(), 1);
    // An empty uid is never taken for a repeat; an event without a target is dropped.
    v.play_skill(arc_event(""));
    v.play_skill(arc_event(""));
    // One effect from "a1" and one from each empty uid. Taking empty uids for repeats would lose
    // every event that carries none after the first.
    EXPECT_EQ(v.spell_effects().size(), 3u);
    v.play_skill(arc_event("a9", ""));
    EXPECT_EQ(v.spell_effects().size(), 3u);
    // The count covers accepted events only: neither the repeat of "a1" nor the event without a
    // target is in it.
    EXPECT_EQ(v.arc_event_count(), 3);
    EXPECT_EQ(v.arc_duplicates(), 1);
    EXPECT_TRUE(v.sparks().empty());
    // Another skill goes to the layer below untouched.
    v.play_skill(arc_event("b1", "e1", "skill_01"));
    EXPECT_EQ(v.spell_effects().size(), 4u);
    EXPECT_EQ(v.arc_event_count(), 3);
}

TEST(ArcSkill, FramesTravelSideAndFade) {
    // Nine frames share the duration evenly, rounded down: 0.066 of 0.6 s is 0.99 frames and still
    // frame 0, 0.07 is 1.05 and frame 1. At 0.6 s the sum reaches 9, so the index is held at 8.
    for (const auto &[age, frame] : std::vector<std::pair<double, int>>{
             {0.0, 0}, {0.066, 0}, {0.07, 1}, {0.3, 4}, {0.59, 8}, {0.6, 8}, {2.0, 8}}) {
        SCOPED_TRACE(age);
        EXPECT_EQ(ArcSkillView::arc_frame(age, 0.6), frame);
    }

    ChainStage<LeafView> stage(fight({atlas_test::enemy("e1", "skeleton")}), false, true);
    LeafView &v = *stage.view;
    v.play_skill(arc_event("t1"));
    ASSERT_EQ(v.spell_effects().size(), 1u);
    // A copy of the queued effect. It is handed straight to _draw_spell, so its age and travel
    // time can be set freely without touching the view's own list.
    BattleView::SpellEffect spell = v.spell_effects()[0];
    spell.travel_seconds = 0.25;
    EXPECT_DOUBLE_EQ(spell.duration, 0.6);
    const double body = v._arena_body_scale();
    auto draw = [&](double age, bool ground = false) {
        spell.age = age;
        return v.paint([&] { v._draw_spell(spell, ground); });
    };
    // The arc belongs to the upper pass. Painting in the ground pass too would draw it twice.
    EXPECT_TRUE(draw(0.1, true).calls.empty());
    struct Row {
        double age;
        double travel;
        double alpha;
        int frame;
    };
    // Travel is complete at 0.25 s, while the frames go on over the whole 0.6 s. The strength
    // holds at 0.88 for three quarters of the duration, to 0.45 s, then falls to nothing: 0.525 s
    // is halfway through the rest, hence 0.44.
    const Row rows[] = {{0.0, 0.0, 0.88, 0},
                        {0.125, 0.5, 0.88, 1},
                        {0.25, 1.0, 0.88, 3},
                        {0.45, 1.0, 0.88, 6},
                        {0.525, 1.0, 0.44, 7}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.age);
        const view_probe::Painted p = draw(r.age);
        const auto *image = p.first(DrawKind::Texture);
        ASSERT_NE(image, nullptr);
        // The fixture's frame n is 50 + n pixels wide, so the width names the frame.
        EXPECT_EQ(image->source.size.x, float(50 + r.frame));
        // The image grows as it travels, from 28 to 78 units before the body scale: halfway there
        // it is 28 + 25 = 53.
        const double side = (28.0 + 50.0 * r.travel) * body;
        EXPECT_NEAR(image->rect.size.x, side, 0.01);
        EXPECT_NEAR(image->color.a, r.alpha, 0.01);
        EXPECT_NEAR(json::num(v.arc_draw_witness(), "travel"), r.travel, 1e-9);
    }
    // At the target once travelled: centred 0.18 of the side left of the target's body point.
    const view_probe::Painted at = draw(0.3);
    const Vec2 target = spell.target_final->position + Vec2(0.0f, float(-25.0 * spell.target_body_scale));
    const double side = 78.0 * body;
    // With a side of 78 the centre is 14.04 left of the target and the edge another 39, so 53.04
    // in all, times the body scale.
    EXPECT_NEAR(at.first(DrawKind::Texture)->rect.position.x, target.x - 0.18 * side - side / 2, 0.05);
    EXPECT_NEAR(at.first(DrawKind::Texture)->rect.position.y, target.y - side / 2, 0.05);
    // The end of the duration is exclusive: nothing is painted at 0.6 s, although arc_frame still
    // answers with the last frame there.
    EXPECT_TRUE(draw(0.6).calls.empty());
    // A travel time of 0 puts the image at the target at once.
    spell.travel_seconds = 0.0;
    // Painted only to renew the witness. Age 0 over a travel time of 0 has no quotient, so it has
    // to count as arrived.
    draw(0.0);
    EXPECT_DOUBLE_EQ(json::num(v.arc_draw_witness(), "travel"), 1.0);
}

namespace {

// A layer that writes down each cue it is handed, with what the view had shown by then.
class RecordingLayer : public BattleViewLayer {
public:
    // Both layers write to the one log of the test, which they hold by reference, so the entries
    // stand in the order of the calls across layers.
    RecordingLayer(std::string name, std::vector<std::string> &log) : name_(std::move(name)), log_(log) {}
    void hit(BattleView &view, const HitEvent &hit) override {
        log_.push_back(name_ + ".hit:" + hit.target_uid + " sparks " + std::to_string(view.sparks().size()));
    }
    void miss(BattleView &, const MissEvent &) override { log_.push_back(name_ + ".miss"); }
    void skill(BattleView &view, const SkillEvent &cast) override {
        log_.push_back(name_ + ".skill:" + cast.id + " effects " +
                       std::to_string(view.spell_effects().size()));
    }
    void skill_proc(BattleView &, const SkillProcEvent &) override { log_.push_back(name_ + ".skill_proc"); }
    void death(BattleView &, const DeathEvent &death) override {
        log_.push_back(name_ + ".death:" + death.uid);
    }
    void normal_contact(BattleView &, const NormalAttackContactEvent &) override {
        log_.push_back(name_ + ".contact");
    }
    void frame(BattleView &, double) override { log_.push_back(name_ + ".frame"); }

private:
    std::string name_;
    std::vector<std::string> &log_;
};

} // namespace

TEST(LeafLayers, EachLayerSeesEveryCueAfterTheChainInTheOrderItWasAdded) {
    ChainStage<LeafView> stage(fight({atlas_test::enemy("e1", "skeleton")}), false, true);
    LeafView &v = *stage.view;
    std::vector<std::string> log;
    v.add_layer(std::make_unique<RecordingLayer>("first", log));
    v.add_layer(std::make_unique<RecordingLayer>("second", log));
    ASSERT_EQ(v.layer_count(), 2u);

    HitEvent hit;
    hit.target_uid = "e1";
    hit.amount = 5;
    hit.position = Point{200, 160};
    const size_t sparks = v.sparks().size();
    v.show_hit(hit);
    // The chain's own sparks are there before any layer is called.
    const std::string shown = " sparks " + std::to_string(v.sparks().size());
    EXPECT_GT(v.sparks().size(), sparks);
    v.show_miss(MissEvent{});
    v.play_skill(arc_event("l1"));
    v.play_skill_proc(SkillProcEvent{});
    v.play_death(DeathEvent{.is_hero = false, .uid = "e1", .position = {200, 160}, .beat = std::nullopt});
    v.note_normal_contact(NormalAttackContactEvent{});
    // A step of zero seconds ages nothing but must still reach the layers.
    v._frame(0.0);
    // Each cue passes through both layers before the next one starts. As the whole log is
    // compared, a cue that also set off another hook, such as a death reported as a hit, would
    // fail here too.
    const std::vector<std::string> expected = {"first.hit:e1" + shown,
                                               "second.hit:e1" + shown,
                                               "first.miss",
                                               "second.miss",
                                               "first.skill:skill_morvane_arc effects 1",
                                               "second.skill:skill_morvane_arc effects 1",
                                               "first.skill_proc",
                                               "second.skill_proc",
                                               "first.death:e1",
                                               "second.death:e1",
                                               "first.contact",
                                               "second.contact",
                                               "first.frame",
                                               "second.frame"};
    EXPECT_EQ(log, expected);
}
