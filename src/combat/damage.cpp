// Damage and debuffs.

#include "game/game_state.h"

#include <algorithm>
#include <cmath>

// Debuffs on the hero arrive with the damage rules; nothing wears off yet.
void GameState::_tick_debuffs(double /*dt*/) {}

double GameState::_stage_evasion(int64_t stage, bool boss, bool elite) {
    const double base = std::min(400.0, 3.6 * std::pow(double(std::max<int64_t>(0, stage)) / 100.0, 1.65));
    return base * (boss ? 2.0 : elite ? 1.5 : 1.0);
}

double GameState::_stage_accuracy(int64_t stage, bool boss) {
    return (300.0 + 1.2 * double(std::max<int64_t>(0, stage))) * (boss ? 1.5 : 1.0);
}
