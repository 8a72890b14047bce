#include "economy/proposed_economy.h"

// The ledger's shape arrives with the draw rules; a state without it reads as owning no relic.
void ProposedEconomy::ensure(Dict & /*state*/) const {}

Dict ProposedEconomy::relic_bonuses(const Dict & /*state*/) const {
    Dict d;
    for (const char *key : {"attack_percent", "health_percent", "crit_multiplier", "attack_speed_percent",
                            "hp_regen_ratio", "gold_ratio", "accuracy", "dodge"})
        d[key] = 0.0;
    return d;
}
