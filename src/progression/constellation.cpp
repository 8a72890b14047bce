#include "progression/constellation.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

void constellation::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}
void constellation::apply_amplify(HeroStats & /*stats*/, const Dict & /*state*/) {}
// No node is engraved before the constellation rules arrive.
double constellation::gain(const Dict & /*state*/, std::string_view /*mode*/, std::string_view /*buff*/) {
    return 0.0;
}

namespace constellation {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace constellation

namespace constellation {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state());
}

void apply_amplify_to_hero(GameState &game, HeroStats &stats) {
    apply_amplify(stats, game.state());
}

} // namespace constellation
