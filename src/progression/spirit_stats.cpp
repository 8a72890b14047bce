#include "progression/spirit_stats.h"

void spirit_stats::apply(const BoundLanterns & /*lanterns*/, Dict & /*stats*/, const Dict & /*state*/) {}
