#include "progression/oath_companions.h"

#include "base/validator_kit.h"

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
