#pragma once
// Seal mantles: collected mantles and the one worn. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"

class SealMantles {
public:
    // attack and health × (1 + owned plus equipped percent / 100); stores `seal_mantle_bonus`.
    void apply_to_stats(Dict &stats, const Dict &state) const;
    // The worn and owned mantles' power; empty when none.
    Dict fingerprint(const Dict &state) const;
};
