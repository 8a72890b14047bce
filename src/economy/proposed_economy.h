#pragma once
// Equipment and relic draws (the draw ledger `economy_balance_v2`). The game state keeps one for its
// life; the draw rules grow it.

#include "base/json.h"
#include "base/save_check.h"

class ProposedEconomy {
public:
    // Creates the draw ledger when missing.
    void ensure(Dict &state) const;
    // The relics' bonus record: {attack_percent, health_percent, crit_multiplier, attack_speed_percent,
    // hp_regen_ratio, gold_ratio, accuracy, dodge, <element>_damage}.
    Dict relic_bonuses(const Dict &state) const;
    // The draw ledger `economy_balance_v2`. First, even without it, the field cycle's paid amounts
    // (`xp_paid` whole from 0 to 1e15, `gold_paid` whole from 0 to the gold cap, where present) and the
    // summon milestones record; then true without the ledger, and a present one must be a record.
    bool valid(const Dict &state, SaveCheck &check) const;
};
