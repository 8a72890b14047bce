// The poison and elemental contact sheets on the view's effect clock: approaches, contacts, relay
// lines, misses, late hits, duplicates, new attempts, moving and dying targets and the binding cap.

#include "skill_fx_fixture.h"

#include <gtest/gtest.h>

using namespace skill_fx_test;

namespace {

// Drives the poison and elemental contact views by hand: a test sets the fight clock, passes a
// cast to accept() and hits to hit(), draws, and compares the frame numbers recorded in witness().
// A hit finds its cast through the skill action uid, so both builders must be given the same one.
// Drawing may hide a binding whose time is over, but the binding itself stays until prune() is
// called with a later time. The sheets are registered before the first draw, and the clock starts
// at 10.0, from which the times in the tests are counted.
struct Contacts : FxStage {
    Contacts() : FxStage(effects(), true, true, atlas_test::fight({})) {
        for (const char *path : {PoisonContactView::SHEET, ElementalContactView::DETONATION_SHEET,
                                 ElementalContactView::RELAY_SHEET})
            folder.put_image(path, atlas_sheets::sheet({64, 64}, 3, 3));
        clock(10.0);
    }
    void clock(double t) { cg.g().combat().elapsed = t; }
    ElementalContactView &elemental() { return view->elemental_fx; }
    PoisonContactView &poison() { return view->poison_fx; }
    // The witness frames of one draw, by target uid ("-" where a binding is hidden).
    std::string elemental_frames(const std::vector<std::string> &uids) {
        // The draw has to come first: the frames are read from witness(), which describes the
        // latest draw, not the present clock.
        view->paint([&] { elemental().draw(*view); });
        std::string out;
        for (const std::string &uid : uids) {
            auto it = std::find_if(elemental().witness().begin(), elemental().witness().end(),
                                   [&](const auto &w) { return w.target_uid == uid; });
            // One character per uid, so a result like "10-" reads by position; this holds while
            // frame numbers stay below ten.
            out += it == elemental().witness().end() ? "-" : std::to_string(it->frame);
        }
        return out;
    }
    // Each call is a draw of its own and can move the animation on: the first draw after a hit
    // shows frame 2, so two calls at the same clock may return 2 and then 3. Returns -1 when
    // nothing was drawn.
    int poison_frame() {
        view->paint([&] { poison().draw(*view); });
        return poison().witness().empty() ? -1 : poison().witness()[0].frame;
    }
};

// Targets are lettered in order and stand 30 apart: n = 3 gives A at 200, B at 230 and C at 260.
// With n = 0 the target list stays empty, which accept() refuses.
SkillEvent elemental_cast(const char *id, const std::string &uid, int n) {
    SkillEvent e;
    e.id = id;
    e.skill_action_uid = uid;
    e.position = Point{90.0, 160.0};
    // Outside the catalogue, so the contact sheets take it rather than the catalogue effects.
    e.catalogue = false;
    for (int i = 0; i < n; ++i)
        e.targets.push_back(target(std::string(1, char('A' + i)), 200.0 + 30.0 * i));
    return e;
}

// The target record is A at 200 whatever target_uid says, so passing "B" builds a payload whose
// uid and record disagree.
SkillEvent poison_cast(const std::string &uid, const std::string &target_uid = "A") {
    SkillEvent e;
    e.id = "skill_09";
    e.catalogue = false;
    e.skill_action_uid = uid;
    e.element = "poison";
    e.target_uid = target_uid;
    e.target = target("A", 200);
    return e;
}

// The x given here matters beyond the hit itself: relay lines start from the previous contact's
// position, and a dead target's sheet stays there.
HitEvent skill_hit(const char *skill, const std::string &uid, const std::string &target_uid,
                   double x = 200.0) {
    HitEvent h;
    h.skill_id = skill;
    h.skill_action_uid = uid;
    h.target_uid = target_uid;
    h.position = Point{x, 160.0};
    h.amount = 5.0;
    return h;
}

} // namespace

