#include "progression/familiars.h"

namespace familiars {
// No familiar can be owned yet, so none has a strike plan.
void tick(GameState & /*game*/, double /*dt*/) {}
} // namespace familiars

void familiars::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/) {}
