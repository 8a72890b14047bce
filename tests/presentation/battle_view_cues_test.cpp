// The battle view's cues on a headless view fed with hand-made snapshots: the skill cue table and
// its de-duplication, poses, hits and misses with their sparks and numbers, and the damage band
// with fake HUD controls in a host.

#include "presentation/battle_view.h"

#include "combat/combat_events.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "presentation/damage_readout.h"
#include "support/combat_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using BV = BattleView;

// The position is in the simulation's coordinates, on the same row as the hero, and the view maps
// it to its own. Since max_hp is fixed at 10, the default hp gives a full bar; a test that wants
// more, such as the boss with 50 of 100, has to raise max_hp itself.
SnapshotEnemy foe(const std::string &uid, double x, double hp = 10.0) {
    SnapshotEnemy e;
    e.enemy.uid = uid;
    e.enemy.id = "enemy_01";
    e.enemy.hp = hp;
    e.enemy.max_hp = 10.0;
    e.enemy.position = {x, 160.0};
    return e;
}

// The common starting point: nobody is hurt, and the two enemies stand apart on the hero's row.
// Most tests aim at "e1", so that uid has to stay in the list.
BattleSnapshot cue_fight() {
    BattleSnapshot s;
    s.hero.hp = 100.0;
    s.hero.max_hp = 100.0;
    s.hero.position = Point{90.0, 160.0};
    s.enemies = {foe("e1", 220.0), foe("e2", 260.0)};
    s.stage = 3;
    return s;
}

// A view in a host control, letterboxed at a whole scale.
struct Host {
    // Both pointers below refer to nodes made under this tree's root, so they can be used only as
    // long as this Host lives.
    Tree tree;
    Control *host = nullptr;
    BattleView *view = nullptr;
    // The default 320 by 200 gives scale 1, where world units equal pixels; 960 by 600 gives scale
    // 3. The first snapshot is delivered here, before a test can add HUD controls, so a test that
    // adds them later has to send another snapshot to see the band move.
    explicit Host(Vec2 size = {320, 200}, BattleSnapshot first = cue_fight()) {
        host = tree.root().make_child<Control>("Host");
        host->set_size(size);
        view = host->make_child<BattleView>();
        view->set_size(size);
        view->set_snapshot(std::move(first));
    }
    // Adds a sibling of the view, placed in the host's pixels. Adding it does not move the band by
    // itself: callers follow it with note_page_rebuilt() and a new snapshot, or let the remembered
    // search run out.
    Control *hud(const std::string &name, Rect2 r) {
        auto *c = host->make_child<Control>(name);
        c->set_position(r.position);
        c->set_size(r.size);
        return c;
    }
    DamageReadout &readout() { return *view->damage_readout(); }
};

SkillEvent skill(const std::string &id, const std::string &target, const std::string &uid) {
    SkillEvent d;
    d.id = id;
    d.target_uid = target;
    d.skill_action_uid = uid;
    return d;
}

// The target "hero" is a marker of this helper, not a uid: it switches the origin and leaves
// target_uid unset. Any other name becomes the uid and keeps the event's default origin. The
// amount is passed on unchecked, so negative and NaN values reach the view.
HitEvent hit(double amount, const std::string &target = "e1") {
    HitEvent d;
    d.amount = amount;
    if (target == "hero")
        d.origin = HitEvent::Origin::Hero;
    else
        d.target_uid = target;
    return d;
}

// Compares channels as bytes with one step of slack, so float rounding in lightened or blended
// colours does not fail a test. Alpha is left out of the comparison.
bool cue_near(Color a, Color b) {
    auto d = [](float x, float y) { return std::abs(int(Color::to_byte(x)) - int(Color::to_byte(y))) <= 1; };
    return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b);
}

} // namespace

