/*
 * Sets up the soul weapon record of a state, reads the equipped id from it and checks its kind;
 * the attack bonus is 0 whatever is equipped.
 */
#include "economy/soul_weapons.h"

#include "base/validator_kit.h"

void SoulWeapons::ensure(Dict &state) const {
    // A value that is no record is replaced; a record is kept even with keys missing.
    if (const Value *v = state.if_contains("soul_weapons"); v && v->is_object())
        return;
    Dict d;
    d["version"] = 1;
    d["blueprints"] = List{};
    d["owned"] = Dict{};
    d["equipped"] = "";
    d["revision"] = 0;
    state["soul_weapons"] = std::move(d);
}

std::string SoulWeapons::equipped_id(const Dict &state) const {
    return json::text(json::rec(state, "soul_weapons"), "equipped");
}

// Blueprints and their attack arrive with the soul weapon rules.
double SoulWeapons::attack_bonus(const Dict & /*state*/) const {
    return 0.0;
}

bool SoulWeapons::valid(const Dict &state, SaveCheck &check) const {
    return validator_kit::record_or_absent(state, "soul_weapons", check);
}
