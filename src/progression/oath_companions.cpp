#include "progression/oath_companions.h"

#include "base/validator_kit.h"
#include "game/game_state.h"

bool OathCompanions::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (const Value *wallets = state.if_contains("wallets"); wallets && wallets->is_object())
        if (!absent_or_whole_in(wallets->get_object(), "hollow_jade", 0.0, 1e12))
            return fail(check, "oath_companions",
                        "wallets.hollow_jade must be a whole number from 0 to 1000000000000");
    return record_or_absent(state, "companion_materials", check) &&
           record_or_absent(state, "companion_challenges", check) &&
           record_or_absent(state, "oath_companions", check);
}

namespace oath_companions {

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->oath_companions() : nullptr, SAVED.key, state, check);
}

} // namespace oath_companions
