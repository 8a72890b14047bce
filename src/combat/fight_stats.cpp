/*
 * Looks single values up by key in the game state's stats and gives a fallback for a missing key.
 * Nothing is computed or kept here, so a caller sees whatever the stats hold at the moment of the
 * call.
 */
#include "combat/fight_stats.h"

#include "game/game_state.h"

namespace fight_stats {

std::string weapon_type(const GameState &game) {
    return json::text(game._stats, "weapon_type", "sword");
}

double attack(const GameState &game) {
    return game._stat("attack", 0.0);
}

double element_power(const GameState &game) {
    return game._stat("element_power", 0.0);
}

Strike strike(const GameState &game) {
    Strike s;
    // These fallbacks match the member defaults of Strike: a missing multiplier becomes 1.0, which
    // leaves a hit's damage unchanged.
    s.accuracy = game._stat("accuracy", 100.0);
    s.crit_chance = game._stat("crit_chance", 0.0);
    s.crit_multiplier = game._stat("crit_multiplier", 1.0);
    s.death_strike_chance = game._stat("death_strike_chance", 0.0);
    s.death_strike_multiplier = game._stat("death_strike_multiplier", 1.0);
    return s;
}

Guard guard(const GameState &game) {
    Guard g;
    g.defense = game._stat("defense", 0.0);
    g.skill_resist = game._stat("skill_resist", 0.0);
    g.dodge = game._stat("dodge", 0.0);
    return g;
}

double affliction_resist(const GameState &game) {
    return game._stat("affliction_resist", 0.0);
}

} // namespace fight_stats
