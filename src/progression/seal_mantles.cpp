#include "progression/seal_mantles.h"

// No mantle is owned before the mantle rules arrive.
void SealMantles::apply_to_stats(Dict &stats, const Dict & /*state*/) const {
    Dict bonus;
    bonus["attack_percent"] = 0.0;
    bonus["health_percent"] = 0.0;
    stats["seal_mantle_bonus"] = std::move(bonus);
}

Dict SealMantles::fingerprint(const Dict & /*state*/) const {
    return {};
}
