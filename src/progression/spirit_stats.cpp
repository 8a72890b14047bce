#include "progression/spirit_stats.h"

void spirit_stats::apply(const BoundLanterns & /*lanterns*/, HeroStats & /*stats*/, const Dict & /*state*/) {}
