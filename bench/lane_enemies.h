#pragma once
// Twelve living enemies along the lane, hounds and skeletons in turn: what the sprite views'
// benchmarks fight. `mirrored` turns every third one round.

#include "combat/combat_state.h"
#include "game/game_state.h"

#include <string>

inline void line_up_enemies(GameState &g, bool mirrored = false) {
    g.combat().enemies.clear();
    for (int i = 0; i < 12; ++i) {
        Enemy e;
        e.uid = "e" + std::to_string(i);
        e.id = "enemy_01";
        e.hp = 50.0;
        e.max_hp = 100.0;
        e.position = {150.0 + 14.0 * i, 160.0};
        e.visual_id = i % 2 ? "skeleton" : "hound";
        if (mirrored)
            e.mirror_x = i % 3 == 0;
        g.combat().enemies.push_back(e);
    }
}
