/*
 * Adds the essence wallet, with four essences at 0, to a state that lacks it, and checks that a
 * saved one is a record.
 */
#include "economy/regional_essence.h"

#include "base/validator_kit.h"

void RegionalEssence::ensure(Dict &state) const {
    // An existing record is left as it is, even when keys are missing from it.
    if (const Value *v = state.if_contains("regional_essence"); v && v->is_object())
        return;
    Dict d;
    d["version"] = 1;
    Dict wallet;
    for (const char *id : {"essence_pale", "essence_ember", "essence_grave", "essence_shadow"})
        wallet[id] = 0;
    d["wallet"] = std::move(wallet);
    d["revision"] = 0;
    d["offline_carry"] = 0;
    d["offline_anchor"] = json::whole(state, "last_seen");
    state["regional_essence"] = std::move(d);
}

bool RegionalEssence::valid(const Dict &state, SaveCheck &check) const {
    return validator_kit::record_or_absent(state, "regional_essence", check);
}
