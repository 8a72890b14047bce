#pragma once
// What every spawn and every step of one stage's fight share, read from the content once per stage
// rather than on every spawn or step: the stage's strength of its enemies, how the canonical enemy
// fights, the art tables, the elements, and the limits of the stage. The game state makes it again
// when the fight's stage or the content changes (`GameState::_spawn_template`).

#include "base/json.h"
#include "combat/actor_footprint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentDB;

struct SpawnTemplate {
    // Held, so the content a template was made from cannot be replaced by another at its address.
    std::shared_ptr<const ContentDB> data;
    int64_t stage = 0;
    std::shared_ptr<const actor_footprint::Tables> art;
    std::vector<std::string> elements;
    std::string region_element;
    // The stage's strength of its enemies.
    double base_health = 1.0;
    double base_attack = 0.0;
    double base_defense = 0.0;
    double wave_health = 1.0;
    bool curve = false;
    double curve_boss_hp = 0.0;
    double curve_boss_atk = 0.0;
    // How the canonical enemy fights: every regular one fights like it.
    double canon_defense_multiplier = 1.0;
    double canon_interval = 2.0;
    Dict canon_resistances;
    // How many enemies may stand at once.
    int64_t visible_limit = 4;
    // The terminal is a boss of the content, so its fight has a time limit.
    bool boss_terminal = false;
    // The terminal boss's own time limit; 0 when it has none.
    double boss_time_limit = 0.0;
};
