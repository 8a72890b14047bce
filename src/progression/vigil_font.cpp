/*
 * Reads the font's saved record and offers it to the save check, while applying it to hero stats,
 * crediting oil and lifting the level cap change nothing yet.
 */
#include "progression/vigil_font.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

void vigil_font::apply(const Dict & /*state*/, HeroStats & /*stats*/) {}

namespace vigil_font {

Dict view(const Dict &state) {
    const Value *font = state.if_contains(KEY);
    // A value that is not a record is treated like a missing one.
    if (font && font->is_object())
        return font->get_object();
    return Dict{{"version", 1}, {"revision", 0}, {"oil", 0}, {"earned", 0}, {"rows", Dict{}}};
}

int64_t level_expand(const Dict & /*state*/) {
    return 0;
}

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
