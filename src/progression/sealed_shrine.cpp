/*
 * Stores empty totals in the stats, replacing any earlier entry.
 */
#include "progression/sealed_shrine.h"

Dict sealed_shrine::totals(const Dict & /*state*/) {
    return {};
}

void sealed_shrine::apply_to_stats(Dict &stats, const Dict &state) {
    stats["sealed_shrine"] = totals(state);
}
