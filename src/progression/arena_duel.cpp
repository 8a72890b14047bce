#include "progression/arena_duel.h"

namespace arena_duel {
// The arena is not open yet, so no duel can run.
void tick(GameState & /*game*/, double /*dt*/) {}
} // namespace arena_duel
