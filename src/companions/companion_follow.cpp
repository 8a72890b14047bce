/*
 * Steps the follower on a copy of its last record: settle the goal, jump or run toward it, then
 * derive role and frame. The stage, clock and freeze flag stored at the end decide the next call's
 * jump and movement.
 */
#include "companions/companion_follow.h"

#include <algorithm>
#include <cmath>

namespace companion_follow {

namespace {

double finite_or(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

Record Projection::step(Point hero, double elapsed, int64_t stage, double delta, bool joined, bool frozen,
                        bool own_duel, bool visible_support, const Settings &settings) {
    // A hero point that isn't finite is replaced by one that puts the goal at the follower's last
    // place, if the gap is unchanged.
    if (!std::isfinite(hero.x) || !std::isfinite(hero.y))
        hero = started_ ? Point{record_.position.x + record_.gap, record_.position.y} : Point{};
    elapsed = finite_or(elapsed, started_ ? elapsed_ : 0.0);
    const double gap = finite_or(visible_support ? settings.visible_support_gap : settings.gap, 0.0);
    const double arrival =
        finite_or(visible_support ? settings.visible_support_arrival : settings.arrival, 0.0);
    const double goal = hero.x - gap;

    Record r = record_;
    r.reset = false;
    const double before = r.position.x;
    const bool rewound = started_ && elapsed < elapsed_ - 0.001 && goal < r.position.x - 1.0;
    if (!started_ || stage != stage_ || rewound) {
        r.position = Point{goal, hero.y};
        r.reset = true;
    } else if (r.position.x > goal + 0.5) {
        r.position.x = goal;
    }

    // The first step after a freeze moves nothing either.
    const double seconds = (frozen || was_frozen_) ? 0.0 : std::clamp(finite_or(delta, 0.0), 0.0, MAX_STEP);
    const double remaining = goal - r.position.x;
    if (seconds > 0.0 && remaining > arrival) {
        // At the default 60, the rate takes over beyond 10 units: 20 remaining gives 120 per
        // second, or 12 units in 0.1 s.
        const double speed = std::max(finite_or(settings.catchup_speed, 0.0), CATCHUP_RATE * remaining);
        r.position.x = std::min(goal, r.position.x + speed * seconds);
        r.role = "run";
        r.age += seconds;
    } else if (!frozen || r.role.empty()) {
        // A freeze keeps the earlier role, so a runner holds its frame.
        r.role = "static_stop";
    }
    const int frames = std::max(1, settings.frames);
    const double fps = std::max(0.0, finite_or(settings.fps, 0.0));
    r.frame = r.role == "run" ? int(int64_t(std::floor(r.age * fps)) % frames) : -1;
    r.gap = gap;
    r.visible = joined && !own_duel;
    r.frozen = frozen;
    r.distance_step = r.reset ? 0.0 : std::abs(r.position.x - before);

    started_ = true;
    stage_ = stage;
    elapsed_ = elapsed;
    was_frozen_ = frozen;
    record_ = r;
    return r;
}

} // namespace companion_follow
