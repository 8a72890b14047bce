#include "growth/sealed_shrine.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

Dict sealed_shrine::totals(const Dict & /*state*/) {
    return {};
}

void sealed_shrine::apply_to_stats(HeroStats &stats, const Dict &state) {
    stats.sealed_shrine = totals(state);
}

namespace sealed_shrine {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace sealed_shrine

namespace sealed_shrine {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state());
}

} // namespace sealed_shrine

Dict sealed_shrine::stat_reading(const GameState &game) {
    return totals(game.state());
}
