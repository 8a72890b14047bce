#pragma once
// Arena duels, as far as the tick and the return from the background see them. The playback that
// fills a duel's result from the server's answer is not built yet: a duel is the arena fight mode,
// and its result is held by whoever started it.

#include "base/json.h"

class CombatState;
class GameState;

namespace arena_duel {
// Plays the running duel; nothing when none runs.
void tick(GameState &game, double dt);
// A duel runs: the combat record is in the arena mode.
bool active(const CombatState &combat);
// The running duel's settled result (the server's answer with `won`), empty when none is held.
Dict result_of(const GameState &game);
} // namespace arena_duel
