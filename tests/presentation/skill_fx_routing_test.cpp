// Where the atlas view sends a cast: the catalogue effects, the legend view, the contact sheets or
// its own spell records, each cast to exactly one, and the short vibration of strong casts.

#include "skill_fx_fixture.h"

#include <gtest/gtest.h>

using namespace skill_fx_test;

namespace {

// The one module that took the cast, or "none".
std::string taker(FxView &v, size_t spells_before) {
    std::vector<std::string> took;
    if (!v.skill_fx.impacts().empty() || !v.skill_fx.auras().empty())
        took.push_back("catalogue");
    if (!v.elemental_fx.bindings().empty())
        took.push_back("elemental");
    if (!v.poison_fx.bindings().empty())
        took.push_back("poison");
    if (v.spell_effects().size() > spells_before)
        took.push_back("spell");
    if (took.empty())
        return v.action() == "cast" ? "legend" : "none";
    std::string out;
    for (const std::string &t : took)
        out += (out.empty() ? "" : "+") + t;
    return out;
}

} // namespace

TEST(SkillRouting, EachCastReachesExactlyOneModule) {
    const Dict catalogue{{"catalogue", true}};
    const Dict plain{{"catalogue", false}};
    struct Row {
        const char *name;
        Dict payload;
        const char *taker;
        const char *action;
    };
    Dict poison = cast("skill_09", "u1", targets(1), Dict{{"catalogue", false}, {"element", "poison"}});
    poison["target_uid"] = "a";
    poison["target"] = target("a", 200);
    Dict spell = cast("skill_01", "u1", targets(1), plain);
    spell["target_uid"] = "a";
    const Row rows[] = {
        {"an arena rival's cast goes to the catalogue effects alone",
         cast("skill_01", "u1", targets(1), Dict{{"arena_by", "d"}, {"catalogue", false}}), "catalogue",
         "idle"},
        {"a catalogue skill with its own sheet", cast("skill_burst", "u1", targets(2), catalogue),
         "catalogue", "attack"},
        {"a catalogue skill the legend view lacks gets the generic effects",
         cast("skill_plain", "u1", targets(1), catalogue), "catalogue", "attack"},
        {"an untargeted catalogue cast plays the cast pose", cast("skill_mana", "u1", {}, catalogue),
         "catalogue", "cast"},
        {"a catalogue skill the legend view draws", cast("skill_legend", "u1", targets(1), catalogue),
         "legend", "cast"},
        {"a replaced legend skill", cast("skill_forced", "u1", targets(1), catalogue), "catalogue", "attack"},
        {"an own-route skill with a sheet", cast("skill_07", "u1", targets(2), catalogue), "catalogue",
         "attack"},
        {"an own-route skill without a sheet goes to its contact sheet",
         cast("skill_08", "u1", targets(2), catalogue), "elemental", "cast"},
        {"the poison skill", poison, "poison", "cast"},
        {"a skill outside the catalogue takes the base spell record", spell, "spell", "cast"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FxStage stage;
        FxView &v = *stage.view;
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
        EXPECT_EQ(stage.device.vibrations, row.buzz ? std::vector<int>{35} : std::vector<int>{});
        EXPECT_EQ(v.sparks().size(), sparks); // the effect stands in for the pose's sparks
    }
}

TEST(SkillRouting, HitsReachTheContactSheetsAndTheSteelHits) {
    FxStage stage;
    FxView &v = *stage.view;
    Dict poison = cast("skill_09", "p1", targets(1), Dict{{"catalogue", false}, {"element", "poison"}});
    poison["target_uid"] = "a";
    poison["target"] = target("a", 200);
    v.play_skill(poison);
    ASSERT_EQ(v.poison_fx.bindings().size(), 1u);
    v.show_hit(Dict{{"amount", 4.0},
                    {"absorbed", 0.0},
                    {"skill_id", "skill_09"},
                    {"skill_action_uid", "p1"},
                    {"target_uid", "a"},
                    {"position", List{200.0, 160.0}}});
    EXPECT_TRUE(v.poison_fx.bindings()[0].contact);
    EXPECT_TRUE(v.skill_fx.hits().empty());
    v.show_hit(Dict{{"amount", 4.0},
                    {"absorbed", 0.0},
                    {"normal_action_uid", "n1"},
                    {"target_uid", "a"},
                    {"position", List{200.0, 160.0}}});
    EXPECT_EQ(v.skill_fx.hits().size(), 1u);
    // A payload the view refuses reaches no module.
    v.show_hit(Dict{{"amount", -1.0}, {"normal_action_uid", "n2"}, {"target_uid", "a"}});
    EXPECT_EQ(v.skill_fx.hits().size(), 1u);
}
