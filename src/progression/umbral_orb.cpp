#include "progression/umbral_orb.h"

void umbral_orb::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/) {}
