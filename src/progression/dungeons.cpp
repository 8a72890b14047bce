#include "progression/dungeons.h"

#include "game/game_state.h"
#include "save/validator_kit.h"

// The runs' own payouts arrive with the dungeons; the encounter ends where it stands.
void dungeons::finish(GameState &game, bool /*success*/) {
    game._cancel_normal_action("stage_finished");
    game.combat["phase"] = "won";
    game.combat["restart_timer"] = 2.0;
    game.combat["trial_done"] = true;
    game.changed.emit();
}

namespace dungeons {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace dungeons
