// The stage reward plan and the stage finish.

#include "game/game_state.h"

// Settling an encounter pays nothing yet; the fight ends where it stands.
void GameState::_finish_stage(bool success, std::string_view /*reason*/, std::string_view /*failure_cause*/) {
    combat["phase"] = success ? "won" : "failed";
    combat["encounter_phase"] = success ? "complete" : "failed";
}
