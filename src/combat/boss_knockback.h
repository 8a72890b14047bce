#pragma once
// Boss knockback: a boss pattern that throws the hero back along the lane. While the hero flies, lands
// and runs back, this module owns the hero's position and the camera.

#include "base/json.h"
#include "combat/combat_state.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace boss_knockback {
// The knockback's step; true while it owns the hero this step.
bool tick(GameState &game, double dt);
// True while the hero is being brought back, so walking leaves the camera alone.
bool follow(GameState &game);
// What the battle view draws of a running knockback; empty when none runs.
Dict view_state(const CombatState &combat);
} // namespace boss_knockback
