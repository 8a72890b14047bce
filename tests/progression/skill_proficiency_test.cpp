// Skill Lore: points from skill ranks, levels and the gauge by the catalogue rule, the percent curve on
// both sides of its bend, and the stat step that adds one fraction to every element.

#include "skills/skill_proficiency.h"
#include "support/skill_content.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

// The skill catalogue with its lore rule; none written when `per_level` is absent.
SkillGame lore_game(std::optional<Value> per_level) {
    // The whole rules entry is replaced, so the given number is the only rule this catalogue
    // holds.
    return SkillGame([per_level](fixture::Root &root) {
        if (per_level)
            root.doc("data/combat/catalogue_skills_v1.json")["rules"] =
                Dict{{"proficiency_points_per_level", *per_level}};
    });
}

} // namespace

TEST(SkillLore, ThePercentCurveCompoundsThenRunsStraight) {
    // A level of zero or below gives 0. The rows from 327 on lie on the straight part, where each
    // level adds 406: 133287 - 132881 = 406, and 133693 + 71 * 406 = 162519 at level 400.
    const std::pair<int64_t, double> rows[] = {
        {-3, 0},   {0, 0},    {1, 5},      {2, 10},       {4, 20},       {5, 27},       {10, 57},
        {20, 131}, {50, 492}, {100, 1935}, {327, 132881}, {328, 133287}, {329, 133693}, {400, 162519}};
    for (const auto &[level, percent] : rows) {
        SCOPED_TRACE(level);
        EXPECT_DOUBLE_EQ(skill_proficiency::bonus_percent(level), percent);
    }
}

TEST(SkillLore, PointsLevelAndGaugeFollowTheRule) {
    struct Row {
        const char *name;
        std::optional<Value> per_level;
        Dict ranks;
        int64_t points, per, level, gauge;
    };
    // A skill's first rank earns nothing and each rank past it earns one point. Ranks 3, 2 and 5
    // give 2 + 1 + 4 = 7 points, which at three a level is level 2 with 1 left on the gauge. A
    // skill with no catalogue row adds nothing, so skill_22 at rank 9 leaves only the 3 points of
    // skill_bolt.
    const Row rows[] = {
        {"ten skills at rank 1", std::nullopt,
         Dict{{"skill_a", 1},
              {"skill_bolt", 1},
              {"skill_cap", 1},
              {"skill_count", 1},
              {"skill_stack", 1},
              {"skill_speedstack", 1},
              {"skill_might", 1},
              {"skill_haste", 1},
              {"skill_vigor", 1},
              {"skill_free", 1}},
         0, 1, 0, 0},
        {"three points a level", Value(3), Dict{{"skill_bolt", 3}, {"skill_cap", 2}, {"skill_count", 5}}, 7,
         3, 2, 1},
        {"a rule of 0 counts 1", Value(0), Dict{{"skill_bolt", 3}}, 2, 1, 2, 0},
        {"a negative rule counts 1", Value(-4), Dict{{"skill_bolt", 3}}, 2, 1, 2, 0},
        {"a rank without a catalogue row", std::nullopt, Dict{{"skill_bolt", 4}, {"skill_22", 9}}, 3, 1, 3,
         0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SkillGame sg = lore_game(r.per_level);
        const ContentDB &db = *sg.g().data();
        // A rule of 0 or -4 has to load without an error for its row to reach the checks below.
        // The message is evaluated only on failure, so front() is not called on an empty list.
        ASSERT_TRUE(db.errors.empty()) << db.errors.front();
        sg.g().state()["skill_ranks"] = r.ranks;
        EXPECT_EQ(skill_proficiency::points(sg.g().state(), db), r.points);
        EXPECT_EQ(skill_proficiency::points_per_level(db), r.per);
        EXPECT_EQ(skill_proficiency::level(sg.g().state(), db), r.level);
        EXPECT_EQ(skill_proficiency::gauge(sg.g().state(), db), r.gauge);
    }
}

TEST(SkillLore, TheRecalculationAddsOneFractionToEveryElement) {
    SkillGame sg = lore_game(std::nullopt);
    GameState &g = sg.g();
    g.state()["skill_ranks"] = Dict{{"skill_a", 1}, {"skill_bolt", 1}};
    g.recalculate();
    // Copied by value, so the baseline keeps its numbers through the next recalculation.
    const HeroStats plain = *g.stats();
    EXPECT_TRUE(plain.skill_proficiency.empty());

    // Level 5: 27 %.
    g.state()["skill_ranks"] = Dict{{"skill_a", 3}, {"skill_bolt", 4}};
    // Ranks 3 and 4 earn 2 + 3 = 5 points, and without a rule one point makes a level.
    g.recalculate();
    const HeroStats lore = *g.stats();
    for (const auto &[name, member] : ELEMENT_FRACTIONS) {
        SCOPED_TRACE(std::string(name));
        // Subtracting the baseline leaves only what the higher ranks add. The percent arrives as a
        // fraction, 27 / 100, and the tolerance absorbs the rounding of the subtraction.
        EXPECT_NEAR(lore.witness_affinity.*member - plain.witness_affinity.*member, 0.27, 1e-12);
    }
    EXPECT_EQ(json::whole(lore.skill_proficiency, "level"), 5);
    EXPECT_DOUBLE_EQ(json::num(lore.skill_proficiency, "percent"), 27.0);
}
