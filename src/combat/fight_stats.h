#pragma once
// The hero stats the fight's swings, hits and debuffs read, all taken from the last recalculation
// through this file, so a change in how the stats are kept changes the fight's reads in one place.
// Each reader takes only what its caller needs: the swing runs every step.

#include <string>

class GameState;

namespace fight_stats {

// The swing: weapon type ("sword" when none), attack and element power.
std::string weapon_type(const GameState &game);
double attack(const GameState &game);
double element_power(const GameState &game);

// A hit on an enemy: accuracy (100 when missing), critical chance as a fraction, the critical and
// death strike multipliers, the death strike chance.
struct Strike {
    double accuracy = 100.0;
    double crit_chance = 0.0;
    double crit_multiplier = 1.0;
    double death_strike_chance = 0.0;
    double death_strike_multiplier = 1.0;
};
Strike strike(const GameState &game);

// A hit on the hero: defense, the skill resistance share and the dodge rating.
struct Guard {
    double defense = 0.0;
    double skill_resist = 0.0;
    double dodge = 0.0;
};
Guard guard(const GameState &game);

// The share by which a debuff's time is cut.
double affliction_resist(const GameState &game);

} // namespace fight_stats
