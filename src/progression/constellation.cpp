#include "progression/constellation.h"

void constellation::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/) {}
void constellation::apply_amplify(Dict & /*stats*/, const Dict & /*state*/) {}
