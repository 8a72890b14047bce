// Battle presets over a game with the skill catalogue: switching keeps the loadout being left and
// restores the chosen one, an empty preset takes the current loadout, refusals change nothing, and
// the saved sub-state's check.

#include "base/save_check.h"
#include "combat/combat_state.h"
#include "progression/battle_presets.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace bp = battle_presets;

namespace {

List slots_of(const GameState &g) {
    return json::list(g.state(), "skill_slots");
}

} // namespace

TEST(BattlePresets, SwitchingKeepsTheLeftLoadoutAndRestoresTheChosenOne) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_a", "skill_bolt"});
    EXPECT_EQ(bp::active(g.state()), 0);

    // Preset II holds nothing yet: it takes the current loadout.
    Dict r = bp::apply(g, 1);
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Preset II saved.");
    EXPECT_EQ(bp::active(g.state()), 1);

    // A change under preset II stays with it when the player goes back to I.
    ASSERT_TRUE(json::flag(g.clear_skill_slot("skill_a"), "ok"));
    const List second = slots_of(g);
    r = bp::apply(g, 0);
    EXPECT_EQ(json::text(r, "message"), "Preset I.");
    EXPECT_EQ(slots_of(g), (List{"skill_a", "skill_bolt"}));
    r = bp::apply(g, 1);
    EXPECT_EQ(json::text(r, "message"), "Preset II.");
    EXPECT_EQ(slots_of(g), second);
    EXPECT_EQ(bp::active(g.state()), 1);
    SaveCheck check;
    EXPECT_TRUE(bp::valid(g.state(), check));
}

TEST(BattlePresets, RefusalsLeaveTheStateAlone) {
    SkillGame sg;
    GameState &g = sg.g();
    sg.learn_and_slot({"skill_a", "skill_bolt"});
    ASSERT_TRUE(json::flag(bp::apply(g, 2), "ok"));
    ASSERT_TRUE(json::flag(bp::apply(g, 0), "ok"));
    // Preset III remembers a skill the hero no longer knows.
    json::rec_mut(g.state(), "skill_ranks").erase("skill_bolt");
    g.state()["skill_slots"] = List{"skill_a"};

    struct Case {
        const char *what;
        int64_t index;
        bool locked;
        const char *message;
    } cases[] = {{"below the first", -1, false, "Choose a preset."},
                 {"past the last", bp::COUNT, false, "Choose a preset."},
                 {"in a locked fight", 1, true, GameState::SKILLS_LOCKED_MESSAGE},
                 {"a stale preset", 2, false, bp::STALE_MESSAGE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.locked) {
            g.begin_stage(1);
            g.combat().mode = FightMode::Boss;
        }
        const Dict before = g.state();
        const Dict r = bp::apply(g, c.index);
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "message"), c.message);
        EXPECT_EQ(Dict(g.state()), before);
        if (c.locked)
            g.combat().finish_stage(true, 1.0);
    }
}

TEST(BattlePresets, SavedSubStateCheck) {
    struct Case {
        const char *what;
        Value sub;
        bool ok;
    } cases[] = {
        {"a bare record", Dict{}, true},
        {"the last preset active", Dict{{"active", 4}}, true},
        {"five presets with text slots",
         Dict{{"active", 1},
              {"presets", List{Dict{}, Dict{{"skill_slots", List{"skill_a", ""}}}, Dict{}, Dict{}, Dict{}}}},
         true},
        {"not a record", List{}, false},
        {"active past the last", Dict{{"active", 5}}, false},
        {"active a fraction", Dict{{"active", 1.5}}, false},
        {"six presets", Dict{{"presets", List(6, Value(Dict{}))}}, false},
        {"a preset that is no record", Dict{{"presets", List{1}}}, false},
        {"a slot that is no text", Dict{{"presets", List{Dict{{"skill_slots", List{3}}}}}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveCheck check;
        EXPECT_EQ(bp::valid(Dict{{"battle_presets", c.sub}}, check), c.ok);
    }
    SaveCheck check;
    EXPECT_TRUE(bp::valid(Dict{}, check));
}
