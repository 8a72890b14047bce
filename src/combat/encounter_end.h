#pragma once
// How a side encounter (a promotion trial, a dungeon run, a companion duel) ends where it stands:
// the fight stops in its final phase, the restart waits for its timer and then begins the same stage
// again rather than the next one, and the screens are told. Regular stages end through the stage
// finish instead, which pays them first.

class GameState;

namespace encounter_end {

// Whether a normal attack still in its swing is cancelled first (with its cancel event).
enum class Swing { Cancel, Keep };
// Whether the encounter itself closes, and how: a duel ends "won" whatever its outcome, and its
// encounter tells the outcome.
enum class Close { Stand, Complete, Failed };

// Stops the fight as "won" or "failed"; the restart comes after `restart_after` seconds.
void finish(GameState &game, bool won, double restart_after, Swing swing, Close close = Close::Stand);

} // namespace encounter_end
