#pragma once
// The equipment collection: discovered types, Soul Splinters and the collection slots. The game state
// keeps one runtime for its life.

#include "base/json.h"
#include "base/save_check.h"

#include <string>

class EquipmentCollection {
public:
    // Adds the sub-state of a new character when missing.
    void ensure(Dict &state) const;

    // The collection's power as the hero stats and the build fingerprint read it.
    // {owned_percent, equipped_percent, total_percent, raw_total_percent, owned_types, active_weapon}
    Dict weapon_bonus(const Dict &state) const;
    // The equipped collection weapon the hero holds, "" without one.
    std::string active_weapon(const Dict &state) const;
    double owned_weapon_critical_percent(const Dict &state) const;
    // {total_percent}: the talisman health percent.
    Dict talisman_bonus(const Dict &state) const;
    // {gold_percent, xp_percent, mana_percent, mana_regen_percent}
    Dict awakening_bonus(const Dict &state) const;
    // Weapon power per discovered type; empty while no type is discovered.
    Dict weapon_power(const Dict &state) const;
    // Art key of the held weapon, "" without one.
    std::string held_weapon_art(const Dict &state) const;
    // True without the sub-state; otherwise its rules (for now: it must be a record). Only reads, so
    // the save thread may call it.
    bool valid(const Dict &state, SaveCheck &check) const;
    // Load repair: clears equipped collection entries that point to undiscovered types and answers the
    // categories it cleared. Nothing to clear until the collection's rules land.
    List recover_empty_equipped(Dict &state) const;
};
