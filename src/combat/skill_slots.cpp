// Active skill slots and their capacity.

#include "game/game_state.h"

// A cooldown skill's first cast waits in the fights that are tests of strength.
bool GameState::first_cast_waits() {
    const std::string mode = json::text(combat, "mode");
    return mode == "boss" || mode == "dungeon" || mode == "trial" || mode == "advance";
}

// The slot capacity rules arrive with the skill slots; until then the hero keeps the default slots and
// the slots stay as the player set them.
void GameState::_earn_active_skill_capacity() {}

int64_t GameState::active_skill_capacity() const {
    return DEFAULT_ACTIVE_SKILLS;
}

void GameState::_sync_skills(bool /*fill_empty_slots*/) {}
