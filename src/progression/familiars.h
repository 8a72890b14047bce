#pragma once
// Familiars, as far as the fight steps them.

class GameState;

namespace familiars {
// Counts the strike cooldown down and strikes when it has run out.
void tick(GameState &game, double dt);
} // namespace familiars
