#pragma once
// The accuracy and dodge readouts of the battle page read the hero's stats from the player's game,
// which the main screen binds here. The handle is weak: once the game is gone the readouts show the
// values of stage 1.

#include <memory>

class GameState;

namespace acc_dodge_pct {
void bind(std::weak_ptr<const GameState> game);
// The bound game, or null when none is bound or it is gone.
std::shared_ptr<const GameState> bound();
} // namespace acc_dodge_pct
