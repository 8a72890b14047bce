#include "combat/encounter_end.h"

#include "game/game_state.h"

void encounter_end::finish(GameState &game, bool won, double restart_after, Swing swing) {
    if (swing == Swing::Cancel)
        game._cancel_normal_action("stage_finished");
    game.combat["phase"] = won ? "won" : "failed";
    game.combat["restart_timer"] = restart_after;
    // The restart reads this to stay on the stage.
    game.combat["trial_done"] = true;
    game.changed.emit();
}
