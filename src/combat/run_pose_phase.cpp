/*
 * Wraps a distance into one pass over the segments and walks them to find which one holds the
 * rest.
 */
#include "combat/run_pose_phase.h"

#include <algorithm>
#include <cmath>

namespace run_pose_phase {

int sample(double distance, const std::vector<double> &segments) {
    double total = 0.0;
    for (double s : segments) {
        if (!std::isfinite(s) || !(s > 0.0))
            return 0;
        total += s;
    }
    if (!std::isfinite(total) || !(total > 0.0) || !std::isfinite(distance))
        return 0;
    double left = std::fmod(std::max(0.0, distance), total);
    for (size_t i = 0; i < segments.size(); ++i) {
        // With lengths 2 and 3, distance 7 leaves 2, which is not below 2, so index 1.
        if (segments[i] > left)
            return int(i);
        left -= segments[i];
    }
    return 0;
}

} // namespace run_pose_phase