// With hops of 0.06 s, A starts at 10.0, B at 10.06 and C at 10.12. At 10.121 the string is "210":
// A was hit at 10.1 and shows its contact, B is 0.061 s into its approach and C has just begun.
TEST(ElementalContact, TheRelayHopsTargetByTargetWithItsLines) {
    Contacts c;
    FxView &v = *c.view;
    c.elemental().hop_seconds = 0.06;
    ASSERT_TRUE(c.elemental().accept(v, elemental_cast("skill_08", "r1", 3)));
    // Times sit a millisecond past each step, clear of rounding.
    const std::vector<std::string> abc = {"A", "B", "C"};
    c.clock(10.001);
    EXPECT_EQ(c.elemental_frames(abc), "0--");
    c.clock(10.061);
    EXPECT_EQ(c.elemental_frames(abc), "10-");
    c.clock(10.1);
    c.elemental().hit(v, skill_hit("skill_08", "r1", "A"));
    c.clock(10.121);
    EXPECT_EQ(c.elemental_frames(abc), "210");
    // From the hero to the first target, for 0.08 s after its contact.
    const auto &first = c.elemental().witness()[0];
    // Checked fatally, because front() and back() below need a line with points. It starts 0.4 of
    // 64, or 25.6 units, above the hero's mapped position.
    ASSERT_EQ(first.line.size(), 5u);
    const Vec2 hero = v._map_position({90, 160});
    EXPECT_NEAR(first.line.front().x, hero.x, 0.01f);
    EXPECT_NEAR(first.line.front().y, hero.y - 0.4f * 64.0f, 0.01f);
    EXPECT_EQ(first.line.back(), first.centre);
    // A's line ran from 10.1 to 10.18, so at 10.181 it is gone while B's, begun at 10.16, still
    // shows. B's line starts at x 200, where A was hit, and C's later at 230, where B was hit.
    c.clock(10.16);
    c.elemental().hit(v, skill_hit("skill_08", "r1", "B", 230));
    c.clock(10.181);
    c.elemental_frames(abc);
    EXPECT_TRUE(c.elemental().witness()[0].line.empty()); // A's line is over
    ASSERT_EQ(c.elemental().witness()[1].line.size(), 5u);
    EXPECT_NEAR(c.elemental().witness()[1].line.front().x, v._map_position({200, 160}).x, 0.01f);
    c.clock(10.22);
    c.elemental().hit(v, skill_hit("skill_08", "r1", "C", 260));
    c.elemental_frames(abc);
    ASSERT_EQ(c.elemental().witness().size(), 3u);
    EXPECT_EQ(c.elemental().witness()[2].frame, 2);
    EXPECT_NEAR(c.elemental().witness()[2].line.front().x, v._map_position({230, 160}).x, 0.01f);
    // Every contact lasts exactly 0.3 s from its hit.
    c.elemental().prune(10.399);
    EXPECT_EQ(c.elemental().bindings().size(), 3u);
    c.elemental().prune(10.401);
    EXPECT_EQ(c.elemental().bindings().size(), 2u);
}

// Unlike the relay, the three approaches share one start, so their frames move together until a
// hit parts B from the others.
TEST(ElementalContact, DetonationsShowAllAtOnceAndMissesVanish) {
    Contacts c;
    FxView &v = *c.view;
    ASSERT_TRUE(c.elemental().accept(v, elemental_cast("skill_07", "d1", 3)));
    const std::vector<std::string> abc = {"A", "B", "C"};
    EXPECT_EQ(c.elemental_frames(abc), "000");
    c.clock(10.051);
    EXPECT_EQ(c.elemental_frames(abc), "111");
    c.clock(10.1);
    c.elemental().hit(v, skill_hit("skill_07", "d1", "B"));
    c.elemental().hit(v, skill_hit("skill_07", "d1", "B")); // a later hit changes nothing
    EXPECT_EQ(c.elemental_frames(abc), "121");
    c.clock(10.121);
    EXPECT_EQ(c.elemental_frames(abc), "-2-"); // the approaches without a hit are gone
    c.clock(10.201);
    EXPECT_EQ(c.elemental_frames(abc), "-4-");
    // B's contact is 0.35 s old here, past its end, yet the draw still shows frame 7: nothing has
    // pruned the binding.
    c.clock(10.45);
    EXPECT_EQ(c.elemental_frames(abc), "-7-");
    // The contact lasts 0.3 s from its hit; the misses live out their delay and 0.32 s.
    c.elemental().prune(10.401);
    EXPECT_EQ(c.elemental().bindings().size(), 2u);
    c.elemental().prune(10.421);
    EXPECT_TRUE(c.elemental().bindings().empty());
}

// Two runs of one cast. Without a hit the approach holds frame 1, turns to frame 7 by 0.351 s and
// can be pruned at 0.401 s; a hit at 0.3 s replaces that ending with the contact, which then lasts
// until 10.6.
TEST(PoisonContact, AnApproachFizzlesOrPlaysItsContactLate) {
    {
        Contacts c;
        ASSERT_TRUE(c.poison().accept(*c.view, poison_cast("p1")));
        std::string frames;
        for (double t : {10.0, 10.051, 10.3, 10.351, 10.39}) {
            c.clock(t);
            frames += std::to_string(c.poison_frame());
        }
        EXPECT_EQ(frames, "01177");
        c.poison().prune(10.401);
        EXPECT_TRUE(c.poison().bindings().empty());
    }
    Contacts c;
    FxView &v = *c.view;
    ASSERT_TRUE(c.poison().accept(v, poison_cast("p1")));
    c.clock(10.3);
    c.poison().hit(v, skill_hit("skill_09", "p1", "A", 210));
    c.poison().hit(v, skill_hit("skill_07", "p1", "A")); // another skill's hit
    // The clock is 0.06 s past the hit before anything is drawn. The first draw still shows the
    // contact's opening frame 2, so a late draw doesn't skip it; the next follows the clock to 3.
    c.clock(10.36);
    EXPECT_EQ(c.poison_frame(), 2); // the first draw after the hit
    EXPECT_EQ(c.poison_frame(), 3);
    c.clock(10.501);
    EXPECT_EQ(c.poison_frame(), 6);
    c.poison().prune(10.599);
    EXPECT_EQ(c.poison().bindings().size(), 1u);
    c.poison().prune(10.601);
    EXPECT_TRUE(c.poison().bindings().empty());
}

