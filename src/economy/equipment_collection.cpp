/*
 * Creates the saved equipment collection and answers the bonus queries of the hero stats. Apart
 * from `active_weapon`, which reads the equipped slot, the queries return fixed zeros or empty
 * values. The object has no fields, so everything it knows comes from the state passed in.
 */
#include "economy/equipment_collection.h"

#include "base/validator_kit.h"

void EquipmentCollection::ensure(Dict &state) const {
    // An existing record is left untouched, even if fields are missing from it; a value of another
    // type is replaced by the fresh record below.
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

// Until the collection's power rules arrive the worn weapon holds but adds nothing.
std::string EquipmentCollection::active_weapon(const Dict &state) const {
    return json::text(json::rec(json::rec(state, "equipment_collection"), "equipped"), "weapon");
}

Dict EquipmentCollection::weapon_bonus(const Dict &state) const {
    Dict d;
    d["owned_percent"] = 0.0;
    d["equipped_percent"] = 0.0;
    d["total_percent"] = 0.0;
    d["raw_total_percent"] = 0.0;
    d["owned_types"] = 0;
    // The one field here taken from the state: changing the worn weapon changes this record
    // although every percentage stays 0.
    d["active_weapon"] = active_weapon(state);
    return d;
}

double EquipmentCollection::owned_weapon_critical_percent(const Dict & /*state*/) const {
    return 0.0;
}

Dict EquipmentCollection::talisman_bonus(const Dict & /*state*/) const {
    Dict d;
    d["total_percent"] = 0.0;
    return d;
}

Dict EquipmentCollection::awakening_bonus(const Dict & /*state*/) const {
    Dict d;
    // The zeros are written out so that readers find every key present.
    d["gold_percent"] = 0.0;
    d["xp_percent"] = 0.0;
    d["mana_percent"] = 0.0;
    d["mana_regen_percent"] = 0.0;
    return d;
}

Dict EquipmentCollection::weapon_power(const Dict & /*state*/) const {
    return {};
}

std::string EquipmentCollection::held_weapon_art(const Dict & /*state*/) const {
    return "";
}

bool EquipmentCollection::valid(const Dict &state, SaveCheck &check) const {
    return validator_kit::record_or_absent(state, "equipment_collection", check);
}

List EquipmentCollection::recover_empty_equipped(Dict &) const {
    return {};
}
