// Where the atlas view sends a cast: the catalogue effects, the legend view, the contact sheets or
// its own spell records, each cast to exactly one, and the short vibration of strong casts.

#include "skill_fx_fixture.h"

#include <gtest/gtest.h>

using namespace skill_fx_test;

namespace {

// The one module that took the cast, or "none".
std::string taker(FxView &v, size_t spells_before) {
    // Names are joined with "+", so a cast that reached two modules reads as "catalogue+spell" and
    // matches no row, instead of passing on whichever check came first.
    std::vector<std::string> took;
    if (!v.skill_fx.impacts().empty() || !v.skill_fx.auras().empty())
        took.push_back("catalogue");
    if (!v.elemental_fx.bindings().empty())
        took.push_back("elemental");
    if (!v.poison_fx.bindings().empty())
        took.push_back("poison");
    // Only growth counts, so the caller has to take the count before play_skill; records the view
    // already held are not laid to this cast.
    if (v.spell_effects().size() > spells_before)
        took.push_back("spell");
    // The legend view is told by elimination: when the other modules recorded nothing, the "cast"
    // pose is the sign of it. The lists have to be looked at first, since an untargeted catalogue
    // cast strikes the same pose.
    if (took.empty())
        return v.action() == "cast" ? "legend" : "none";
    std::string out;
    for (const std::string &t : took)
        out += (out.empty() ? "" : "+") + t;
    return out;
}

// A poison cast from outside the catalogue, at target "a".
SkillEvent routed_poison(const std::string &uid) {
    // The uid ties the cast to its hits: a later HitEvent with the same skill_action_uid and
    // target is expected to mark the binding this cast opens.
    SkillEvent poison = with_element(cast("skill_09", uid, targets(1)), "poison");
    poison.catalogue = false;
    poison.target_uid = "a";
    poison.target = target("a", 200);
    return poison;
}

} // namespace

TEST(SkillRouting, EachCastReachesExactlyOneModule) {
    struct Row {
        const char *name;
        SkillEvent payload;
        const char *taker;
        const char *action;
    };
    SkillEvent poison = routed_poison("u1");
    SkillEvent spell = cast("skill_01", "u1", targets(1));
    spell.catalogue = false;
    spell.target_uid = "a";
    const Row rows[] = {
        {"a catalogue skill with its own sheet", cast("skill_burst", "u1", targets(2)), "catalogue",
         "attack"},
        {"a catalogue skill the legend view lacks gets the generic effects",
         cast("skill_plain", "u1", targets(1)), "catalogue", "attack"},
        {"an untargeted catalogue cast plays the cast pose", cast("skill_mana", "u1", {}), "catalogue",
         "cast"},
        {"a catalogue skill the legend view draws", cast("skill_legend", "u1", targets(1)), "legend", "cast"},
        {"a replaced legend skill", cast("skill_forced", "u1", targets(1)), "catalogue", "attack"},
        {"an own-route skill with a sheet", cast("skill_07", "u1", targets(2)), "catalogue", "attack"},
        {"an own-route skill without a sheet goes to its contact sheet", cast("skill_08", "u1", targets(2)),
         "elemental", "cast"},
        {"the poison skill", poison, "poison", "cast"},
        {"a skill outside the catalogue takes the base spell record", spell, "spell", "cast"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh stage, since impacts and bindings left by one cast would be
        // counted for the next.
        FxStage stage;
        FxView &v = *stage.view;
        // Both ids are in the manifest, yet skill_forced is expected at the catalogue, so a
        // manifest entry alone does not settle the route. skill_plain is left out of it to reach
        // the generic effects.
        v.legend_fx.ready = true;
        v.legend_fx.manifest = Dict{{"skill_legend", Dict{}}, {"skill_forced", Dict{}}};
        const size_t spells = v.spell_effects().size();
        v.play_skill(row.payload);
        EXPECT_EQ(taker(v, spells), row.taker);
        EXPECT_EQ(v.action(), row.action);
        EXPECT_TRUE(stage.device.vibrations.empty());
    }
}

TEST(SkillRouting, StrongCastsAtTargetsVibrateWhenAllowed) {
    struct Row {
        const char *name;
        const char *id;
        int targets;
        bool vibration;
        // Kept apart from the setting, because vibration may be on and the cast still stay silent,
        // as for a Common cast or one without targets.
        bool buzz;
    };
    const Row rows[] = {
        {"an Immortal cast at targets", "skill_top", 1, true, true},
        {"an Epic cast at targets", "skill_epic", 2, true, true},
        {"the setting off", "skill_top", 1, false, false},
        {"a Common cast", "skill_plain", 1, true, false},
        {"no targets", "skill_top", 0, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        FxView &v = *stage.view;
        v.snap().vibration = row.vibration;
        const size_t sparks = v.sparks().size();
        v.play_skill(cast(row.id, "u1", targets(row.targets)));
        // The whole list is compared, so a second pulse fails the row just as a missing one does.
        EXPECT_EQ(stage.device.vibrations, row.buzz ? std::vector<int>{35} : std::vector<int>{});
        EXPECT_EQ(v.sparks().size(), sparks); // the effect stands in for the pose's sparks
    }
}

TEST(SkillRouting, HitsReachTheContactSheetsAndTheSteelHits) {
    FxStage stage;
    FxView &v = *stage.view;
    v.play_skill(routed_poison("p1"));
    ASSERT_EQ(v.poison_fx.bindings().size(), 1u);
    HitEvent hit;
    hit.amount = 4.0;
    hit.skill_id = "skill_09";
    hit.skill_action_uid = "p1";
    hit.target_uid = "a";
    hit.position = Point{200.0, 160.0};
    v.show_hit(hit);
    // The hit carries "p1", the uid of the cast above, and so marks that binding; it must not also
    // leave a steel hit.
    EXPECT_TRUE(v.poison_fx.bindings()[0].contact);
    EXPECT_TRUE(v.skill_fx.hits().empty());
    // With both skill fields emptied and a normal action uid set, the same event becomes a plain
    // weapon hit.
    hit.skill_id.clear();
    hit.skill_action_uid.clear();
    hit.normal_action_uid = "n1";
    v.show_hit(hit);
    EXPECT_EQ(v.skill_fx.hits().size(), 1u);
    // A hit the view refuses reaches no module.
    hit.amount = -1.0;
    // A new uid, so that the refusal comes from the negative amount and not from "n1" having been
    // shown already.
    hit.normal_action_uid = "n2";
    v.show_hit(hit);
    EXPECT_EQ(v.skill_fx.hits().size(), 1u);
}
