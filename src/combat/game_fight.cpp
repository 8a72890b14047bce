// The game state's reach into its fight that needs the fight's own types: the idle record it starts
// from.

#include "combat/game_fight.h"

#include "combat/combat_events.h"
#include "game/game_state.h"

void GameFight::idle_combat() {
    cancel_normal_action("reset");
    replace(CombatState{});
    combat().hero_position = {90.0, GameState::LANE_Y};
    spawn_queue().clear();
}
