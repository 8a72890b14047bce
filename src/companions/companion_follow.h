#pragma once
// Where a companion walking behind the hero stands: one projection per follower, stepped every frame
// with the hero's world point. It keeps the follower's point across frames, puts it on its goal at
// once when a stage starts or the fight's clock runs back, and otherwise runs it toward the goal
// while the goal is far enough ahead. Only presentation reads it; nothing here touches the fight.

#include "combat/point.h"

#include <cstdint>
#include <string>

namespace companion_follow {

// The follower's distances and run cycle, in simulation world units and seconds.
struct Settings {
    double gap = 24.0;
    double visible_support_gap = 28.0;
    double arrival = 2.0;
    double visible_support_arrival = 0.0;
    double catchup_speed = 60.0;
    double fps = 10.0;
    int frames = 8;
};

// The follower as last stepped.
struct Record {
    Point position;       // only x follows the hero; y is the hero's at the last jump
    std::string role;     // "run" while catching up, else "static_stop"
    double age = 0.0;     // the run clock
    int frame = -1;       // run frame while running, else -1
    double gap = 0.0;     // the rest distance used
    bool visible = false; // joined and not in the companion's own duel
    bool frozen = false;
    bool reset = false; // put on its goal this step
    double distance_step = 0.0;
    // The follower is drawn only: it never strikes, and has no walk or idle cycle of its own yet.
    bool damage_authority = false;
    bool walk_ready = false;
    bool idle_animation_ready = false;
};

// The longest step a frame may take, in seconds.
inline constexpr double MAX_STEP = 0.1;
// Far from its goal the follower runs this many times the remaining distance per second.
inline constexpr double CATCHUP_RATE = 6.0;

class Projection {
public:
    Record step(Point hero, double elapsed, int64_t stage, double delta, bool joined, bool frozen,
                bool own_duel, bool visible_support, const Settings &settings);
    bool started() const { return started_; }
    const Record &last() const { return record_; }

private:
    bool started_ = false;
    int64_t stage_ = 0;
    double elapsed_ = 0.0;
    bool was_frozen_ = false;
    Record record_;
};

} // namespace companion_follow