TEST(SkillCues, EachIdGivesItsLengthPoseAndSparks) {
    struct Row {
        const char *id;
        double length;
        const char *pose;
        const char *element;
        Color spark;
    };
    // Spark colour does not follow from the element alone: skill_morvane_arc is physical yet
    // throws fire sparks, and skill_05 and skill_06 are physical with a lightened moss. That is
    // why the two are separate columns.
    const Row rows[] = {
        {"skill_01", 0.72, "cast", "fire", BV::FIRE},
        {"skill_19", 0.48, "attack", "physical", BV::BONE},
        {"skill_03", 0.7, "cast", "physical", BV::BONE},
        {"skill_04", 0.48, "attack", "physical", BV::BONE},
        {"skill_05", 0.8, "cast", "physical", BV::MOSS.lightened(0.2f)},
        {"skill_06", 0.85, "cast", "physical", BV::MOSS.lightened(0.2f)},
        {"skill_morvane_arc", 0.6, "cast", "physical", BV::FIRE},
    };
    for (const Row &row : rows) {
        // An element carried by the event overrides the table's element and spark colour, while
        // length and pose stay those of the id.
        for (bool ice : {false, true}) {
            SCOPED_TRACE(std::string(row.id) + (ice ? " ice" : ""));
            // A new view for each case, because the uid "u1" is reused: in a shared view the
            // second cast would be dropped as a repeat, and sparks would add up.
            Host h;
            BattleView &v = *h.view;
            SkillEvent p = skill(row.id, "e1", "u1");
            if (ice)
                p.element = "ice";
            v.play_skill(p);
            ASSERT_EQ(v.spell_effects().size(), 1u);
            const BV::SpellEffect &e = v.spell_effects()[0];
            EXPECT_DOUBLE_EQ(e.duration, row.length);
            EXPECT_EQ(e.element, ice ? "ice" : row.element);
            EXPECT_TRUE(e.target_final.has_value());
            EXPECT_EQ(e.target_uid, "e1");
            EXPECT_EQ(v.action(), row.pose);
            // The pose's own sparks first (4 for an attack, 8 for a cast), then the skill's six.
            const size_t pose_sparks = std::string(row.pose) == "attack" ? 4 : 8;
            // For example skill_01 is a cast and gives 8 + 6 = 14 sparks, skill_19 is an attack
            // and gives 4 + 6 = 10. The order matters below: the last spark belongs to the skill,
            // the first to the pose.
            ASSERT_EQ(v.sparks().size(), pose_sparks + 6);
            EXPECT_TRUE(cue_near(v.sparks().back().color, ice ? BV::ICE : row.spark));
            if (std::string(row.pose) == "attack") {
                EXPECT_TRUE(cue_near(v.sparks().front().color, BV::ASH));
            }
        }
    }
}

TEST(SkillCues, TargetsAndIdsThatShowNothing) {
    Host h;
    BattleView &v = *h.view;
    // These ids need a target, so an empty target uid rejects them.
    for (const char *id : {"skill_01", "skill_19", "skill_04", "skill_morvane_arc"})
        v.play_skill(skill(id, "", "a"));
    v.play_skill(skill("skill_99", "e1", "b"));
    v.play_skill(SkillEvent{});
    EXPECT_TRUE(v.spell_effects().empty());
    // A rejected cast must leave no key behind, or a later valid cast with the same uid would be
    // held back.
    EXPECT_TRUE(v.skill_effect_seen().empty());
    // An untargeted skill aims at the cast's target position (its own position when it has no target).
    SkillEvent p = skill("skill_03", "", "c");
    p.position = Point{120.0, 160.0};
    p.target_position = Point{200.0, 160.0};
    v.play_skill(p);
    SkillEvent q = skill("skill_05", "", "d");
    q.position = Point{120.0, 160.0};
    q.target_position = q.position;
    v.play_skill(q);
    ASSERT_EQ(v.spell_effects().size(), 2u);
    // Effects store their target already mapped to the view's coordinates, not as the simulation's
    // point.
    EXPECT_EQ(v.spell_effects()[0].target, v._map_position(Point{200, 160}));
    EXPECT_EQ(v.spell_effects()[1].target, v._map_position(Point{120, 160}));
    EXPECT_EQ(v.spell_effects()[0].target_final->position, v.spell_effects()[0].target);
}

