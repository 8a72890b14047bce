#include "progression/companion_options.h"

#include "base/validator_kit.h"
#include "combat/encounter_end.h"
#include "game/game_state.h"

void companion_options::apply(HeroStats & /*stats*/, const Dict & /*state*/) {}

// The duel's own rewards arrive with the companions; until then it only ends, "won" either way.
void companion_options::finish_duel(GameState &game, bool success) {
    encounter_end::finish(game, true, 2.0, encounter_end::Swing::Keep,
                          success ? encounter_end::Close::Complete : encounter_end::Close::Failed);
}

namespace companion_options {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace companion_options

// No companion duel has a companion to show yet: its telegraphs stay as the boss made them.
void companion_options::dress_duel_cast(GameState & /*game*/, BossTelegraph & /*telegraph*/) {}
