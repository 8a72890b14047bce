/*
 * Sets the final phase, cancels the swing if asked, and ends the encounter before it emits the
 * change, so listeners find the fight already stopped.
 */
#include "combat/encounter_end.h"
#include "combat/game_fight.h"

#include "combat/combat_state.h"
#include "game/game_state.h"

void encounter_end::finish(GameState &game, bool won, double restart_after, Swing swing, Close close) {
    if (close != Close::Stand)
        game.combat().enter(close == Close::Complete ? EncounterPhase::Complete : EncounterPhase::Failed);
    if (swing == Swing::Cancel)
        game.fight().cancel_normal_action("stage_finished");
    game.combat().end_encounter(won, restart_after);
    game.changed().emit();
}
