#include "progression/growth_points.h"

#include "save/validator_kit.h"

namespace growth_points {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace growth_points
