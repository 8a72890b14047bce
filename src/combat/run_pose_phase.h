#pragma once
// Which segment of a repeating cycle a distance falls in. The battle view picks the hero's run frame
// from the distance walked.

#include <vector>

namespace run_pose_phase {

// Index of the segment holding `distance`, the segments repeating end to end; 0 for a segment that is
// not a finite positive length, an empty total or a distance that is not finite.
int sample(double distance, const std::vector<double> &segments);

} // namespace run_pose_phase
