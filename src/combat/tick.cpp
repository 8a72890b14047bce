// The fixed-step simulation tick of a game state.

#include "game/game_state.h"

#include <algorithm>
#include <cmath>

// The fight itself joins later; saving runs already, so a game without combat keeps its state on disk.
void GameState::tick(double delta) {
    const double dt = std::isfinite(delta) ? std::clamp(delta, 0.0, 0.25) : 0.0;
    _poll_save_thread();
    if (state.empty() || json::text(combat, "phase") == "reward_pending")
        return;
    _advance_save_timers(dt);
}
