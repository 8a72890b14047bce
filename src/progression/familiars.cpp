#include "progression/familiars.h"

void familiars::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/) {}
