#include "trials/arena_duel.h"

#include "combat/combat_state.h"

namespace arena_duel {
// The arena is not open yet, so no duel can run.
void tick(GameState & /*game*/, double /*dt*/) {}

bool active(const CombatState &combat) {
    return combat.mode == FightMode::Arena;
}

// Nothing plays a duel back yet, so no result is held.
Dict result_of(const GameState & /*game*/) {
    return {};
}
} // namespace arena_duel
