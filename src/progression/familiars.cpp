#include "progression/familiars.h"
#include "base/validator_kit.h"
#include "game/game_state.h"

namespace familiars {
// No familiar can be owned yet, so none has a strike plan.
void tick(GameState & /*game*/, double /*dt*/) {}

// No familiar can be owned yet, so a kill feeds no soul.
void on_kill(GameState & /*game*/) {}
} // namespace familiars

void familiars::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace familiars {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace familiars

// No familiar has a strike plan yet, so there is no cooldown to restart.
void familiars::on_boss_start(GameState & /*game*/) {}

namespace familiars {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state());
}

} // namespace familiars
