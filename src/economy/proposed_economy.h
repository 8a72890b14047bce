#pragma once
// Equipment and relic draws (the draw ledger `economy_balance_v2`). The game state keeps one for its
// life; the draw rules grow it.

#include "base/json.h"

class ProposedEconomy {
public:
    // Creates the draw ledger when missing.
    void ensure(Dict &state) const;
    // The relics' bonus record: {attack_percent, health_percent, crit_multiplier, attack_speed_percent,
    // hp_regen_ratio, gold_ratio, accuracy, dodge, <element>_damage}.
    Dict relic_bonuses(const Dict &state) const;
};
