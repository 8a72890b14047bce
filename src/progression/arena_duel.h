#pragma once
// Arena duels, as far as the tick plays them.

class GameState;

namespace arena_duel {
// Plays the running duel; nothing when none runs.
void tick(GameState &game, double dt);
} // namespace arena_duel
