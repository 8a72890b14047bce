#include "progression/growth_points.h"
#include "base/validator_kit.h"

#include <algorithm>

void growth_points::refund_tree(Dict &state) {
    Value *gp = state.if_contains("growth_points");
    if (!gp || !gp->is_object() || gp->get_object().contains("tree_refund"))
        return;
    gp->get_object()["tree_refund"] = std::max<int64_t>(0, json::whole(state, "level", 1) - 1);
}

// The point rules arrive with the growth screens; until then no point adds anything.
void growth_points::apply_flat(HeroStats & /*stats*/, const Dict & /*state*/) {}
void growth_points::apply_secondary(HeroStats & /*stats*/, const Dict & /*state*/) {}
void growth_points::apply_percent(HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace growth_points {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace growth_points
