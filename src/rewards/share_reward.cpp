/*
 * Checks the saved claim record under KEY through the shared validator kit.
 */
#include "rewards/share_reward.h"

#include "base/validator_kit.h"

namespace share_reward {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::claim_record_or_absent(state, KEY, check);
}

} // namespace share_reward
