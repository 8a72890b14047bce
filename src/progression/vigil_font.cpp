#include "progression/vigil_font.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

void vigil_font::apply(const Dict & /*state*/, HeroStats & /*stats*/) {}

namespace vigil_font {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace vigil_font

namespace vigil_font {

void credit_oil(GameState & /*game*/, double /*oil*/) {}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game.state(), stats);
}

} // namespace vigil_font