TEST(SkillCues, DeduplicationByGameAndUid) {
    test_support::CombatGame first;
    test_support::CombatGame second;
    Host h;
    BattleView &v = *h.view;
    // Without a game the key is the bare uid; a uid-less cast is never held back.
    v.play_skill(skill("skill_03", "", "7"));
    v.play_skill(skill("skill_03", "", "7"));
    v.play_skill(skill("skill_03", "", ""));
    v.play_skill(skill("skill_03", "", ""));
    // Four casts, three effects: the second "7" is dropped and both casts without a uid show.
    EXPECT_EQ(v.spell_effects().size(), 3u);
    // Casts without a uid add no key, so "7" is still the newest.
    EXPECT_EQ(v.skill_effect_seen().back(), "7");

    // The same uid from two game states shows twice; again from the first, not at all.
    ASSERT_NE(first.g().identity(), second.g().identity());
    // With a game set, the key becomes the game's identity, a colon and the uid. The bare "7" from
    // above therefore does not block this cast.
    v.set_world(&first.g(), nullptr);
    v.play_skill(skill("skill_03", "", "7"));
    v.set_world(&second.g(), nullptr);
    v.play_skill(skill("skill_03", "", "7"));
    v.set_world(&first.g(), nullptr);
    v.play_skill(skill("skill_03", "", "7"));
    // The three effects from before plus one for each game; the return to the first game adds
    // none.
    EXPECT_EQ(v.spell_effects().size(), 5u);
    // The dropped repeat does not move its key to the back, so the second game's key stays the
    // newest.
    EXPECT_EQ(v.skill_effect_seen().back(), std::to_string(second.g().identity()) + ":7");

    // 64 keys are kept: the 65th evicts the oldest, which then shows again.
    Host fresh;
    BattleView &w = *fresh.view;
    // Keys k0 to k64 are 65, one more than is kept, which leaves k1 to k64.
    for (int i = 0; i < 65; ++i)
        w.play_skill(skill("skill_03", "", "k" + std::to_string(i)));
    EXPECT_EQ(w.skill_effect_seen().size(), BV::SKILL_KEYS_KEPT);
    EXPECT_EQ(w.skill_effect_seen().front(), "k1");
    const std::string oldest = w.spell_effects().front().skill_action_uid;
    // k64 is still remembered, so this repeat must leave the front of the effect list as it was.
    w.play_skill(skill("skill_03", "", "k64"));
    EXPECT_EQ(w.spell_effects().front().skill_action_uid, oldest);
    // k0 was evicted, so it is accepted again and becomes the newest key.
    w.play_skill(skill("skill_03", "", "k0"));
    EXPECT_EQ(w.skill_effect_seen().back(), "k0");
}

TEST(ActionPoses, LengthsSparksAndReplacement) {
    struct Row {
        const char *pose;
        double length;
        size_t sparks;
    };
    const Row rows[] = {{"attack", 0.4, 4}, {"hurt", 0.14, 0}, {"cast", 0.6, 8}, {"wave", 0.6, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pose);
        Host h;
        BattleView &v = *h.view;
        // Each pose starts over an attack that is already 0.1 seconds in. Replaying "attack" must
        // then give the full 0.4, not the 0.3 that was left.
        v.play_action("attack");
        v._frame(0.1);
        // Counted after the frame, so only sparks added by the new pose enter the comparison.
        const size_t before = v.sparks().size();
        v.play_action(row.pose);
        EXPECT_EQ(v.action(), row.pose);
        EXPECT_DOUBLE_EQ(v.action_time(), row.length);
        EXPECT_EQ(v.sparks().size(), before + row.sparks);
        EXPECT_TRUE(v.redraw_queued());
    }
    // A cast's sparks take the hero's class colour (its evolution first).
    BattleSnapshot s = cue_fight();
    s.hero.class_id = "class_koz";
    s.hero.evolution_id = "class_firtina";
    Host h({320, 200}, s);
    h.view->play_action("cast");
    EXPECT_TRUE(cue_near(h.view->sparks().back().color, BV::_class_color("class_firtina")));
}

