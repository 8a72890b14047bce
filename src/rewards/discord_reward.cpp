/*
 * Checks the saved claim record under `KEY` through the shared validator, which also accepts none.
 */
#include "rewards/discord_reward.h"

#include "base/validator_kit.h"

namespace discord_reward {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::claim_record_or_absent(state, KEY, check);
}

} // namespace discord_reward
