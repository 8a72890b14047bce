#include "combat/supplemental_skill_runtime.h"

#include "combat/catalogue_skill_runtime.h"
#include "game/game_state.h"
#include "progression/beasts.h"

#include <algorithm>
#include <cmath>

namespace supplemental_skill_runtime {

namespace {
double finite_or_zero(double x) {
    return std::isfinite(x) ? x : 0.0;
}
} // namespace

double move_multiplier(const GameState &game) {
    return 1.0 + finite_or_zero(catalogue_skill_runtime::move_buff_percent(game)) / 100.0 +
           finite_or_zero(beasts::move_speed_bonus(game.state, game.combat));
}

// A broken stat (missing, NaN) must not stop the hero: it swings at the slowest pace.
double attack_speed(const GameState &game) {
    const double speed = game._fight_stats().attack_speed;
    return std::isfinite(speed) ? std::max(0.01, speed) : 0.01;
}

} // namespace supplemental_skill_runtime
