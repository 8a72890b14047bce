// The spirits' role rules on their own: the gates, the development fraction, the role value and the
// reward rolls, and the precision of the cuts and bonuses they use.
#include "base/json.h"
#include "combat/enemy.h"
#include "game/reference_math.h"
#include "spirits/spirit_role_rules.h"

#include <gtest/gtest.h>

namespace {

namespace rules = spirit_role_rules;

Dict record(int64_t rarity, int64_t rank, int64_t level, int64_t awakening = 0, int64_t stage = 0) {
    return Dict{{"id", "spirit_x"},      {"rarity", rarity},       {"unique_rank", rank},
                {"normal_level", level}, {"awakening", awakening}, {"evolution_stage", stage}};
}

Dict entry(double base, double step, double cap) {
    return Dict{
        {"role", "normal_skill_damage"},
        {"tuning",
         Dict{{"base_at_q1_level1_r1_a0_e0", base}, {"per_unique_rank_step", step}, {"hard_cap", cap}}}};
}

TEST(SpiritRoleGates, GoldAndXpColumnsOpenAtTheirFormsOtherStatsAlways) {
    struct Case {
        const char *stat;
        int64_t form;
        bool open;
    };
    for (const Case &c : {Case{"gold", 1, false}, Case{"gold", 2, true}, Case{"xp", 2, false},
                          Case{"xp", 3, true}, Case{"attack", 0, true}, Case{"hp", 0, true}})
        EXPECT_EQ(rules::stat_open(c.stat, c.form), c.open) << c.stat << " at form " << c.form;
    // The skill opens at Legendary: rarity 5 is form 4, rarity 4 form 3.
    EXPECT_TRUE(rules::skill_open(record(5, 1, 1)));
    EXPECT_FALSE(rules::skill_open(record(4, 1, 1)));
    EXPECT_EQ(rules::evolution_of(record(5, 1, 1, 13)), 6);
}

TEST(SpiritRoleGates, ABossOrAStageGuardianIsBossLike) {
    Enemy plain, boss, guardian;
    boss.boss = true;
    guardian.stage_guardian = true;
    EXPECT_FALSE(rules::boss_like(plain));
    EXPECT_TRUE(rules::boss_like(boss));
    EXPECT_TRUE(rules::boss_like(guardian));
}

TEST(SpiritDevelopment, TheContentSetsTheWeightsAndTheLevelTheLevelAxisRunsTo) {
    const rules::Development defaults = rules::development_of(Dict{});
    EXPECT_DOUBLE_EQ(defaults.rarity, 0.3);
    EXPECT_DOUBLE_EQ(defaults.normal_level, 0.2);
    EXPECT_EQ(defaults.level_cap, 600);

    const Dict content{
        {"catalogue_parity",
         Dict{{"dev_weights", Dict{{"rarity", 0.5}, {"awakening", "heavy"}}},
              {"development_level", 300},
              {"spirit_tables",
               Dict{{"level_limit", Dict{{"grade_awaken_limit", List{List{6, 0, 340}, List{7, 0, 460},
                                                                     List{7, 0}, List{5, 0, 220}}}}}}}}}};
    const rules::Development read = rules::development_of(content, 40);
    EXPECT_DOUBLE_EQ(read.rarity, 0.5);
    // A weight that is not a number keeps its default.
    EXPECT_DOUBLE_EQ(read.awakening, 0.2);
    // The last whole form-7 row gives the cap; the Mythic increase is added.
    EXPECT_EQ(read.level_cap, 500);
    const Dict tiny{{"catalogue_parity", Dict{{"development_level", 0}}}};
    EXPECT_EQ(rules::development_of(tiny).level_cap, 2);
}

TEST(SpiritDevelopment, EachAxisIsClampedAndWeighted) {
    const rules::Development w;
    EXPECT_DOUBLE_EQ(rules::development(w, record(1, 1, 1)), 0.0);
    EXPECT_DOUBLE_EQ(rules::development(w, record(5, 1, 1)), 0.3);
    EXPECT_DOUBLE_EQ(rules::development(w, record(9, 9, 1, 99, 99)), 0.8);
    // The level axis runs from 1 to one below the cap, over cap - 1 levels.
    EXPECT_DOUBLE_EQ(rules::development(w, record(1, 1, 5000)), 0.2 * 598.0 / 599.0);
    rules::Development heavy;
    heavy.rarity = 3.0;
    EXPECT_DOUBLE_EQ(rules::development(heavy, record(5, 1, 1)), 1.0);
}

TEST(SpiritRoleValue, TheFormulaGrowsWithTheEarlyAxesAndStopsAtTheCap) {
    struct Case {
        const char *what;
        Dict definition;
        Dict spirit;
        bool partner;
        double value;
    };
    const Case cases[] = {
        {"the base of a fresh spirit", entry(0.04, 0.01, 0.1), record(1, 1, 1), false, 0.04},
        {"unique rank steps", entry(0.04, 0.01, 0.1), record(1, 3, 1), false, 0.06},
        {"level counts up to 20", entry(0.04, 0.01, 0.1), record(1, 3, 50), false, 0.06 * 1.095},
        {"rarity to 4, awakening to 3, stage to 2", entry(0.04, 0.0, 0.1), record(5, 1, 1, 5, 4), false,
         0.04 * 1.145},
        {"the partner slot", entry(0.04, 0.0, 0.1), record(1, 1, 1), true, 0.044},
        {"the hard cap", entry(0.09, 0.02, 0.1), record(1, 5, 1), true, 0.1},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(rules::value(c.definition, c.spirit, c.partner), c.value, 1e-12) << c.what;
}

TEST(SpiritRoleValue, ALadderFollowsTheDevelopmentAndIgnoresTheCap) {
    Dict definition = entry(0.04, 0.0, 0.01);
    definition["skill_values"] = List{0.01, 0.03, 0.05};
    // Rarity 5 alone is 0.3 of the way: 0.6 of the first rung.
    EXPECT_NEAR(rules::value(definition, record(5, 1, 1), false), 0.022, 1e-12);
    EXPECT_NEAR(rules::value(definition, record(5, 1, 1), true), 0.022 * 1.1, 1e-12);
    rules::Development all;
    all.rarity = 1.0;
    EXPECT_NEAR(rules::value(definition, record(5, 1, 1), false, all), 0.05, 1e-12);
    EXPECT_NEAR(rules::value(definition, record(1, 1, 1), false, all), 0.01, 1e-12);
}

TEST(SpiritRewardRoll, TheFirstEightHexDigitsOfTheSeededDigestOver2To32) {
    EXPECT_DOUBLE_EQ(rules::roll_of_seed("seed", "normal_gold:7:e1:spirit_a"),
                     double(0x3879764fu) / 4294967296.0);
    const std::string seed(64, 'f');
    const Dict stored{{"development", Dict{{"reward_seed", seed}}}};
    EXPECT_DOUBLE_EQ(rules::roll(stored, "chest_xp:c:spirit_b"), double(0x801e0d84u) / 4294967296.0);
    EXPECT_EQ(rules::roll(stored, "chest_xp:c:spirit_b"), rules::roll(stored, "chest_xp:c:spirit_b"));
    EXPECT_NE(rules::roll(stored, "chest_xp:c:spirit_b"), rules::roll(stored, "chest_xp:c:spirit_c"));
    // Without a seed nothing can succeed.
    EXPECT_EQ(rules::roll(Dict{}, "chest_xp:c:spirit_b"), 1.0);
}

} // namespace

TEST(SpiritRoleMath, CutsAndBonusesKeepTheReferencePrecision) {
    // A 4% opening cut and a 1% periodic cut of 1,000,050, rounded down to whole health.
    EXPECT_DOUBLE_EQ(reference_math::big_hp_percent(1000050.0, 4.0), 40002.0);
    EXPECT_DOUBLE_EQ(reference_math::big_hp_percent(1000050.0, 1.0), 10000.0);
    // The bonus factor's single-precision steps round 10354.995 up to 10355 where doubles would not.
    EXPECT_DOUBLE_EQ(reference_math::damage_bonus_factor(3.549995), 1.0355);
}
