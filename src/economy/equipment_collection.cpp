#include "economy/equipment_collection.h"

void EquipmentCollection::ensure(Dict &state) const {
    if (const Value *v = state.if_contains("equipment_collection"); v && v->is_object())
        return;
    Dict d;
    d["version"] = 1;
    d["revision"] = 0;
    d["cubes"] = 0;
    d["types"] = Dict{};
    Dict equipped;
    equipped["weapon"] = "";
    equipped["accessory"] = "";
    d["equipped"] = std::move(equipped);
    d["protected_types"] = List{};
    d["first_weapon_claimed"] = false;
    state["equipment_collection"] = std::move(d);
}
