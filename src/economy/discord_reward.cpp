/*
 * Checks the saved reward record: it may be absent, but when present it must be a record with
 * version 1 and a valid "claimed" flag.
 */
#include "economy/discord_reward.h"

#include "save/validator_kit.h"

namespace discord_reward {

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict *d = v->if_object();
    if (!d || !validator_kit::whole_in(d->if_contains("version"), 1.0, 1.0) ||
        !validator_kit::is_flag(d->if_contains("claimed")))
        return _reject(check, KEY);
    return true;
}

} // namespace discord_reward
