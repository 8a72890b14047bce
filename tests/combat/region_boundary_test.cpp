/*
 * Checks two pieces of combat planning on hand-built input: where region 1 passes into region 2 in
 * a stage table, and which segment of a repeating run a distance falls into. The boundary tests
 * build their stages with row(), first as a valid pair of boss and entry, then with one condition
 * broken at a time, and ask both earned_boundary and region_earned. The pose test passes distances
 * and segment lengths to sample and expects an index. The two halves share no state.
 */
#include "combat/ice_binding_plan.h"
#include "combat/run_pose_phase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Dict row(const char *id, int number, const char *region, const char *kind, bool published = true) {
    return Dict{{"id", id},
                {"global_stage", number},
                {"region_id", region},
                {"published", published},
                {"terminal", Dict{{"kind", kind}}}};
}

TEST(RegionBoundary, FoundBetweenRegionOneBossAndRegionTwo) {
    // The rows go in as 19, 22, 20, 21, so the answer has to come from the numbers: 21 is the
    // lowest stage of region 2, and its boss is at 21 - 1 = 20.
    Dict stages{{"stage_01_19", row("stage_01_19", 19, "region_01", "leader")},
                {"stage_02_02", row("stage_02_02", 22, "region_02", "leader")},
                {"stage_01_20", row("stage_01_20", 20, "region_01", "region_boss")},
                {"stage_02_01", row("stage_02_01", 21, "region_02", "leader")}};
    Dict b = ice_binding_plan::earned_boundary(stages);
    EXPECT_EQ(json::text(b, "entry_id"), "stage_02_01");
    EXPECT_EQ(json::whole(b, "entry_number"), 21);
    EXPECT_EQ(json::text(b, "terminal_id"), "stage_01_20");
    EXPECT_EQ(json::whole(b, "terminal_number"), 20);
    // A stage number counts as an integer or as a floating value, so 20.0 earns the region. The
    // string "20" does not, nor do the neighbours 19 and 21.
    EXPECT_TRUE(ice_binding_plan::region_earned(stages, List{3, 20.0}));
    EXPECT_FALSE(ice_binding_plan::region_earned(stages, List{19, 21, "20"}));
}

TEST(RegionBoundary, AbsentWithoutAPublishedRegionBossJustBefore) {
    struct Case {
        const char *why;
        Dict stages;
    } cases[] = {
        {"no region 2", Dict{{"a", row("stage_01_20", 20, "region_01", "region_boss")}}},
        {"region 2 at stage 1", Dict{{"a", row("stage_02_01", 1, "region_02", "leader")}}},
        {"boss stage not a region boss", Dict{{"a", row("stage_01_20", 20, "region_01", "boss")},
                                              {"b", row("stage_02_01", 21, "region_02", "leader")}}},
        {"boss stage unpublished", Dict{{"a", row("stage_01_20", 20, "region_01", "region_boss", false)},
                                        {"b", row("stage_02_01", 21, "region_02", "leader")}}},
        {"boss stage in another region", Dict{{"a", row("stage_01_20", 20, "region_03", "region_boss")},
                                              {"b", row("stage_02_01", 21, "region_02", "leader")}}},
        {"entry unpublished, next entry has no boss before it",
         Dict{{"a", row("stage_01_20", 20, "region_01", "region_boss")},
              {"b", row("stage_02_01", 21, "region_02", "leader", false)},
              {"c", row("stage_02_02", 22, "region_02", "leader")}}},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(ice_binding_plan::earned_boundary(c.stages).empty()) << c.why;
        // The list holds the numbers a boundary could have here, so false must come from the
        // missing boundary and not from a missing stage.
        EXPECT_FALSE(ice_binding_plan::region_earned(c.stages, List{20, 21, 1})) << c.why;
    }
}

TEST(RunPose, DistanceFallsIntoRepeatingSegments) {
    std::vector<double> four(4, 5.0);
    // Four spans of 5 make a cycle of 20, so 20 is the start of the next cycle and gives segment 0
    // again. In the same way 39 leaves 19, which is in segment 3.
    EXPECT_EQ(run_pose_phase::sample(20.0, four), 0);
    EXPECT_EQ(run_pose_phase::sample(12.5, four), 2);
    EXPECT_EQ(run_pose_phase::sample(4.999, four), 0);
    // A segment owns its start and not its end: 4.999 is still in 0 and 5.0 is already in 1.
    EXPECT_EQ(run_pose_phase::sample(5.0, four), 1);
    EXPECT_EQ(run_pose_phase::sample(39.0, four), 3);
    // Carried round the cycle, -3 would be 17 and give 3. Distances below zero give 0 instead, as
    // does a NaN.
    EXPECT_EQ(run_pose_phase::sample(-3.0, four), 0);
    EXPECT_EQ(run_pose_phase::sample(std::nan(""), four), 0);
    EXPECT_EQ(run_pose_phase::sample(12.5, {5.0, 0.0, 5.0}), 0);
    EXPECT_EQ(run_pose_phase::sample(12.5, {5.0, -1.0, 5.0}), 0);
    EXPECT_EQ(run_pose_phase::sample(1.0, {}), 0);
    EXPECT_EQ(run_pose_phase::sample(7.0, {2.0, 8.0}), 1);
    // The run animation's eight equal spans.
    double span = 15.0 * (84.0 / 114.0) / 1.5;
    std::vector<double> eight(8, span);
    // Three whole cycles and six and a half spans: the half keeps the distance far from both
    // edges, where rounding could tip it into a neighbour.
    EXPECT_EQ(run_pose_phase::sample(span * 8 * 3 + span * 6.5, eight), 6);
}

} // namespace
