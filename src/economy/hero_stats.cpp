// The hero stat recalculation.

#include "game/game_state.h"

// The stat steps and their hooks arrive with the item rules; the stats are rebuilt empty.
void GameState::_recalculate(bool /*stats_only*/) {
    _stats = Dict{};
    _effects = Dict{};
}
