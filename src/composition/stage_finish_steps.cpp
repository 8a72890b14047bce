// The stage finish's side modes and victory steps, in the order a victory runs them, flattened from
// the feature list by their order keys.

#include "rewards/stage_finish_steps.h"
#include "composition/feature_list.h"

namespace {

namespace finish_flat = feature_list::finishes;

constexpr StageFinishSteps STAGE_FINISH_STEPS{finish_flat::SIDE_MODES.hooks, finish_flat::BEFORE_EXTRAS.hooks,
                                              finish_flat::AFTER_EXTRAS.hooks};

} // namespace

const StageFinishSteps &shipped_stage_finish_steps() {
    return STAGE_FINISH_STEPS;
}
