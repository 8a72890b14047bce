#include "progression/bound_lanterns.h"

// No spirit is bound before the spirit rules arrive.
Dict BoundLanterns::fingerprint(const Dict & /*state*/) const {
    return {};
}

double BoundLanterns::health_bonus(const Dict & /*state*/) const {
    return 0.0;
}
