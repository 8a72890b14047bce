// The game state's reach into its fight that needs the fight's own types: the idle record it starts
// from.

#include "combat/game_fight.h"

#include "combat/combat_events.h"
#include "game/game_state.h"

void GameState::_idle_combat() {
    _cancel_normal_action("reset");
    fight_->replace(CombatState{});
    combat().hero_position = {90.0, LANE_Y};
    fight_->spawn_queue().clear();
}
