/*
 * Leaves the hero's stats unchanged: the stat step forwards the lanterns and the state to `apply`,
 * whose body is empty.
 */
#include "progression/spirit_stats.h"
#include "game/game_state.h"

void spirit_stats::apply(const BoundLanterns & /*lanterns*/, HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace spirit_stats {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game.bound_lanterns(), stats, game.state());
}

} // namespace spirit_stats
