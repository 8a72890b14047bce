// The follow projection: where a companion behind the hero stands after each frame, when it is put
// on its goal at once, how fast it catches up, and what it shows while the fight is frozen.

#include "companions/companion_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace companion_follow;

namespace {

Settings follow_settings() {
    Settings s;
    s.gap = 24.0;
    s.visible_support_gap = 32.0;
    s.arrival = 2.0;
    s.visible_support_arrival = 0.5;
    s.catchup_speed = 60.0;
    s.fps = 10.0;
    s.frames = 8;
    return s;
}

// One frame's inputs; each row edits the ones it cares about.
struct Frame {
    double hero_x = 100.0;
    double hero_y = 160.0;
    double elapsed = 1.0;
    int64_t stage = 4;
    double delta = 0.05;
    bool joined = true;
    bool frozen = false;
    bool own_duel = false;
    bool support = false;
};

Record run(Projection &p, const Frame &f, const Settings &s = follow_settings()) {
    return p.step(Point{f.hero_x, f.hero_y}, f.elapsed, f.stage, f.delta, f.joined, f.frozen, f.own_duel,
                  f.support, s);
}

} // namespace

TEST(FollowProjection, JumpsOntoItsGoalWhenAnAttemptBegins) {
    struct Row {
        const char *name;
        Frame second;
        bool jumps;
    };
    // The first frame stands the follower at 76; the hero then walks on to 130 (goal 106).
    const Row rows[] = {
        {"the same stage walks", {.hero_x = 130.0, .elapsed = 1.05}, false},
        {"another stage", {.hero_x = 130.0, .elapsed = 1.05, .stage = 5}, true},
        {"the clock back while the goal is behind", {.hero_x = 60.0, .elapsed = 0.5}, true},
        {"the clock back a hair", {.hero_x = 60.0, .elapsed = 0.9995}, false},
        {"the clock back while the goal is ahead", {.hero_x = 130.0, .elapsed = 0.5}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Projection p;
        const Record first = run(p, Frame{});
        EXPECT_TRUE(first.reset);
        EXPECT_EQ(first.position, (Point{76.0, 160.0}));
        EXPECT_EQ(first.role, "static_stop");
        EXPECT_EQ(first.frame, -1);
        Frame second = row.second;
        second.hero_y = 150.0;
        const Record r = run(p, second);
        EXPECT_EQ(r.reset, row.jumps);
        if (row.jumps) {
            EXPECT_DOUBLE_EQ(r.position.x, second.hero_x - 24.0);
            EXPECT_DOUBLE_EQ(r.position.y, 150.0);
        } else {
            // Only x follows; y stays the hero's at the last jump.
            EXPECT_DOUBLE_EQ(r.position.y, 160.0);
        }
    }
}

TEST(FollowProjection, AFollowerAheadOfItsGoalIsSetBackOntoIt) {
    Projection p;
    run(p, Frame{});
    // Half a unit ahead is tolerated; more is pulled back without counting as a jump.
    Record r = run(p, Frame{.hero_x = 99.6, .elapsed = 1.05});
    EXPECT_DOUBLE_EQ(r.position.x, 76.0);
    r = run(p, Frame{.hero_x = 90.0, .elapsed = 1.1});
    EXPECT_DOUBLE_EQ(r.position.x, 66.0);
    EXPECT_FALSE(r.reset);
    EXPECT_EQ(r.role, "static_stop");
}

TEST(FollowProjection, CatchesUpAtTheLargerOfItsSpeedAndSixTimesTheDistance) {
    struct Row {
        const char *name;
        double hero_x;
        double delta;
        double moved;
        const char *role;
    };
    const Row rows[] = {
        {"near: the lowest speed", 110.0, 0.05, 3.0, "run"},
        {"far: six times the distance", 120.0, 0.05, 6.0, "run"},
        {"a long frame counts as a tenth", 110.0, 0.5, 6.0, "run"},
        {"never past the goal", 103.0, 0.1, 3.0, "run"},
        {"within arrival it stands", 101.5, 0.05, 0.0, "static_stop"},
        {"a frame without time", 110.0, 0.0, 0.0, "static_stop"},
        {"a broken frame time", 110.0, std::numeric_limits<double>::quiet_NaN(), 0.0, "static_stop"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Projection p;
        run(p, Frame{});
        const Record r = run(p, Frame{.hero_x = row.hero_x, .elapsed = 1.05, .delta = row.delta});
        EXPECT_NEAR(r.position.x - 76.0, row.moved, 1e-9);
        EXPECT_NEAR(r.distance_step, row.moved, 1e-9);
        EXPECT_EQ(r.role, row.role);
    }
}

TEST(FollowProjection, TheRunClockMovesOnlyWhileRunningAndPicksTheFrame) {
    Projection p;
    run(p, Frame{});
    double x = 100.0;
    Record r;
    for (int i = 0; i < 3; ++i) {
        x += 30.0;
        r = run(p, Frame{.hero_x = x, .elapsed = 1.0 + 0.05 * (i + 1), .delta = 0.05});
    }
    EXPECT_EQ(r.role, "run");
    EXPECT_NEAR(r.age, 0.15, 1e-12);
    EXPECT_EQ(r.frame, 1); // floor(0.15 * 10) mod 8
    for (int i = 0; i < 200 && r.role == "run"; ++i)
        r = run(p, Frame{.hero_x = x, .elapsed = 2.0 + 0.05 * i, .delta = 0.05});
    EXPECT_EQ(r.role, "static_stop");
    EXPECT_EQ(r.frame, -1);
    const double age = r.age;
    r = run(p, Frame{.hero_x = x, .elapsed = 20.0, .delta = 0.05});
    EXPECT_DOUBLE_EQ(r.age, age);
}

TEST(FollowProjection, FrozenItStandsAndWaitsOneMoreFrameAfterwards) {
    Projection p;
    run(p, Frame{});
    Record r = run(p, Frame{.hero_x = 130.0, .elapsed = 1.05});
    ASSERT_EQ(r.role, "run");
    const Record moving = r;
    const double at = r.position.x;
    r = run(p, Frame{.hero_x = 160.0, .elapsed = 1.05, .frozen = true});
    EXPECT_DOUBLE_EQ(r.position.x, at);
    EXPECT_EQ(r.role, "run"); // the role it had
    EXPECT_EQ(r.frame, moving.frame);
    EXPECT_DOUBLE_EQ(r.age, moving.age);
    EXPECT_DOUBLE_EQ(r.distance_step, 0.0);
    EXPECT_TRUE(r.frozen);
    r = run(p, Frame{.hero_x = 160.0, .elapsed = 1.1});
    EXPECT_DOUBLE_EQ(r.position.x, at);
    EXPECT_EQ(r.role, "static_stop");
    r = run(p, Frame{.hero_x = 160.0, .elapsed = 1.15});
    EXPECT_GT(r.position.x, at);
    EXPECT_EQ(r.role, "run");
}

TEST(FollowProjection, TheSupportMinionSetsTheOtherGapAndArrival) {
    Projection p;
    Record r = run(p, Frame{.support = true});
    EXPECT_DOUBLE_EQ(r.position.x, 68.0);
    EXPECT_DOUBLE_EQ(r.gap, 32.0);
    // When the minion appears the follower, ahead of the farther goal, is set back at once.
    Projection q;
    run(q, Frame{});
    r = run(q, Frame{.elapsed = 1.05, .support = true});
    EXPECT_DOUBLE_EQ(r.position.x, 68.0);
    // A goal one unit ahead is beyond the support arrival of half a unit.
    r = run(q, Frame{.hero_x = 101.0, .elapsed = 1.1, .support = true});
    EXPECT_EQ(r.role, "run");
}

TEST(FollowProjection, VisibleOnlyWhenJoinedAndOutsideItsOwnDuel) {
    struct Row {
        bool joined, own_duel, visible;
    };
    for (const Row &row : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}}) {
        Projection p;
        EXPECT_EQ(run(p, Frame{.joined = row.joined, .own_duel = row.own_duel}).visible, row.visible);
        // Hidden or not, it keeps up, so it stands in place when it shows again.
        const Record r =
            run(p, Frame{.hero_x = 110.0, .elapsed = 1.05, .joined = row.joined, .own_duel = row.own_duel});
        EXPECT_EQ(r.visible, row.visible);
        EXPECT_NEAR(r.position.x, 79.0, 1e-9);
        EXPECT_EQ(r.role, "run");
    }
}

TEST(FollowProjection, NeverClaimsTheFightOrAWalkOrIdleCycle) {
    Projection p;
    for (const Frame &f :
         {Frame{}, Frame{.hero_x = 130.0, .elapsed = 1.05}, Frame{.elapsed = 1.1, .frozen = true}}) {
        const Record r = run(p, f);
        EXPECT_FALSE(r.damage_authority);
        EXPECT_FALSE(r.walk_ready);
        EXPECT_FALSE(r.idle_animation_ready);
    }
}
