// The reward sheet's arithmetic without a tree: the grid's rows, the tile times, the pop and the
// count-up, and which sounds a step plays.

#include "ui/reward_reveal_timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt = reveal_timeline;

namespace {

// Builds n identical entries for rt::start, tier first and type second, so timing tests depend on
// the count alone. n must not be negative, since it is cast straight to size_t.
std::vector<std::pair<int, std::string>> plain(int n, std::string type = "loot_box", int tier = 0) {
    return std::vector<std::pair<int, std::string>>(size_t(n), {tier, type});
}

} // namespace

// The table fits one rule: take the fewest rows of at most five, then fill each row to the tile
// count divided by the rows, rounded up. Eleven tiles need three rows, 11/3 rounds up to 4, giving
// 4, 4, 3. Past 25 the width stays at five, so 26 leaves a last row of one.
TEST(RewardRevealTimeline, RowsStayBalancedUpToAScreenfulAndBeyond) {
    const struct {
        int tiles;
        std::vector<int> rows;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {4, {4}},
        {5, {5}},
        {6, {3, 3}},
        {7, {4, 3}},
        {10, {5, 5}},
        {11, {4, 4, 3}},
        {13, {5, 5, 3}},
        {16, {4, 4, 4, 4}},
        {25, {5, 5, 5, 5, 5}},
        {26, {5, 5, 5, 5, 5, 1}},
        {40, {5, 5, 5, 5, 5, 5, 5, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tiles);
        EXPECT_EQ(rt::row_split(c.tiles), c.rows);
        // Zero tiles give no rows but must still report one column.
        EXPECT_GE(rt::columns(c.tiles), 1);
        EXPECT_LE(rt::columns(c.tiles), rt::COLUMNS);
    }
}

// The gap between tiles is 0.13 s while the whole run fits in 1.4 s, then shrinks to fit, but not
// below 0.05 s. Twelve tiles end at 0.22 + 1.4 = 1.62; thirty need 29 × 0.05 = 1.45 and end at
// 1.67. With tiles present, the end comes 0.91 s after the last start.
TEST(RewardRevealTimeline, TileStartsAndTheEnableTime) {
    const struct {
        int tiles;
        std::vector<double> first_starts;
        double last_start, enable;
    } cases[] = {
        {0, {}, 0, 0.62},
        {1, {0.22}, 0.22, 1.13},
        {3, {0.22, 0.35, 0.48}, 0.48, 1.39},
        {12, {0.22}, 1.62, 2.53},
        {20, {0.22}, 1.62, 2.53},
        {29, {0.22}, 1.62, 2.53},
        {30, {0.22, 0.27}, 1.67, 2.58},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tiles);
        const rt::SheetTimes times = rt::start(plain(c.tiles));
        // An ASSERT rather than an EXPECT, because the indexing and back() below would read out of
        // bounds on a short list.
        ASSERT_EQ(int(times.tiles.size()), c.tiles);
        for (size_t i = 0; i < c.first_starts.size(); ++i)
            EXPECT_NEAR(times.tiles[i].start, c.first_starts[i], 1e-9);
        if (c.tiles > 0) {
            EXPECT_NEAR(times.tiles.back().start, c.last_start, 1e-9);
        }
        EXPECT_NEAR(times.end, c.enable, 1e-9);
    }
}

TEST(RewardRevealTimeline, ButtonsEnableExactlyAtTheEndTime) {
    // Three tiles end at 1.39. advance takes a delta, so 1.38 stops just short and a further 0.011
    // reaches 1.391, clear of rounding at the boundary.
    rt::SheetTimes times = rt::start(plain(3));
    EXPECT_FALSE(rt::advance(times, 1.38).completed);
    EXPECT_FALSE(times.complete);
    EXPECT_LT(rt::actions_alpha(times.elapsed, times.end, times.complete), 1.0f);
    EXPECT_GT(rt::actions_alpha(times.elapsed, times.end, times.complete), 0.0f);
    EXPECT_TRUE(rt::advance(times, 0.011).completed);
    EXPECT_FALSE(rt::advance(times, 1).completed) << "completes once";
    EXPECT_EQ(rt::actions_alpha(times.elapsed, times.end, times.complete), 1.0f);
    EXPECT_EQ(rt::actions_alpha(0.5, times.end, false), 0.0f);
}