// Four ways to be refused: a uid that differs from the target record, an element other than
// poison, an empty action uid, and no target record at all.
TEST(PoisonContact, RefusesPayloadsThatDoNotNameTheirTarget) {
    SkillEvent other_target = poison_cast("p1", "B");
    SkillEvent fire = poison_cast("p1");
    fire.element = "fire";
    SkillEvent no_uid = poison_cast("");
    SkillEvent no_record = poison_cast("p1");
    no_record.target.reset();
    for (const SkillEvent &payload : {other_target, fire, no_uid, no_record}) {
        // A new stage for each payload, so that an earlier one can't influence the result.
        Contacts c;
        EXPECT_FALSE(c.poison().accept(*c.view, payload)) << json::print(Value(to_json(payload))).text;
        EXPECT_TRUE(c.poison().bindings().empty());
    }
}

// Goes through play_skill() instead of accept(), so the view's own routing to the two contact
// views is covered as well.
TEST(ContactSheets, ACastDeliveredTwiceDrawsOnceUntilANewAttempt) {
    Contacts c;
    FxView &v = *c.view;
    GameState &g = c.cg.g();
    g.combat().stage = 3;
    v.play_skill(elemental_cast("skill_07", "d1", 2));
    v.play_skill(elemental_cast("skill_07", "d1", 2));
    EXPECT_EQ(c.elemental().bindings().size(), 2u);
    EXPECT_EQ(c.elemental().duplicates, 1);
    v.play_skill(poison_cast("p1"));
    v.play_skill(poison_cast("p1"));
    EXPECT_EQ(c.poison().bindings().size(), 1u);
    EXPECT_EQ(c.poison().duplicate_count, 1);
    // A changed stage is a new attempt. The view notices it in _frame(), so the frame must run
    // before the bindings are expected to be gone.
    g.combat().stage = 4;
    v._frame(0.0);
    EXPECT_TRUE(c.elemental().bindings().empty());
    EXPECT_TRUE(c.poison().bindings().empty());
    // The same uids are accepted again after the change, and the duplicate count stays at 1: the
    // memory of seen casts ended with the attempt.
    v.play_skill(elemental_cast("skill_07", "d1", 2));
    v.play_skill(poison_cast("p1"));
    EXPECT_EQ(c.elemental().bindings().size(), 2u);
    EXPECT_EQ(c.poison().bindings().size(), 1u);
    EXPECT_EQ(c.elemental().duplicates, 1);
}

// Three positions are kept apart on purpose: the cast record at 200, the hit at 220 and the
// tracked enemy at (190, 150), so the foot shows which one was used.
TEST(ContactSheets, SheetsFollowMovingTargetsAndStayWhereTheDeadFell) {
    Contacts c;
    FxView &v = *c.view;
    SnapshotEnemy a = view_probe::foe("A", 200);
    v.snap().enemies = {a};
    ASSERT_TRUE(c.poison().accept(v, poison_cast("p1")));
    c.clock(10.1);
    c.poison().hit(v, skill_hit("skill_09", "p1", "A", 220));
    v.track("enemy:A", Vec2(190, 150));
    c.poison_frame();
    const Vec2 foot = c.poison().witness()[0].foot;
    EXPECT_EQ(foot, v._render_position("enemy:A", Vec2()));
    // The enemy stays in the snapshot with no health. From then on the foot comes from the hit
    // position, not from the track that is still there.
    v.snap().enemies[0].enemy.hp = 0.0;
    c.poison_frame();
    EXPECT_EQ(c.poison().witness()[0].foot, v._map_position({220, 160}));
    // The centre is lifted by half the body of the art, from the copy taken at the cast.
    const Enemy copy = c.poison().bindings()[0].snapshot;
    EXPECT_NEAR(c.poison().witness()[0].centre.y,
                v._map_position({220, 160}).y - v._body_height(v._enemy_art(copy), copy) / 2.0, 1e-3);
}

// Casts d0 to d24 are accepted one by one. The last one pushes out d0, so the list, kept oldest
// first, begins with d1.
TEST(ElementalContact, ATwentyFifthBindingDropsTheOldest) {
    Contacts c;
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(c.elemental().accept(*c.view, elemental_cast("skill_07", "d" + std::to_string(i), 1)));
    ASSERT_EQ(c.elemental().bindings().size(), ElementalContactView::BINDINGS_MAX);
    EXPECT_EQ(c.elemental().bindings().front().cast_uid, "d1");
    // Neither the poison skill nor a cast without targets belongs to this view, so both are
    // refused.
    SkillEvent poison = elemental_cast("skill_09", "x", 1);
    EXPECT_FALSE(c.elemental().accept(*c.view, poison));
    EXPECT_FALSE(c.elemental().accept(*c.view, elemental_cast("skill_07", "e", 0)));
}
