#include "economy/soul_weapons.h"

void SoulWeapons::ensure(Dict &state) const {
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