TEST(RewardRevealTimeline, ATilePopsOvershootsAndSettles) {
    // A negative age is a tile whose start has not come yet: it must be fully hidden, not drawn at
    // the 0.2 scale the pop begins with.
    EXPECT_EQ(rt::pop(-0.01).scale, 0.0f);
    EXPECT_EQ(rt::pop(-0.01).alpha, 0.0f);
    EXPECT_NEAR(rt::pop(0).scale, 0.2f, 1e-6);
    EXPECT_NEAR(rt::pop(rt::POP * 0.7).scale, 1.18f, 1e-5);
    EXPECT_NEAR(rt::pop(rt::POP * 0.25).alpha, 0.5f, 1e-5);
    EXPECT_EQ(rt::pop(rt::POP).scale, 1.0f);
    EXPECT_EQ(rt::pop(5).alpha, 1.0f);
    // The count-up waits for the pop, runs fast first and ends on the full amount.
    EXPECT_EQ(rt::counted(rt::COUNT_DELAY), 0.0);
    // Halfway gives 0.875, which is 1 - 0.5³, a cubic ease-out.
    EXPECT_NEAR(rt::counted(rt::COUNT_DELAY + rt::COUNT / 2), 0.875, 1e-9);
    EXPECT_EQ(rt::counted(rt::COUNT_DELAY + rt::COUNT), 1.0);
    EXPECT_NEAR(rt::banner(0.09).alpha, 0.5f, 1e-5);
    EXPECT_NEAR(rt::banner(0.09).scale, 1.3f, 1e-5);
    EXPECT_EQ(rt::banner(1).scale, 1.0f);
    EXPECT_EQ(rt::frame_at(2.9, rt::RAYS_FRAMES), 1); // 17 frames in, of 16
    // A frame count of zero has to give frame 0, as a modulo by zero would be undefined.
    EXPECT_EQ(rt::frame_at(2.9, 0), 0);
}

// The three starts are 0.22, 0.35 and 0.48. A step of exactly 0.22 already lands the first tile,
// so the comparison includes the start itself; the next step reaches 0.72 and lands the other two
// together.
TEST(RewardRevealTimeline, ManyTilesLandingInOneStepPlayOneSound) {
    std::vector<std::pair<int, std::string>> tiles = {{0, "gold"}, {4, "weapon"}, {0, "diamond"}};
    rt::SheetTimes times = rt::start(tiles);
    rt::Step first = rt::advance(times, 0.22);
    EXPECT_EQ(first.landed, std::vector<int>{0});
    EXPECT_EQ(first.land_sound, "coin");
    rt::Step rest = rt::advance(times, 0.5);
    EXPECT_EQ(rest.landed, (std::vector<int>{1, 2}));
    EXPECT_EQ(rest.land_sound, "loot_epic") << "the first tile of the step names the sound";
    EXPECT_TRUE(rt::advance(times, 0.1).landed.empty());

    rt::SheetTimes skipped = rt::start(plain(16));
    // Sixteen tiles are 1.4/15, about 0.093 s, apart, so those at 0.22 and 0.313 have landed by
    // 0.4 and the third, at 0.407, has not. The skip must report the remaining 14.
    rt::advance(skipped, 0.4);
    const rt::Step jump = rt::skip(skipped);
    EXPECT_EQ(jump.landed.size(), 14u);
    EXPECT_EQ(jump.land_sound, "loot");
    EXPECT_TRUE(jump.completed);
    EXPECT_NEAR(skipped.elapsed, skipped.end, 1e-12);
    EXPECT_TRUE(rt::skip(skipped).landed.empty()) << "a second skip does nothing";
}

// Tier 4 and up overrides the type when a tile lands, but the arrival sound takes no tier: gold at
// tier 4 lands as loot_epic and still flies as coin_burst.
TEST(RewardRevealTimeline, LandingAndArrivalSounds) {
    const struct {
        int tier;
        const char *type, *land, *fly;
    } cases[] = {
        {0, "gold", "coin", "coin_burst"},
        {2, "diamond", "gem", "gem"},
        {2, "diamonds", "gem", "gem"},
        {3, "spirit", "loot", ""},
        {3, "xp", "loot", ""},
        {4, "gold", "loot_epic", "coin_burst"},
        {6, "weapon", "loot_epic", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(rt::land_sound(c.tier, c.type), c.land);
        EXPECT_EQ(rt::fly_sound(c.type), c.fly);
    }
}

TEST(RewardRevealTimeline, FlyersSpreadThenConvergeOnTheTarget) {
    const Vec2 from{100, 400}, to{600, 20};
    // spread gives an offset from the origin, not a position, so it is added to from: (146, 380)
    // here.
    const Vec2 mid = from + rt::spread(0);
    EXPECT_EQ(rt::spread(0), (Vec2{46, -20}));
    EXPECT_EQ(rt::flight(from, mid, to, 0).center, from);
    EXPECT_EQ(rt::flight(from, mid, to, 0).scale, 1.2f);
    const rt::FlyerPose end = rt::flight(from, mid, to, 1);
    EXPECT_NEAR(end.center.x, to.x, 1e-3);
    EXPECT_NEAR(end.center.y, to.y, 1e-3);
    EXPECT_NEAR(end.scale, 0.6f, 1e-6);
    EXPECT_EQ(rt::fallback_target({1000, 2000}, "gold"), (Vec2{620, 40}));
    EXPECT_EQ(rt::fallback_target({1000, 2000}, "diamond"), (Vec2{820, 40}));
}