TEST(HitCues, NumbersSparksAndHurt) {
    struct Row {
        const char *name;
        HitEvent payload;
        size_t numbers;
        size_t sparks;
        Color spark;
        bool hurt;
    };
    HitEvent absorbed = hit(0);
    absorbed.absorbed = 12.0;
    HitEvent critical = hit(40);
    critical.is_critical = true;
    HitEvent nan = hit(std::nan(""));
    HitEvent hurt_nothing = hit(0, "hero");
    // A hit of 0.3 shows no number but still sparks, and on the hero it still causes the hurt
    // pose, which a hit of 0 does not. An absorbed hit shows a number even with amount 0. Negative
    // and NaN amounts are dropped whole, so the colour in those rows is never compared.
    const std::vector<Row> rows = {
        {"small enemy hit", hit(0.3), 0, 3, BV::FIRE, false},
        {"small hero hit", hit(0.3, "hero"), 0, 3, BV::BLOOD, true},
        {"hero hit", hit(12, "hero"), 1, 3, BV::BLOOD, true},
        {"hero hit of nothing", hurt_nothing, 0, 3, BV::BLOOD, false},
        {"absorbed", absorbed, 1, 3, BV::FIRE, false},
        {"critical", critical, 1, 5, BV::FIRE, false},
        {"negative", hit(-1), 0, 0, BV::FIRE, false},
        {"not a number", nan, 0, 0, BV::FIRE, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Host h;
        BattleView &v = *h.view;
        v.show_hit(row.payload);
        EXPECT_EQ(h.readout().entries().size(), row.numbers);
        ASSERT_EQ(v.sparks().size(), row.sparks);
        if (row.sparks) {
            EXPECT_TRUE(cue_near(v.sparks().back().color, row.spark));
        }
        EXPECT_EQ(v.action() == "hurt", row.hurt);
    }
    Host h;
    h.view->show_hit(absorbed);
    // The label shows the amount dealt, not the 12 that were absorbed.
    EXPECT_EQ(h.readout().entries()[0]->text, "0");
}

TEST(HitCues, AnchorsAndMisses) {
    Host h;
    BattleView &v = *h.view;
    // Over the enemy's displayed position, 66 units up and 34 more for the first lane.
    v.show_hit(hit(7, "e1"));
    ASSERT_EQ(h.readout().entries().size(), 1u);
    const Vec2 at = v.visual_positions().at("enemy:e1");
    const Rect2 box = h.readout().entries()[0]->rect;
    EXPECT_FLOAT_EQ(box.position.x + box.size.x / 2, std::floor(at.x));
    // At scale 1 the label's top edge is 100 pixels above the floored foot position.
    EXPECT_FLOAT_EQ(box.position.y, std::floor(at.y) - 66 - 34);

    // A miss on an enemy gone from the snapshot stands at the event's own position.
    MissEvent miss;
    miss.target_uid = "gone";
    miss.position = Point{170.0, 160.0};
    const size_t sparks = v.sparks().size();
    v.show_miss(miss);
    ASSERT_EQ(h.readout().entries().size(), 2u);
    const DamageReadout::Entry &label = *h.readout().entries()[1];
    EXPECT_EQ(label.text, "MISS");
    EXPECT_EQ(label.tag_index, -1);
    const Vec2 event = v._map_position(Point{170, 160});
    EXPECT_FLOAT_EQ(label.rect.position.x + label.rect.size.x / 2, event.x);
    // The miss also takes the first lane's height, although the number over e1 is still showing.
    EXPECT_FLOAT_EQ(label.rect.position.y, event.y - 66 - 34);
    // A miss throws no sparks.
    EXPECT_EQ(v.sparks().size(), sparks);
}

TEST(DamageBand, HiddenReadoutShowsNothing) {
    BattleSnapshot off = cue_fight();
    off.damage_numbers = false;
    BattleSnapshot scenery = cue_fight();
    scenery.environment_only = true;
    for (const BattleSnapshot &s : {off, scenery}) {
        Host h({320, 200}, s);
        EXPECT_FALSE(h.readout().is_visible());
        // In a normal fight this same hit gives a number, three sparks and the hurt pose, so each
        // of the three checks below would catch a cue that slipped through.
        h.view->show_hit(hit(12, "hero"));
        h.view->show_miss(MissEvent{});
        EXPECT_TRUE(h.readout().entries().empty());
        EXPECT_TRUE(h.view->sparks().empty());
        EXPECT_NE(h.view->action(), "hurt");
    }
}

TEST(DamageBand, ClearsTheBossPanelAndTopHud) {
    // Scale 3: the band is the letterboxed world, 960 by 600.
    {
        Host h({960, 600});
        EXPECT_EQ(h.view->damage_safe_rect(), Rect2(0, 0, 960, 600));
        // The readout is laid out in world units and scaled up: 320 by 200 times 3 covers the 960
        // by 600 band.
        EXPECT_EQ(h.readout().size(), Vec2(320, 200));
        EXPECT_EQ(h.readout().scale(), Vec2(3, 3));
        EXPECT_TRUE(h.readout().is_visible());
    }
    // A visible region boss bar: the band starts 12 pixels below the boss panel.
    {
        BattleSnapshot s = cue_fight();
        SnapshotEnemy boss = foe("b1", 250.0, 50.0);
        boss.enemy.boss = true;
        boss.enemy.region_boss = true;
        boss.enemy.max_hp = 100.0;
        s.enemies = {boss};
        Host h({960, 600}, s);
        const float panel_bottom = h.view->boss_panel_canvas_rect().bottom();
        EXPECT_FLOAT_EQ(h.view->damage_safe_rect().top(), panel_bottom + 12);
        EXPECT_FLOAT_EQ(h.readout().position().y, panel_bottom + 12);
        EXPECT_TRUE(h.readout().is_visible());
    }
    // Top HUD controls: those whose top is in the upper 40 % lower the band; the rest do not.
    {
        Host h({960, 600});
        h.hud("FieldProgress", {{0, 20}, {300, 60}});
        // The limit is 40 % of 600, which is 240. This control starts at 250 and is ignored,
        // although it reaches down to 550.
        h.hud("QuitEncounter", {{600, 250}, {100, 300}});
        auto *button = h.host->make_child<Button>("Any");
        button->set_position({700, 0});
        button->set_size({60, 100});
        h.view->note_page_rebuilt();
        h.view->set_snapshot(cue_fight());
        // The lowest bottom edge that counts is the button's 100, against 80 for FieldProgress; a
        // gap of 4 pixels gives 104.
        EXPECT_FLOAT_EQ(h.view->damage_safe_rect().top(), 104);
        // A HUD control reaching far down leaves a band under 108 pixels: numbers are hidden.
        h.hud("EncounterGauges", {{0, 200}, {100, 300}});
        h.view->note_page_rebuilt();
        h.view->set_snapshot(cue_fight());
        // The cache is rebuilt only when a control of it is freed.
        EXPECT_FLOAT_EQ(h.view->damage_safe_rect().top(), 104);
        // The control is really freed only in the tree's next step. The snapshot after it finds
        // the cached set broken and searches again, which now picks up EncounterGauges.
        h.host->find("Any")->queue_free();
        h.tree.step(0.0);
        h.view->set_snapshot(cue_fight());
        // EncounterGauges starts at 200, above the 240 limit, and ends at 500, so the band starts
        // at 504. Only 96 of the 600 pixels remain, fewer than the 108 needed.
        EXPECT_FLOAT_EQ(h.view->damage_safe_rect().top(), 504);
        EXPECT_FALSE(h.readout().is_visible());
        // The flash band is searched afresh, without buttons.
        EXPECT_FLOAT_EQ(h.view->flash_band().top(), 504);
    }
}

TEST(DamageBand, NumbersKeepTheirPlaceWhenTheBandMoves) {
    Host h({960, 600});
    h.view->show_hit(hit(7, "e1"));
    ASSERT_EQ(h.readout().entries().size(), 1u);
    // Entry rectangles are in the readout's own units, so they are multiplied by the scale of 3
    // before its position is added.
    auto on_screen = [&] { return h.readout().position() + h.readout().entries()[0]->rect.position * 3.0f; };
    const Vec2 before = on_screen();
    h.hud("FieldProgress", {{0, 0}, {300, 60}});
    h.view->note_page_rebuilt();
    h.view->set_snapshot(cue_fight());
    EXPECT_FLOAT_EQ(h.view->damage_safe_rect().top(), 64);
    // The band's top drops from 0 to 64 pixels, so the entry has to shift up by 64 / 3, about
    // 21.33 units, to stay put. That division is not exact in floats, hence the small tolerance.
    EXPECT_NEAR(on_screen().x, before.x, 1e-3);
    EXPECT_NEAR(on_screen().y, before.y, 1e-3);
}

TEST(DamageBand, AFailedHudSearchIsTrustedForAQuarterSecond) {
    Host h({960, 600});
    // Negative infinity means that no HUD control limits the band. This call has to come before
    // the control is added, so that a failed search is on record.
    EXPECT_EQ(h.view->hud_clear_top(), -std::numeric_limits<double>::infinity());
    h.hud("BattleStageOverlay", {{0, 0}, {300, 40}});
    // The control exists now, but the remembered failure still answers.
    EXPECT_EQ(h.view->hud_clear_top(), -std::numeric_limits<double>::infinity());
    // 0.3 seconds is just past the quarter second, so the next call searches again and finds the
    // bottom edge at 40 plus the gap of 4.
    h.view->_frame(0.3);
    EXPECT_EQ(h.view->hud_clear_top(), 44.0);
    // A page rebuild drops the memory at once.
    Host g({960, 600});
    EXPECT_EQ(g.view->hud_clear_top(), -std::numeric_limits<double>::infinity());
    g.hud("BattleStageOverlay", {{0, 0}, {300, 40}});
    // No frame is run here, so only the rebuild notice can explain the new answer.
    g.view->note_page_rebuilt();
    EXPECT_EQ(g.view->hud_clear_top(), 44.0);
}
